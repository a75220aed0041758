// The circuit matrix: creation, stamps, the convergence test and the solvers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/solver/matrix.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/sim_alloc.h"
#include "gprim/core/memory.h"

namespace {

class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override { SimError = 0; }
    void TearDown() override
    {
        for (Matrix* m : made) mat_free(m);
        SimError = 0;
        mem_test_arena_limit(-1);
    }
    Matrix* make(int n, int complex = 0)
    {
        Matrix* m = mat_create(n, complex);
        made.push_back(m);
        return m;
    }
    // A real matrix from rows and a right-hand side.
    Matrix* make_real(const std::vector<std::vector<double>>& a, const std::vector<double>& b)
    {
        Matrix* m = make(static_cast<int>(b.size()));
        for (int i = 0; i < m->n; i++) {
            for (int j = 0; j < m->n; j++) mat_add(i, j, a[i][j], m);
            m->b[i] = b[i];
        }
        return m;
    }
    std::vector<Matrix*> made;
};

TEST_F(MatrixTest, CreatedMatrixIsZeroAndOfItsKind)
{
    Matrix* r = make(3);
    Matrix* c = make(2, 1);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(r->real, 1);
    EXPECT_EQ(c->real, 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(r->b[i], 0.0);
        EXPECT_EQ(r->x[i], 0.0);
        for (int j = 0; j < 3; j++) EXPECT_EQ(mat_entry(r, i, j), cplx(0, 0));
    }
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) EXPECT_EQ(mat_entry(c, i, j), cplx(0, 0));
}

TEST_F(MatrixTest, StampsSkipGroundAndZero)
{
    Matrix* m = make(2);
    mat_add(-1, 0, 5.0, m);
    mat_add(0, -1, 5.0, m);
    mat_add(1, 1, 0.0, m);
    mat_add(0, 1, 2.5, m);
    mat_add(0, 1, 0.5, m);
    EXPECT_EQ(mat_entry(m, 0, 1).real(), 3.0);
    EXPECT_EQ(mat_entry(m, 0, 0).real(), 0.0);
    EXPECT_EQ(mat_entry(m, 1, 1).real(), 0.0);

    Matrix* c = make(2, 1);
    mat_add_complex(1, 0, 1.0, -2.0, c);
    mat_add_complex(1, 0, 0.0, 0.0, c);
    mat_add(1, 0, 1.0, c);  // real part only
    EXPECT_EQ(mat_entry(c, 1, 0), cplx(2.0, -2.0));
}

TEST_F(MatrixTest, NothingHappensWhileAnErrorIsSet)
{
    Matrix* m = make(2);
    mat_add(0, 0, 1, m);
    mat_add(1, 1, 1, m);
    m->b[0] = 3;
    SimError = 7;
    mat_add(0, 0, 1.0, m);
    mat_stamp_vsource(0, 1, 1, 9.0, m);
    mat_clear(m, 0);
    mat_solve(m, 0);
    EXPECT_EQ(mat_entry(m, 0, 0).real(), 1.0);
    EXPECT_EQ(m->b[0], 3.0);
    EXPECT_EQ(m->x[0], 0.0);
    EXPECT_EQ(mat_create(2, 0), nullptr);
    EXPECT_EQ(SimError, 7);  // the first code stays
}

TEST_F(MatrixTest, VoltageSourceStampIsWritten)
{
    Matrix* m = make(3);
    mat_add(0, 2, 7.0, m);  // written over, not added to
    mat_stamp_vsource(0, 1, 2, 5.0, m);
    EXPECT_EQ(mat_entry(m, 0, 2).real(), 1.0);
    EXPECT_EQ(mat_entry(m, 2, 0).real(), 1.0);
    EXPECT_EQ(mat_entry(m, 1, 2).real(), -1.0);
    EXPECT_EQ(mat_entry(m, 2, 1).real(), -1.0);
    EXPECT_EQ(m->b[2], 5.0);

    Matrix* g = make(2);
    mat_stamp_vsource(-1, 0, 1, 2.0, g);  // to ground
    EXPECT_EQ(mat_entry(g, 0, 1).real(), -1.0);
    EXPECT_EQ(mat_entry(g, 1, 0).real(), -1.0);
    EXPECT_EQ(mat_entry(g, 1, 1).real(), 0.0);

    Matrix* c = make(2, 1);
    mat_stamp_ac_vsource(0, -1, 1, 2.0, 90.0, c);
    EXPECT_EQ(mat_entry(c, 0, 1), cplx(1, 0));
    EXPECT_EQ(c->cb()[1], cplx(0, 2));
}

