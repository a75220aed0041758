/*
 * Keeps the sparse matrix, right-hand side and solution of a linear system that is stamped over
 * and over. A pattern maps (row, col) to a slot and may be shared between matrices, while each
 * matrix holds its own values by slot. mat_clear or mat_copy starts a round, stamps then follow
 * the order remembered from the last one, and matrix_settle decides whether a cleared matrix
 * really came out different. The result is a generation number, which lets a repeated copy visit
 * just the slots that differ. Vector helpers and the convergence test complete the set.
 */
#include "engine/solver/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/safe_math.h"
#include "engine/circuit/sim_alloc.h"
#include "engine/solver/matrix_store.h"

namespace {

inline bool in_range(const Matrix* m, int i) { return i >= 0 && i < m->n; }

// Runs f, turning a failed allocation into error 3.
template <class F>
void guarded(F&& f)
{
    // Steps f took before the throw are not undone, and nothing is returned: a caller learns of
    // the failure from the simulator error.
    try {
        f();
    } catch (const std::bad_alloc&) {
        sim_set_error(SIM_NO_MEMORY);
    }
}

// The values of a matrix, grown to the pattern's size (slots added through
// the other matrix sharing the pattern are zero here).
template <class T>
std::vector<T>& grown(MatrixStore* s)
{
    std::vector<T>& v = s->values<T>().val;
    // The resize may move the values, so a reference to an element taken before this call must not
    // be used after it.
    if (static_cast<int>(v.size()) < s->pat->size()) v.resize(s->pat->size(), T());
    return v;
}

// A value of a slot changed: a new generation, and the slot is listed as
// differing from the matrix it was copied from.
void note_change(Matrix* m, int slot, int row)
{
    MatrixStore* s = m->store;
    s->generation = matrix_new_generation();
    // Rows below copied_first were not part of the copy, so a change there cannot matter to the
    // next one.
    if (s->copied_from && row >= s->copied_first) {
        if (static_cast<int>(s->is_dirty.size()) < s->pat->size())
            s->is_dirty.resize(s->pat->size(), 0);
        // The flag keeps a slot that is changed many times from entering the list more than once.
        if (!s->is_dirty[slot]) {
            s->is_dirty[slot] = 1;
            s->dirty.push_back(slot);
        }
    }
}

// A value of a slot was rewritten: noted when its bits changed.
template <class T>
void note_write(Matrix* m, int slot, int row, const T& before, const T& after)
{
    if (!m->store->restamping && !same_bits(before, after)) note_change(m, slot, row);
}

enum class Write { add, add_real_part, overwrite };

// The slot of (row, col), added to the pattern when new.
int slot_of(Matrix* m, int row, int col)
{
    MatrixStore* s = m->store;
    const std::size_t k = s->next_stamp;
    // Stamps tend to repeat in the same order, so the entry at the cursor often names this
    // position already and the search in the row is saved.
    if (k < s->stamps.size() && s->stamps[k].row == row && s->stamps[k].col == col) {
        s->next_stamp++;
        return s->stamps[k].slot;
    }
    const int slot = s->pat->find_or_add(row, col);
    // A matrix stamped on and on without a clear keeps no longer list.
    if (k < s->stamps.size()) {
        // The order differs from last time, so the list learns the new one. With A, B, C
        // remembered and A, C stamped now, C replaces B at place 1; a later A, B, C puts B back
        // there and finds C still at place 2.
        s->stamps[k] = {row, col, slot};
        s->next_stamp++;
    } else if (k < 4 * std::size_t(s->pat->size()) + 64) {
        // The cap follows the pattern: with 10 slots the list stops at 104 entries. Beyond it the
        // cursor stands still and each further stamp is searched for.
        s->stamps.push_back({row, col, slot});
        s->next_stamp++;
    }
    return slot;
}

// Adds (or writes) v at (row, col); both in range. Adding to the real part
// alone leaves the imaginary part's bits as they are.
template <class T>
void touch(Matrix* m, int row, int col, const T& v, Write how)
{
    guarded([&] {
        MatrixStore* s = m->store;
        const int slot = slot_of(m, row, col);
        std::vector<T>& val = s->values<T>().val;
        if (slot >= static_cast<int>(val.size())) {
            try {
                val.resize(s->pat->size(), T());
            } catch (const std::bad_alloc&) {
                // The list must not name a slot beyond the values.
                s->stamps.clear();
                s->next_stamp = 0;
                throw;
            }
        }
        T& e = val[slot];
        const T before = e;
        if (how == Write::overwrite) e = v;
        else if constexpr (std::is_same_v<T, cplx>) {
            // Adding a zero imaginary part would not be neutral: -0.0 + 0.0 gives +0.0, which
            // would count as a change of bits.
            if (how == Write::add_real_part) e.real(e.real() + v.real());
            else e += v;
        } else {
            e += v;
        }
        // Between a clear and matrix_settle single writes are not noted, since the whole matrix is
        // compared with its kept values at the end.
        if (!s->restamping) note_write(m, slot, row, before, e);
    });
}

template <class T>
void clear_values(MatrixStore* s, int first)
{
    MatrixValues<T>& mv = s->values<T>();
    std::vector<T>& val = grown<T>(s);
    // A second clear before matrix_settle must not replace the kept values, or the half-stamped
    // matrix would become the one to compare with.
    if (!s->restamping) mv.kept = val;
    const std::vector<int>& rows = s->pat->slot_row;
    for (std::size_t k = 0; k < val.size(); k++)
        if (rows[k] >= first) val[k] = T();
}

template <class T>
bool restamp_changed(MatrixStore* s)
{
    MatrixValues<T>& mv = s->values<T>();
    const std::vector<T>& val = grown<T>(s);
    const T zero{};
    // A slot added since the clear has no kept value and counts as having been zero, so a new
    // position that holds zero is no change.
    for (std::size_t k = 0; k < val.size(); k++)
        if (!same_bits(val[k], k < mv.kept.size() ? mv.kept[k] : zero)) return true;
    return false;
}

// dst takes src's pattern: its own entries move into src's slots.
template <class T>
void share_pattern(Matrix* dst, const Matrix* src)
{
    MatrixStore* d = dst->store;
    MatrixPattern* into = src->store->pat;
    std::vector<T>& old = grown<T>(d);
    std::vector<T> moved(into->size(), T());
    for (int r = 0; r < dst->n; r++) {
        for (const MatrixPattern::Entry& e : d->pat->rows[r]) {
            // This may add slots to src's pattern although src is const; src reads as zero there
            // until its own values are grown.
            const int slot = into->find_or_add(r, e.col);
            if (static_cast<int>(moved.size()) <= slot) moved.resize(into->size(), T());
            moved[slot] = old[e.slot];
        }
    }
    d->values<T>().val.swap(moved);
    // The kept values and the stamp list are indexed by the old slot numbers, which mean nothing
    // in the new pattern.
    d->values<T>().kept.clear();
    d->restamping = false;
    // The old pattern is given up only after the loop above has read its rows for the last time.
    d->release();
    d->pat = into;
    into->refs++;
    d->copied_from = nullptr;
    d->dirty.clear();
    d->is_dirty.clear();
    d->stamps.clear();
    d->next_stamp = 0;
}

template <class T>
void copy_values(Matrix* dst, const Matrix* src, int first)
{
    MatrixStore* d = dst->store;
    MatrixStore* s = src->store;
    if (d->pat != s->pat) share_pattern<T>(dst, src);
    // Both references are taken after share_pattern, which can enlarge the common pattern and
    // swaps dst's values.
    std::vector<T>& to = grown<T>(d);
    const std::vector<T>& from = grown<T>(s);
    const std::vector<int>& rows = s->pat->slot_row;
    bool changed = false;
    auto take = [&](int k) {
        if (!same_bits(to[k], from[k])) {
            to[k] = from[k];
            changed = true;
        }
    };
    // With the same source, generation and first row as last time, the two can differ only in
    // slots written in dst since then. Otherwise all slots from row first on are compared.
    if (d->copied_from == src && d->copied_generation == s->generation &&
        d->copied_first == first) {
        for (int k : d->dirty) take(k);
    } else {
        for (std::size_t k = 0; k < to.size(); k++)
            if (rows[k] >= first) take(static_cast<int>(k));
    }
    for (int k : d->dirty) d->is_dirty[k] = 0;
    d->dirty.clear();
    d->copied_from = src;
    d->copied_generation = s->generation;
    d->copied_first = first;
    // Stamps laid on top of the copy start again at the head of the remembered list.
    d->next_stamp = 0;
    // A copy that altered nothing keeps the old generation, so a matrix copied from dst can still
    // take the short way.
    if (changed) d->generation = matrix_new_generation();
}

}  // namespace

