#include "app/simulate/headless_run.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>

#include "app/files/app_message.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/circuit/component.h"
#include "app/models/model_record.h"
#include "app/circuit/part_kinds.h"
#include "app/circuit/part_pictures.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "app/simulate/device_builder.h"
#include "app/simulate/live_state.h"
#include "app/simulate/meter_settings.h"
#include "engine/results/results.h"
#include "engine/analysis/run.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "gprim/files/filespec.h"
#include "app/options/circuit_options.h"
#include "app/simulate/simulate_init.h"
#include "app/circuit/app_services.h"
#include "app/files/analysis_ranges.h"
#include "engine/analysis/transient.h"
#include "engine/circuit/circuit.h"
#include "gprim/core/messages.h"
#include "app/library/library.h"
#include "app/subcircuit/macro.h"
#include "app/workspace/workspace.h"
#include "messages/wvyr_msg.h"

namespace {

volatile std::sig_atomic_t g_stop_requested = 0;

// Messages the files modules showed while a circuit was read.
std::vector<DriveMessage> g_load_messages;

int record_app_message(const AppMessage& m) {
  DriveMessage d;
  d.text = app_message_text(m);
  if (m.table == MSGT_PROGRAM) d.number = m.number;
  g_load_messages.push_back(d);
  // Questions get the safe answer, as without any hook.
  return m.style == MSGS_YES_NO_CANCEL ? MSG_ANSWER_CANCEL : MSG_ANSWER_NO;
}

// The analysis options each loaded circuit was read with.
std::map<Area*, SimSettings>& loaded_settings() {
  static std::map<Area*, SimSettings> m;
  return m;
}

// The root areas made for new workspaces, by workspace.
std::map<Area*, Area*>& made_roots() {
  static std::map<Area*, Area*> m;
  return m;
}

// The host of a driven run: the headless host with its virtual clock, which
// also keeps every time point the oscilloscope would be handed, ends the run
// once a point reaches the end time and answers the Bode plotter's sweep.
class DriveHost : public HeadlessSimHost {
 public:
  double end_time = 0.1;
  int store_opens = 0;
  bool recording = false;
  bool playing = false;  // phasor results handed over after the run
  bool reached = false;
  double t = 0.0;
  bool keep_all = true;  // every point, else only the first and the latest
  long points = 0;
  std::vector<double> times;
  std::vector<std::vector<double>> values;

  double sweep_from = 1, sweep_to = 1e6, sweep_f = 0;
  int sweep_points = 61, sweep_index = 0;
  struct SweepPoint {
    double f;
    std::vector<double> re, im;
  };
  std::vector<SweepPoint> sweep;

  double step = 0.0;  // the time step the driver sets (0: the run's own)
  double largest_step = 0.0;  // between the points kept
  std::vector<DriveMessage> shown;  // messages and texts shown during the run, in order
  ScopeSink* scope = nullptr;  // the attached oscilloscope, handed what is recorded
  BodeSink* bode = nullptr;  // the attached Bode plotter, which answers the sweep
  long bode_points = 0;  // the points handed to it

