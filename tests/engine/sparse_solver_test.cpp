// The matrix's sparse elimination against a plain dense one kept here: random
// sparse systems (fixed seed; small integer entries, so that pivot ties and
// entries that cancel to zero are common) give the same solution to the last
// bit and the same singular verdict, also when the kept elimination serves a
// new right-hand side, after a value changed and after a restamping that
// changed nothing. Then two circuits: a switch that changes its state during
// a transient (the elimination must not outlive the change), and a
// non-linear circuit whose step matrix stays while its working matrix
// changes in every iteration, against a run on fresh matrices throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <random>
#include <vector>

#include "engine/circuit/run_state.h"
#include "engine/devices/diode.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/devices/switches.h"
#include "engine/solver/matrix.h"
#include "tests/engine/sim_fixture.h"

namespace {

double magnitude(double v) { return std::fabs(v); }
double magnitude(cplx z) { return z.real() * z.real() + z.imag() * z.imag(); }
bool is_zero(double v) { return v == 0.0; }
bool is_zero(cplx z) { return z.real() == 0.0 && z.imag() == 0.0; }
cplx mul(cplx a, cplx z)
{
    return cplx(a.real() * z.real() - a.imag() * z.imag(),
                a.real() * z.imag() + a.imag() * z.real());
}
double mul(double a, double z) { return a * z; }
bool divide(cplx a, cplx z, cplx& out)
{
    const double d = magnitude(z);
    if (d == 0.0) return false;
    out = cplx((a.real() * z.real() + a.imag() * z.imag()) / d,
               (a.imag() * z.real() - a.real() * z.imag()) / d);
    return true;
}

// The elimination as a dense matrix does it: pivot = largest |v| (complex:
// |z|^2, the first non-zero row as the candidate) down the column, ties to the
// earliest row; zero entries skipped. x must come in zeroed; returns the
// error code (2 singular) with x as far as it was solved.
template <class T>
int dense_solve(std::vector<std::vector<T>> A, std::vector<T> b, int d, std::vector<T>& x)
{
    const int n = static_cast<int>(b.size());
    constexpr bool complex = std::is_same_v<T, cplx>;
    for (int c = d; c < n - 1; c++) {
        int p = -1;
        double best = 0.0;
        for (int i = c; i < n; i++) {
            if (is_zero(A[i][c])) continue;
            const double a = magnitude(A[i][c]);
            if ((complex && p < 0) || a > best) {
                best = a;
                p = i;
            }
        }
        if (p > c) {
            std::swap(A[p], A[c]);
            std::swap(b[p], b[c]);
        } else if (is_zero(A[c][c])) {
            return 2;
        }
        for (int i = c + 1; i < n; i++) {
            if (is_zero(A[i][c])) continue;
            T w;
            if constexpr (complex) {
                if (!divide(A[i][c], -A[c][c], w)) return 2;
            } else {
                w = -A[i][c] / A[c][c];
            }
            A[i][c] = T();
            for (int k = c + 1; k < n; k++)
                if (!is_zero(A[c][k])) A[i][k] += mul(w, A[c][k]);
            b[i] += mul(w, b[c]);
        }
    }
    for (int i = n - 1; i >= d; i--) {
        if (is_zero(A[i][i])) return 2;
        if constexpr (complex) {
            for (int j = i + 1; j < n; j++)
                if (!is_zero(A[i][j])) b[i] -= mul(A[i][j], x[j]);
            if (!divide(b[i], A[i][i], x[i])) return 2;
        } else {
            double s = b[i];
            for (int j = i + 1; j < n; j++)
                if (A[i][j] != 0.0) s -= A[i][j] * x[j];
            x[i] = s / A[i][i];
        }
    }
    for (int i = 0; i < d; i++) x[i] = b[i];
    return 0;
}

template <class T>
T entry_of(const Matrix* m, int i, int j)
{
    if constexpr (std::is_same_v<T, cplx>) return mat_entry(m, i, j);
    else return mat_entry(m, i, j).real();
}

// Solves m (first row d) and the dense reference of its entries and b; both
// verdicts and all of x must agree bit for bit.
template <class T>
void expect_same_as_dense(Matrix* m, int d, const char* what, int seed)
{
    const int n = m->n;
    std::vector<std::vector<T>> A(n, std::vector<T>(n));
    std::vector<T> b(n), x(n);
    T* mb = reinterpret_cast<T*>(m->b);
    for (int i = 0; i < n; i++) {
        b[i] = mb[i];
        for (int j = 0; j < n; j++) A[i][j] = entry_of<T>(m, i, j);
    }
    const int expected = dense_solve(A, b, d, x);
    SimError = 0;
    if constexpr (std::is_same_v<T, cplx>) mat_solve_complex(m);
    else mat_solve(m, d);
    EXPECT_EQ(SimError, expected) << what << " seed " << seed;
    const T* mx = reinterpret_cast<const T*>(m->x);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(std::memcmp(&mx[i], &x[i], sizeof(T)), 0)
            << what << " seed " << seed << " x[" << i << "]";
    SimError = 0;
}

struct Stamp {
    int row, col;
    double re, im;
};

template <class T>
void stamp(Matrix* m, const Stamp& s)
{
    if constexpr (std::is_same_v<T, cplx>) mat_add_complex(s.row, s.col, s.re, s.im, m);
    else mat_add(s.row, s.col, s.re, m);
}

template <class T>
void random_systems(int count)
{
    constexpr bool complex = std::is_same_v<T, cplx>;
    for (int seed = 1; seed <= count; seed++) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int n = pick(1, 30);
        const int d = complex ? 0 : (pick(0, 3) == 0 ? pick(0, n) : 0);
        // Integers (ties, exact cancellation) or spread-out reals.
        const bool integers = pick(0, 1) == 0;
        auto value = [&]() {
            if (integers) return double(pick(-3, 3));
            return std::uniform_real_distribution<double>(-1.0, 1.0)(rng) *
                   std::pow(10.0, pick(-3, 3));
        };
        std::vector<Stamp> stamps;
        const int per_row = pick(1, 4);
        for (int i = 0; i < n; i++) {
            if (pick(0, 9) > 0)
                stamps.push_back({i, i, value() + (integers ? 0.0 : 4.0), complex ? value() : 0.0});
            for (int k = 0; k < per_row; k++)
                stamps.push_back({i, pick(0, n - 1), value(), complex ? value() : 0.0});
        }
        std::shuffle(stamps.begin(), stamps.end(), rng);

        Matrix* m = mat_create(n, complex ? 1 : 0);
        ASSERT_NE(m, nullptr);
        T* b = reinterpret_cast<T*>(m->b);
        auto new_rhs = [&]() {
            for (int i = 0; i < n; i++) {
                if constexpr (complex) b[i] = T(value(), value());
                else b[i] = value();
            }
        };
        for (const Stamp& s : stamps) stamp<T>(m, s);
        new_rhs();
        expect_same_as_dense<T>(m, d, "fresh", seed);
        new_rhs();
        expect_same_as_dense<T>(m, d, "kept elimination, new right-hand side", seed);
        mat_clear(m, d);
        for (const Stamp& s : stamps) stamp<T>(m, s);
        new_rhs();
        expect_same_as_dense<T>(m, d, "restamped unchanged", seed);
        const Stamp& one = stamps[size_t(pick(0, int(stamps.size()) - 1))];
        stamp<T>(m, {one.row, one.col, 0.5, complex ? -0.25 : 0.0});
        expect_same_as_dense<T>(m, d, "one value changed", seed);
        mat_clear(m, d);
        for (size_t k = 0; k + 1 < stamps.size(); k++) stamp<T>(m, stamps[k]);  // one stamp fewer
        new_rhs();
        expect_same_as_dense<T>(m, d, "restamped with a stamp left out", seed);
        // Passes that change a few entries each, as the iterations of a
        // non-linear circuit do: the rows not reached keep their values.
        for (int pass = 0; pass < 4; pass++) {
            std::vector<Stamp> next = stamps;
            for (int c = pick(1, 3); c > 0; c--) {
                Stamp& s = next[size_t(pick(0, int(next.size()) - 1))];
                s.re = value() + (integers ? 0.0 : 0.5);
            }
            mat_clear(m, d);
            for (const Stamp& s : next) stamp<T>(m, s);
            new_rhs();
            expect_same_as_dense<T>(m, d, "a few entries changed", seed);
        }
        mat_free(m);
    }
}

