// With the program's modules installed every record of a circuit has its
// owner: nothing is kept as read (no placeholder element, no kept group
// line or wire), every record comes out again in its owner's words, and
// what the owners write reads back to the same text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/app/subcircuit_fixture.h"

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/files/app_message.h"
#include "app/files/circuit_commands.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/files/kept_records.h"
#include "app/options/circuit_options.h"
#include "app/simulate/headless_run.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "instruments/instrument.h"
#include "instruments/instruments_init.h"

namespace {

// One record of every owner, in the order the program writes them.
const char kCircuit[] =
    "R 48 0 2 200 1 1 1 0 1 20971520\r\n"
    "S 4 \"abc\"\r\n"
    "C 1 0 10 10  V=1000 U=0 M=\"\" S=0 L=\"R1\"\r\n"
    "I 6 0 120 40\r\n"
    "M -1 0 100 100 \"LATE\"  0 4 -2 10  1 1 72 10  0 0 0 0\r\n"
    "F -2 0 0 200 100 50 50 200 100 \"LATE\"\r\n"
    "N 0 0 2 40  1\r\n"
    "N 1 0 193 40  4\r\n"
    "$\r\n"
    "C 1 0 40 80  V=2000 U=0 M=\"\" S=0 L=\"R2\"\r\n"
    "U 0 0 0 1 0  0 0\n"
    "VM 0 1\r\n"
    "Vm 1 -3 1 3 1 -1 1 0\r\n"
    "VF 0 10 50 -1 1 0 1 0\r\n"
    "VS 0 5 0 0 0 0 3 0 0 3 0 0 0\r\n"
    "VB -1 -1 0 0 0 0 0 0 0 0 0 10 0 10 3\r\n"
    "Q    0 00000000\r\n"
    "Q    1 00000001\r\n"
    "VW 0 0 0 10 1\r\n"
    "Vl 0 0 0 3 P=\"xxxxxxxx\"\r\n"
    "L 0 \"A description\"\r\n"
    "L 1 \"second line\"\r\n"
    "Z 0 0 0 640 480 0 0 600 400 10 10 200 100 1\r\n"
    "OM 120 45 0\r\n"
    "OS 200 100 1\r\n"
    "$\r\n";

class RecordOwners : public SubcircuitTest {
 protected:
  SimSettings settings;
  void SetUp() override {
    SubcircuitTest::SetUp();
    ASSERT_EQ(instruments_install(), 1);
    circuit_options_install(&settings);
    circuit_commands_install();
  }
  void TearDown() override {
    for (int i = 0; i < INSTRUMENT_COUNT; ++i) shelve_instrument(instrument_at(i));
    circuit_options_remove();
    instruments_uninstall();
    SubcircuitTest::TearDown();
  }
};

TEST_F(RecordOwners, NoRecordIsKeptAsReadAndTheOwnersWriteThemAll) {
  ASSERT_EQ(read_text(ws, kCircuit), 1) << (read_error_detail() ? read_error_detail() : "");
  EXPECT_EQ(window_has_kept_elements(ws), 0);
  EXPECT_EQ(kept_wire_count(ws), 0);
  for (int group = 0; group < RG_COUNT; ++group)
    EXPECT_EQ(kept_group_count(ws, group), 0) << "group " << group;
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) EXPECT_FALSE(is_kept_element(a));

  const std::string first = save_text(ws);
  for (const char* head : {"R ",  "S ",  "C ", "I ",  "M ",  "F ",   "U ",   "VM ", "Vm ", "VF ",
                           "VS ", "VB ", "Q ", "VW ", "Vl ", "L 0 ", "L 1 ", "Z ",  "OM ", "OS "})
    EXPECT_NE(("\n" + first).find(std::string("\n") + head), std::string::npos) << head << "\n"
                                                                                << first;

  // What the owners wrote is what they read.
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) shelve_instrument(instrument_at(i));
  clear_workspace();
  ASSERT_EQ(read_text(ws, first), 1) << (read_error_detail() ? read_error_detail() : "");
  EXPECT_EQ(window_has_kept_elements(ws), 0);
  EXPECT_EQ(save_text(ws), first);
}

}  // namespace