  int poll_sim_events() override {
    ++polls;
    return reached || g_stop_requested ? 1 : 0;
  }
  int msg_info(int msg) override {
    shown.push_back({msg, simdrive_message_text(msg)});
    return HeadlessSimHost::msg_info(msg);
  }
  void std_info(const char* text) override {
    shown.push_back({0, text ? text : ""});
    HeadlessSimHost::std_info(text);
  }
  int msg_buttons(int title_msg, int text_msg, const int* buttons, int count,
                  int default_button) override {
    // The default button is the answer; the choice is reported with the question.
    const int answer =
        HeadlessSimHost::msg_buttons(title_msg, text_msg, buttons, count, default_button);
    std::string text = simdrive_message_text(title_msg) + ": " + simdrive_message_text(text_msg);
    if (answer >= 0 && answer < count)
      text += " (answered: " + simdrive_message_text(buttons[answer]) + ")";
    shown.push_back({text_msg, text});
    return answer;
  }
  double scope_time_step(double span) override {
    return step > 0 ? step : HeadlessSimHost::scope_time_step(span);
  }
  void scope_open_store(int node_count) override {
    sample_width = node_count;
    ++store_opens;
    // The store opens at the first point of a run; a later opening is the
    // playback of a steady span, which repeats points already kept.
    recording = playing || store_opens == 1;
    t = 0.0;
    if (scope && recording) scope->scope_open_store(node_count);
  }
  int scope_add_sample(double h, const double* v, const double* means) override {
    if (!recording || !v) return 0;
    ++points;
    if (scope) scope->scope_add_sample(h, v, means);
    if (h > largest_step) largest_step = h;
    if (playing) {
      times.push_back(t);
      t += h;
    } else {
      t += h;
      times.push_back(t);
      if (t >= end_time * (1 - 1e-9)) reached = true;
    }
    if (!keep_all && times.size() > 2) {
      // Only the operating point and the latest point are wanted.
      times[1] = times.back();
      times.pop_back();
      values[1].assign(v, v + sample_width);
      return 0;
    }
    values.emplace_back(v, v + sample_width);
    return 0;
  }
  double scope_time_to_edge() override {
    if (!playing) return 0.0;
    double left = end_time - t;
    return left > 1e-12 * end_time ? left : 0.0;
  }
  int bode_alloc_series() override {
    sweep.clear();
    sweep_index = 0;
    return bode ? bode->bode_alloc_series() : 1;
  }
  double bode_first_frequency() override {
    if (bode) return bode->bode_first_frequency();
    if (!(sweep_to > sweep_from) || sweep_from <= 0) return -1.0;
    sweep_index = 0;
    return sweep_f = sweep_from;
  }
  double bode_next_frequency() override {
    if (bode) return bode->bode_next_frequency();
    if (++sweep_index >= sweep_points) return 0.0;
    const double k = sweep_points > 1 ? double(sweep_index) / (sweep_points - 1) : 1.0;
    return sweep_f = sweep_from * std::pow(sweep_to / sweep_from, k);
  }
  int bode_add_point(int store_nodes, int circuit_nodes, const double* x) override {
    if (bode) {
      ++bode_points;
      return bode->bode_add_point(store_nodes, circuit_nodes, x);
    }
    SweepPoint p;
    p.f = sweep_f;
    for (int i = 0; i < store_nodes; ++i) {
      p.re.push_back(i < circuit_nodes ? x[2 * i] : 0.0);
      p.im.push_back(i < circuit_nodes ? x[2 * i + 1] : 0.0);
    }
    sweep.push_back(std::move(p));
    return 1;
  }
  void bode_free_series() override {
    sweep.clear();
    if (bode) bode->bode_free_series();
  }
  void bode_redraw() override {
    if (bode) bode->bode_redraw();
  }
};

// The builder of the editor, with the run flags an attached instrument
// would add and the optional hold on the steady-state test.
class DriveBuilder : public CircuitBuilder {
 public:
  DriveBuilder(Area* ws, const DriveOptions& o, SimSettings& settings)
      : m_inner(ws), m_options(o), m_settings(settings) {}
  std::string refusal;  // why an option does not fit the circuit
  void number_nodes(Setup& setup) override {
    m_inner.number_nodes(setup);
    if (m_options.attach & ATTACH_SCOPE) setup.flags |= RUN_SCOPE;
    if (m_options.attach & ATTACH_BODE) setup.flags |= RUN_BODE;
    m_flags = setup.flags;
  }
  int classify(int* run_flags) override { return m_inner.classify(run_flags); }
  void build_devices() override {
    m_inner.build_devices();
    // After the builder's reset of the delay: the run is not steady before it.
    if (m_options.hold_time > 0) request_steady_state_delay(m_options.hold_time);
    if (m_options.step > 0 && !SimError && current_circuit) set_step(m_options.step);
  }
  void link_components() override { m_inner.link_components(); }
  void release_nodes() override { m_inner.release_nodes(); }

 private:
  // The step h for every time point: the largest step caps the run's own
  // step, and the points per span are lowered so that the run's step is not
  // below h. The span (one period of the highest AC frequency, else the
  // screen) over h must give time points per screen in their range.
  void set_step(double h) {
    circuit* c = current_circuit;
    const double span = default_span(c->highest_ac_frequency, m_flags);
    const double points = span / h;
    if (!in_analysis_range(RANGE_TIME_POINTS, std::round(points))) {
      char buf[200];
      const AnalysisRangeRow& r = analysis_range(RANGE_TIME_POINTS);
      std::snprintf(buf, sizeof buf,
                    "--step %g s gives %g time points per span of %g s, outside %g..%g", h, points,
                    span, r.lowest, r.highest);
      refusal = buf;
      sim_set_error(SIM_QUIET);
      return;
    }
    c->largest_step = h;
    m_settings.time_points = int(std::floor(points * (1 + 1e-12)));
  }
  WorkspaceCircuitBuilder m_inner;
  const DriveOptions& m_options;
  SimSettings& m_settings;
  int m_flags = 0;
};

Component* find_labelled(Area* ws, const std::string& label) {
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_component(a)) continue;
    auto* c = static_cast<Component*>(a);
    if (c->label && label == c->label) return c;
  }
  return nullptr;
}

