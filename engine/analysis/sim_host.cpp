// The installed run control and the headless host.
#include "engine/analysis/sim_host.h"

#include "engine/circuit/run_state.h"

// Resolves the current host for the whole engine and turns its poll answers into SimError. The
// rest is a scripted host: it records calls as text, takes its answers from lists set beforehand,
// and lets waiting move a virtual clock. Its oscilloscope side imitates sweeps by adding up the
// sample steps. One install function puts such a host in the run control and all sink roles
// together, so they change as a unit.
static SimHost* installed_host = nullptr;

SimHost& sim_host()
{
    // Built on first use, so there is a host before any is installed. Settings belong to the host
    // object, so values written to this one are not seen once another is installed.
    static SimHost fallback;
    return installed_host ? *installed_host : fallback;
}

void set_sim_host(SimHost* host) { installed_host = host; }

void use_headless_host(HeadlessSimHost* host)
{
    static HeadlessSimHost* installed = nullptr;
    // The other sinks have a single slot that the calls below overwrite, but meters form a list,
    // so the earlier host must be taken out by hand. Call this with null before destroying the
    // host, or the pointers kept here and in the sinks dangle.
    if (installed) remove_meter_sink(installed);
    installed = host;
    set_sim_host(host);
    set_scope_sink(host);
    set_bode_sink(host);
    set_logic_sink(host);
    set_wordgen_sink(host);
    set_converter_sink(host);
    if (host) add_meter_sink(host);
}

int poll_user_abort()
{
    // Once an error is set the host is no longer polled, so the first error code is kept.
    if (!SimError && sim_host().poll_sim_events()) sim_set_error(SIM_STOPPED);
    return SimError;
}

int poll_user_abort_until(double limit_cs)
{
    if (!SimError && sim_host().poll_sim_events_until(limit_cs)) sim_set_error(SIM_STOPPED);
    return SimError;
}

int HeadlessSimHost::poll_sim_events()
{
    ++polls;
    // With end_run_after_polls at 3, polls 1 and 2 answer 0 and every later one answers 1.
    return end_run_after_polls >= 0 && polls >= end_run_after_polls ? 1 : 0;
}

int HeadlessSimHost::poll_sim_events_until(double limit_cs)
{
    // A wait counts as one poll however long it is. When that poll ends the run, the clock stays
    // where it was.
    if (poll_sim_events()) return 1;
    // The virtual clock jumps to the limit: waiting costs no real time.
    if (clock_cs < limit_cs) clock_cs = limit_cs;
    return 0;
}

void HeadlessSimHost::set_status(int mode, int msg)
{
    note_call("set_status " + std::to_string(mode) + " " + std::to_string(msg));
}

// The time is left out of the text, as each new value would add an entry to the call map.
void HeadlessSimHost::show_sim_time(double) { note_call("show_sim_time"); }

void HeadlessSimHost::stop_simulation() { note_call("stop_simulation"); }

void HeadlessSimHost::pause_simulation(int on)
{
    note_call("pause_simulation " + std::to_string(on));
}

int HeadlessSimHost::msg_info(int msg)
{
    note_call("msg_info " + std::to_string(msg));
    info_messages.push_back(msg);
    return 1;
}

int HeadlessSimHost::msg_yes_no(int msg)
{
    note_call("msg_yes_no " + std::to_string(msg));
    if (yes_no_answers.empty()) return 1;
    int answer = yes_no_answers.front();
    yes_no_answers.erase(yes_no_answers.begin());
    return answer;
}

int HeadlessSimHost::msg_buttons(int title_msg, int text_msg, const int*, int, int default_button)
{
    note_call("msg_buttons " + std::to_string(title_msg) + " " + std::to_string(text_msg));
    if (button_answers.empty()) return default_button;
    int answer = button_answers.front();
    button_answers.erase(button_answers.begin());
    return answer;
}

void HeadlessSimHost::std_info(const char* text)
{
    note_call("std_info");
    // A std::string must not be built from a null pointer, so null is stored as empty text.
    info_texts.push_back(text ? text : "");
}

void HeadlessSimHost::scope_open_store(int node_count)
{
    note_call("scope_open_store " + std::to_string(node_count));
    samples.clear();
    sample_count = 0;
    // Fixes how many doubles scope_add_sample copies from each non-null array, so those arrays
    // must hold at least this many.
    sample_width = node_count;
    sweep_time = 0.0;
}

int HeadlessSimHost::scope_add_sample(double h, const double* values, const double* means)
{
    ++sample_count;
    if (keep_samples) {
        Sample s;
        s.h = h;
        if (values) s.values.assign(values, values + sample_width);
        if (means) s.means.assign(means, means + sample_width);
        samples.push_back(std::move(s));
    }
    int ended = scope_sweep_every > 0 && sample_count % scope_sweep_every == 0 ? 1 : 0;
    if (edge_time > 0.0) {
        // With edge_time 0.1 and steps of 0.04 the sweep reads 0.04, 0.08, 0.12; the third sample
        // ends it and the fourth starts again at 0.04, dropping the overshoot. Until then
        // scope_time_to_edge gives 0.
        if (sweep_time >= edge_time) sweep_time = 0.0;  // the sweep after an ended one
        sweep_time += h;
        if (sweep_time >= edge_time) ended = 1;
    }
    return ended;
}

double HeadlessSimHost::scope_time_to_edge()
{
    if (edge_time <= 0.0) return 0.0;
    double left = edge_time - sweep_time;
    return left > 0.0 ? left : 0.0;
}

void HeadlessSimHost::scope_discard_samples()
{
    note_call("scope_discard_samples");
    samples.clear();
    // Also restarts the count behind scope_sweep_every, while sweep_time keeps its position.
    sample_count = 0;
}

int HeadlessSimHost::scope_set_end_at_edge(int on)
{
    note_call("scope_set_end_at_edge " + std::to_string(on));
    int previous = end_at_edge;
    end_at_edge = on;
    return previous;
}

void HeadlessSimHost::scope_redraw() { note_call("scope_redraw"); }

int HeadlessSimHost::scope_open_drawing()
{
    note_call("scope_open_drawing");
    // Setting this to 0 makes build_and_analyse raise SIM_NO_MEMORY.
    return open_drawing_ok;
}

void HeadlessSimHost::scope_release_drawing() { note_call("scope_release_drawing"); }

void HeadlessSimHost::meters_refresh() { note_call("meters_refresh"); }

int HeadlessSimHost::count_calls(const std::string& name) const
{
    long n = 0;
    // The name must end at a space or at the end of the text: "set_status 2" counts "set_status 2
    // 17" but not "set_status 20 1".
    for (const auto& [text, times] : m_calls)
        if (text.compare(0, name.size(), name) == 0 &&
            (text.size() == name.size() || text[name.size()] == ' '))
            n += times;
    return int(n);
}
