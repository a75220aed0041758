#include "app/simulate/headless_run.h"

#include <unistd.h>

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
#include "app/circuit/part_pictures.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "app/simulate/device_builder.h"
#include "app/simulate/live_state.h"
#include "engine/results/results.h"
#include "engine/analysis/run.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "gprim/files/filespec.h"
#include "app/simulate/analysis_options.h"
#include "app/simulate/simulate_init.h"
#include "app/circuit/app_services.h"

namespace {

volatile std::sig_atomic_t g_stop_requested = 0;

// Messages the files modules showed while a circuit was read.
std::vector<std::string> g_load_messages;

int record_app_message(const AppMessage& m)
{
  std::string line = "message " + std::to_string(m.number);
  for (const char* t : m.text)
    if (t) line += std::string(" \"") + t + "\"";
  g_load_messages.push_back(line);
  // Questions get the safe answer, as without any hook.
  return m.style == MSGS_YES_NO_CANCEL ? MSG_ANSWER_CANCEL : MSG_ANSWER_NO;
}

// The analysis options each loaded circuit was read with.
std::map<Area*, SimSettings>& loaded_settings()
{
  static std::map<Area*, SimSettings> m;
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
  bool playing = false;     // phasor results handed over after the run
  bool reached = false;
  double t = 0.0;
  bool keep_all = true;     // every point, else only the first and the latest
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

  int poll_sim_events() override
  {
    ++polls;
    return reached || g_stop_requested ? 1 : 0;
  }
  void scope_open_store(int node_count) override
  {
    sample_width = node_count;
    ++store_opens;
    // The store opens at the first point of a run; a later opening is the
    // playback of a steady span, which repeats points already kept.
    recording = playing || store_opens == 1;
    t = 0.0;
  }
  int scope_add_sample(double h, const double* v, const double*) override
  {
    if (!recording || !v) return 0;
    ++points;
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
  double scope_time_to_edge() override
  {
    if (!playing) return 0.0;
    double left = end_time - t;
    return left > 1e-12 * end_time ? left : 0.0;
  }
  int bode_alloc_series() override
  {
    sweep.clear();
    sweep_index = 0;
    return 1;
  }
  double bode_first_frequency() override
  {
    if (!(sweep_to > sweep_from) || sweep_from <= 0) return -1.0;
    sweep_index = 0;
    return sweep_f = sweep_from;
  }
  double bode_next_frequency() override
  {
    if (++sweep_index >= sweep_points) return 0.0;
    const double k = sweep_points > 1 ? double(sweep_index) / (sweep_points - 1) : 1.0;
    return sweep_f = sweep_from * std::pow(sweep_to / sweep_from, k);
  }
  int bode_add_point(int store_nodes, int circuit_nodes, const double* x) override
  {
    SweepPoint p;
    p.f = sweep_f;
    for (int i = 0; i < store_nodes; ++i) {
      p.re.push_back(i < circuit_nodes ? x[2 * i] : 0.0);
      p.im.push_back(i < circuit_nodes ? x[2 * i + 1] : 0.0);
    }
    sweep.push_back(std::move(p));
    return 1;
  }
  void bode_free_series() override { sweep.clear(); }
};

// The builder of the editor, with the run flags an attached instrument
// would add and the optional hold on the steady-state test.
class DriveBuilder : public CircuitBuilder {
public:
  DriveBuilder(Area* ws, const DriveOptions& o) : m_inner(ws), m_options(o) {}
  void number_nodes(Setup& setup) override
  {
    m_inner.number_nodes(setup);
    if (m_options.attach & ATTACH_SCOPE) setup.flags |= RUN_SCOPE;
    if (m_options.attach & ATTACH_BODE) setup.flags |= RUN_BODE;
  }
  int classify(int* run_flags) override { return m_inner.classify(run_flags); }
  void build_devices() override
  {
    m_inner.build_devices();
    // After the builder's reset of the delay: the run is not steady before it.
    if (m_options.hold_time > 0) request_steady_state_delay(m_options.hold_time);
  }
  void link_components() override { m_inner.link_components(); }
  void release_nodes() override { m_inner.release_nodes(); }

private:
  WorkspaceCircuitBuilder m_inner;
  const DriveOptions& m_options;
};

Component* find_labelled(Area* ws, const std::string& label)
{
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_component(a)) continue;
    auto* c = static_cast<Component*>(a);
    if (c->label && label == c->label) return c;
  }
  return nullptr;
}

int terminal_store_node(Terminal* t) { return t ? result_node_of_terminal(t->global_number) : -1; }