// Numbers are unique across all matrices and start at 1. A new matrix that happens to get the
// address of a freed source therefore cannot be mistaken for it by copy_values, which compares the
// generation too.
std::uint64_t matrix_new_generation()
{
    static std::uint64_t last = 0;
    return ++last;
}

// Binary search in a row sorted by column; -1 when the position has no slot. The row is not
// checked, so it must be in range.
int MatrixPattern::find(int row, int col) const
{
    const std::vector<Entry>& r = rows[row];
    auto it =
        std::lower_bound(r.begin(), r.end(), col, [](const Entry& e, int c) { return e.col < c; });
    return it != r.end() && it->col == col ? it->slot : -1;
}

// Slots are numbered in order of creation. Inserting into the sorted row shifts entries but never
// renumbers them, so values and stamp lists stay valid.
int MatrixPattern::find_or_add(int row, int col)
{
    std::vector<Entry>& r = rows[row];
    auto it =
        std::lower_bound(r.begin(), r.end(), col, [](const Entry& e, int c) { return e.col < c; });
    if (it != r.end() && it->col == col) return it->slot;
    const int slot = size();
    slot_row.push_back(row);
    r.insert(it, Entry{col, slot});
    return slot;
}

// Ends the round begun by mat_clear. If 5.0 was cleared and stamped to 5.0 again, the generation
// stays as it was.
void matrix_settle(Matrix* m)
{
    MatrixStore* s = m->store;
    if (!s->restamping) return;
    const bool changed = m->real ? restamp_changed<double>(s) : restamp_changed<cplx>(s);
    s->restamping = false;
    if (changed) s->generation = matrix_new_generation();
}

