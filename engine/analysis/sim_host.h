// Everything outside the engine that a run, the result store and the analyses
// call: the event pump, the clock, the status line, message boxes, the
// analysis settings and the instruments' hooks. The editor and the
// instruments install their host once they exist; until then (and in tests)
// the headless host below answers.
#pragma once
#include <string>
#include <vector>

// The analysis settings the engine reads (plain values the editor keeps and
// saves with the circuit).
struct SimSettings {
    int analysis_type = 0;        // 0 from the DC point, 1 zero initial conditions
    int steady_state_check = 0;   // run span after span until steady, then play back
    int phasor_option = 0;        // AC steady-state shortcut for non-linear circuits
    int pause_after_screen = 0;
    int wide_results = 0;         // keep every time point with its node averages
    int tolerance_choice = 0;
    double tolerance = 0.0;
    int time_points = 100;        // time points per screen
    int bode_points = 100;
    long long result_memory = 10LL << 20; // swap-file limit of the result store in bytes; < 0 means 1 GB
};

// Status modes of the status line.
enum SimStatusMode : int {
    STATUS_TEXT = 2,  // a message text (0 = empty)
    STATUS_HIDE = 3,
};

class SimHost {
public:
    virtual ~SimHost() = default;

    SimSettings settings;

    // Event pump: 1 when the run must end, else 0. The _until form keeps
    // handling events until the tick count reaches limit_cs (result 0) or the
    // run must end (1).
    virtual int poll_sim_events() { return 0; }
    virtual int poll_sim_events_until(double limit_cs) { (void)limit_cs; return 0; }
    // The tick clock in centiseconds.
    virtual double tick_cs() { return 0.0; }
    // Status line: a message text in a mode, the simulated time of the run.
    virtual void set_status(int mode, int msg) { (void)mode; (void)msg; }
    virtual void show_sim_time(double t) { (void)t; }
    // The run is told to stop (the power switch goes off; state 3).
    virtual void stop_simulation() {}
    // Pause request from an instrument (state 7 while on).
    virtual void pause_simulation(int on) { (void)on; }

    // Message boxes by message number: 1 for Yes/OK.
    virtual int msg_info(int msg) { (void)msg; return 1; }
    virtual int msg_yes_no(int msg) { (void)msg; return 1; }
    // A box titled with message title_msg, text text_msg and the buttons
    // with the texts of buttons[0..count-1], no cancel button. Buttons count
    // from 0. Returns the button chosen, -1 when the box could not be shown.
    virtual int msg_buttons(int title_msg, int text_msg, const int* buttons, int count,
                            int default_button)
    {
        (void)title_msg; (void)text_msg; (void)buttons; (void)count;
        return default_button;
    }
    // A literal diagnostic in an information box.
    virtual void std_info(const char* text) { (void)text; }

    // Oscilloscope hooks.
    virtual void scope_open_store(int node_count) { (void)node_count; }
    // 1 when this sample ended a sweep.
    virtual int scope_add_sample(double h, const double* values, const double* means)
    {
        (void)h; (void)values; (void)means;
        return 0;
    }
    virtual double scope_span(double frequency) { return frequency != 0.0 ? 1.0 / frequency : 0.1; }
    virtual double scope_time_step(double span);
    virtual double scope_screen_time() { return 0.1; }
    virtual double scope_next_break(double t) { return t; }
    virtual double scope_time_to_edge() { return 0.0; }
    virtual void scope_discard_samples() {}
    virtual int scope_set_end_at_edge(int on) { (void)on; return 0; }
    virtual void scope_redraw() {}
    // Drawing context of a run: 0 when it could not be opened.
    virtual int scope_open_drawing() { return 1; }
    virtual void scope_release_drawing() {}

    // Meters: refresh every readout from the result store.
    virtual void meters_refresh() {}