int terminal_store_node(Terminal* t) { return t ? result_node_of_terminal(t->global_number) : -1; }

DriveMeterReader g_meter_reader = nullptr;

// A meter part's reading from the result store, through the reader the
// driver installed (blank without one).
DriveMeter read_meter(Component* c) {
  DriveMeter m;
  m.label = c->label ? c->label : "";
  m.kind = get_component_kind(c);
  m.dc = !(c->model && c->model->values[1] != 0.0);
  if (!g_meter_reader) return m;
  const bool ammeter = m.kind == KIND_AMMETER;
  const double divisor = ammeter ? get_component_value(c) : 1.0;
  m.status =
      g_meter_reader(c, ammeter ? METER_AMMETER : METER_VOLTMETER, 0, divisor, m.dc, &m.value);
  return m;
}

bool has_live_state(int kind) {
  switch (kind) {
    case KIND_LED:
    case KIND_LAMP:
    case KIND_FUSE:
    case KIND_RELAY:
    case KIND_TIME_DELAY_SWITCH:
    case KIND_VOLTAGE_CONTROLLED_SWITCH:
    case KIND_CURRENT_CONTROLLED_SWITCH:
    case KIND_KEY_SWITCH: return true;
    default: return false;
  }
}

// The plotter's response between input (probe 0) and output (probe 1):
// gain in decibels and the phase difference, made continuous from point to
// point.
std::vector<DriveResponse> bode_response(const std::vector<DrivePhasor>& sweep) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<DriveResponse> out;
  for (const DrivePhasor& p : sweep) {
    DriveResponse r;
    r.frequency = p.frequency;
    const double in = p.magnitude[0], outm = p.magnitude[1];
    r.gain_db = in == 0.0 ? HUGE_VAL : outm == 0.0 ? -HUGE_VAL : 20.0 * std::log10(outm / in);
    double phase = p.phase[1] - p.phase[0];
    if (!out.empty()) {
      const double before = out.back().phase_deg * kPi / 180.0;
      while (phase < before - kPi) phase += 2 * kPi;
      while (phase > before + kPi) phase -= 2 * kPi;
    }
    r.phase_deg = phase * 180.0 / kPi;
    out.push_back(r);
  }
  return out;
}

// How the run ended, and the text of its error.
void set_ending(DriveResult& res, const DriveHost& host, const std::string& refusal) {
  const bool transient = std::strcmp(res.analysis, "transient") == 0;
  if (!refusal.empty()) {
    res.ending = DRIVE_END_REFUSED;
    res.error_text = refusal;
  } else if (res.error != 0 && res.error != SIM_STOPPED) {
    res.ending = DRIVE_END_ERROR;
    if (res.message) {
      res.error_text = simdrive_message_text(res.message);
    } else {
      // The texts the run showed say why (parts not available, a full store).
      for (const DriveMessage& m : res.messages)
        res.error_text += (res.error_text.empty() ? "" : " ") + m.text;
      if (res.error_text.empty())
        res.error_text =
            res.error == SIM_NO_MEMORY ? "out of memory" : "run error " + std::to_string(res.error);
    }
  } else if (g_stop_requested) {
    res.ending = DRIVE_END_INTERRUPTED;
  } else if (transient) {
    res.ending = host.reached                       ? DRIVE_END_TIME
                 : res.error == SIM_STOPPED         ? DRIVE_END_INTERRUPTED
                 : host.settings.steady_state_check ? DRIVE_END_STEADY
                                                    : DRIVE_END_ONE_SPAN;
  } else if (std::strcmp(res.analysis, "none") != 0) {
    res.ending = DRIVE_END_DONE;
  } else {
    res.ending = DRIVE_END_NOTHING;
  }
}

}  // namespace

void simdrive_request_stop() { g_stop_requested = 1; }
void simdrive_clear_stop() { g_stop_requested = 0; }