TEST(SparseSolver, RandomRealSystemsMatchTheDenseElimination)
{
    SimError = 0;
    random_systems<double>(400);
}

TEST(SparseSolver, RandomComplexSystemsMatchTheDenseElimination)
{
    SimError = 0;
    random_systems<cplx>(200);
}

// A copy of the working matrix's entries solved densely: the solution the
// last solve must have given.
void expect_working_solution_is_fresh(TestCircuit& sb, const char* what)
{
    Matrix* w = sb.working();
    const int n = w->n;
    std::vector<std::vector<double>> A(n, std::vector<double>(n));
    std::vector<double> b(w->b, w->b + n), x(n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) A[i][j] = mat_entry(w, i, j).real();
    ASSERT_EQ(dense_solve(A, b, 0, x), 0) << what;
    for (int i = 0; i < n; i++)
        ASSERT_EQ(std::memcmp(&x[i], &w->x[i], sizeof(double)), 0) << what << " x[" << i << "]";
}

// 5 V through 1 kOhm onto node 1, which a switch controlled by a 1 kHz sine
// (1 V RMS) joins to ground through another 1 kOhm: 2.5 V while closed, 5 V
// while open. The switch changes the step matrix twice during the millisecond.
TEST(SparseSolver, SwitchChangingStateMidRunIsNotSolvedWithTheOldElimination)
{
    TestCircuit sb(4);
    static const double sine[] = {1.0, 1000.0, 0.0};
    PartRef control;
    control.si = control.raw = sine;
    control.count = 3;
    sb.add<CDCVolt>(0, -1, 5.0);
    sb.add<CResistor>(0, 1, 1000.0);
    sb.add<CACVolt>(3, -1, control);
    const int T[4] = {3, -1, -1, 2};  // control 3 to ground; the switch joins 2 and ground
    auto* sw = sb.add<CInternalVcSw>(T, 0.5, -0.5);
    sb.add<CResistor>(1, 2, 1000.0);
    sb.fix();
    ASSERT_TRUE(sb.dc(0.0));
    const double h = 1e-5;
    int changes = 0, last = sw->state;
    for (int k = 1; k <= 100; k++) {
        ASSERT_EQ(sb.time_step((k - 1) * h, h), h) << "step " << k;
        sb.accept(k * h, h);
        if (sw->state != last) changes++;
        last = sw->state;
        expect_working_solution_is_fresh(sb, "after a step");
        EXPECT_NEAR(sb.x(1), sw->state == 2 ? 2.5 : 5.0, 1e-9) << "step " << k;
    }
    EXPECT_EQ(changes, 2) << "the switch closes and opens again";
}

