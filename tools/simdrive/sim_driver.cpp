#include "tools/simdrive/sim_driver.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/circuit/part_kinds.h"

namespace {

const char* kind_name(int kind)
{
  const PartKindInfo* k = builtin_kind(kind);
  return k ? k->part : "part";
}

void append(std::string& out, const char* fmt, double v)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  out += buf;
}

}  // namespace

std::string simdrive_default_data_dir(const char* argv0)
{
  if (const char* env = std::getenv("VYR_DATA"); env && *env) return env;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = n > 0 ? std::string(self, size_t(n)) : std::string(argv0 ? argv0 : "");
  // <build>/tools/<name> -> <build>/data
  for (int up = 0; up < 2; ++up) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "data";
    path.erase(slash);
  }
  return path + "/data";
}

std::string simdrive_report(const DriveResult& r, const DriveOptions& o, int every)
{
  std::string out;
  if (!r.loaded) return "load failed: " + r.load_error + "\n";
  out += "run error " + std::to_string(r.error) + " message " + std::to_string(r.message) +
         " analysis \"" + r.analysis + "\" nodes " + std::to_string(r.nodes);
  if (r.steady) out += " steady";
  append(out, " end %.6e\n", r.last_time);
  for (const std::string& d : r.diagnostics) out += "diagnostic " + d + "\n";
  for (const DriveProbe& p : r.probes) out += "probe " + p.name + " node " + std::to_string(p.node) + "\n";
  for (size_t i = 0; i < r.dc_point.size(); ++i) {
    out += "dc node " + std::to_string(i);
    append(out, " %.9e\n", r.dc_point[i]);
  }
  for (const DriveMeter& m : r.meters) {
    out += "meter " + m.label + " " + kind_name(m.kind) + (m.dc ? " dc" : " ac");
    if (m.status == 0)
      append(out, " %.9e\n", m.value);
    else
      out += " status " + std::to_string(m.status) + "\n";
  }
  for (const DriveState& s : r.states)
    out += "state " + s.label + " " + kind_name(s.kind) + " " + std::to_string(s.state) + "\n";
  auto phasor_lines = [&](const char* what, const std::vector<DrivePhasor>& list) {
    for (const DrivePhasor& ph : list) {
      out += what;
      append(out, " %.9e", ph.frequency);
      for (size_t i = 0; i < ph.magnitude.size(); ++i) {
        append(out, " %.9e", ph.magnitude[i]);
        append(out, " %.9e", ph.phase[i]);
      }
      out += "\n";
    }
  };
  phasor_lines("phasor", r.phasors);
  phasor_lines("sweep", r.sweep);
  if (!r.times.empty() && !o.probes.empty()) {
    out += "wave time";
    for (const DriveProbe& p : r.probes) out += " " + p.name;
    out += "\n";
    if (every < 1) every = 1;
    for (size_t k = 0; k < r.times.size(); ++k) {
      if (k % size_t(every) != 0 && k + 1 != r.times.size()) continue;
      append(out, "%.9e", r.times[k]);
      for (const DriveProbe& p : r.probes)
        append(out, " %.9e", p.node >= 0 && p.node < int(r.values[k].size()) ? r.values[k][p.node] : 0.0);
      out += "\n";
    }
  }
  return out;
}