// A source whose two ends are one node must not tie that node to a voltage:
// written +1 then -1 would leave -1 in both places and force V(n) = -volts.
TEST_F(MatrixTest, VoltageSourceAcrossOneNode)
{
    // Node 0 is held at 1 V by a source on branch row 1; a second, 0 V source
    // on row 2 has both ends on node 0: it carries no current and leaves node 0
    // alone.
    Matrix* m = make(3);
    mat_stamp_vsource(0, -1, 1, 1.0, m);
    mat_stamp_vsource(0, 0, 2, 0.0, m);
    mat_solve(m, 0);
    EXPECT_EQ(SimError, 0);
    EXPECT_DOUBLE_EQ(m->x[0], 1.0);
    EXPECT_DOUBLE_EQ(m->x[2], 0.0);

    // A non-zero source across one node is a contradiction: singular.
    Matrix* bad = make(3);
    mat_add(0, 0, 1.0, bad);  // a resistor to ground
    mat_stamp_vsource(0, 0, 1, 5.0, bad);
    mat_add(2, 2, 1.0, bad);
    mat_solve(bad, 0);
    EXPECT_EQ(SimError, SIM_SINGULAR);
}

TEST_F(MatrixTest, PolarToRect)
{
    struct Case {
        double mag, phase;
        cplx expected;
        bool exact;
    };
    const Case cases[] = {
        {2, 0, {2, 0}, true},
        {2, 360, {2, 0}, true},
        {2, -360, {2, 0}, true},
        {2, 90, {0, 2}, true},
        {2, -270, {0, 2}, true},
        {2, 180, {-2, 0}, true},
        {2, -180, {-2, 0}, true},
        {2, 270, {0, -2}, true},
        {2, -90, {0, -2}, true},
        {2, 45.5, {2 * std::cos(45.5 * M_PI / 180), 2 * std::sin(45.5 * M_PI / 180)}, false},
        {2, 450, {2 * std::cos(450 * M_PI / 180), 2 * std::sin(450 * M_PI / 180)}, false},
        {1, 89.9999, {std::cos(89.9999 * M_PI / 180), std::sin(89.9999 * M_PI / 180)}, false},
    };
    for (const Case& c : cases) {
        cplx z = polar_to_rect(c.mag, c.phase);
        if (c.exact) {
            EXPECT_EQ(z, c.expected) << c.phase;
        } else {
            EXPECT_NEAR(z.real(), c.expected.real(), 1e-15) << c.phase;
            EXPECT_NEAR(z.imag(), c.expected.imag(), 1e-15) << c.phase;
        }
    }
}

TEST_F(MatrixTest, RelChange)
{
    EXPECT_EQ(rel_change(0, 1e-30, 0.25), 0.25);
    EXPECT_EQ(rel_change(0, 1e-3, 0.25), 1.0);
    EXPECT_NEAR(rel_change(2, 2.02, 0), 0.01, 1e-15);
    EXPECT_EQ(rel_change(2, 2.02, 0.5), 0.5);
    EXPECT_EQ(rel_change(1e-3, 0, 0), 1.0);
}

TEST_F(MatrixTest, ConvergedWalksWhileBelowToleranceAndCopiesAll)
{
    Matrix* m = make(3);
    m->x[0] = 1.0;
    m->x[1] = 2.0;
    m->x[2] = 3.0;
    double prev[3] = {1.0, 2.0, 3.0};
    EXPECT_EQ(mat_converged(0.0, m, prev, 0.01), 1);
    prev[1] = 1.0;  // 100 % change
    EXPECT_EQ(mat_converged(0.0, m, prev, 0.01), 0);
    EXPECT_EQ(prev[1], 2.0);
    // A device's change measure at the tolerance vetoes convergence.
    EXPECT_EQ(mat_converged(0.01, m, prev, 0.01), 0);
    EXPECT_EQ(prev[2], 3.0);
}

