// The installed simulation host and the headless host.
#include "engine/analysis/sim_host.h"

#include "engine/circuit/run_state.h"

static SimHost* installed_host = nullptr;

SimHost& sim_host()
{
    static HeadlessSimHost fallback;
    return installed_host ? *installed_host : fallback;
}

void set_sim_host(SimHost* host) { installed_host = host; }

int poll_user_abort()
{
    if (!SimError && sim_host().poll_sim_events()) sim_set_error(SIM_STOPPED);
    return SimError;
}

int poll_user_abort_until(double limit_cs)
{
    if (!SimError && sim_host().poll_sim_events_until(limit_cs)) sim_set_error(SIM_STOPPED);
    return SimError;
}

double SimHost::scope_time_step(double span)
{
    int points = settings.time_points > 0 ? settings.time_points : 100;
    return span / points;
}

int HeadlessSimHost::poll_sim_events()
{
    ++polls;
    return end_run_after_polls >= 0 && polls >= end_run_after_polls ? 1 : 0;
}

int HeadlessSimHost::poll_sim_events_until(double limit_cs)
{
    if (poll_sim_events()) return 1;
    // The virtual clock jumps to the limit: waiting costs no real time.
    if (clock_cs < limit_cs) clock_cs = limit_cs;
    return 0;
}

void HeadlessSimHost::set_status(int mode, int msg)
{
    calls.push_back("set_status " + std::to_string(mode) + " " + std::to_string(msg));
}

void HeadlessSimHost::show_sim_time(double) { calls.push_back("show_sim_time"); }

void HeadlessSimHost::stop_simulation() { calls.push_back("stop_simulation"); }

void HeadlessSimHost::pause_simulation(int on)
{
    calls.push_back("pause_simulation " + std::to_string(on));
}

int HeadlessSimHost::msg_info(int msg)
{
    calls.push_back("msg_info " + std::to_string(msg));
    info_messages.push_back(msg);
    return 1;
}

int HeadlessSimHost::msg_yes_no(int msg)
{
    calls.push_back("msg_yes_no " + std::to_string(msg));
    if (yes_no_answers.empty()) return 1;
    int answer = yes_no_answers.front();
    yes_no_answers.erase(yes_no_answers.begin());
    return answer;
}

int HeadlessSimHost::msg_buttons(int title_msg, int text_msg, const int*, int, int default_button)
{
    calls.push_back("msg_buttons " + std::to_string(title_msg) + " " + std::to_string(text_msg));
    if (button_answers.empty()) return default_button;
    int answer = button_answers.front();
    button_answers.erase(button_answers.begin());
    return answer;
}

void HeadlessSimHost::std_info(const char* text)
{
    calls.push_back("std_info");
    info_texts.push_back(text ? text : "");
}

void HeadlessSimHost::scope_open_store(int node_count)
{
    calls.push_back("scope_open_store " + std::to_string(node_count));
    samples.clear();
    sample_width = node_count;
    sweep_time = 0.0;
}

int HeadlessSimHost::scope_add_sample(double h, const double* values, const double* means)
{
    Sample s;
    s.h = h;
    if (values) s.values.assign(values, values + sample_width);
    if (means) s.means.assign(means, means + sample_width);
    samples.push_back(std::move(s));
    int ended = scope_sweep_every > 0 && samples.size() % scope_sweep_every == 0 ? 1 : 0;
    if (edge_time > 0.0) {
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
    calls.push_back("scope_discard_samples");
    samples.clear();
}

int HeadlessSimHost::scope_set_end_at_edge(int on)
{
    calls.push_back("scope_set_end_at_edge " + std::to_string(on));
    int previous = end_at_edge;
    end_at_edge = on;
    return previous;
}

void HeadlessSimHost::scope_redraw() { calls.push_back("scope_redraw"); }

int HeadlessSimHost::scope_open_drawing()
{
    calls.push_back("scope_open_drawing");
    return open_drawing_ok;
}

void HeadlessSimHost::scope_release_drawing() { calls.push_back("scope_release_drawing"); }

void HeadlessSimHost::meters_refresh() { calls.push_back("meters_refresh"); }

int HeadlessSimHost::count_calls(const std::string& name) const
{
    int n = 0;
    for (const auto& c : calls)
        if (c.compare(0, name.size(), name) == 0 &&
            (c.size() == name.size() || c[name.size()] == ' '))
            ++n;
    return n;
}
