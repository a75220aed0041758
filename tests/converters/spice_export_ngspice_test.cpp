// The analog examples as the SPICE export writes them, run by ngspice (the
// committed data of tests/converters/data/spice_export/ngspice, which its
// make_reference.sh makes again): the program's own simulation of each
// example follows ngspice's waveforms within the engine's reference
// bounds, and the export still writes the netlist the data was made from.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "instruments/instruments_init.h"
#include "tests/converters/spice_export_support.h"
#include "tests/converters/spice_host.h"
#include "tests/platform/temp_dir.h"
#include "tests/reference_waveform.h"
#include "tools/simdrive/sim_driver.h"

namespace {

const std::string kData = VYR_SOURCE_DIR "/tests/converters/data/spice_export/ngspice/";

struct Probe {
  std::string name;  // LABEL.T of a two-terminal part
  double bound;  // largest difference in volts
};
struct Case {
  std::string example;
  double end;
  double from;  // compared from here on
  std::vector<Probe> probes;
};
// Cases print as their example's name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.example; }

const Case kCases[] = {
    // The linear filter runs as its AC steady state: compared once
    // ngspice's transient (tau 0.1 ms) has died away; the source's bound is
    // the straight lines between ngspice's points of the sine.
    {"rc_filter", 5e-3, 1e-3, {{"R1.0", 1e-3}, {"C1.0", 0.002 * std::sqrt(2.0)}}},
    // From the operating point, as ngspice starts.
    {"rectifier", 30e-3, 0, {{"R1.0", 0.005 * 10}, {"D1.0", 1e-4}}},
    {"transistor_amplifier", 4e-3, 0, {{"R2.0", 2e-3}, {"RC.1", 2e-2}, {"RE.0", 2e-3}}},
};

// The node of a two-terminal part's terminal in the netlist: the element
// line "<letters><number>_LABEL n0 n1 ...".
int node_of(const std::string& netlist, const std::string& probe) {
  const std::string label = probe.substr(0, probe.rfind('.'));
  const int terminal = std::stoi(probe.substr(probe.rfind('.') + 1));
  std::istringstream in(netlist);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    const size_t cut = name.find('_');
    if (cut == std::string::npos || name.substr(cut + 1) != label) continue;
    int n = -1;
    for (int t = 0; t <= terminal; t++) words >> n;
    return n;
  }
  return -1;
}

// The reference column of "V(n)".
int column_of(const std::string& ref_path, int node) {
  std::ifstream in(ref_path);
  std::string header, word;
  std::getline(in, header);
  std::istringstream words(header);
  for (int i = 0; words >> word; i++)
    if (word == "V(" + std::to_string(node) + ")") return i - 1;
  return -1;
}

class SpiceNgspice : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    export_ = spice_export::start_program();
    simdrive_use_instruments();
  }
  static void TearDownTestSuite() { spice_export::stop_program(); }
  static spice_export::ExportFn export_;
};
spice_export::ExportFn SpiceNgspice::export_ = nullptr;

TEST_P(SpiceNgspice, TheProgramFollowsNgspiceOnTheExportedNetlist) {
  const Case& c = GetParam();
  const std::string example = VYR_SOURCE_DIR "/examples/" + c.example + ".ca4";
  const std::string netlist = spice_export::read_text(kData + c.example + ".cir");
  ASSERT_FALSE(netlist.empty());

  // The export still writes what ngspice ran.
  ASSERT_NE(export_, nullptr);
  std::string why;
  Area* ws = simdrive_load(example, &why);
  ASSERT_NE(ws, nullptr) << why;
  set_circuit_workspace(ws);
  const std::string dir = make_temp_dir("/tmp/vyr-spice-ngspice-");
  ASSERT_EQ(export_((dir + "/now.cir").c_str(), spice_export::keep_message), 1);
  EXPECT_EQ(spice_export::without_date(spice_export::read_text(dir + "/now.cir")), netlist)
      << "run make_reference.sh again";
  set_circuit_workspace(nullptr);
  simdrive_free(ws);
  remove_temp_dir(dir);

  DriveOptions o;
  for (const Probe& p : c.probes) o.probes.push_back(p.name);
  o.end_time = c.end;
  o.attach = ATTACH_SCOPE;
  o.analysis_type = 0;
  const DriveResult r = simdrive_file(example, o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  ASSERT_TRUE(r.error == 0 || r.error == 4) << r.error;
  ASSERT_EQ(r.probes.size(), c.probes.size());
  EXPECT_GE(r.last_time, c.end * 0.66);

  const std::string ref_path = kData + c.example + ".ref";
  const ReferenceWaveform ref = load_reference_waveform(ref_path);
  ASSERT_GT(ref.t.size(), 100u);
  for (size_t k = 0; k < c.probes.size(); k++) {
    const int node = node_of(netlist, c.probes[k].name);
    ASSERT_GT(node, 0) << c.probes[k].name;
    const int col = column_of(ref_path, node);
    ASSERT_GE(col, 0) << "V(" << node << ")";
    double worst = 0;
    for (size_t i = 0; i < r.times.size(); i++) {
      const double t = r.times[i];
      if (t < ref.t.front() || t > ref.t.back() || t < c.from) continue;
      worst = std::max(worst, std::fabs(r.values[i][size_t(r.probes[k].node)] - ref.at(col, t)));
    }
    EXPECT_LT(worst, c.probes[k].bound) << c.probes[k].name << " on node " << node;
  }
}

INSTANTIATE_TEST_SUITE_P(AnalogExamples, SpiceNgspice, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.example; });

}  // namespace