TEST_F(MatrixTest, SolvesKnownRealSystems)
{
    struct Case {
        std::vector<std::vector<double>> a;
        std::vector<double> b, x;
    };
    const Case cases[] = {
        {{{4}}, {8}, {2}},
        {{{2, 1}, {1, 3}}, {3, 5}, {0.8, 1.4}},
        // Needs a row exchange: the first pivot is zero.
        {{{0, 1}, {1, 0}}, {2, 3}, {3, 2}},
        {{{1, 2, 3}, {2, 5, 3}, {1, 0, 8}}, {14, 21, 25}, {1, 2, 3}},
        // A voltage divider: 1 V source on row 2, 1 ohm + 1 ohm to ground.
        {{{1, -1, 1}, {-1, 2, 0}, {1, 0, 0}}, {0, 0, 1}, {1, 0.5, -0.5}},
    };
    for (const Case& c : cases) {
        SimError = 0;
        Matrix* m = make_real(c.a, c.b);
        mat_solve(m, 0);
        EXPECT_EQ(SimError, 0);
        for (size_t i = 0; i < c.x.size(); i++) EXPECT_NEAR(m->x[i], c.x[i], 1e-12) << i;
    }
}

TEST_F(MatrixTest, PivotTiesKeepTheEarliestRow)
{
    // Column 0 holds -2 and 2: equal magnitudes, so row 0 stays the pivot.
    Matrix* m = make_real({{-2, 1}, {2, 1}}, {0, 4});
    mat_solve(m, 0);
    // The matrix and its right-hand side keep their values.
    EXPECT_EQ(mat_entry(m, 0, 0).real(), -2.0);
    EXPECT_EQ(mat_entry(m, 1, 0).real(), 2.0);
    EXPECT_EQ(m->b[1], 4.0);
    EXPECT_NEAR(m->x[0], 1.0, 1e-15);
    EXPECT_NEAR(m->x[1], 2.0, 1e-15);
}

TEST_F(MatrixTest, EmptyAndSingularSystems)
{
    Matrix* empty = make(0);
    ASSERT_NE(empty, nullptr);
    mat_solve(empty, 0);
    EXPECT_EQ(SimError, SIM_EMPTY_MATRIX);

    SimError = 0;
    Matrix* ce = make(0, 1);
    mat_solve_complex(ce);
    EXPECT_EQ(SimError, SIM_EMPTY_MATRIX);

    struct Case {
        std::vector<std::vector<double>> a;
    };
    const Case singular[] = {
        {{{0}}},  // 1 x 1 zero
        {{{1, 0}, {0, 0}}},  // zero last pivot
        {{{1, 0, 1}, {2, 0, 1}, {0, 0, 3}}},  // a floating node: column of zeros
        {{{1, 2}, {2, 4}}},  // dependent rows
    };
    for (const Case& c : singular) {
        SimError = 0;
        Matrix* m = make_real(c.a, std::vector<double>(c.a.size(), 1.0));
        mat_solve(m, 0);
        EXPECT_EQ(SimError, SIM_SINGULAR);

        SimError = 0;
        Matrix* z = make(static_cast<int>(c.a.size()), 1);
        for (int i = 0; i < z->n; i++)
            for (int j = 0; j < z->n; j++) mat_add_complex(i, j, 0, c.a[i][j], z);
        mat_solve_complex(z);
        EXPECT_EQ(SimError, SIM_SINGULAR);
    }
}

TEST_F(MatrixTest, DigitalRowsAreNeverSolved)
{
    // Rows 0 and 1 are digital: x = b there, whatever the rows hold, and the
    // analog rows ignore entries in the digital columns.
    Matrix* m = make_real({{9, 9, 9, 9}, {9, 9, 9, 9}, {5, 5, 2, 0}, {5, 5, 0, 4}}, {3, -1, 6, 8});
    mat_solve(m, 2);
    EXPECT_EQ(SimError, 0);
    EXPECT_EQ(m->x[0], 3.0);
    EXPECT_EQ(m->x[1], -1.0);
    EXPECT_DOUBLE_EQ(m->x[2], 3.0);
    EXPECT_DOUBLE_EQ(m->x[3], 2.0);

    // All rows digital: x = b.
    SimError = 0;
    Matrix* d = make_real({{0, 0}, {0, 0}}, {1, 2});
    mat_solve(d, 2);
    EXPECT_EQ(SimError, 0);
    EXPECT_EQ(d->x[1], 2.0);
}

