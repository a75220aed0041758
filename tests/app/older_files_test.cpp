// Older circuit files: "cd" and "cd3" circuits converted record by record
// (compared with the converted text kept beside each fixture), the pin maps
// of the old digital parts, the word-generator pattern, libraries inline
// and in old library files, the failures, and a converted circuit opened as
// a whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/circuit/component.h"
#include "app/files/kept_records.h"
#include "app/models/model_library.h"
#include "app/files/older_files.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "tests/app/app_files_fixture.h"
#include "tests/app/parts_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

std::string slurp(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "<missing " + path + ">";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

class OlderFiles : public AppFiles {
 protected:
  void SetUp() override {
    AppFiles::SetUp();
    put("digcvt.inc", slurp(std::string(VYR_SOURCE_DIR) + "/data/digcvt.inc"));
    put("OLDLIB.LD", slurp(fixture("OLDLIB.LD")));
  }
  static std::string fixture(const std::string& name) {
    return std::string(VYR_FIXTURES) + "/older/" + name;
  }
  // The converted text of a fixture; "" when the conversion failed.
  std::string convert(const std::string& text) {
    FILE* in = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    FILE* out = std::tmpfile();
    int ok = convert_cd_file(in, out);
    std::fclose(in);
    std::string s;
    if (ok) {
      std::rewind(out);
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) s.append(buf, n);
    }
    std::fclose(out);
    return s;
  }
};

TEST_F(OlderFiles, FixturesConvertToTheirCurrentRecords) {
  for (const char* name : {"gates.cd", "library.cd", "plain.cd3"}) {
    SCOPED_TRACE(name);
    std::string out = convert(slurp(fixture(name)));
    ASSERT_FALSE(out.empty()) << (g_shown.empty() ? "" : g_shown.back().text0);
    EXPECT_EQ(out, slurp(fixture(std::string(name) + ".expected")));
  }
}

TEST_F(OlderFiles, OldPartsBecomeTheirCurrentKindsAndPins) {
  std::string out = convert(slurp(fixture("gates.cd")));
  // The AND gate becomes a digital type; its old terminal 0 is now 1.
  EXPECT_NE(out.find("X Digital:And2 0 100 200 V=0 U=0 M= S=0 L=\"G1\"\r\n"), std::string::npos);
  EXPECT_NE(out.find("U 2 0 1 2 1 1 20 0 0\r\n"), std::string::npos);
  EXPECT_NE(out.find("W 2 0 0 0 8 10 0 0\r\n"), std::string::npos);
  // The key switch is kind 38 now.
  EXPECT_NE(out.find("C 38 1 50 60 V=0 U=0 L=\"K\"\r\n"), std::string::npos);
  // The word generator is code 6 with its 16 words from the old columns.
  size_t i = out.find("I 6 0 300 40\r\nQ    0 10000001\r\nQ    1 10000000\r\n");
  EXPECT_NE(i, std::string::npos);
  EXPECT_NE(out.find("Q   15 00000000\r\nI 1 0 200 40\r\n"), std::string::npos);
  // Options of the old form, kept and dropped records.
  EXPECT_NE(out.find("R 16 1 0 100 1 1 0 1 1\r\n"), std::string::npos);
  EXPECT_NE(out.find("OL 10 20 0"), std::string::npos);
  EXPECT_EQ(out.find("OS "), std::string::npos);
  EXPECT_NE(out.find("VL 0 0 0"), std::string::npos);
  EXPECT_EQ(out.find("VS "), std::string::npos);
  EXPECT_EQ(out.find("P "), std::string::npos);
}

