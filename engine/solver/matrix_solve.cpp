// The two direct solvers: Gaussian elimination with partial pivoting that
// skips zero entries, over the matrix's non-zero entries only. Each row holds
// its entries sorted by column and each column lists the rows with an entry,
// so the pivot search and the row updates visit non-zeros alone; fill-in is
// added as the elimination makes it. Columns are eliminated in order and the
// pivot is the one a full scan down the column would pick, so every number is
// the one a dense elimination gives. The matrix itself is not overwritten: the
// eliminated rows, the row exchanges and the multipliers are kept, and while
// the matrix's generation is unchanged a new right-hand side only goes
// through them (forward and back substitution).
#include <cmath>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/solver/matrix.h"
#include "engine/solver/matrix_store.h"
#include "engine/circuit/run_state.h"

namespace {

inline double norm2(cplx z) { return z.real() * z.real() + z.imag() * z.imag(); }

inline bool is_zero(double v) { return v == 0.0; }

inline bool is_zero(cplx z) { return z.real() == 0.0 && z.imag() == 0.0; }

// Plain complex product (the library's form also handles infinities, slowly).
inline cplx mul(cplx a, cplx z)
{
    return cplx(a.real() * z.real() - a.imag() * z.imag(),
                a.real() * z.imag() + a.imag() * z.real());
}

inline double mul(double a, double z) { return a * z; }

// a / z, or false when |z|^2 is 0.
inline bool cdiv(cplx a, cplx z, cplx& out)
{
    const double d = norm2(z);
    if (d == 0.0) return false;
    out = cplx((a.real() * z.real() + a.imag() * z.imag()) / d,
               (a.imag() * z.real() - a.real() * z.imag()) / d);
    return true;
}

// The size the pivot search compares: |v|, or |z|^2.
inline double magnitude(double v) { return std::fabs(v); }
inline double magnitude(cplx z) { return norm2(z); }

// The multiplier of a row with v in the pivot column: real -v / pivot, complex
// v / (-pivot); false on a complex pivot of |z|^2 = 0.
inline bool multiplier(double v, double pivot, double& w)
{
    w = -v / pivot;
    return true;
}
inline bool multiplier(cplx v, cplx pivot, cplx& w) { return cdiv(v, -pivot, w); }

template <class T>
using Cell = typename Elimination<T>::Cell;

// The value an unfinished row has in column c: after columns below c are
// eliminated its first entry is at c or beyond.
template <class T>
inline const T* lead(const std::vector<Cell<T>>& row, int c)
{
    return !row.empty() && row.front().col == c ? &row.front().v : nullptr;
}

// Every row at its own position, no exchanges and no multipliers yet.
template <class T>
void start_order(Elimination<T>& e, int n)
{
    e.rows.resize(n);
    e.row_at.resize(n);
    e.pos_of.resize(n);
    for (int r = 0; r < n; r++) e.row_at[r] = e.pos_of[r] = r;
    e.exchange.assign(n, -1);
    e.op_start.assign(n + 1, 0);
    e.ops.clear();
}

// Loads the matrix's non-zero entries of rows and columns d .. n-1 (the
// digital rows and columns take no part).
template <class T>
void load(Elimination<T>& e, const MatrixStore* s, const std::vector<T>& val, int n, int d)
{
    start_order(e, n);
    e.cols.resize(n);
    for (int c = 0; c < n; c++) e.cols[c].clear();
    for (int r = 0; r < n; r++) {
        std::vector<Cell<T>>& row = e.rows[r];
        row.clear();
        if (r < d) continue;
        for (const MatrixPattern::Entry& en : s->pat->rows[r]) {
            if (en.col < d || en.slot >= static_cast<int>(val.size())) continue;
            const T& v = val[en.slot];
            if (is_zero(v)) continue;
            row.push_back({en.col, v});
            e.cols[en.col].push_back(r);
        }
    }
}

// Row r takes w x the pivot row's entries right of column c; its own entry in
// column c goes. Entries that become exactly zero go too: they would only be
// passed over.
template <class T>
void update_row(Elimination<T>& e, int r, const T& w, const std::vector<Cell<T>>& pivot_row)
{
    std::vector<Cell<T>>& row = e.rows[r];
    std::vector<Cell<T>>& out = e.merged;
    out.clear();
    auto a = row.begin() + 1, ae = row.end();
    auto p = pivot_row.begin() + 1, pe = pivot_row.end();
    while (a != ae || p != pe) {
        if (p == pe || (a != ae && a->col < p->col)) {
            out.push_back(*a++);
            continue;
        }
        T v{};
        const bool fill = a == ae || a->col > p->col;
        if (!fill) v = (a++)->v;
        v += mul(w, p->v);
        if (!is_zero(v)) {
            out.push_back({p->col, v});
            if (fill) e.cols[p->col].push_back(r);
        }
        ++p;
    }
    row.swap(out);
}

// The position a scan down column c over positions c .. n-1 picks, or -1 when
// the column has no non-zero there. Real: the largest |v|, a later row only
// when strictly larger. Complex: the first non-zero row is the candidate
// whatever its |z|^2 (also when that is not a number), and a later row
// replaces it only when strictly larger.
template <class T>
int pivot_position(const Elimination<T>& e, int c)
{
    int p = -1;
    double best = 0.0;
    if constexpr (std::is_same_v<T, cplx>) {
        for (int r : e.cols[c]) {
            const int pos = e.pos_of[r];
            if (pos >= c && lead<T>(e.rows[r], c) && (p < 0 || pos < p)) p = pos;
        }
        if (p < 0) return -1;
        best = magnitude(*lead<T>(e.rows[e.row_at[p]], c));
    }
    for (int r : e.cols[c]) {
        const int pos = e.pos_of[r];
        if (pos < c) continue;
        const T* v = lead<T>(e.rows[r], c);
        if (!v) continue;
        const double a = magnitude(*v);
        if (a > best || (a == best && p >= 0 && pos < p)) {
            best = a;
            p = pos;
        }
    }
    return p;
}

// The rows at positions c and p change places; substitution repeats it.
template <class T>
void exchange_positions(Elimination<T>& e, int c, int p)
{
    const int rp = e.row_at[p], rc = e.row_at[c];
    e.row_at[p] = rc;
    e.row_at[c] = rp;
    e.pos_of[rc] = p;
    e.pos_of[rp] = c;
    e.exchange[c] = p;
}

// Forward elimination of columns d .. n-2; false when singular.
template <class T>
bool eliminate(Elimination<T>& e, int n, int d)
{
    for (int c = d; c < n - 1; c++) {
        e.op_start[c] = static_cast<int>(e.ops.size());
        const int p = pivot_position(e, c);
        if (p > c) {
            exchange_positions(e, c, p);
        } else if (!lead<T>(e.rows[e.row_at[c]], c)) {
            return false;
        }
        const int pr = e.row_at[c];
        const std::vector<Cell<T>>& pivot_row = e.rows[pr];
        const T pivot = pivot_row.front().v;
        // Fill-in appends to this column's list; the rows to update are those
        // listed before.
        const std::size_t listed = e.cols[c].size();
        for (std::size_t k = 0; k < listed; k++) {
            const int r = e.cols[c][k];
            if (e.pos_of[r] <= c) continue;
            const T* v = lead<T>(e.rows[r], c);
            if (!v) continue;
            T w;
            if (!multiplier(*v, pivot, w)) return false;
            e.ops.push_back({e.pos_of[r], w});
            update_row(e, r, w, pivot_row);
        }
    }
    return true;
}

// Below this size a real matrix is eliminated in a dense array: the same
// pivots, multipliers and sums as the sparse lists (zeros are passed over
// alike, whatever their sign), without the cost of merging sorted rows.
constexpr int kDenseLimit = 160;

// The dense form of load and eliminate; leaves e.rows, the exchanges and the
// multipliers as the sparse form does. False when singular.
bool eliminate_dense(Elimination<double>& e, const MatrixStore* s, const std::vector<double>& val,
                     int n, int d)
{
    start_order(e, n);
    std::vector<double>& a = e.dense;
    a.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (int r = 0; r < n; r++) {
        if (r < d) continue;
        double* row = &a[static_cast<std::size_t>(r) * n];
        for (const MatrixPattern::Entry& en : s->pat->rows[r]) {
            if (en.col < d || en.slot >= static_cast<int>(val.size())) continue;
            row[en.col] = val[en.slot];
        }
    }
    std::vector<int>& pc = e.pivot_cols;
    std::vector<int>& below = e.pivot_rows;
    for (int c = d; c < n - 1; c++) {
        e.op_start[c] = static_cast<int>(e.ops.size());
        // One scan down the column finds the pivot and the rows to update.
        int p = -1;
        double best = 0.0;
        below.clear();
        for (int pos = c; pos < n; pos++) {
            const int r = e.row_at[pos];
            const double v = a[static_cast<std::size_t>(r) * n + c];
            if (v == 0.0) continue;
            below.push_back(r);
            const double m = std::fabs(v);
            if (m > best) {
                best = m;
                p = pos;
            }
        }
        if (p > c) {
            exchange_positions(e, c, p);
        } else if (p < 0) {
            return false;
        }
        const int pr = e.row_at[c];
        const double* pivot_row = &a[static_cast<std::size_t>(pr) * n];
        const double pivot = pivot_row[c];
        pc.clear();
        for (int j = c + 1; j < n; j++)
            if (pivot_row[j] != 0.0) pc.push_back(j);
        const int* cols = pc.data();
        const std::size_t count = pc.size();
        for (int r : below) {
            if (r == pr) continue;
            double* row = &a[static_cast<std::size_t>(r) * n];
            const double w = -row[c] / pivot;
            e.ops.push_back({e.pos_of[r], w});
            row[c] = 0.0;
            for (std::size_t k = 0; k < count; k++) row[cols[k]] += w * pivot_row[cols[k]];
        }
    }
    for (int r = d; r < n; r++) {
        // Columns left of the row's position are eliminated (zero).
        std::vector<Cell<double>>& out = e.rows[r];
        const double* row = &a[static_cast<std::size_t>(r) * n];
        out.resize(n - e.pos_of[r]);
        Cell<double>* o = out.data();
        for (int j = e.pos_of[r]; j < n; j++)
            if (row[j] != 0.0) *o++ = {j, row[j]};
        out.resize(o - out.data());
    }
    for (int r = 0; r < d; r++) e.rows[r].clear();
    return true;
}

// The kept elimination applied to b, then back substitution into x; false
// when a pivot is zero (x then holds what was solved before it).
template <class T>
bool substitute(Elimination<T>& e, const T* b, T* x, int n, int d)
{
    std::vector<T>& bw = e.bw;
    bw.assign(b, b + n);
    for (int c = d; c < n - 1; c++) {
        const int p = e.exchange[c];
        if (p > c) std::swap(bw[p], bw[c]);
        const int end = c + 1 < n - 1 ? e.op_start[c + 1] : static_cast<int>(e.ops.size());
        for (int k = e.op_start[c]; k < end; k++) bw[e.ops[k].pos] += mul(e.ops[k].w, bw[c]);
    }
    for (int i = n - 1; i >= d; i--) {
        const std::vector<Cell<T>>& row = e.rows[e.row_at[i]];
        if (!lead<T>(row, i)) return false;
        if constexpr (std::is_same_v<T, cplx>) {
            for (std::size_t j = 1; j < row.size(); j++) bw[i] -= mul(row[j].v, x[row[j].col]);
            if (!cdiv(bw[i], row.front().v, x[i])) return false;
        } else {
            double s = bw[i];
            for (std::size_t j = 1; j < row.size(); j++) s -= row[j].v * x[row[j].col];
            x[i] = s / row.front().v;
        }
    }
    for (int i = 0; i < d; i++) x[i] = b[i];
    return true;
}

template <class T>
void solve(Matrix* m, int d, T* b, T* x)
{
    const int n = m->n;
    for (int i = 0; i < n; i++) x[i] = T();
    if (n == 0) {
        sim_set_error(SIM_EMPTY_MATRIX);
        return;
    }
    try {
        matrix_settle(m);
        MatrixStore* s = m->store;
        Elimination<T>& e = s->values<T>().elim;
        if (!e.valid || e.generation != s->generation || e.first != d) {
            e.valid = false;
            bool ok;
            if constexpr (std::is_same_v<T, double>) {
                if (n <= kDenseLimit) {
                    ok = eliminate_dense(e, s, s->values<T>().val, n, d);
                } else {
                    load(e, s, s->values<T>().val, n, d);
                    ok = eliminate(e, n, d);
                }
            } else {
                load(e, s, s->values<T>().val, n, d);
                ok = eliminate(e, n, d);
            }
            if (!ok) {
                sim_set_error(SIM_SINGULAR);
                return;
            }
            e.valid = true;
            e.generation = s->generation;
            e.first = d;
        }
        if (!substitute(e, b, x, n, d)) sim_set_error(SIM_SINGULAR);
    } catch (const std::bad_alloc&) {
        sim_set_error(SIM_NO_MEMORY);
    }
}

}  // namespace

void mat_solve(Matrix* m, int first)
{
    if (SimError || !m) return;
    const int n = m->n;
    const int d = first < 0 ? 0 : (first > n ? n : first);
    solve<double>(m, d, m->b, m->x);
}

void mat_solve_complex(Matrix* m)
{
    if (SimError || !m) return;
    solve<cplx>(m, 0, m->cb(), m->cx());
}
