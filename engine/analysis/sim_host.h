// The run control that a run, the result store and the analyses call: the
// event pump, the clock, the status line, questions (message boxes) and the
// analysis settings. The instruments' protocols are result sinks of their
// own (result_sinks.h). The editor installs its host once it exists; until
// then (and in tests) the headless host below answers.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/analysis/result_sinks.h"

// The analysis settings the engine reads (plain values the editor keeps and
// saves with the circuit).
struct SimSettings {
    int analysis_type = 0;  // 0 from the DC point, 1 zero initial conditions
    int steady_state_check = 0;  // run span after span until steady, then play back
    int phasor_option = 0;  // AC steady-state shortcut for non-linear circuits
    int pause_after_screen = 0;
    int wide_results = 0;  // keep every time point with its node averages
    int tolerance_choice = 0;
    double tolerance = 0.0;
    int time_points = 100;  // time points per screen
    int bode_points = 100;
    long long result_memory =
        10LL << 20;  // swap-file limit of the result store in bytes; < 0 means 1 GB
};

// Status modes of the status line.
enum SimStatusMode : int {
    STATUS_TEXT = 2,  // a message text (0 = empty)
    STATUS_HIDE = 3,
};

// Run control.
class SimHost {
public:
    virtual ~SimHost() = default;

    SimSettings settings;

    // Event pump: 1 when the run must end, else 0. The _until form keeps
    // handling events until the tick count reaches limit_cs (result 0) or the
    // run must end (1).
    virtual int poll_sim_events() { return 0; }
    virtual int poll_sim_events_until(double limit_cs)
    {
        (void)limit_cs;
        return 0;
    }
    // The tick clock in centiseconds.
    virtual double tick_cs() { return 0.0; }
    // Status line: a message text in a mode, the simulated time of the run.
    virtual void set_status(int mode, int msg)
    {
        (void)mode;
        (void)msg;
    }
    virtual void show_sim_time(double t) { (void)t; }
    // The run is told to stop (the power switch goes off; state 3).
    virtual void stop_simulation() {}
    // Pause request from an instrument (state 7 while on).
    virtual void pause_simulation(int on) { (void)on; }

    // Message boxes by message number: 1 for Yes/OK.
    virtual int msg_info(int msg)
    {
        (void)msg;
        return 1;
    }
    virtual int msg_yes_no(int msg)
    {
        (void)msg;
        return 1;
    }
    // A box titled with message title_msg, text text_msg and the buttons
    // with the texts of buttons[0..count-1], no cancel button. Buttons count
    // from 0. Returns the button chosen, -1 when the box could not be shown.
    virtual int msg_buttons(int title_msg, int text_msg, const int* buttons, int count,
                            int default_button)
    {
        (void)title_msg;
        (void)text_msg;
        (void)buttons;
        (void)count;
        return default_button;
    }
    // A literal diagnostic in an information box.
    virtual void std_info(const char* text) { (void)text; }

    // The status value text: message msg; a frequency (throttled).
    virtual void set_status_value(int msg) { (void)msg; }
    virtual void show_sim_frequency(double hz) { (void)hz; }
};

// The installed host; the base class (default answers, nothing kept) when
// none is installed.
SimHost& sim_host();
// Installs a host (null restores the default). The caller keeps it alive
// while installed.
void set_sim_host(SimHost* host);

// Error 4 when the event pump says the run must end; returns the error code.
int poll_user_abort();
int poll_user_abort_until(double limit_cs);

// A host without display for tests and for runs before the user interface
// exists: a virtual clock that the pump advances, answers set by the test,
// a count of the calls made and, when asked, the oscilloscope's samples.
// It is every instrument's sink too (use_headless_host installs it so).
// It keeps nothing that grows with the length of a run unless asked.
class HeadlessSimHost : public SimHost,
                        public ScopeSink,
                        public BodeSink,
                        public LogicSink,
                        public WordGenSink,
                        public ConverterSink,
                        public MeterSink {
public:
    double clock_cs = 0.0;  // the virtual tick clock
    int end_run_after_polls = -1;  // poll_sim_events answers 1 from this poll on (-1: never)
    int polls = 0;
    std::vector<int> button_answers;  // answers of msg_buttons (from 0), in order; then the default
    std::vector<int> yes_no_answers;  // answers of msg_yes_no, in order; then 1
    int scope_sweep_every = 0;  // scope_add_sample answers 1 every n samples (0: never)
    double screen_time = 0.1;
    // A scope with a channel connected: the sweep runs from 0 to edge_time
    // (0: nothing connected, no time to the edge); each sample advances the
    // sweep by its step, a sample that reaches the edge ends the sweep (answer 1)
    // and the next one starts a new sweep.
    double edge_time = 0.0;
    double sweep_time = 0.0;
    int end_at_edge = 0;
    int open_drawing_ok = 1;

    std::vector<int> info_messages;  // msg_info numbers
    std::vector<std::string> info_texts;  // std_info texts
    struct Sample {
        double h;
        std::vector<double> values, means;
    };
    bool keep_samples = false;  // keep scope_add_sample's arguments in samples
    std::vector<Sample> samples;
    long sample_count = 0;  // samples since the store opened or was discarded
    int sample_width = 0;  // values per sample (from scope_open_store)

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

    // How many calls were "name" or "name arg..." (arguments as recorded:
    // set_status mode and message, msg_info message, and so on).
    int count_calls(const std::string& name) const;
    // How many different call texts are kept (bounded by the kinds of
    // calls, not by the length of a run).
    size_t call_texts() const { return m_calls.size(); }
    void clear_calls() { m_calls.clear(); }

protected:
    void note_call(const std::string& text) { ++m_calls[text]; }

private:
    std::map<std::string, long> m_calls;  // call text -> times called
};

// Installs a headless host as the run control and as every instrument's
// sink; null restores the defaults (no host installed, no sinks).
void use_headless_host(HeadlessSimHost* host);