TEST_F(OlderFiles, PinMaps) {
  EXPECT_STREQ(old_digital_kind(7).name, "JK3");
  EXPECT_STREQ(old_digital_kind(7).pins, "2103564");
  EXPECT_EQ(old_digital_kind(8).name, nullptr);
  EXPECT_EQ(old_digital_kind(21).pins, nullptr);
  std::string out =
      convert("C 7 0 0 0 V=0 U=0 L=\"\"\r\nC 1 0 0 0 V=0 U=0 L=\"\"\r\nU 0 0 3 1 0 0 0\r\n");
  EXPECT_NE(out.find("U 0 0 3 1 0 0 0"), std::string::npos);  // position 3 of 2103564 is 3
  out = convert("C 7 0 0 0 V=0 U=0 L=\"\"\r\nC 1 0 0 0 V=0 U=0 L=\"\"\r\nU 0 0 0 1 0 0 0\r\n");
  EXPECT_NE(out.find("U 0 0 2 1 0 0 0"), std::string::npos);
}

struct BadOld {
  const char* name;
  std::string text;
  const char* detail;
};

TEST_F(OlderFiles, BadOldFilesFailWithTheirReason) {
  std::string many;
  for (int i = 0; i <= OLD_ELEMENTS_MAX; i++) many += "C 1 0 0 0 V=0 U=0 L=\"\"\r\n";
  const BadOld cases[] = {
      {"column", "P 9 0000000000000000\r\n", "column"},
      {"instrument", "I 7 0 1 1\r\n", "index"},
      {"wire element", "C 1 0 0 0 V=0 U=0 L=\"\"\r\nU 0 0 0 3 1 0 0\r\n", "element 3"},
      {"wire pin", "C 0 0 0 0 V=0 U=0 L=\"\"\r\nC 1 0 0 0 V=0 U=0 L=\"\"\r\nU 0 0 5 1 0 0 0\r\n",
       "terminal 5"},
      {"component", "C 1 0 0\r\n", "incomplete"},
      {"library", "B NOSUCH\r\n$\r\n", "NOSUCH.LD"},
      {"too many", many, "512"},
  };
  for (const BadOld& c : cases) {
    SCOPED_TRACE(c.name);
    g_shown.clear();
    EXPECT_EQ(convert(c.text), "");
    ASSERT_FALSE(g_shown.empty());
    EXPECT_EQ(g_shown.back().number, 34);
    EXPECT_NE(g_shown.back().text0.find(c.detail), std::string::npos) << g_shown.back().text0;
  }
}

class OlderOpen : public PartsTest {};

TEST_F(OlderOpen, AConvertedCircuitOpensWithItsWire) {
  std::string dir = make_temp_dir("/tmp/vyr-old-");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(ds_make(&fs_temp_dir, dir.c_str()));
  ASSERT_TRUE(ds_make(&fs_program_dir, dir.c_str()));
  reset_model_libraries();
  install_old_circuit_converter();
  FileSpec spec;
  ASSERT_TRUE(fs_parse_spec(&spec, (std::string(VYR_FIXTURES) + "/older/plain.cd3").c_str()));
  set_circuit_workspace(ws);
  ASSERT_EQ(read_circuit_file(&spec, circuit_body_reader, ws), 1);
  set_circuit_workspace(nullptr);
  // Two parts (children are kept in file order) joined terminal 1 to 0.
  auto* r = static_cast<Component*>(ws->children);
  ASSERT_TRUE(is_component(r));
  auto* b = static_cast<Component*>(r->next);
  ASSERT_TRUE(is_component(b));
  EXPECT_EQ(get_component_kind(r), KIND_LAMP);
  EXPECT_EQ(get_component_kind(b), KIND_FUSE);
  Terminal* t = find_terminal(r, 1);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->wire, nullptr);
  EXPECT_EQ(terminal_element(other_wire_end(t->wire, t)), static_cast<Element*>(b));
  EXPECT_EQ(show_labels, 1);
  forget_kept_records(ws);
  // The parts hold their models: they go before the libraries do.
  a_free(ws);
  reset_model_libraries();
  fs_temp_dir.path[0] = 0;
  fs_program_dir.path[0] = 0;
  remove_temp_dir(dir);
}

}  // namespace