Matrix* mat_create(int n, int complex)
{
    if (SimError) return nullptr;
    if (n < 0) n = 0;
    auto* m = static_cast<Matrix*>(sim_alloc(sizeof(Matrix), "setup matrix: ptr"));
    if (!m) return nullptr;
    m->n = n;
    m->real = complex ? 0 : 1;
    const std::size_t entry = complex ? 2 * sizeof(double) : sizeof(double);
    const std::size_t vec = entry * (n > 0 ? n : 1);
    m->x = static_cast<double*>(sim_alloc(vec, "x_vector"));
    m->b = static_cast<double*>(sim_alloc(vec, "b_vector"));
    guarded([&] {
        m->store = new MatrixStore(n);
        m->store->generation = matrix_new_generation();
    });
    // x and b are not tested one by one; this test stands for them and for the store.
    if (SimError) {
        mat_free(m);
        return nullptr;
    }
    return m;
}

void mat_free(Matrix* m)
{
    if (!m) return;
    sim_free(m->x);
    sim_free(m->b);
    delete m->store;
    sim_free(m);
}

void mat_clear(Matrix* m, int first)
{
    if (SimError || !m) return;
    // The right-hand side is zeroed in full, whatever first is; only matrix values below row first
    // survive.
    std::memset(m->b, 0, sizeof(double) * (m->real ? 1 : 2) * m->n);
    guarded([&] {
        MatrixStore* s = m->store;
        if (m->real) clear_values<double>(s, first < 0 ? 0 : first);
        else clear_values<cplx>(s, first < 0 ? 0 : first);
        // Set after clear_values, which reads the flag to decide whether to keep the old values.
        s->restamping = true;
        s->next_stamp = 0;
        // Every value may change: the next copy into this matrix is a whole one.
        s->copied_from = nullptr;
    });
}