TEST_F(MatrixTest, SolvesComplexSystems)
{
    // (1+j) x0 + 2 x1 = 3 + j ; j x0 + (1-j) x1 = 1 + 2j ; solution built from x.
    const cplx a[2][2] = {{{1, 1}, {2, 0}}, {{0, 1}, {1, -1}}};
    const cplx x[2] = {{1, -2}, {0.5, 3}};
    Matrix* m = make(2, 1);
    for (int i = 0; i < 2; i++) {
        cplx s = 0;
        for (int j = 0; j < 2; j++) {
            mat_add_complex(i, j, a[i][j].real(), a[i][j].imag(), m);
            s += a[i][j] * x[j];
        }
        m->cb()[i] = s;
    }
    mat_solve_complex(m);
    EXPECT_EQ(SimError, 0);
    for (int i = 0; i < 2; i++) EXPECT_NEAR(std::abs(m->cx()[i] - x[i]), 0.0, 1e-14);

    // An RC divider at 1 rad/s: 1 ohm series, 1 F to ground, 1 V source.
    Matrix* rc = make(3, 1);
    mat_add_complex(0, 0, 1, 0, rc);
    mat_add_complex(1, 1, 1, 1, rc);
    mat_add_complex(0, 1, -1, 0, rc);
    mat_add_complex(1, 0, -1, 0, rc);
    mat_stamp_vsource(0, -1, 2, 1.0, rc);
    mat_solve_complex(rc);
    EXPECT_EQ(SimError, 0);
    EXPECT_NEAR(std::abs(rc->cx()[1] - cplx(1, 0) / cplx(1, 1)), 0.0, 1e-15);
}

TEST_F(MatrixTest, ComplexPivotTooSmallToDivideIsSingular)
{
    // |z|^2 underflows to 0 although z is not zero.
    Matrix* m = make(1, 1);
    mat_add_complex(0, 0, 1e-200, 0, m);
    m->cb()[0] = 1;
    mat_solve_complex(m);
    EXPECT_EQ(SimError, SIM_SINGULAR);
}

TEST_F(MatrixTest, ClearAndCopyRespectFirstRow)
{
    Matrix* a = make(2);
    Matrix* b = make(2);
    mat_add(0, 0, 1, a);
    mat_add(1, 1, 2, a);
    a->b[0] = 3;
    mat_copy(b, a, 1);
    EXPECT_EQ(mat_entry(b, 0, 0).real(), 0.0);
    EXPECT_EQ(mat_entry(b, 1, 1).real(), 2.0);
    EXPECT_EQ(b->b[0], 3.0);
    mat_clear(a, 1);
    EXPECT_EQ(mat_entry(a, 0, 0).real(), 1.0);
    EXPECT_EQ(mat_entry(a, 1, 1).real(), 0.0);
    EXPECT_EQ(a->b[0], 0.0);
}

TEST_F(MatrixTest, VectorConversions)
{
    double v[4] = {1.5, -2, 0, 0};
    vec_real_to_complex(v, v, 2);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], -2.0);
    EXPECT_EQ(v[3], 0.0);
    double polar[4];
    vec_complex_to_polar(polar, v, 2);
    EXPECT_EQ(polar[0], 1.5);
    EXPECT_EQ(polar[1], 0.0);
    EXPECT_EQ(polar[2], 2.0);
    EXPECT_DOUBLE_EQ(polar[3], M_PI);
    double r[2];
    vec_complex_to_real(r, v, 2);
    EXPECT_EQ(r[1], -2.0);
}

TEST_F(MatrixTest, CreationFailureFreesAndSetsOutOfMemory)
{
    // With no new arena allowed, a matrix whose rows do not fit fails part way.
    mem_init();
    mem_test_arena_limit(mem_arena_count());
    Matrix* m = mat_create(4000, 1);  // 4000 rows of 64,000 bytes
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(SimError, SIM_NO_MEMORY);
    mem_test_arena_limit(-1);

    // Later work does nothing until the code is cleared.
    EXPECT_EQ(sim_alloc(16, "x"), nullptr);
    SimError = 0;
    void* p = sim_alloc(16, "x");
    EXPECT_NE(p, nullptr);
    sim_free(p);
}

TEST_F(MatrixTest, BlockLargerThanTheAllocatorCanGiveFails)
{
    EXPECT_EQ(sim_alloc(MEM_MAX_BLOCK + 1, "big"), nullptr);
    EXPECT_EQ(SimError, SIM_NO_MEMORY);
}

}  // namespace
