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
#include <algorithm>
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
// alike, whatever their sign), without the cost of merging sorted rows. Only
// the positions ever written are cleared and walked, so a pass costs its
// entries and fill-in, not n x n.
constexpr int kDenseLimit = 160;

// The dense form's lists and array for an n x n matrix whose rows and columns
// from d on take part, all zero: kept while the shape holds, else started
// empty. The elimination marks them as in use (dense_n) when it ends.
void dense_shape(Elimination<double>& e, int n, int d)
{
    if (e.dense_n == n && e.dense_first == d) {
        // Back to all zeros: only the listed positions were ever written.
        for (int r = d; r < n; r++) {
            double* row = &e.dense[static_cast<std::size_t>(r) * n];
            for (int j : e.dense_row_cols[r]) row[j] = 0.0;
        }
    } else {
        const std::size_t cells = static_cast<std::size_t>(n) * n;
        e.dense_n = e.dense_first = -1;
        e.dense.assign(cells, 0.0);
        e.dense_listed.assign(cells, 0);
        e.dense_row_cols.assign(n, {});
        e.dense_col_rows.assign(n, {});
        e.dense_row_unsorted.assign(n, 0);
        e.dense_first = d;
    }
    // Until the elimination ends: a failed allocation may leave a position
    // written but not listed, and the next one then starts afresh.
    e.dense_n = -1;
}

// Position (r, j) of the dense array becomes listed.
inline void dense_list(Elimination<double>& e, int n, int r, int j)
{
    unsigned char& listed = e.dense_listed[static_cast<std::size_t>(r) * n + j];
    if (listed) return;
    e.dense_row_cols[r].push_back(j);
    e.dense_col_rows[j].push_back(r);
    e.dense_row_unsorted[r] = 1;
    listed = 1;
}

