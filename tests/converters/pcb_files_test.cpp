// The export's files: written whole under the chosen name or not at all,
// no temporary left behind, and nothing written when a part has no package.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "converters/vyrtopcb/pcb_export.h"
#include "tests/converters/pcb_support.h"

namespace {

using namespace pcb_test;

// Runs the PCB export against real files in a temporary folder and checks what is on disk
// afterwards. A test builds a Circuit in memory, calls export_netlist with the package database
// from the data folder, then reads the result back or lists the folder through names(). Both
// outcomes are covered: files written whole, and refusals that return -1 with a numbered message
// in the Log. The folder lives as long as the fixture.
class PcbFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path.empty()); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    if (d) closedir(d);
    // readdir promises no order, so the names are sorted before they are compared with a fixed
    // list.
    std::sort(out.begin(), out.end());
    return out;
  }
  TempFolder folder;
  // Refers into folder, which is declared above it and so is built first.
  const std::string& dir = folder.path;
};

// RA terminal 1 meets RB terminal 0 on one net and RA terminal 0 is grounded; RB terminal 1 stays
// unwired.
void two_resistors(Circuit& c) {
  Part* a = c.add(c.main(), 1, 2, "", "RA");
  Part* b = c.add(c.main(), 1, 2, "", "RB");
  c.wire(a, 1, b, 0);
  c.wire(a, 0, c.add(c.main(), pcb::kKindGround, 1), 0);
}

std::tm some_time() { return std::tm{}; }

TEST_F(PcbFiles, ReplacesTheFileWholeAndLeavesNoTemporary) {
  const std::string path = dir + "/out.net";
  ASSERT_TRUE(pcb::write_file_safely(path, "old"));
  ASSERT_TRUE(pcb::write_file_safely(path, "new text\n"));
  EXPECT_EQ(read_text(path), "new text\n");
  EXPECT_EQ(names(), std::vector<std::string>{"out.net"});
  EXPECT_FALSE(pcb::write_file_safely(dir + "/missing/out.net", "x"));
}

TEST_F(PcbFiles, PadsLayoutOfTwoResistors) {
  Circuit c;
  two_resistors(c);
  Log log;
  const std::string path = dir + "/b.asc";
  ASSERT_EQ(pcb::export_netlist(c, database(), 5, path, some_time(), log), 0);
  const std::string t = read_text(path);
  // Terminals count from 0 and pads from 1 here, so the joint of RA terminal 1 and RB terminal 0
  // reads RA.2 RB.1.
  EXPECT_NE(t.find("\n*SIGNAL* N001 13\nRA.2 RB.1 \n"), std::string::npos) << t;
}

TEST_F(PcbFiles, TwoFileLayoutsWriteBoth) {
  for (int f : {7, 8}) {
    Circuit c;
    two_resistors(c);
    Log log;
    const std::string path = dir + "/board" + std::to_string(f) + ".x";
    ASSERT_EQ(pcb::export_netlist(c, database(), f, path, some_time(), log), 0);
    EXPECT_FALSE(read_text(dir + "/board" + std::to_string(f) + ".net").empty());
  }
  EXPECT_EQ(names(),
            (std::vector<std::string>{"board7.net", "board7.x", "board8.net", "board8.x"}));
}

TEST_F(PcbFiles, APartWithoutPackageWritesNothing) {
  Circuit c;
  two_resistors(c);
  Part* odd = c.add(c.main(), 99, 2, "NoSuchChip");
  c.wire(odd, 0, c.add(c.main(), pcb::kKindGround, 1), 0);
  const std::string path = dir + "/keep.net";
  // An earlier file at the same path shows that a failed export leaves the old text as it was.
  ASSERT_TRUE(pcb::write_file_safely(path, "earlier netlist\n"));
  Log log;
  EXPECT_EQ(pcb::export_netlist(c, database(), 1, path, some_time(), log), -1);
  EXPECT_TRUE(log.has(pcb::MSG_NO_PACKAGE));
  EXPECT_TRUE(log.has(pcb::MSG_EXPORT_FAILED));
  EXPECT_EQ(read_text(path), "earlier netlist\n");
  EXPECT_EQ(names(), std::vector<std::string>{"keep.net"});
}

TEST_F(PcbFiles, AnUnwritableFolderIsAMessage) {
  Circuit c;
  two_resistors(c);
  Log log;
  EXPECT_EQ(pcb::export_netlist(c, database(), 1, dir + "/no/such.net", some_time(), log), -1);
  EXPECT_TRUE(log.has(pcb::MSG_NOT_WRITTEN));
  EXPECT_EQ(pcb::export_netlist(c, database(), 42, dir + "/x.net", some_time(), log), -1);
  EXPECT_TRUE(log.has(pcb::MSG_BAD_WRITER));
}

}  // namespace
