#include "engine/solver/matrix.h"

#include <cmath>
#include <cstring>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/safe_math.h"
#include "engine/circuit/sim_alloc.h"

namespace {

// Doubles per entry.
inline int width(const Matrix* m)
{
    return m->real ? 1 : 2;
}

inline bool in_range(const Matrix* m, int i)
{
    return i >= 0 && i < m->n;
}

}  // namespace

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
    m->rows = static_cast<double**>(sim_alloc(sizeof(double*) * (n > 0 ? n : 1), "rows"));
    if (m->rows) {
        for (int i = 0; i < n && !SimError; i++)
            m->rows[i] = static_cast<double*>(sim_alloc(vec, "row"));
    }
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
    if (m->rows) {
        for (int i = 0; i < m->n; i++) sim_free(m->rows[i]);
        sim_free(m->rows);
    }
    sim_free(m);
}

void mat_clear(Matrix* m, int first)
{
    if (SimError || !m) return;
    const std::size_t bytes = sizeof(double) * width(m) * m->n;
    std::memset(m->b, 0, bytes);
    for (int i = first < 0 ? 0 : first; i < m->n; i++) std::memset(m->rows[i], 0, bytes);
}

void mat_copy(Matrix* dst, const Matrix* src, int first)
{
    if (SimError || !dst || !src || dst->n != src->n || dst->real != src->real) return;
    const std::size_t bytes = sizeof(double) * width(src) * src->n;
    std::memcpy(dst->b, src->b, bytes);
    for (int i = first < 0 ? 0 : first; i < src->n; i++)
        std::memcpy(dst->rows[i], src->rows[i], bytes);
}

double* vec_create(int n)
{
    return static_cast<double*>(sim_alloc(sizeof(double) * (n > 0 ? n : 1), "setup_vector"));
}

void vec_free(double* v)
{
    sim_free(v);
}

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

int mat_add(int row, int col, double x, Matrix* m)
{
    if (SimError || !m || x == 0.0 || !in_range(m, row) || !in_range(m, col)) return 0;
    if (m->real)
        m->rows[row][col] += x;
    else
        m->rows[row][2 * col] += x;
    return 0;
}

int mat_add_complex(int row, int col, double re, double im, Matrix* m)
{
    if (SimError || !m || (re == 0.0 && im == 0.0) || !in_range(m, row) || !in_range(m, col))
        return 0;
    if (m->real) {
        m->rows[row][col] += re;  // a real matrix keeps the real part only
    } else {
        m->rows[row][2 * col] += re;
        m->rows[row][2 * col + 1] += im;
    }
    return 0;
}

void mat_add_rhs(int row, double x, Matrix* m)
{
    if (SimError || !m || x == 0.0 || !in_range(m, row)) return;
    m->b[m->real ? row : 2 * row] += x;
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
    if (m->real) {
        m->rows[row][col] = v;
    } else {
        m->rows[row][2 * col] = v;
        m->rows[row][2 * col + 1] = 0.0;
    }
}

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
    if (phase_degrees == std::floor(phase_degrees) && std::fabs(phase_degrees) <= 360.0) {
        switch (static_cast<int>(phase_degrees)) {
        case 0:
        case 360:
        case -360:
            return {magnitude, 0.0};
        case 90:
        case -270:
            return {0.0, magnitude};
        case 180:
        case -180:
            return {-magnitude, 0.0};
        case 270:
        case -90:
            return {0.0, -magnitude};
        default:
            break;
        }
    }
    const double p = phase_degrees * M_PI * (1.0 / 180.0);
    return {magnitude * safe_cos(p), magnitude * safe_sin(p)};
}

// ---- convergence ----

double rel_change(double old_value, double new_value, double worst)
{
    constexpr double tiny = 1.69e-23;
    if (std::fabs(old_value) >= tiny && std::fabs(new_value) >= tiny) {
        double r = std::fabs(1.0 - new_value / old_value);
        return r > worst ? r : worst;
    }
    return std::fabs(new_value - old_value) >= tiny ? 1.0 : worst;
}

int mat_converged(double worst, Matrix* m, double prev[], double tolerance)
{
    if (tolerance < 0) tolerance = current_circuit ? current_circuit->tolerance : 0.01;
    if (!m || !prev) return 0;
    for (int i = 0; i < m->n; i++) {
        const double xi = m->real ? m->x[i] : m->x[2 * i];
        if (worst < tolerance) worst = rel_change(prev[i], xi, worst);
        prev[i] = xi;
    }
    return worst < tolerance ? 1 : 0;
}