    // Analyses (run loop, transient and AC analyses).
    // The status value text: message msg; a frequency (throttled).
    virtual void set_status_value(int msg) { (void)msg; }
    virtual void show_sim_frequency(double hz) { (void)hz; }
    // The node at the far end of the wire on oscilloscope input 0 or 1 (-1:
    // ground), or -2 when that input carries no wire (the iteration dump).
    virtual int scope_channel_node(int channel) { (void)channel; return -2; }
    // The word generator's frequency and the logic analyzer's screen time.
    virtual double wordgen_frequency() { return 0.0; }
    virtual double logic_screen_time() { return 0.0; }
    virtual void logic_free_samples() {}
    // Bode plotter: the sweep's point series (0 when it cannot be made), the
    // first frequency (-1 when the final is not above the initial one), the
    // next one (0 when done), one point of complex node values (0 on
    // failure), freeing the series and the redraw of the plot.
    virtual int bode_alloc_series() { return 1; }
    virtual double bode_first_frequency() { return -1.0; }
    virtual double bode_next_frequency() { return 0.0; }
    virtual int bode_add_point(int store_nodes, int circuit_nodes, const double* complex_values)
    {
        (void)store_nodes; (void)circuit_nodes; (void)complex_values;
        return 1;
    }
    virtual void bode_free_series() {}
    virtual void bode_redraw() {}
};

// The installed host; the headless default when none is installed.
SimHost& sim_host();
// Installs a host (null restores the headless default). The caller keeps it
// alive while installed.
void set_sim_host(SimHost* host);

// Error 4 when the event pump says the run must end; returns the error code.
int poll_user_abort();
int poll_user_abort_until(double limit_cs);

// A host without display for tests and for runs before the user interface
// exists: a virtual clock that the pump advances, answers set by the test,
// and a record of every call made.
class HeadlessSimHost : public SimHost {
public:
    double clock_cs = 0.0;         // the virtual tick clock
    int end_run_after_polls = -1;  // poll_sim_events answers 1 from this poll on (-1: never)
    int polls = 0;
    std::vector<int> button_answers; // answers of msg_buttons (from 0), in order; then the default
    std::vector<int> yes_no_answers; // answers of msg_yes_no, in order; then 1
    int scope_sweep_every = 0;       // scope_add_sample answers 1 every n samples (0: never)
    double screen_time = 0.1;
    // A scope with a channel connected: the sweep runs from 0 to edge_time
    // (0: nothing connected, no time to the edge); each sample advances the
    // sweep by its step, a sample that reaches the edge ends the sweep (answer 1)
    // and the next one starts a new sweep.
    double edge_time = 0.0;
    double sweep_time = 0.0;
    int end_at_edge = 0;
    int open_drawing_ok = 1;

    std::vector<std::string> calls;      // "name" or "name arg" of every hook called
    std::vector<int> info_messages;      // msg_info numbers
    std::vector<std::string> info_texts; // std_info texts
    struct Sample {
        double h;
        std::vector<double> values, means;
    };
    std::vector<Sample> samples;         // scope_add_sample arguments
    int sample_width = 0;                // values per sample (from scope_open_store)

    int poll_sim_events() override;
    int poll_sim_events_until(double limit_cs) override;
    double tick_cs() override { return clock_cs; }
    void set_status(int mode, int msg) override;
    void show_sim_time(double t) override;
    void stop_simulation() override;
    void pause_simulation(int on) override;
    int msg_info(int msg) override;
    int msg_yes_no(int msg) override;
    int msg_buttons(int title_msg, int text_msg, const int* buttons, int count,
                    int default_button) override;
    void std_info(const char* text) override;
    void scope_open_store(int node_count) override;
    int scope_add_sample(double h, const double* values, const double* means) override;
    double scope_screen_time() override { return screen_time; }
    double scope_time_to_edge() override;
    void scope_discard_samples() override;
    int scope_set_end_at_edge(int on) override;
    void scope_redraw() override;
    int scope_open_drawing() override;
    void scope_release_drawing() override;
    void meters_refresh() override;

    // How many recorded calls begin with name.
    int count_calls(const std::string& name) const;
};
