// Test helpers: a running circuit assembled in code, with its two matrices,
// and dense views of a matrix for comparing stamps with hand-computed tables.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/circuit/circuit.h"
#include "engine/devices/device.h"
#include "engine/solver/matrix.h"
#include "engine/circuit/run_state.h"
#include "gprim/core/memory.h"

// One entry of a matrix or right-hand side (col -1: the right-hand side).
struct Entry {
    int row, col;
    double re, im = 0.0;
};

// A part record of the kind the builder hands to devices: the given SI values
// (also used as stored values), the record itself standing for its component.
struct TestPart {
    std::vector<double> values;
    int16_t live = 1;
    CDevice* device = nullptr;
    PartRef ref()
    {
        PartRef r;
        r.component = reinterpret_cast<Component*>(this);
        r.live_state = &live;
        r.device = &device;
        r.si = values.data();
        r.raw = values.data();
        r.count = static_cast<int>(values.size());
        return r;
    }
};

// A circuit of `nodes` node rows (no ground part, no digital rows unless
// told), made current; devices are built between the constructor and fix().
class TestCircuit {
public:
    explicit TestCircuit(int nodes, int digital = 0)
    {
        SimError = 0;
        pending_breakpoint = -1;
        reset_steady_state_delay();
        current_circuit = new circuit(nodes, 0, digital);
    }
    ~TestCircuit()
    {
        delete_circuit();
        SimError = 0;
    }
    circuit* c() const { return current_circuit; }

    // Fixes the dimension, builds the capability lists and the matrices.
    void fix(bool complex_working = false)
    {
        circuit* ck = c();
        ck->fix_dimension();
        ck->build_cap_lists();
        ck->step = mat_create(ck->dimension(), 0);
        ck->working = mat_create(ck->dimension(), complex_working ? 1 : 0);
        ck->previous_iterate = vec_create(ck->dimension());
    }
    int n() const { return c()->dimension(); }

    // Every load_step into the cleared step matrix.
    void load_step(double h, double t, double scale = 1.0)
    {
        mat_clear(c()->step, c()->digital_count);
        for (int i = 0; i < c()->cap_list(CAP_STEP).count(); i++)
            c()->cap_list(CAP_STEP).at(i)->load_step(h, t, scale);
    }
    // Copies the step matrix into the working matrix, adds the non-linear
    // loads and solves; returns the largest change measure.
    double iterate(double h, double t, int iteration)
    {
        mat_copy(c()->working, c()->step, c()->digital_count);
        double worst = 0.0;
        for (int i = 0; i < c()->cap_list(CAP_NONLINEAR).count(); i++) {
            double w = c()->cap_list(CAP_NONLINEAR).at(i)->load_nonlinear(h, t, iteration);
            if (w > worst) worst = w;
        }
        mat_solve(c()->working, c()->digital_count);
        return worst;
    }
    // A linear solve of the step matrix (through the working matrix).
    void solve_dc(double t = -1.0, double h = -1.0)
    {
        load_step(h, t);
        iterate(h, t, 0);
    }
    // True when every discrete-state device answers converged.
    bool discrete_converged()
    {
        bool all = true;
        for (int i = 0; i < c()->cap_list(CAP_DISCRETE).count(); i++)
            if (!c()->cap_list(CAP_DISCRETE).at(i)->is_converged()) all = false;
        return all;
    }
    // Passes until the discrete states settle (at most `limit` passes).
    int solve_switching(double h, double t, int limit = 10)
    {
        int passes = 0;
        do {
            load_step(h, t);
            iterate(h, t, 0);
            passes++;
        } while (!discrete_converged() && passes < limit && !SimError);
        return passes;
    }
    // AC: every load_ac into the cleared complex working matrix, solved.
    void solve_ac(int all, double f)
    {
        mat_clear(c()->working, 0);
        for (int i = 0; i < c()->all.count(); i++) c()->all.at(i)->load_ac(all, f);
        mat_solve_complex(c()->working);
    }
    double x(int i) const { return i < 0 ? 0.0 : c()->working->x[i]; }
    cplx cx(int i) const { return i < 0 ? cplx() : c()->working->cx()[i]; }
};

// All non-zero entries of a matrix and its right-hand side (col -1).
inline std::vector<Entry> nonzero_entries(const Matrix* m)
{
    std::vector<Entry> out;
    for (int i = 0; i < m->n; i++) {
        for (int j = 0; j < m->n; j++) {
            const cplx e = mat_entry(m, i, j);
            double re = e.real(), im = e.imag();
            if (re != 0.0 || im != 0.0) out.push_back({i, j, re, im});
        }
    }
    for (int i = 0; i < m->n; i++) {
        double re = m->real ? m->b[i] : m->b[2 * i];
        double im = m->real ? 0.0 : m->b[2 * i + 1];
        if (re != 0.0 || im != 0.0) out.push_back({i, -1, re, im});
    }
    return out;
}

// Compares a matrix with the expected entries (any order; everything else 0).
inline void expect_entries(const Matrix* m, std::vector<Entry> expected, const char* what)
{
    std::vector<Entry> got = nonzero_entries(m);
    auto key = [](const Entry& e) { return e.row * 100000 + e.col; };
    std::sort(expected.begin(), expected.end(),
              [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
    ASSERT_EQ(got.size(), expected.size()) << what;
    std::sort(got.begin(), got.end(), [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].row, expected[i].row) << what << " entry " << i;
        EXPECT_EQ(got[i].col, expected[i].col) << what << " entry " << i;
        EXPECT_NEAR(got[i].re, expected[i].re, 1e-12 * (1 + std::fabs(expected[i].re)))
            << what << " at (" << got[i].row << "," << got[i].col << ")";
        EXPECT_NEAR(got[i].im, expected[i].im, 1e-12 * (1 + std::fabs(expected[i].im)))
            << what << " at (" << got[i].row << "," << got[i].col << ") imag";
    }
}
