// Test helpers: a running circuit assembled in code, with its matrices and
// the run's Newton loop, and dense views of a matrix for comparing stamps
// with hand-computed tables.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/circuit/circuit.h"
#include "engine/devices/device.h"
#include "engine/solver/matrix.h"
#include "engine/solver/newton.h"
#include "engine/circuit/run_state.h"
#include "gprim/core/memory.h"

// One entry of a matrix or right-hand side (col -1: the right-hand side).
struct Entry {
    int row, col;
    double re, im = 0.0;
};

// The part reference of a test's values, live-state word and device slot.
inline PartRef test_part_ref(std::vector<double>& values, int16_t& live, CDevice*& device,
                             Component* component)
{
    PartRef r;
    r.component = component;
    r.live_state = &live;
    r.device = &device;
    r.si = values.data();
    r.raw = values.data();
    r.count = static_cast<int>(values.size());
    return r;
}

// A part record of the kind the builder hands to devices: the given SI values
// (also used as stored values), the record itself standing for its component.
struct TestPart {
    std::vector<double> values;
    int16_t live = 1;
    CDevice* device = nullptr;
    PartRef ref()
    {
        return test_part_ref(values, live, device, reinterpret_cast<Component*>(this));
    }
};

// A circuit of `nodes` node rows (no ground part, no digital rows), made
// current; devices are built between the constructor and fix(). Solutions
// go through the run's own Newton loop.
class TestCircuit {
public:
    explicit TestCircuit(int nodes, double tolerance = 0.0)
    {
        SimError = 0;
        pending_breakpoint = -1;
        reset_steady_state_delay();
        current_circuit = new circuit(nodes, 0, 0, tolerance);
    }
    ~TestCircuit()
    {
        delete_circuit();
        SimError = 0;
    }
    TestCircuit(const TestCircuit&) = delete;
    TestCircuit& operator=(const TestCircuit&) = delete;

    circuit* c() const { return current_circuit; }

    // Builds a device and puts it on the all-devices list.
    template <class T, class... Args>
    T* add(Args&&... args)
    {
        T* d = new T(std::forward<Args>(args)...);
        c()->all.append(d);
        return d;
    }
    int new_node() { return c()->new_node(); }

    // Fixes the dimension, builds the capability lists and the matrices.
    void fix(bool complex_working = false)
    {
        circuit* ck = c();
        ck->fix_dimension();
        ck->build_cap_lists();
        ck->step = mat_create(ck->dimension(), 0);
        ck->working = mat_create(ck->dimension(), complex_working ? 1 : 0);
        ck->previous_iterate = vec_create(ck->dimension());
        ck->saved_solution = vec_create(ck->dimension());
    }
    int n() const { return c()->dimension(); }
    Matrix* step() const { return c()->step; }
    Matrix* working() const { return c()->working; }
    double x(int i) const { return i < 0 ? 0.0 : c()->working->x[i]; }
    cplx cx(int i) const { return i < 0 ? cplx() : c()->working->cx()[i]; }
    void set_x(int i, double v) { c()->working->x[i] = v; }

    // Every load_step into the cleared step matrix.
    void load_step(double h, double t, double scale = 1.0)
    {
        mat_clear(c()->step, c()->digital_count);
        for (CDevice* d : list(CAP_STEP)) d->load_step(h, t, scale);
    }
    // The step matrix copied into the working matrix plus every non-linear
    // load (not solved); returns the largest change measure.
    double load_iteration(double h, double t, int iteration)
    {
        mat_copy(c()->working, c()->step, c()->digital_count);
        double worst = 0.0;
        for (CDevice* d : list(CAP_NONLINEAR))
            worst = std::max(worst, d->load_nonlinear(h, t, iteration));
        return worst;
    }
    // load_iteration, solved.
    double iterate(double h, double t, int iteration)
    {
        const double worst = load_iteration(h, t, iteration);
        mat_solve(c()->working, c()->digital_count);
        return worst;
    }
    // A linear solve of the step matrix (through the working matrix).
    void solve_dc(double t = -1.0, double h = -1.0)
    {
        load_step(h, t);
        iterate(h, t, 0);
    }

