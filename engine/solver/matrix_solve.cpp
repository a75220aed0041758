// The two direct solvers: Gaussian elimination with partial pivoting that
// skips zero entries. Circuit matrices are sparse, so listing the pivot row's
// non-zero columns and passing over rows with a zero in the pivot column keeps
// a solve far below n^3 operations without a sparse data structure.
#include <cmath>
#include <vector>

#include "engine/solver/matrix.h"
#include "engine/circuit/run_state.h"

namespace {

// Scratch list of column indexes: on the stack for ordinary sizes.
class ColumnList {
public:
    explicit ColumnList(int n)
    {
        if (n > kStack) m_heap.resize(n);
        m_cols = n > kStack ? m_heap.data() : m_stack;
    }
    int* data() { return m_cols; }

private:
    static constexpr int kStack = 2048;
    int m_stack[kStack];
    std::vector<int> m_heap;
    int* m_cols;
};

inline double norm2(cplx z)
{
    return z.real() * z.real() + z.imag() * z.imag();
}

inline bool is_zero(cplx z)
{
    return z.real() == 0.0 && z.imag() == 0.0;
}

// Plain complex product (the library's form also handles infinities, slowly).
inline cplx mul(cplx a, cplx z)
{
    return cplx(a.real() * z.real() - a.imag() * z.imag(), a.real() * z.imag() + a.imag() * z.real());
}

// a / z, or false when |z|^2 is 0.
inline bool cdiv(cplx a, cplx z, cplx& out)
{
    const double d = norm2(z);
    if (d == 0.0) return false;
    out = cplx((a.real() * z.real() + a.imag() * z.imag()) / d,
               (a.imag() * z.real() - a.real() * z.imag()) / d);
    return true;
}

}  // namespace

void mat_solve(Matrix* m, int first)
{
    if (SimError || !m) return;
    const int n = m->n;
    const int d = first < 0 ? 0 : (first > n ? n : first);
    double** A = m->rows;
    double* b = m->b;
    double* x = m->x;
    for (int i = 0; i < n; i++) x[i] = 0.0;
    if (n == 0) {
        sim_set_error(SIM_EMPTY_MATRIX);
        return;
    }
    ColumnList scratch(n);
    int* cols = scratch.data();

    for (int c = d; c < n - 1; c++) {
        int p = -1;
        double best = 0.0;
        for (int i = c; i < n; i++) {
            const double v = std::fabs(A[i][c]);
            if (v != 0.0 && v > best) {
                best = v;
                p = i;
            }
        }
        if (p > c) {
            std::swap(A[p], A[c]);
            std::swap(b[p], b[c]);
        } else if (A[c][c] == 0.0) {
            sim_set_error(SIM_SINGULAR);
            return;
        }
        const double* pivot_row = A[c];
        const double pivot = pivot_row[c];
        int count = 0;
        for (int k = c + 1; k < n; k++)
            if (pivot_row[k] != 0.0) cols[count++] = k;
        for (int i = c + 1; i < n; i++) {
            double* row = A[i];
            if (row[c] == 0.0) continue;
            const double w = -row[c] / pivot;
            row[c] = 0.0;
            for (int j = 0; j < count; j++) row[cols[j]] += w * pivot_row[cols[j]];
            b[i] += w * b[c];
        }
    }

    for (int i = n - 1; i >= d; i--) {
        const double* row = A[i];
        if (row[i] == 0.0) {
            sim_set_error(SIM_SINGULAR);
            return;
        }
        double s = b[i];
        for (int j = i + 1; j < n; j++)
            if (row[j] != 0.0) s -= row[j] * x[j];
        x[i] = s / row[i];
    }
    for (int i = 0; i < d; i++) x[i] = b[i];
}

void mat_solve_complex(Matrix* m)
{
    if (SimError || !m) return;
    const int n = m->n;
    cplx* b = m->cb();
    cplx* x = m->cx();
    for (int i = 0; i < n; i++) x[i] = 0.0;
    if (n == 0) {
        sim_set_error(SIM_EMPTY_MATRIX);
        return;
    }
    ColumnList scratch(n);
    int* cols = scratch.data();

    for (int c = 0; c < n - 1; c++) {
        int p = -1;
        double best = 0.0;
        for (int i = c; i < n; i++) {
            const cplx v = m->crow(i)[c];
            if (is_zero(v)) continue;
            const double a = norm2(v);
            if (p < 0 || a > best) {
                best = a;
                p = i;
            }
        }
        if (p > c) {
            std::swap(m->rows[p], m->rows[c]);
            std::swap(b[p], b[c]);
        } else if (is_zero(m->crow(c)[c])) {
            sim_set_error(SIM_SINGULAR);
            return;
        }
        const cplx* pivot_row = m->crow(c);
        const cplx neg_pivot = -pivot_row[c];
        int count = 0;
        for (int k = c + 1; k < n; k++)
            if (!is_zero(pivot_row[k])) cols[count++] = k;
        for (int i = c + 1; i < n; i++) {
            cplx* row = m->crow(i);
            if (is_zero(row[c])) continue;
            cplx w;
            if (!cdiv(row[c], neg_pivot, w)) {
                sim_set_error(SIM_SINGULAR);
                return;
            }
            row[c] = 0.0;
            for (int j = 0; j < count; j++) row[cols[j]] += mul(w, pivot_row[cols[j]]);
            b[i] += mul(w, b[c]);
        }
    }

    for (int i = n - 1; i >= 0; i--) {
        const cplx* row = m->crow(i);
        if (is_zero(row[i])) {
            sim_set_error(SIM_SINGULAR);
            return;
        }
        for (int j = i + 1; j < n; j++)
            if (!is_zero(row[j])) b[i] -= mul(row[j], x[j]);
        if (!cdiv(b[i], row[i], x[i])) {
            sim_set_error(SIM_SINGULAR);
            return;
        }
    }
}
