// A part deleted while a run is in progress: the run's devices point into
// their component (its live-state word and device slot), so the run is
// told to stop first and the component is freed only once the run has
// ended. Run under the address sanitizer this catches a freed component
// that the run still writes to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/circuit/component.h"
#include "app/editing/element_edit.h"
#include "app/program/sim_control.h"
#include "app/simulate/device_builder.h"
#include "app/simulate/headless_run.h"
#include "app/workspace/workspace.h"
#include "engine/analysis/run.h"
#include "engine/analysis/sim_host.h"
#include "engine/circuit/run_state.h"

namespace {

Element* first_of_kind(Area* ws, int kind) {
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next))
    if (get_component_kind(a) == kind) return static_cast<Element*>(a);
  return nullptr;
}

// Deletes a part from inside the run's event pump, as the user would.
class DeletingHost : public HeadlessSimHost {
 public:
  Area* ws = nullptr;
  int kind = KIND_RESISTOR;
  int state_seen = -1;
  int waiting = 0;
  Element* deleted = nullptr;
  bool clear = false;  // the whole circuit is cleared instead
  int cleared = -1;
  int poll_sim_events() override { return poll(); }
  int poll_sim_events_until(double limit_cs) override {
    if (poll()) return 1;
    clock_cs = std::max(clock_cs, limit_cs);
    return 0;
  }
  int poll() {
    ++polls;
    if (polls == 3) {
      Element* e = first_of_kind(ws, kind);
      deleted = e;
      if (clear) cleared = clear_circuit(ws, "new");
      else if (e) delete_element(e, 1);
      state_seen = SimState;
      waiting = elements_waiting_for_run_end();
    }
    // A run that was not stopped ends after a while all the same.
    return polls > 2000 ? 1 : 0;
  }
};

// The circuit's builder as if an oscilloscope watched it, so that a
// transient runs and the event pump is called between its points.
class WatchedBuilder : public WorkspaceCircuitBuilder {
 public:
  using WorkspaceCircuitBuilder::WorkspaceCircuitBuilder;
  void number_nodes(Setup& setup) override {
    WorkspaceCircuitBuilder::number_nodes(setup);
    setup.flags |= RUN_SCOPE;
  }
};

class RunDeleteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(std::string(VYR_BINARY_DIR) + "/data", &why)) << why;
  }
  void TearDown() override {
    SimState = SIMSTATE_IDLE;
    free_elements_after_run();
    use_headless_host(nullptr);
    opt_concurrent = 0;
  }
};

// A lamp's device keeps the lamp's live-state word and device slot.
TEST_F(RunDeleteTest, APartDeletedDuringARunIsFreedOnlyAfterTheRun) {
  std::string why;
  Area* ws = simdrive_load(std::string(VYR_SOURCE_DIR) + "/examples/lamp_fuse_switch.ca4", &why);
  ASSERT_NE(ws, nullptr) << why;
  ASSERT_NE(first_of_kind(ws, KIND_LAMP), nullptr);
  DeletingHost host;
  host.ws = ws;
  host.kind = KIND_LAMP;
  host.screen_time = 0.01;
  host.settings.analysis_type = 1;  // a transient, not the AC steady state
  use_headless_host(&host);
  WatchedBuilder builder(ws);
  run_simulation(builder);
  // The run was told to stop, and the part waited for its end.
  EXPECT_EQ(host.state_seen, SIMSTATE_STOP);
  EXPECT_EQ(host.waiting, 1);
  EXPECT_LT(host.polls, 2000);
  EXPECT_EQ(SimState, SIMSTATE_IDLE);
  ASSERT_NE(host.deleted, nullptr);
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) EXPECT_NE(a, host.deleted);
  EXPECT_EQ(elements_waiting_for_run_end(), 1);
  free_elements_after_run();
  EXPECT_EQ(elements_waiting_for_run_end(), 0);
  simdrive_free(ws);
}

TEST_F(RunDeleteTest, WithConcurrentEditsTheRunRestartsWithoutThePart) {
  std::string why;
  Area* ws = simdrive_load(std::string(VYR_SOURCE_DIR) + "/examples/rc_filter.ca4", &why);
  ASSERT_NE(ws, nullptr) << why;
  opt_concurrent = 1;
  DeletingHost host;
  host.ws = ws;
  host.kind = KIND_CAPACITOR;
  host.settings.analysis_type = 1;
  use_headless_host(&host);
  WatchedBuilder builder(ws);
  run_simulation(builder);
  EXPECT_EQ(host.state_seen, SIMSTATE_RESTART);
  EXPECT_EQ(SimState, SIMSTATE_IDLE);
  EXPECT_EQ(elements_waiting_for_run_end(), 1);
  free_elements_after_run();
  simdrive_free(ws);
}

// Clearing the circuit during a run aborts the run before the parts go.
TEST_F(RunDeleteTest, ClearingTheCircuitDuringARunAbortsItFirst) {
  std::string why;
  Area* ws = simdrive_load(std::string(VYR_SOURCE_DIR) + "/examples/lamp_fuse_switch.ca4", &why);
  ASSERT_NE(ws, nullptr) << why;
  DeletingHost host;
  host.ws = ws;
  host.kind = KIND_LAMP;
  host.clear = true;
  host.settings.analysis_type = 1;
  use_headless_host(&host);
  WatchedBuilder builder(ws);
  run_simulation(builder);
  EXPECT_EQ(host.cleared, 1);
  EXPECT_EQ(host.state_seen, SIMSTATE_ABORT);
  EXPECT_EQ(ws->children, nullptr);
  EXPECT_GT(elements_waiting_for_run_end(), 1);
  free_elements_after_run();
  EXPECT_EQ(elements_waiting_for_run_end(), 0);
  simdrive_free(ws);
}

}  // namespace