void mat_copy(Matrix* dst, const Matrix* src, int first)
{
    if (SimError || !dst || !src || dst->n != src->n || dst->real != src->real) return;
    std::memcpy(dst->b, src->b, sizeof(double) * (src->real ? 1 : 2) * src->n);
    if (dst == src) return;
    guarded([&] {
        matrix_settle(const_cast<Matrix*>(src));
        // Without this a dst still in its restamping round would not list later writes as
        // differing from src.
        matrix_settle(dst);
        if (src->real) copy_values<double>(dst, src, first < 0 ? 0 : first);
        else copy_values<cplx>(dst, src, first < 0 ? 0 : first);
    });
}

cplx mat_entry(const Matrix* m, int row, int col)
{
    if (!m || !in_range(m, row) || !in_range(m, col)) return {};
    MatrixStore* s = m->store;
    const int slot = s->pat->find(row, col);
    if (slot < 0) return {};
    if (m->real) {
        const std::vector<double>& v = s->real.val;
        // A slot beyond the values was added through another matrix sharing the pattern, so it is
        // zero here.
        return slot < static_cast<int>(v.size()) ? cplx(v[slot], 0.0) : cplx();
    }
    const std::vector<cplx>& v = s->complex.val;
    return slot < static_cast<int>(v.size()) ? v[slot] : cplx();
}

double* vec_create(int n)
{
    return static_cast<double*>(sim_alloc(sizeof(double) * (n > 0 ? n : 1), "setup_vector"));
}

void vec_free(double* v) { sim_free(v); }

void vec_zero(double* v, int n)
{
    if (SimError || !v) return;
    for (int i = 0; i < n; i++) v[i] = 0.0;
}

void vec_copy(double* dst, const double* src, int n)
{
    if (SimError || !dst || !src) return;
    std::memmove(dst, src, sizeof(double) * (n > 0 ? n : 0));
}

void vec_real_to_complex(double* dst, const double* src, int n)
{
    if (SimError || !dst || !src) return;
    // Backwards, so that dst may be the same array as src.
    for (int i = n - 1; i >= 0; i--) {
        double re = src[i];
        dst[2 * i] = re;
        dst[2 * i + 1] = 0.0;
    }
}

void vec_complex_to_real(double* dst, const double* src, int n)
{
    if (SimError || !dst || !src) return;
    // Going forwards is right for dst equal to src: element i is written when 2i, never smaller,
    // has been read.
    for (int i = 0; i < n; i++) dst[i] = src[2 * i];
}

void vec_complex_to_polar(double* dst, const double* src, int n)
{
    if (SimError || !dst || !src) return;
    for (int i = 0; i < n; i++) {
        double out[2];
        complex_to_polar(cplx(src[2 * i], src[2 * i + 1]), out);
        dst[2 * i] = out[0];
        dst[2 * i + 1] = out[1];
    }
}

// ---- stamps ----

void mat_note_real_change(Matrix* m, int slot, int row)
{
    guarded([&] { note_change(m, slot, row); });
}

// Makes no check of m or of the indices, unlike mat_add_complex; the caller must have done so.
void mat_add_searching(int row, int col, double x, Matrix* m)
{
    if (m->real) touch(m, row, col, x, Write::add);
    else touch(m, row, col, cplx(x, 0.0), Write::add_real_part);
}

// Adding exactly zero creates no slot. The result is 0 in all cases, so it tells nothing about
// errors.
int mat_add_complex(int row, int col, double re, double im, Matrix* m)
{
    if (SimError || !m || (re == 0.0 && im == 0.0) || !in_range(m, row) || !in_range(m, col))
        return 0;
    if (m->real) touch(m, row, col, re, Write::add);  // a real matrix keeps the real part only
    else touch(m, row, col, cplx(re, im), Write::add);
    return 0;
}

void mat_add_rhs_complex(int row, double re, double im, Matrix* m)
{
    if (SimError || !m || (re == 0.0 && im == 0.0) || !in_range(m, row)) return;
    if (m->real) {
        m->b[row] += re;
    } else {
        m->b[2 * row] += re;
        m->b[2 * row + 1] += im;
    }
}

