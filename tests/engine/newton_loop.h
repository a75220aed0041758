// A circuit assembled in code and the Newton loop of the run, for device tests:
// a pass stamps the step matrix once and iterates working-matrix copies with
// the non-linear loads until the solution settles; passes repeat while a
// device with a discrete state changes it; a time step saves and restores the
// integration state around its attempts.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/circuit/circuit.h"
#include "engine/devices/device.h"
#include "engine/solver/matrix.h"
#include "engine/circuit/run_state.h"

class SimBench {
public:
    // `nodes` node rows, no ground row (ground is -1), no digital rows.
    explicit SimBench(int nodes, double tolerance = 0.0)
    {
        SimError = 0;
        pending_breakpoint = -1;
        reset_steady_state_delay();
        current_circuit = new circuit(nodes, 0, 0, tolerance);
    }
    ~SimBench()
    {
        delete_circuit();
        SimError = 0;
    }
    SimBench(const SimBench&) = delete;
    SimBench& operator=(const SimBench&) = delete;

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

    // After every device: dimension, capability lists, matrices.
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
        mat_clear(c()->step, 0);
        for (CDevice* d : list(CAP_STEP)) d->load_step(h, t, scale);
    }
    // The step matrix copied into the working matrix plus every non-linear
    // load (not solved); returns the largest change measure.
    double load_iteration(double h, double t, int i)
    {
        mat_copy(c()->working, c()->step, 0);
        double worst = 0.0;
        for (CDevice* d : list(CAP_NONLINEAR)) worst = std::max(worst, d->load_nonlinear(h, t, i));
        return worst;
    }

    // One Newton pass; the iteration index it stopped at (limit: never converged).
    int newton_pass(int limit, double h, double t, double scale = 1.0)
    {
        load_step(h, t, scale);
        int i = 0;
        for (; !SimError && i < limit; i++) {
            double worst = load_iteration(h, t, i);
            mat_solve(c()->working, 0);
            iterations++;
            if (c()->nonlinear_count == 0) break;
            if (mat_converged(worst, c()->working, c()->previous_iterate)) break;
        }
        return i;
    }
    bool discrete_converged()
    {
        bool all = true;
        for (CDevice* d : list(CAP_DISCRETE))
            if (!d->is_converged()) all = false;
        return all;
    }
    // Passes while a discrete state changes (at most max_passes).
    int newton_solve(int limit, double h, double t, double scale = 1.0, int max_passes = 50)
    {
        int k;
        passes = 0;
        do {
            k = newton_pass(limit, h, t, scale);
            passes++;
        } while (k < limit && !SimError && !discrete_converged() && passes < max_passes);
        return k;
    }
    // The DC operating point (h = -1); true when it converged.
    bool dc(double t = -1.0, double scale = 1.0)
    {
        return newton_solve(2000, -1.0, t, scale) < 2000 && !SimError;
    }

    // One time step from t0 to t0 + h with the run's step protocol: the
    // solution and the integration state are saved first and restored before
    // every retry (here: one retry at a quarter of the step, then one with
    // the large limit). Returns the step actually taken, 0 on failure.
    double time_step(double t0, double h, int limit = 10)
    {
        int n = this->n();
        vec_copy(c()->saved_solution, c()->working->x, n);
        for (CDevice* d : list(CAP_INTEGRATES)) d->save_state();
        for (int attempt = 0; attempt < 3 && !SimError; attempt++) {
            int k = newton_solve(limit, h, t0 + h);
            if (k < limit) return h;
            if (attempt == 0)
                h /= 4;
            else
                limit = 100;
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

    int iterations = 0;
    int passes = 0;
};

// One entry of a matrix (col -1: the right-hand side).
struct Stamp {
    int row, col;
    double re, im = 0.0;
};

// Compares every non-zero entry of a matrix and its right-hand side with a
// hand-computed table (any order; everything not listed must be 0).
inline void expect_stamps(const Matrix* m, std::vector<Stamp> expected, const char* what,
                          double rel = 1e-12)
{
    std::vector<Stamp> got;
    auto at = [&](const double* p, int j, int part) { return m->real ? (part ? 0.0 : p[j]) : p[2 * j + part]; };
    for (int i = 0; i < m->n; i++)
        for (int j = 0; j < m->n; j++)
            if (const cplx e = mat_entry(m, i, j); e != cplx())
                got.push_back({i, j, e.real(), e.imag()});
    for (int i = 0; i < m->n; i++)
        if (at(m->b, i, 0) != 0 || at(m->b, i, 1) != 0)
            got.push_back({i, -1, at(m->b, i, 0), at(m->b, i, 1)});
    auto order = [](const Stamp& a, const Stamp& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    std::sort(got.begin(), got.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].row, expected[i].row) << what;
        EXPECT_EQ(got[i].col, expected[i].col) << what;
        EXPECT_NEAR(got[i].re, expected[i].re, rel * std::fabs(expected[i].re) + 1e-300)
            << what << " (" << got[i].row << "," << got[i].col << ")";
        EXPECT_NEAR(got[i].im, expected[i].im, rel * std::fabs(expected[i].im) + 1e-300)
            << what << " (" << got[i].row << "," << got[i].col << ") imaginary";
    }
}

// A model's values for PartRef (SI and stored values alike).
struct ModelValues {
    std::vector<double> values;
    int16_t live = 1;
    CDevice* device = nullptr;
    PartRef ref(Component* component = nullptr)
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
};