    // The run's Newton loop at a point: the iteration index it stopped at
    // (limit: never converged); counts the iterations and the passes.
    int newton_solve(int limit, double h, double t, double scale = 1.0)
    {
        const int k = newton_solve_scaled(limit, h, t, scale);
        iterations += newton_point_iterations;
        passes = newton_point_passes;
        return k;
    }
    // The DC operating point (h = -1); true when it converged.
    bool dc(double t = -1.0, double scale = 1.0)
    {
        return newton_solve(NEWTON_DC_LIMIT, -1.0, t, scale) < NEWTON_DC_LIMIT && !SimError;
    }
    // A DC solution of a circuit whose discrete states may change: the
    // passes it took.
    int solve_switching(double h, double t)
    {
        newton_solve(NEWTON_DC_LIMIT, h, t);
        return passes;
    }

    // One time step from t0 to t0 + h with the run's step protocol: the
    // solution and the integration state are saved first and restored before
    // every retry (here: one retry at a quarter of the step, then one with
    // the large limit). Returns the step actually taken, 0 on failure.
    double time_step(double t0, double h, int limit = NEWTON_STEP_LIMIT)
    {
        const int n = this->n();
        vec_copy(c()->saved_solution, c()->working->x, n);
        for (CDevice* d : list(CAP_INTEGRATES)) d->save_state();
        for (int attempt = 0; attempt < 3 && !SimError; attempt++) {
            if (newton_solve(limit, h, t0 + h) < limit) return h;
            if (attempt == 0) h /= 4;
            else limit = NEWTON_LARGE_LIMIT;
            vec_copy(c()->working->x, c()->saved_solution, n);
            for (CDevice* d : list(CAP_INTEGRATES)) d->restore_state();
        }
        return 0.0;
    }
    void accept(double t, double h)
    {
        for (CDevice* d : list(CAP_ACCEPT)) d->accept_point(t, h);
    }

    // AC: every load_ac into the cleared complex working matrix (whose
    // solution holds the DC point), solved.
    void solve_ac(int all, double f)
    {
        mat_clear(c()->working, 0);
        for (int i = 0; i < c()->all.count(); i++) c()->all.at(i)->load_ac(all, f);
        mat_solve_complex(c()->working);
    }

    std::vector<CDevice*> list(int cap) const
    {
        std::vector<CDevice*> out;
        DevList& l = c()->cap_list(cap);
        for (int i = 0; i < l.count(); i++) out.push_back(l.at(i));
        return out;
    }

    long iterations = 0;  // over every solve
    int passes = 0;  // of the last solve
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

// Compares a matrix with the expected entries (any order; everything else
// 0), each within tolerance(expected value).
template <class Tolerance>
void compare_entries(const Matrix* m, std::vector<Entry> expected, const char* what,
                     Tolerance tolerance)
{
    std::vector<Entry> got = nonzero_entries(m);
    auto order = [](const Entry& a, const Entry& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    std::sort(expected.begin(), expected.end(), order);
    std::sort(got.begin(), got.end(), order);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].row, expected[i].row) << what << " entry " << i;
        EXPECT_EQ(got[i].col, expected[i].col) << what << " entry " << i;
        EXPECT_NEAR(got[i].re, expected[i].re, tolerance(expected[i].re))
            << what << " at (" << got[i].row << "," << got[i].col << ")";
        EXPECT_NEAR(got[i].im, expected[i].im, tolerance(expected[i].im))
            << what << " at (" << got[i].row << "," << got[i].col << ") imag";
    }
}

inline void expect_entries(const Matrix* m, std::vector<Entry> expected, const char* what)
{
    compare_entries(m, std::move(expected), what,
                    [](double e) { return 1e-12 * (1 + std::fabs(e)); });
}

// One entry of a matrix (col -1: the right-hand side), compared relatively.
using Stamp = Entry;
inline void expect_stamps(const Matrix* m, std::vector<Stamp> expected, const char* what,
                          double rel = 1e-12)
{
    compare_entries(m, std::move(expected), what,
                    [rel](double e) { return rel * std::fabs(e) + 1e-300; });
}

// A model's values for PartRef (SI and stored values alike), standing for
// the component given (none by default).
struct ModelValues {
    std::vector<double> values;
    int16_t live = 1;
    CDevice* device = nullptr;
    PartRef ref(Component* component = nullptr)
    {
        return test_part_ref(values, live, device, component);
    }
};