// The dense form of load and eliminate; leaves the exchanges and the
// multipliers as the sparse form does, the eliminated rows by position.
// False when singular. The values are those a full n x n elimination has:
// every position it would change is listed, each entry takes its updates one
// per column as there, and the order of the updates within a column changes
// no sum.
bool eliminate_dense_lists(Elimination<double>& e, const MatrixStore* s,
                           const std::vector<double>& val, int n, int d)
{
    std::vector<double>& a = e.dense;
    for (int r = d; r < n; r++) {
        double* row = &a[static_cast<std::size_t>(r) * n];
        for (const MatrixPattern::Entry& en : s->pat->rows[r]) {
            if (en.col < d || en.slot >= static_cast<int>(val.size())) continue;
            dense_list(e, n, r, en.col);
            row[en.col] = val[en.slot];
        }
    }
    e.pivot_at.resize(n);
    e.upper_at.assign(n + 1, 0);
    e.upper_cols.clear();
    e.upper_vals.clear();
    std::vector<int>& below = e.pivot_rows;
    for (int c = d; c < n - 1; c++) {
        e.op_start[c] = static_cast<int>(e.ops.size());
        // The pivot a scan down the column picks: the largest |v|, the
        // earliest position on ties; and the rows to update.
        int p = -1;
        double best = 0.0;
        below.clear();
        for (int r : e.dense_col_rows[c]) {
            const int pos = e.pos_of[r];
            if (pos < c) continue;
            const double v = a[static_cast<std::size_t>(r) * n + c];
            if (v == 0.0) continue;
            below.push_back(r);
            const double m = std::fabs(v);
            if (m > best || (m == best && pos < p)) {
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
        // The pivot row is final: its non-zeros right of c are the
        // eliminated row at position c, and the updates' columns.
        std::vector<int>& list = e.dense_row_cols[pr];
        if (e.dense_row_unsorted[pr]) {
            std::sort(list.begin(), list.end());
            e.dense_row_unsorted[pr] = 0;
        }
        const std::size_t from = e.upper_cols.size();
        e.pivot_at[c] = pivot;
        e.upper_at[c] = static_cast<int>(from);
        for (auto it = std::upper_bound(list.begin(), list.end(), c); it != list.end(); ++it) {
            if (pivot_row[*it] == 0.0) continue;
            e.upper_cols.push_back(*it);
            e.upper_vals.push_back(pivot_row[*it]);
        }
        const int* cols = e.upper_cols.data() + from;
        const double* vals = e.upper_vals.data() + from;
        const std::size_t count = e.upper_cols.size() - from;
        for (int r : below) {
            if (r == pr) continue;
            double* row = &a[static_cast<std::size_t>(r) * n];
            const double w = -row[c] / pivot;
            e.ops.push_back({e.pos_of[r], w});
            row[c] = 0.0;
            for (std::size_t k = 0; k < count; k++) {
                dense_list(e, n, r, cols[k]);
                row[cols[k]] += w * vals[k];
            }
        }
    }
    e.upper_at[n - 1] = e.upper_at[n] = static_cast<int>(e.upper_cols.size());
    if (n - 1 >= d) e.pivot_at[n - 1] = a[static_cast<std::size_t>(e.row_at[n - 1]) * n + n - 1];
    return true;
}

// Compiling stops beyond this many update targets (a nearly full matrix).
constexpr std::size_t kTargetLimit = 1u << 22;

// Compiles the dense form for the row exchanges just made; leaves the
// compiled form invalid when it would be too large.
void compile(Elimination<double>& e, const MatrixStore* s, int n, int d)
{
    Elimination<double>::Compiled& k = e.compiled;
    k.valid = false;
    // The entries, then the fill-in as it is made: compact slots by position.
    std::vector<int> slot_at(static_cast<std::size_t>(n) * n, -1);
    std::vector<std::vector<int>> row_cols(n), col_rows(n);
    int slots = 0;
    auto slot = [&](int r, int j) {
        int& at = slot_at[static_cast<std::size_t>(r) * n + j];
        if (at < 0) {
            at = slots++;
            row_cols[r].push_back(j);
            col_rows[j].push_back(r);
        }
        return at;
    };
    k.load_to.clear();
    k.load_from.clear();
    for (int r = d; r < n; r++) {
        for (const MatrixPattern::Entry& en : s->pat->rows[r]) {
            if (en.col < d) continue;
            k.load_to.push_back(slot(r, en.col));
            k.load_from.push_back(en.slot);
        }
    }
    k.lower_start.assign(n + 1, 0);
    k.upper_start.assign(n + 1, 0);
    k.pivot_slot.assign(n, -1);
    k.pivot_row.assign(n, -1);
    k.lower_slot.clear();
    k.lower_row.clear();
    k.lower_pos.clear();
    k.target_start.clear();
    k.upper_slot.clear();
    k.upper_col.clear();
    k.target.clear();
    std::vector<int> at(n), pos(n), upper;
    for (int r = 0; r < n; r++) at[r] = pos[r] = r;
    for (int c = d; c < n - 1; c++) {
        // Fill lands right of column c and below position c: this column's
        // list and the pivot row's are complete by now.
        k.lower_start[c] = static_cast<int>(k.lower_row.size());
        k.upper_start[c] = static_cast<int>(k.upper_col.size());
        for (int r : col_rows[c]) {
            if (pos[r] < c) continue;
            k.lower_row.push_back(r);
            k.lower_pos.push_back(pos[r]);
            k.lower_slot.push_back(slot(r, c));
        }
        const int p = e.exchange[c];
        if (p > c) {
            std::swap(at[p], at[c]);
            pos[at[p]] = p;
            pos[at[c]] = c;
        }
        const int pr = at[c];
        if (slot_at[static_cast<std::size_t>(pr) * n + c] < 0) return;  // not these exchanges
        k.pivot_slot[c] = slot(pr, c);
        k.pivot_row[c] = pr;
        upper.clear();
        for (int j : row_cols[pr])
            if (j > c) upper.push_back(j);
        std::sort(upper.begin(), upper.end());
        for (int j : upper) {
            k.upper_col.push_back(j);
            k.upper_slot.push_back(slot(pr, j));
        }
        for (int q = k.lower_start[c]; q < static_cast<int>(k.lower_row.size()); q++) {
            const int r = k.lower_row[q];
            k.target_start.push_back(static_cast<int>(k.target.size()));
            if (r == pr) continue;
            if (k.target.size() > kTargetLimit) return;
            for (int j : upper) k.target.push_back(slot(r, j));
        }
    }
    k.lower_start[n - 1] = k.lower_start[n] = static_cast<int>(k.lower_row.size());
    k.upper_start[n - 1] = k.upper_start[n] = static_cast<int>(k.upper_col.size());
    if (n - 1 >= d) k.pivot_slot[n - 1] = slot_at[static_cast<std::size_t>(at[n - 1]) * n + n - 1];
    k.load_row.clear();
    for (int r = d; r < n; r++)
        for (const MatrixPattern::Entry& en : s->pat->rows[r])
            if (en.col >= d) k.load_row.push_back(r);
    k.row_start.assign(n + 1, 0);
    k.row_slot.clear();
    for (int r = 0; r < n; r++) {
        k.row_start[r] = static_cast<int>(k.row_slot.size());
        for (int j : row_cols[r])
            k.row_slot.push_back(slot_at[static_cast<std::size_t>(r) * n + j]);
    }
    k.row_start[n] = static_cast<int>(k.row_slot.size());
    k.loaded.assign(k.load_to.size(), 0.0);
    k.lower_w.assign(k.lower_row.size(), 0.0);
    k.have_previous = false;
    k.v.assign(slots, 0.0);
    k.exchange = e.exchange;
    k.n = n;
    k.first = d;
    k.pattern_size = s->pat->size();
    k.valid = true;
}

enum class Compiled { solved, singular, other_exchanges };

// The elimination by the compiled form: the same operations on the same
// values as eliminate_dense_lists, as long as the pivots fall where they fell
// when it was compiled.
Compiled eliminate_compiled(Elimination<double>& e, const std::vector<double>& val, int n, int d)
{
    Elimination<double>::Compiled& k = e.compiled;
    std::vector<double>& v = k.v;
    std::vector<unsigned char>& changed = k.changed;
    const std::size_t have = val.size();
    auto value = [&](std::size_t i) {
        const auto from = static_cast<std::size_t>(k.load_from[i]);
        return from < have ? val[from] : 0.0;
    };
    if (!k.have_previous) {
        changed.assign(n, 1);
        std::fill(v.begin(), v.end(), 0.0);
        for (std::size_t i = 0; i < k.load_to.size(); i++) v[k.load_to[i]] = k.loaded[i] = value(i);
    } else {
        // The rows whose entries changed, then every row a changed pivot row
        // updates; those start afresh, the others keep their values.
        changed.assign(n, 0);
        for (std::size_t i = 0; i < k.load_to.size(); i++) {
            const double x = value(i);
            if (same_bits(x, k.loaded[i])) continue;
            k.loaded[i] = x;
            changed[k.load_row[i]] = 1;
        }
        for (int c = d; c < n - 1; c++)
            if (changed[k.pivot_row[c]])
                for (int q = k.lower_start[c]; q < k.lower_start[c + 1]; q++)
                    changed[k.lower_row[q]] = 1;
        for (int r = d; r < n; r++)
            if (changed[r])
                for (int j = k.row_start[r]; j < k.row_start[r + 1]; j++) v[k.row_slot[j]] = 0.0;
        for (std::size_t i = 0; i < k.load_to.size(); i++)
            if (changed[k.load_row[i]]) v[k.load_to[i]] = k.loaded[i];
    }
    // Until it completes: a stop on the way leaves values half updated.
    k.have_previous = false;
    std::vector<double>& ws = k.w;
    ws.resize(k.lower_row.size());
    e.pivot_at.resize(n);
    e.upper_at.assign(n + 1, 0);
    // Sized for every listed entry; cut to the non-zeros at the end.
    e.upper_cols.resize(k.upper_col.size());
    e.upper_vals.resize(k.upper_col.size());
    std::vector<int>& below = e.pivot_rows;
    below.resize(k.lower_row.size());
    std::vector<double>& row = e.upper_row;
    int kept = 0;
    for (int c = d; c < n - 1; c++) {
        e.op_start[c] = static_cast<int>(e.ops.size());
        // A zero entry is listed in below but not counted, and never beats
        // the best: the choice is that of a scan passing zeros over.
        int p = -1, count = 0;
        double best = 0.0;
        for (int q = k.lower_start[c]; q < k.lower_start[c + 1]; q++) {
            const double x = v[k.lower_slot[q]];
            below[count] = q;
            count += x != 0.0;
            const double m = std::fabs(x);
            const int pos = k.lower_pos[q];
            if (m > best || (m == best && pos < p)) {
                best = m;
                p = pos;
            }
        }
        if (p < 0) return Compiled::singular;
        if ((p > c ? p : -1) != k.exchange[c]) return Compiled::other_exchanges;
        if (p > c) exchange_positions(e, c, p);
        const int pr = e.row_at[c];
        const double pivot = v[k.pivot_slot[c]];
        e.pivot_at[c] = pivot;
        e.upper_at[c] = kept;
        const int u0 = k.upper_start[c], u1 = k.upper_start[c + 1];
        row.resize(u1 - u0);
        for (int u = u0; u < u1; u++) {
            const double y = v[k.upper_slot[u]];
            row[u - u0] = y;
            e.upper_cols[kept] = k.upper_col[u];
            e.upper_vals[kept] = y;
            kept += y != 0.0;
        }
        const double* vals = row.data();
        const int width = u1 - u0;
        // The multipliers first: the divisions then overlap. A row that
        // keeps its values (so does the pivot row then) keeps its multiplier
        // and its updates are in its values already.
        int rows = 0;
        for (int i = 0; i < count; i++) {
            const int q = below[i];
            const int r = k.lower_row[q];
            if (r == pr) continue;
            if (changed[r]) {
                k.lower_w[q] = -v[k.lower_slot[q]] / pivot;
                ws[rows] = k.lower_w[q];
                below[rows++] = q;
            }
            e.ops.push_back({e.pos_of[r], k.lower_w[q]});
        }
        const double* op_w = ws.data();
        // A zero of the pivot row adds a zero to a finite multiplier's row:
        // no value changes (at most a zero's sign, which nothing reads).
        // Two rows at a time share the loads of the pivot row.
        double* to = v.data();
        const int* targets = k.target.data();
        int i = 0;
        for (; i + 1 < rows; i += 2) {
            const double w1 = op_w[i], w2 = op_w[i + 1];
            if (!std::isfinite(w1) || !std::isfinite(w2)) break;
            const int* t1 = targets + k.target_start[below[i]];
            const int* t2 = targets + k.target_start[below[i + 1]];
            for (int j = 0; j < width; j++) {
                const double y = vals[j];
                to[t1[j]] += w1 * y;
                to[t2[j]] += w2 * y;
            }
        }
        for (; i < rows; i++) {
            const double w = op_w[i];
            const int* t = targets + k.target_start[below[i]];
            if (std::isfinite(w)) {
                for (int j = 0; j < width; j++) to[t[j]] += w * vals[j];
            } else {
                for (int j = 0; j < width; j++)
                    if (vals[j] != 0.0) to[t[j]] += w * vals[j];
            }
        }
    }
    e.upper_cols.resize(kept);
    e.upper_vals.resize(kept);
    e.upper_at[n - 1] = e.upper_at[n] = static_cast<int>(e.upper_cols.size());
    // The last pivot may be a position never written: zero, singular.
    if (n - 1 >= d) e.pivot_at[n - 1] = k.pivot_slot[n - 1] < 0 ? 0.0 : v[k.pivot_slot[n - 1]];
    k.have_previous = true;
    return Compiled::solved;
}

bool eliminate_dense(Elimination<double>& e, const MatrixStore* s, const std::vector<double>& val,
                     int n, int d)
{
    start_order(e, n);
    Elimination<double>::Compiled& k = e.compiled;
    if (k.valid && k.n == n && k.first == d && k.pattern_size == s->pat->size()) {
        const Compiled r = eliminate_compiled(e, val, n, d);
        if (r != Compiled::other_exchanges) return r == Compiled::solved;
        start_order(e, n);
    }
    k.valid = false;
    dense_shape(e, n, d);
    const bool ok = eliminate_dense_lists(e, s, val, n, d);
    e.dense_n = n;
    // The next elimination with the same exchanges takes the compiled form.
    if (ok) compile(e, s, n, d);
    return ok;
}

// The kept row exchanges and multipliers applied to b, by position.
template <class T>
void forward(Elimination<T>& e, const T* b, int n, int d)
{
    std::vector<T>& bw = e.bw;
    bw.assign(b, b + n);
    for (int c = d; c < n - 1; c++) {
        const int p = e.exchange[c];
        if (p > c) std::swap(bw[p], bw[c]);
        const int end = c + 1 < n - 1 ? e.op_start[c + 1] : static_cast<int>(e.ops.size());
        for (int k = e.op_start[c]; k < end; k++) bw[e.ops[k].pos] += mul(e.ops[k].w, bw[c]);
    }
}

// Back substitution over the dense form's eliminated rows: the same
// non-zeros in the same order as the rows' lists of the sparse form.
bool back_dense(Elimination<double>& e, double* x, int n, int d)
{
    const std::vector<double>& bw = e.bw;
    for (int i = n - 1; i >= d; i--) {
        const double pivot = e.pivot_at[i];
        if (pivot == 0.0) return false;
        double s = bw[i];
        for (int k = e.upper_at[i]; k < e.upper_at[i + 1]; k++)
            s -= e.upper_vals[k] * x[e.upper_cols[k]];
        x[i] = s / pivot;
    }
    return true;
}

// The kept elimination applied to b, then back substitution into x; false
// when a pivot is zero (x then holds what was solved before it).
template <class T>
bool substitute(Elimination<T>& e, const T* b, T* x, int n, int d)
{
    forward(e, b, n, d);
    std::vector<T>& bw = e.bw;
    if constexpr (std::is_same_v<T, double>) {
        if (e.dense_form && !back_dense(e, x, n, d)) return false;
    }
    if (!e.dense_form) {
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
            e.dense_form = false;
            if constexpr (std::is_same_v<T, double>) {
                if (n <= kDenseLimit) {
                    e.dense_form = true;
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
