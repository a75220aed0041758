// The example circuits exported and read back by the SPICE import: every
// part written through a device template comes back on the same nodes
// (the terminals each node joins, compared as sets) with the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "converters/spicevyr/netlist_import.h"
#include "instruments/instruments_init.h"
#include "tests/converters/spice_export_support.h"
#include "tests/converters/spice_import_file.h"
#include "tests/converters/spice_host.h"
#include "tests/converters/spice_support.h"
#include "tests/platform/temp_dir.h"

namespace {

// The kinds whose parts the import makes as they were (sources, passive
// parts, diodes and transistors), with the parameters compared.
const std::map<int, int> kCompared = {{0, 2}, {1, 1}, {2, 1},  {3, 1}, {4, 6},
                                      {5, 3}, {6, 1}, {10, 1}, {11, 3}};

// "R0_R1" -> "R1": the element name without the letters and number the
// export puts before the label.
std::string label_of(const std::string& element) {
  static const std::regex prefix("^[A-Za-z]+[0-9]+_(.*)$");
  std::smatch m;
  return std::regex_match(element, m, prefix) ? m[1].str() : element;
}

class SpiceRoundTrip : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { export_ = spice_export::start_program(); }
  static void TearDownTestSuite() { spice_export::stop_program(); }
  static spice_export::ExportFn export_;
};
spice_export::ExportFn SpiceRoundTrip::export_ = nullptr;

TEST_P(SpiceRoundTrip, PartsComeBackOnTheSameNodesWithTheSameValues) {
  ASSERT_NE(export_, nullptr);
  std::string why;
  Area* ws = simdrive_load(VYR_SOURCE_DIR "/examples/" + GetParam(), &why);
  ASSERT_NE(ws, nullptr) << why;
  set_circuit_workspace(ws);
  const std::string dir = make_temp_dir("/tmp/vyr-spice-roundtrip-");
  const std::string path = dir + "/out.cir";
  ASSERT_EQ(export_(path.c_str(), spice_export::keep_message), 1);

  // What was exported: the compared parts' terminals and values.
  std::set<std::string> keep;
  std::map<std::string, void*> parts;
  for (void* e : spice_host::components()) {
    auto it = kCompared.find(VyrGetCompNum(e));
    const std::string label = VyrGetCompLabel(e);
    if (it == kCompared.end() || label.empty()) continue;
    parts[label] = e;
    for (int t = 0; t < VyrGetNumTabs(e); t++)
      if (VyrGetAttachedComp(e, t)) keep.insert(label + "." + std::to_string(t));
  }
  ASSERT_FALSE(parts.empty());
  const auto exported = spice_host::wired_groups(keep, 9, 8);

  // What the import makes of the netlist.
  spice_test::Recorder rec;
  ASSERT_TRUE(spice_test::import_file(path, &rec)) << spice_export::read_text(path);
  spice_test::Level level = rec.current;
  for (spice_test::Part& p : level.parts) p.name = label_of(p.label.empty() ? p.name : p.label);
  std::set<std::set<std::string>> imported;
  for (const auto& group : spice_test::net_groups(level, rec.message_text(21))) {
    std::set<std::string> kept;
    for (const std::string& t : group)
      if (keep.count(t)) kept.insert(t);
    if (!kept.empty()) imported.insert(kept);
  }
  EXPECT_EQ(imported, exported) << spice_export::read_text(path);

  for (const auto& [label, e] : parts) {
    const spice_test::Part* p = nullptr;
    for (const spice_test::Part& q : level.parts)
      if (q.name == label && !q.values.empty()) p = &q;
    ASSERT_NE(p, nullptr) << label;
    for (int k = 0; k < kCompared.at(VyrGetCompNum(e)); k++) {
      double v = 0;
      VyrGetModelParam(e, k, &v);
      if (!p->values.count(k)) continue;  // the import keeps its default
      EXPECT_NEAR(p->values.at(k), v, 1e-8 * std::max(1.0, std::fabs(v))) << label << " " << k;
    }
  }
  set_circuit_workspace(nullptr);
  simdrive_free(ws);
  remove_temp_dir(dir);
}

std::vector<std::string> examples() {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(VYR_SOURCE_DIR "/examples"))
    if (e.path().extension() == ".ca4") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

INSTANTIATE_TEST_SUITE_P(Examples, SpiceRoundTrip, ::testing::ValuesIn(examples()),
                         [](const auto& info) {
                           std::string n = info.param.substr(0, info.param.find('.'));
                           return n;
                         });

}  // namespace
