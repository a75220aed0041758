// Test helpers for whole runs: a host with a virtual clock that can change the
// simulation state at a chosen poll and records what the analyses report, a
// builder that numbers a fixed set of nodes and builds devices from a
// function, and a probe device that records every accepted time point.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <utility>
#include <vector>

#include "engine/circuit/circuit.h"
#include "engine/devices/device.h"
#include "engine/analysis/run.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"

class AnalysisHost : public HeadlessSimHost {
public:
    AnalysisHost() { screen_time = 0.01; }
    // At poll number first (1-based) the state becomes state.
    std::vector<std::pair<int, int>> state_script;
    std::vector<int> state_at_poll;  // recorded state at each poll
    double time_step = 0.0;  // oscilloscope's first step (0: span / time points)
    std::vector<double> times;  // show_sim_time
    std::vector<int> status_values;  // set_status_value
    std::vector<int> statuses;  // set_status messages
    // Bode plotter
    std::vector<double> bode_freqs;  // frequencies the sweep asks for, in order
    size_t bode_index = 0;
    int bode_alloc_ok = 1;
    int bode_frees = 0;
    struct BodePoint {
        double f;
        int store_nodes, circuit_nodes;
        std::vector<std::complex<double>> v;
    };
    std::vector<BodePoint> bode_points;

    int poll_sim_events() override
    {
        ++polls;
        for (auto& s : state_script)
            if (polls == s.first) SimState = s.second;
        state_at_poll.push_back(SimState);
        return SimState >= SIMSTATE_STOP && SimState <= SIMSTATE_REDRAW_AGAIN ? 1 : 0;
    }
    void show_sim_time(double t) override { times.push_back(t); }
    void set_status(int mode, int msg) override
    {
        statuses.push_back(msg);
        HeadlessSimHost::set_status(mode, msg);
    }
    void set_status_value(int msg) override { status_values.push_back(msg); }
    double scope_time_step(double span) override
    {
        return time_step > 0 ? time_step : ScopeSink::scope_time_step(span);
    }
    int bode_alloc_series() override { return bode_alloc_ok; }
    double bode_first_frequency() override
    {
        bode_index = 0;
        return bode_freqs.empty() ? -1.0 : bode_freqs[0];
    }
    double bode_next_frequency() override
    {
        return ++bode_index < bode_freqs.size() ? bode_freqs[bode_index] : 0.0;
    }
    int bode_add_point(int store_nodes, int circuit_nodes, const double* x) override
    {
        BodePoint p{bode_freqs[bode_index], store_nodes, circuit_nodes, {}};
        for (int i = 0; i < circuit_nodes; i++) p.v.emplace_back(x[2 * i], x[2 * i + 1]);
        bode_points.push_back(std::move(p));
        return 1;
    }
    void bode_free_series() override { bode_frees++; }
};

// Installs a host for one test and restores the default afterwards.
struct HostScope {
    explicit HostScope(HeadlessSimHost* h) { use_headless_host(h); }
    ~HostScope() { use_headless_host(nullptr); }
};

// Numbers `nodes` node rows (plus the ground node when has_ground) and builds
// the devices through `build`; the result store is created by numbering.
class TestBuilder : public CircuitBuilder {
public:
    int nodes = 1;
    int has_ground = 1;
    int digital = 0;
    int flags = RUN_SCOPE;
    int cls = CLASS_LINEAR;
    double fgen = 0.0;  // the generator frequency (0: no ramp time)
    std::function<void(circuit*)> build;
    std::function<void()> on_number;  // extra work while numbering (tests)
    int numberings = 0, builds = 0, releases = 0;

    void number_nodes(Setup& s) override;
    int classify(int* run_flags) override
    {
        (void)run_flags;
        return cls;
    }
    void build_devices() override
    {
        builds++;
        if (build) build(current_circuit);
        current_circuit->fix_dimension();
        current_circuit->build_cap_lists();
    }
    void release_nodes() override { releases++; }
};

// Adds a device to the running circuit.
template <class T, class... Args>
T* add(Args&&... args)
{
    T* d = new T(std::forward<Args>(args)...);
    current_circuit->add_device(d);
    return d;
}

// Records the node values of every accepted time point, and the virtual
// clock at that moment.
class Probe : public CDevice {
public:
    struct Point {
        double t, h, clock;
        std::vector<double> v;
    };
    explicit Probe(std::vector<Point>* out, SimHost* host = nullptr) : m_out(out), m_host(host)
    {
        add_caps(CAP_ACCEPT);
    }
    void load_ac(int, double) override {}
    void accept_point(double t, double h) override
    {
        Point p{t, h, m_host ? m_host->tick_cs() : 0.0, {}};
        const Matrix* w = current_circuit->working;
        for (int i = 0; i < current_circuit->node_count; i++) p.v.push_back(w->x[i]);
        m_out->push_back(std::move(p));
        if (t >= stop_at) SimState = SIMSTATE_STOP;  // as the power switch would
    }
    double stop_at = 1e300;

private:
    std::vector<Point>* m_out;
    SimHost* m_host;
};

// A part reference with SI values for device constructors.
struct Values {
    std::vector<double> v;
    int16_t live = 1;
    CDevice* device = nullptr;
    PartRef ref()
    {
        PartRef r;
        r.live_state = &live;
        r.device = &device;
        r.si = v.data();
        r.raw = v.data();
        r.count = static_cast<int>(v.size());
        return r;
    }
};

// Resets the engine's run-wide state between tests.
inline void reset_engine_state()
{
    SimError = 0;
    SimState = SIMSTATE_IDLE;
    pending_breakpoint = -1;
    reset_steady_state_delay();
}

// Linear interpolation in a probe record at time t of node i.
inline double probe_at(const std::vector<Probe::Point>& pts, double t, int node)
{
    for (size_t k = 1; k < pts.size(); k++) {
        if (pts[k].t >= t) {
            const auto& a = pts[k - 1];
            const auto& b = pts[k];
            double f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0;
            return a.v[node] + f * (b.v[node] - a.v[node]);
        }
    }
    return pts.empty() ? 0.0 : pts.back().v[node];
}

#include "engine/results/results.h"

inline void TestBuilder::number_nodes(Setup& s)
{
    numberings++;
    free_results();
    s.node_count = nodes + (has_ground ? 1 : 0);
    s.has_ground = has_ground;
    s.digital_count = digital;
    s.flags = flags;
    s.generator_frequency = fgen;
    current_results = new result(s.node_count, 0);
    if (on_number) on_number();
}