int simdrive_init(const std::string& data_dir, std::string* why) {
  static int done = 0;
  if (done) return 1;
  if (!fs_temp_dir.path[0] && !fs_temp_dir_from_env() && !ds_make(&fs_temp_dir, "/tmp")) {
    if (why) *why = "no temporary directory";
    return 0;
  }
  if (!fs_program_dir.path[0]) ds_make(&fs_program_dir, data_dir.c_str());
  app_install_services();
  simulate_init();
  const std::string parts = data_dir + "/" + PART_TERMINAL_FILE;
  FILE* f = std::fopen(parts.c_str(), "rb");
  if (!f) {
    if (why) *why = "cannot open the part file " + parts;
    return 0;
  }
  const int ok = read_part_terminals(f);
  std::fclose(f);
  if (!ok) {
    if (why)
      *why = std::string("the part file ") + parts +
             " is damaged: " + part_file_status_text(part_terminals_status());
    return 0;
  }
  // The message texts: the program's table, and the toolkit's unless the
  // toolkit's start-up loaded it.
  DirSpec data;
  FileSpec spec;
  const bool dir_ok = ds_make(&data, data_dir.c_str());
  if (dir_ok) fs_make_spec(&spec, &data, "wvyr.msg");
  if (!program_msg_table && !(dir_ok && (program_msg_table = m_load_spec(&spec)))) {
    if (why) *why = "cannot read the message file " + data_dir + "/wvyr.msg";
    return 0;
  }
  if (!toolkit_msgs && dir_ok) {
    fs_make_spec(&spec, &data, "env.msg");
    toolkit_msgs = m_load_spec(&spec);
  }
  // The kinds' names, by which extensions make parts (the pictures, which
  // set them in the program, are not loaded here).
  if (!set_kind_names([](int n) { return m_text(program_msg_table, n); })) {
    if (why) *why = "no memory for the part names";
    return 0;
  }
  done = 1;
  return 1;
}

std::string simdrive_message_text(int number) {
  const char* text = m_text(program_msg_table, number);
  return text && *text ? std::string(text) : "message " + std::to_string(number);
}

int simdrive_check_probes(Area* ws, const std::vector<std::string>& probes, std::string* why) {
  for (const std::string& p : probes) {
    const size_t dot = p.rfind('.');
    char* end = nullptr;
    const long id = dot == std::string::npos ? -1 : std::strtol(p.c_str() + dot + 1, &end, 10);
    if (dot == std::string::npos || dot == 0 || !end || *end || end == p.c_str() + dot + 1 ||
        id < 0) {
      if (why) *why = "probe " + p + ": write LABEL.T, the label of a part and its terminal number";
      return 0;
    }
    const std::string label = p.substr(0, dot);
    Component* c = find_labelled(ws, label);
    if (!c) {
      if (why) {
        *why = "probe " + p + ": no part is labelled " + label;
        std::string labels;
        for (Area* a = ws->children; a; a = static_cast<Area*>(a->next))
          if (is_component(a) && static_cast<Component*>(a)->label &&
              *static_cast<Component*>(a)->label)
            labels += std::string(labels.empty() ? "" : " ") + static_cast<Component*>(a)->label;
        *why += labels.empty() ? " (no part has a label)" : " (labels: " + labels + ")";
      }
      return 0;
    }
    Terminal* t = find_terminal(c, int(id));
    if (!t) {
      if (why) {
        int count = 0;
        while (find_terminal(c, count)) ++count;
        *why = "probe " + p + ": " + label + " has no terminal " + std::to_string(id) +
               " (terminals 0.." + std::to_string(count - 1) + ")";
      }
      return 0;
    }
    if (!t->wire) {
      if (why)
        *why = "probe " + p + ": terminal " + std::to_string(id) + " of " + label + " is not wired";
      return 0;
    }
  }
  return 1;
}