// A meter part's reading from the result store, as its readout computes it.
DriveMeter read_meter(Component* c)
{
  DriveMeter m;
  m.label = c->label ? c->label : "";
  m.kind = get_component_kind(c);
  m.dc = !(c->model && c->model->values[1] != 0.0);
  if (!results_present()) return m;
  Terminal* t0 = find_terminal(c, 0);
  Terminal* t1 = find_terminal(c, 1);
  if (!t0 || !t1 || !t0->wire || !t1->wire) {
    m.status = m.kind == KIND_AMMETER ? 4 : 1;
    return m;
  }
  const int na = terminal_store_node(other_wire_end(t1->wire, t1));
  const int nb = terminal_store_node(other_wire_end(t0->wire, t0));
  if (na < 0 || nb < 0) {
    m.status = 4;
    return m;
  }
  double divisor = 1.0;
  if (m.kind == KIND_AMMETER) {
    const int own0 = terminal_store_node(t0), own1 = terminal_store_node(t1);
    if (!((own1 == na && own0 == nb) || (own1 == nb && own0 == na))) {
      m.status = 4;
      return m;
    }
    divisor = get_component_value(c);
    if (divisor == 0.0) divisor = 1.0;
  }
  m.value = result_meter_reading(na, nb, m.dc) / divisor;
  m.status = 0;
  return m;
}

bool has_live_state(int kind)
{
  switch (kind) {
  case KIND_LED: case KIND_LAMP: case KIND_FUSE: case KIND_RELAY: case KIND_TIME_DELAY_SWITCH:
  case KIND_VOLTAGE_CONTROLLED_SWITCH: case KIND_CURRENT_CONTROLLED_SWITCH: case KIND_KEY_SWITCH:
    return true;
  default:
    return false;
  }
}



}  // namespace

void simdrive_request_stop() { g_stop_requested = 1; }
void simdrive_clear_stop() { g_stop_requested = 0; }

int simdrive_init(const std::string& data_dir, std::string* why)
{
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
    if (why) *why = std::string("the part file ") + parts + " is damaged: " +
                    part_file_status_text(part_terminals_status());
    return 0;
  }
  done = 1;
  return 1;
}

Area* simdrive_load(const std::string& path, std::string* why)
{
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
  install_analysis_options(&settings);
  const int ok = read_circuit_file(&spec, circuit_body_reader, ws);
  remove_analysis_options();
  set_circuit_workspace(was_ws);
  app_message_set_hook(was);
  if (!ok) {
    if (why) {
      *why = "cannot read " + path;
      for (const std::string& m : g_load_messages) *why += "; " + m;
      if (read_error_detail() && *read_error_detail()) *why += std::string("; ") + read_error_detail();
    }
    simdrive_free(ws);
    return nullptr;
  }
  return ws;
}

void simdrive_free(Area* ws)
{
  if (!ws) return;
  loaded_settings().erase(ws);
  o_free(ws);
}

DriveResult simdrive_run(Area* ws, const DriveOptions& o)
{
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
  use_headless_host(&host);
  free_results();
  reset_part_states(ws);
  SimError = 0;
  SimState = SIMSTATE_IDLE;
  DriveBuilder builder(ws, o);
  try {
    run_simulation(builder);
  } catch (const std::exception& e) {
    res.diagnostics.push_back(std::string("exception: ") + e.what());
  }
  res.error = SimError;
  res.message = SimError ? sim_error_message(SimError) : 0;
  for (int m : host.info_messages) res.diagnostics.push_back("message " + std::to_string(m));
  for (const std::string& t : host.info_texts) res.diagnostics.push_back(t);

  const bool have = results_present() && current_results;
  res.nodes = have ? current_results->node_count : 0;
  for (const std::string& p : o.probes) {
    DriveProbe probe;
    probe.name = p;
    size_t dot = p.rfind('.');
    if (have && dot != std::string::npos) {
      Component* c = find_labelled(ws, p.substr(0, dot));
      char* end = nullptr;
      long id = std::strtol(p.c_str() + dot + 1, &end, 10);
      if (c && end && !*end) probe.node = terminal_store_node(find_terminal(c, int(id)));
    }
    res.probes.push_back(probe);
  }
  const bool analysed = host.count_calls("set_status 2 229") + host.count_calls("set_status 2 192") > 0;
  if (!host.times.empty()) {
    res.analysis = "transient";
    // The steady-state check is always on: a transient that ended by itself
    // before the end time ended in steady state.
    res.steady = res.error == 0 && !host.reached;
    res.dc_point = host.values.front();
  } else if (have && (analysed || res.error == SIM_STOPPED)) {
    res.analysis = phasor_mode ? "ac steady state" : "dc";
    res.dc_point.assign(current_results->values, current_results->values + res.nodes);
  }
  if (!host.sweep.empty() && std::strcmp(res.analysis, "none") == 0) res.analysis = "sweep";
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
  res.points = host.points;
  res.times = std::move(host.times);
  res.values = std::move(host.values);
  res.last_time = res.times.empty() ? 0.0 : res.times.back();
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

DriveResult simdrive_file(const std::string& path, const DriveOptions& options)
{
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
