// Instruments leave a circuit for the shelf, never for the bin: deleting a
// placed instrument puts it back (its wires deleted, the parts it was wired
// to kept), and clearing the circuit puts every one back; the services
// answer which elements are instruments.
#include "app/circuit/app_services.h"
#include "app/circuit/terminal.h"
#include "app/editing/element_edit.h"
#include "app/files/circuit_records.h"
#include "app/program/sim_control.h"
#include "app/workspace/workspace.h"
#include "instruments/instrument.h"
#include "instruments/instruments_init.h"
#include "tests/engine/netlist_fixture.h"

namespace {

class Shelving : public NetlistTest {
 protected:
  void SetUp() override {
    NetlistTest::SetUp();
    ASSERT_EQ(instruments_install(), 1);
  }
  void TearDown() override {
    shelve_all_instruments(ws);
    instruments_uninstall();
    app_services.is_ext_instrument = nullptr;
    app_services.shelve_ext_instrument = nullptr;
    NetlistTest::TearDown();
  }
  static bool on_shelf(Element* e) { return e->parent == instrument_shelf(); }
  int children() const {
    int n = 0;
    for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) ++n;
    return n;
  }
};

TEST_F(Shelving, TheServicesNumberTheInstrumentsOnly) {
  ASSERT_NE(app_services.is_instrument, nullptr);
  for (int i = 0; i < INSTRUMENT_COUNT; ++i)
    EXPECT_EQ(app_services.is_instrument(instrument_at(i)), 1 + i);
  EXPECT_EQ(app_services.is_instrument(part(KIND_RESISTOR, {1000})), 0);
  EXPECT_EQ(app_services.is_instrument(nullptr), 0);
}

TEST_F(Shelving, ADeletedInstrumentGoesBackToTheShelfWithoutItsWires) {
  Element* meter = place_instrument(INST_MULTIMETER, ws, 40, 40);
  Component* r = part(KIND_RESISTOR, {1000});
  wire(meter, 0, r, 0);
  wire(meter, 1, r, 1);
  delete_element(meter, 1);
  EXPECT_TRUE(on_shelf(meter));
  EXPECT_FALSE(meter->flags & A_HIDDEN);
  EXPECT_EQ(find_terminal(r, 0)->wire, nullptr);
  EXPECT_EQ(find_terminal(r, 1)->wire, nullptr);
  EXPECT_EQ(r->parent, ws);
  // Placed again it is the same instrument.
  EXPECT_EQ(place_instrument(INST_MULTIMETER, ws, 60, 60), meter);
}

TEST_F(Shelving, ANewCircuitPutsEveryInstrumentBack) {
  Element* scope = place_instrument(INST_OSCILLOSCOPE, ws, 40, 40);
  Element* fgen = place_instrument(INST_FUNCTION_GENERATOR, ws, 200, 40);
  wire(fgen, 1, scope, 0);
  part(KIND_RESISTOR, {1000});
  set_circuit_modified(0);
  ASSERT_EQ(clear_circuit(ws, "new"), 1);
  EXPECT_EQ(children(), 0);
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) EXPECT_TRUE(on_shelf(instrument_at(i))) << i;
  EXPECT_EQ(find_terminal(scope, 0)->wire, nullptr);
}

// Extension instruments are the extension host's: the services ask it.
Element* g_ext = nullptr;
Element* g_shelved = nullptr;
int ext_is(Element* e) { return e == g_ext; }
void ext_shelve(Element* e) {
  g_shelved = e;
  a_orphan(e);
}

TEST_F(Shelving, ExtensionInstrumentsGoBackThroughTheirHost) {
  app_services.is_ext_instrument = ext_is;
  app_services.shelve_ext_instrument = ext_shelve;
  g_ext = part(KIND_RESISTOR, {1000});
  g_shelved = nullptr;
  EXPECT_EQ(app_services.is_instrument(g_ext), 1 + INSTRUMENT_COUNT);
  delete_element(g_ext, 1);
  EXPECT_EQ(g_shelved, g_ext);
  // Clearing finds it in the circuit's workspace.
  a_add(g_ext, ws);
  g_shelved = nullptr;
  set_circuit_workspace(ws);
  app_services.instruments_to_shelf();
  set_circuit_workspace(nullptr);
  EXPECT_EQ(g_shelved, g_ext);
  o_free(g_ext);
  g_ext = nullptr;
}

}  // namespace