Area* simdrive_load(const std::string& path, std::string* why) {
  Rect r{0, 0, 4000, 4000};
  Area* ws = a_create(&Area_class, nullptr, &r);
  if (!ws) {
    if (why) *why = "out of memory";
    return nullptr;
  }
  std::string absolute = path;
  if (!absolute.empty() && absolute[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) absolute = std::string(cwd) + "/" + absolute;
  }
  // A file that is not there is said so in one line, before the reader
  // reports it in its own words.
  if (access(absolute.c_str(), R_OK) != 0) {
    if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
    o_free(ws);
    return nullptr;
  }
  FileSpec spec;
  if (!fs_parse_spec(&spec, absolute.c_str())) {
    if (why) *why = "not a file name: " + path;
    o_free(ws);
    return nullptr;
  }
  SimSettings& settings = loaded_settings()[ws];
  settings = SimSettings();
  g_load_messages.clear();
  AppMessageHook was = app_message_set_hook(record_app_message);
  Area* was_ws = get_circuit_workspace();
  set_circuit_workspace(ws);
  circuit_options_install(&settings);
  const int ok = read_circuit_file(&spec, circuit_body_reader, ws);
  circuit_options_remove();
  set_circuit_workspace(was_ws);
  app_message_set_hook(was);
  if (!ok) {
    if (why) {
      *why = "cannot read " + path;
      for (const DriveMessage& m : g_load_messages) *why += ": " + m.text;
      if (read_error_detail() && *read_error_detail())
        *why += std::string("; ") + read_error_detail();
    }
    simdrive_free(ws);
    return nullptr;
  }
  return ws;
}

int simdrive_save(Area* ws, const SimSettings& settings, const std::string& path,
                  std::string* why) {
  FileSpec spec;
  if (!fs_parse_spec(&spec, path.c_str())) {
    if (why) *why = "not a file name: " + path;
    return 0;
  }
  SimSettings copy;
  circuit_options_install(&copy);
  copy = settings;  // the install started from the defaults
  Area* was = get_circuit_workspace();
  set_circuit_workspace(ws);
  const int ok = write_circuit_file(&spec, circuit_body_writer, ws);
  set_circuit_workspace(was);
  circuit_options_remove();
  if (!ok && why) *why = "cannot write " + path;
  return ok;
}

void simdrive_free(Area* ws) {
  if (!ws) return;
  loaded_settings().erase(ws);
  Area* root = nullptr;
  if (auto it = made_roots().find(ws); it != made_roots().end()) {
    root = it->second;
    made_roots().erase(it);
  }
  o_free(ws);
  if (root) {
    // The definitions first: their held instances go with them.
    for (Area* a = root->children; a;) {
      Area* next = static_cast<Area*>(a->next);
      if (macro_face_in(a)) o_free(a);
      a = next;
    }
    if (a_root_area() == root) a_set_root_area(nullptr);
    o_free(root);
  }
  // Without bins the circuit's subcircuit definitions stand in a column of
  // their own (no window): they go with the circuit, before its models do.
  if (Library* first = get_first_library(); first && !first->parent) o_free(first);
}

Area* simdrive_new_workspace() {
  Rect r{0, 0, 8000, 8000};
  Area* root = a_root_area();
  Area* made = nullptr;
  if (!root) {
    root = made = a_create(&Area_class, nullptr, &r);
    if (!root) return nullptr;
    a_set_root_area(root);
  }
  Area* ws = create_vyr_wnd(&WorkSpace_class, root, &r);
  if (!ws && made) {
    a_set_root_area(nullptr);
    o_free(made);
  }
  if (ws && made) made_roots()[ws] = made;
  return ws;
}

bool simdrive_fill_workspace(Area* ws, const std::function<bool()>& fill) {
  SimSettings& host = sim_host().settings;
  const SimSettings was = host;
  host = SimSettings();
  const bool ok = fill();
  loaded_settings()[ws] = host;
  host = was;
  return ok;
}

Terminal* simdrive_probe_terminal(Area* ws, const std::string& probe) {
  const size_t dot = probe.rfind('.');
  if (dot == std::string::npos) return nullptr;
  Component* c = find_labelled(ws, probe.substr(0, dot));
  char* end = nullptr;
  const long id = std::strtol(probe.c_str() + dot + 1, &end, 10);
  return c && end && !*end ? find_terminal(c, int(id)) : nullptr;
}

void use_drive_meter_reader(DriveMeterReader reader) { g_meter_reader = reader; }

