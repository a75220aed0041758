// The driver on SPICE netlists: an RC low-pass run from its operating
// point, an RC charging from zero initial conditions, a sine through an RC
// low-pass and a loaded divider are imported through the program's import
// extension, simulated, and compared with the reference simulator's results
// for the same netlists (tests/fixtures/spice/sim, made by
// make_reference.sh there); a netlist of X instances runs as its flat form
// does; a netlist that does not import ends with its messages and no run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reference_waveform.h"

namespace {

const std::string kSim = VYR_FIXTURES "/spice/sim/";

// The driver's output (stderr folded in) and its exit status.
std::string run_driver(const std::string& args, int* status) {
  const std::string command = std::string(VYR_BINARY_DIR) + "/tools/simdrive --data " +
                              VYR_BINARY_DIR + "/data " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  if (!p) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  const int s = pclose(p);
  *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

// The rows of the "wave time PROBE..." table of the report: the time, then
// every probe's value.
std::vector<std::vector<double>> wave_rows(const std::string& report) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(report);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("wave time", 0) == 0) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    if (row.size() < 2) break;  // the table's end
    rows.push_back(row);
  }
  return rows;
}

// The table's time and first probe.
std::vector<std::pair<double, double>> wave(const std::string& report) {
  std::vector<std::pair<double, double>> points;
  for (const std::vector<double>& row : wave_rows(report)) points.emplace_back(row[0], row[1]);
  return points;
}

// The driver's waveform of the probe against the reference's, shifted by
// offset seconds: 0.5 % of a 5 V swing, as for the engine's smooth
// reference waveforms.
void expect_reference_wave(const std::string& args, const std::string& reference, double offset) {
  int status = -1;
  const std::string out = run_driver(args, &status);
  ASSERT_EQ(status, 0) << out;
  const auto points = wave(out);
  ASSERT_GT(points.size(), 10u) << out;
  ReferenceWaveform ref = load_reference_waveform(kSim + reference);
  ASSERT_GT(ref.t.size(), 100u);
  for (auto [t, v] : points) {
    if (t + offset <= ref.t.back()) {
      EXPECT_NEAR(v, ref.at(0, t + offset), 0.025) << "t = " << t;
    }
  }
}

TEST(SimDriveSpice, AnRcFromItsOperatingPointFollowsTheReference) {
  expect_reference_wave("--scope --time 5e-3 --screen 5e-3 --probe C1.0 " + kSim + "rc_op.cir",
                        "rc_op.ref", 0);
}

// The import turns ".tran ... UIC" into a run from zero initial conditions
// with tstop / tstep points per screen, and the run takes them.
TEST(SimDriveSpice, AnRcFromZeroChargesAsTheReference) {
  expect_reference_wave("--scope --time 0.5 --screen 0.5 --probe C1.0 " + kSim + "rc_uic.cir",
                        "rc_uic.ref", 0);
}

// A linear circuit with one sine source runs as its AC steady state, played
// back over one period from t = 0: it matches the reference's waveform five
// periods on, when the start has died away.
TEST(SimDriveSpice, ASineThroughAnRcFollowsTheReferenceSteadyState) {
  expect_reference_wave(
      "--scope --points 500 --time 0.01 --screen 0.01 --probe C1.0 " + kSim + "rc_sine.cir",
      "rc_sine.ref", 0.05);
}

TEST(SimDriveSpice, ALoadedDividerGivesTheReferenceOperatingPoint) {
  int status = -1;
  const std::string out =
      run_driver("--scope --time 1e-3 --probe R2.0 " + kSim + "divider.cir", &status);
  ASSERT_EQ(status, 0) << out;
  const auto points = wave(out);
  ASSERT_FALSE(points.empty()) << out;
  ReferenceWaveform ref = load_reference_waveform(kSim + "divider.ref");
  ASSERT_EQ(ref.t.size(), 1u);
  for (auto [t, v] : points) EXPECT_NEAR(v, ref.v[0][0], 1e-6) << "t = " << t;
}

// The last row of the wave table without its time: every probe's value.
std::vector<double> last_wave_row(const std::string& report) {
  const auto rows = wave_rows(report);
  return rows.empty() ? std::vector<double>()
                      : std::vector<double>(rows.back().begin() + 1, rows.back().end());
}

TEST(SimDriveSpice, SubcircuitInstancesRunAsTheirFlatForm) {
  const std::string probes = "--scope --time 1e-3 --probe RM.0 --probe RL.0 ";
  int status = -1;
  const std::string flat_out = run_driver(probes + kSim + "x_ladder_flat.cir", &status);
  ASSERT_EQ(status, 0) << flat_out;
  const std::string nested_out = run_driver(probes + kSim + "x_ladder.cir", &status);
  ASSERT_EQ(status, 0) << nested_out;
  const std::vector<double> flat = last_wave_row(flat_out), nested = last_wave_row(nested_out);
  ASSERT_EQ(flat.size(), 2u) << flat_out;
  ASSERT_EQ(nested.size(), 2u) << nested_out;
  ReferenceWaveform ref = load_reference_waveform(kSim + "x_ladder.ref");
  ASSERT_EQ(ref.t.size(), 1u);
  for (size_t i = 0; i < 2; i++) {
    EXPECT_NEAR(nested[i], flat[i], 1e-9) << i;
    EXPECT_NEAR(nested[i], ref.v[i][0], 1e-6) << i;
  }
}

TEST(SimDriveSpice, ANetlistThatDoesNotImportIsSaidAndNotRun) {
  int status = -1;
  const std::string out = run_driver(std::string(VYR_FIXTURES) + "/spice/sim/none.net", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("cannot open"), std::string::npos) << out;
  const std::string bad = "/tmp/vyr-spice-bad-" + std::to_string(getpid()) + ".cir";
  FILE* f = std::fopen(bad.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("title\nQQ1 a b\n.end\n", f);
  std::fclose(f);
  const std::string said = run_driver(bad, &status);
  std::remove(bad.c_str());
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("cannot import"), std::string::npos) << said;
}

}  // namespace