namespace {

inline void put(Matrix* m, int row, int col, double v)
{
    if (m->real) touch(m, row, col, v, Write::overwrite);
    else touch(m, row, col, cplx(v, 0.0), Write::overwrite);
}

// Entries are overwritten, not added, so stamping the same source twice does no harm. For nodes 0
// and 1, branch 2 and 5 V, row 2 reads x0 - x1 = 5, and column 2 puts the branch current into rows
// 0 and 1 with opposite signs. A node out of range gets no entries.
void stamp_source(int n_plus, int n_minus, int branch, cplx value, Matrix* m)
{
    if (SimError || !m || !in_range(m, branch)) return;
    if (m->real) {
        m->b[branch] = value.real();
    } else {
        m->b[2 * branch] = value.real();
        m->b[2 * branch + 1] = value.imag();
    }
    if (n_plus == n_minus) {
        // Both ends on one node: the source's +1 and -1 cancel. A 0 V source
        // then carries no current; any other voltage is a contradiction, and
        // the empty branch row makes the solver report a singular matrix.
        if (value == cplx(0.0, 0.0)) put(m, branch, branch, 1.0);
        return;
    }
    if (in_range(m, n_plus)) {
        put(m, n_plus, branch, 1.0);
        put(m, branch, n_plus, 1.0);
    }
    if (in_range(m, n_minus)) {
        put(m, n_minus, branch, -1.0);
        put(m, branch, n_minus, -1.0);
    }
}

}  // namespace

void mat_stamp_vsource(int n_plus, int n_minus, int branch, double volts, Matrix* m)
{
    stamp_source(n_plus, n_minus, branch, cplx(volts, 0.0), m);
}

void mat_stamp_ac_vsource(int n_plus, int n_minus, int branch, double magnitude,
                          double phase_degrees, Matrix* m)
{
    stamp_source(n_plus, n_minus, branch, polar_to_rect(magnitude, phase_degrees), m);
}

cplx polar_to_rect(double magnitude, double phase_degrees)
{
    // Quarter turns are given exactly, because the cosine of a rounded pi/2 is not quite zero. The
    // limit of 360 also keeps the cast to int in range.
    if (phase_degrees == std::floor(phase_degrees) && std::fabs(phase_degrees) <= 360.0) {
        switch (static_cast<int>(phase_degrees)) {
            case 0:
            case 360:
            case -360: return {magnitude, 0.0};
            case 90:
            case -270: return {0.0, magnitude};
            case 180:
            case -180: return {-magnitude, 0.0};
            case 270:
            case -90: return {0.0, -magnitude};
            default: break;
        }
    }
    const double p = phase_degrees * M_PI * (1.0 / 180.0);
    return {magnitude * safe_cos(p), magnitude * safe_sin(p)};
}

// ---- convergence ----

double rel_change(double old_value, double new_value, double worst)
{
    constexpr double tiny = 1.69e-23;
    // From 2.0 to 2.1 the change is 0.05. When either value is below tiny the ratio is useless, so
    // any difference of at least tiny counts as 1.0: 0 to 1e-6 is a full change.
    if (std::fabs(old_value) >= tiny && std::fabs(new_value) >= tiny) {
        double r = std::fabs(1.0 - new_value / old_value);
        return r > worst ? r : worst;
    }
    return std::fabs(new_value - old_value) >= tiny ? 1.0 : worst;
}

// The caller's worst is the starting value, so earlier checks can be carried in. Of a complex
// solution only the real parts are compared, and prev holds n values in either case.
int mat_converged(double worst, Matrix* m, double prev[], double tolerance)
{
    if (tolerance < 0) tolerance = current_circuit ? current_circuit->tolerance : 0.01;
    if (!m || !prev) return 0;
    for (int i = 0; i < m->n; i++) {
        const double xi = m->real ? m->x[i] : m->x[2 * i];
        // Once worst reaches the tolerance the verdict stands and comparing stops, but the loop
        // runs on because prev must hold the whole solution for the next call.
        if (worst < tolerance) worst = rel_change(prev[i], xi, worst);
        prev[i] = xi;
    }
    return worst < tolerance ? 1 : 0;
}