// Two diodes behind resistors from a 5 V source: the step matrix is stamped
// once, the working matrix changes in every iteration.
void build_diodes(TestCircuit& sb)
{
    sb.add<CDCVolt>(0, -1, 5.0);
    sb.add<CResistor>(0, 1, 1000.0);
    sb.add<CDiode>(1, -1, 1e-14, -1e6, 1.0, 0);
    sb.add<CResistor>(1, 2, 2000.0);
    sb.add<CDiode>(2, -1, 1e-14, -1e6, 1.0, 0);
    sb.add<CResistor>(2, -1, 10000.0);
    sb.fix();
}

// The Newton iterates of the DC point. fresh: every iteration on newly
// made matrices (nothing kept from one to the next but the solution).
std::vector<std::vector<double>> diode_iterates(bool fresh)
{
    TestCircuit sb(3);
    build_diodes(sb);
    circuit* c = sb.c();
    const int n = sb.n();
    std::vector<std::vector<double>> out;
    sb.load_step(-1.0, -1.0);
    for (int i = 0; i < 200 && !SimError; i++) {
        if (fresh) {
            Matrix* w = mat_create(n, 0);
            vec_copy(w->x, c->working->x, n);
            mat_free(c->working);
            c->working = w;
            mat_free(c->step);
            c->step = mat_create(n, 0);
            sb.load_step(-1.0, -1.0);
        }
        const double worst = sb.load_iteration(-1.0, -1.0, i);
        mat_solve(c->working, 0);
        out.emplace_back(c->working->x, c->working->x + n);
        if (mat_converged(worst, c->working, c->previous_iterate)) break;
    }
    EXPECT_EQ(SimError, 0);
    return out;
}

TEST(SparseSolver, NonLinearIterationsMatchFreshMatricesBitForBit)
{
    const auto kept = diode_iterates(false);
    const auto fresh = diode_iterates(true);
    ASSERT_GE(kept.size(), 3u) << "several iterations";
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t i = 0; i < kept.size(); i++)
        for (size_t j = 0; j < kept[i].size(); j++)
            EXPECT_EQ(std::memcmp(&kept[i][j], &fresh[i][j], sizeof(double)), 0)
                << "iteration " << i << " x[" << j << "]";
    EXPECT_GT(kept.back()[1], 0.5);  // the first diode conducts
    EXPECT_LT(kept.back()[1], 0.9);
}

}  // namespace