DriveResult simdrive_run(Area* ws, const DriveOptions& o) {
  DriveResult res;
  res.loaded = 1;
  DriveHost host;
  auto it = loaded_settings().find(ws);
  if (it != loaded_settings().end()) host.settings = it->second;
  if (o.time_points > 0) host.settings.time_points = o.time_points;
  if (o.analysis_type >= 0) host.settings.analysis_type = o.analysis_type;
  host.screen_time = o.screen_time;
  host.end_time = o.end_time;
  host.keep_all = !o.probes.empty();
  host.sweep_from = o.sweep_from;
  host.sweep_to = o.sweep_to;
  host.sweep_points = o.sweep_points;
  host.step = o.step;
  host.scope = o.scope;
  host.bode = o.bode;
  if (o.bode) host.settings.bode_points = o.sweep_points - 1;
  use_headless_host(&host);
  free_results();
  reset_part_states(ws);
  SimError = 0;
  SimState = SIMSTATE_IDLE;
  DriveBuilder builder(ws, o, host.settings);
  try {
    run_simulation(builder);
  } catch (const std::exception& e) {
    res.diagnostics.push_back(std::string("exception: ") + e.what());
  }
  res.error = SimError;
  res.message = SimError ? sim_error_message(SimError) : 0;
  for (int m : host.info_messages) res.diagnostics.push_back("message " + std::to_string(m));
  for (const std::string& t : host.info_texts) res.diagnostics.push_back(t);
  res.messages = host.shown;

  const bool have = results_present() && current_results;
  res.nodes = have ? current_results->node_count : 0;
  for (const std::string& p : o.probes) {
    DriveProbe probe;
    probe.name = p;
    if (have) probe.node = terminal_store_node(simdrive_probe_terminal(ws, p));
    res.probes.push_back(probe);
  }
  const bool analysed =
      host.count_calls("set_status 2 229") + host.count_calls("set_status 2 192") > 0;
  if (!host.times.empty()) {
    res.analysis = "transient";
    res.dc_point = host.values.front();
  } else if (have && (analysed || res.error == SIM_STOPPED)) {
    res.analysis = phasor_mode ? "ac steady state" : "dc";
    res.dc_point.assign(current_results->values, current_results->values + res.nodes);
  }
  if ((!host.sweep.empty() || host.bode_points) && std::strcmp(res.analysis, "none") == 0)
    res.analysis = "sweep";
  if (have && std::strcmp(res.analysis, "ac steady state") == 0) {
    for (const ACResults* r = current_results->phasors; r; r = r->next) {
      DrivePhasor ph;
      ph.frequency = r->frequency;
      for (const DriveProbe& p : res.probes) {
        ph.magnitude.push_back(p.node >= 0 ? r->polar[2 * p.node] : 0.0);
        ph.phase.push_back(p.node >= 0 ? r->polar[2 * p.node + 1] : 0.0);
      }
      res.phasors.insert(res.phasors.begin(), ph);
    }
    // The waveform an oscilloscope would show: the phasors played back.
    host.playing = true;
    host.recording = true;
    host.t = 0.0;
    play_results();
  }
  for (const DriveHost::SweepPoint& s : host.sweep) {
    DrivePhasor ph;
    ph.frequency = s.f;
    for (const DriveProbe& p : res.probes) {
      const double re = p.node >= 0 ? s.re[p.node] : 0.0, im = p.node >= 0 ? s.im[p.node] : 0.0;
      ph.magnitude.push_back(std::hypot(re, im));
      ph.phase.push_back(std::atan2(im, re));
    }
    res.sweep.push_back(ph);
  }
  if (res.probes.size() >= 2) res.response = bode_response(res.sweep);
  res.points = host.points;
  res.step = host.largest_step;
  res.times = std::move(host.times);
  res.values = std::move(host.values);
  res.last_time = res.times.empty() ? 0.0 : res.times.back();
  set_ending(res, host, builder.refusal);
  res.steady = res.ending == DRIVE_END_STEADY;
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_component(a)) continue;
    auto* c = static_cast<Component*>(a);
    const int kind = get_component_kind(c);
    if (kind == KIND_AMMETER || kind == KIND_VOLTMETER) res.meters.push_back(read_meter(c));
    if (has_live_state(kind)) res.states.push_back({c->label ? c->label : "", kind, c->state});
  }
  free_results();
  use_headless_host(nullptr);
  SimError = 0;
  return res;
}

DriveResult simdrive_file(const std::string& path, const DriveOptions& options) {
  std::string why;
  Area* ws = simdrive_load(path, &why);
  if (!ws) {
    DriveResult r;
    r.load_error = why;
    return r;
  }
  DriveResult r = simdrive_run(ws, options);
  simdrive_free(ws);
  return r;
}
