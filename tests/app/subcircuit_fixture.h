// Shared set-up of the subcircuit tests: the editing fixture's workspace
// with the run driver ready, a chain of parts with values, and saving a
// window's records to text and reading them back.
#pragma once
#include <cstdio>
#include <string>

#include "app/files/circuit_records.h"
#include "app/models/model_record.h"
#include "app/simulate/headless_run.h"
#include "app/subcircuit/macro.h"
#include "gprim/window/window.h"
#include "tests/app/editing_fixture.h"

class SubcircuitTest : public EditingTest {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(std::string(VYR_BINARY_DIR) + "/data", &why)) << why;
  }
  void SetUp() override {
    EditingTest::SetUp();
    // The definition windows are toolkit windows.
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowWndProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = WINDOW_CLASS_MAIN;
    RegisterClassA(&wc);
    set_circuit_workspace(ws);
  }
  void TearDown() override {
    // Definitions first (a destroyed one may take others with it).
    while (Area* w = first_definition_window()) o_free(w);
    set_circuit_workspace(nullptr);
    EditingTest::TearDown();
    UnregisterClassA(WINDOW_CLASS_MAIN, nullptr);
  }
  static Area* first_definition_window() {
    for (Area* a = a_root_area()->children; a; a = static_cast<Area*>(a->next))
      if (macro_face_in(a)) return a;
    return nullptr;
  }
  static int definition_count() {
    int n = 0;
    for (Area* a = a_root_area()->children; a; a = static_cast<Area*>(a->next))
      if (macro_face_in(a)) n++;
    return n;
  }

  // A labelled part with its first value set.
  Component* part(int kind, int x, int y, const char* label, double value = 0, int rotation = 0) {
    Component* c = placed(kind, x, y, rotation);
    if (!c) return nullptr;
    if (label) setComponentLabel(c, label);
    if (value != 0) {
      ModelRec* m = create_model(kind, nullptr, -1, "");
      EXPECT_NE(m, nullptr);
      if (m) {
        m->values[0] = value;
        set_component_model(c, m);
      }
    }
    return c;
  }
  static void wire(Element* a, int ta, Element* b, int tb) {
    ASSERT_NE(find_terminal(a, ta), nullptr);
    ASSERT_NE(find_terminal(b, tb), nullptr);
    route_wire(find_terminal(a, ta), find_terminal(b, tb), 0);
  }
  // A battery feeding R0, R1 and R2 in a chain to ground.
  Component *battery = nullptr, *r0 = nullptr, *r1 = nullptr, *r2 = nullptr;
  void chain() {
    battery = part(KIND_DC_VOLTAGE_SOURCE, 100, 300, "V1", 12);
    r0 = part(KIND_RESISTOR, 200, 400, "R0", 1);
    r1 = part(KIND_RESISTOR, 320, 400, "R1", 2);
    r2 = part(KIND_RESISTOR, 440, 400, "R2", 3);
    Component* g1 = part(KIND_GROUND, 560, 300, nullptr);
    Component* g2 = part(KIND_GROUND, 100, 200, nullptr);
    wire(battery, 0, r0, 0);
    wire(r0, 1, r1, 0);
    wire(r1, 1, r2, 0);
    wire(r2, 1, g1, 0);
    wire(battery, 1, g2, 0);
  }
  void select_only(std::initializer_list<Element*> elements) {
    deselect_all(ws);
    for (Element* e : elements) select_element(e, 1);
  }
  static int count_of(Area* window, int (*test)(Area*)) {
    int n = 0;
    for (Area* a = window->children; a; a = static_cast<Area*>(a->next))
      if (test(a)) n++;
    return n;
  }
  static MacroIcon* first_instance_in(Area* window) {
    for (Area* a = window->children; a; a = static_cast<Area*>(a->next))
      if (is_macro_icon(a)) return static_cast<MacroIcon*>(a);
    return nullptr;
  }

  // The window's records as the circuit file holds them.
  static std::string save_text(Area* window) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    if (!f) return "";
    WriteWindowRecords(window, f);
    std::fclose(f);
    std::string s(buf, size);
    std::free(buf);
    return s;
  }
  // Reads records into the window: 1 on success.
  static int read_text(Area* window, const std::string& text) {
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (!f) return 0;
    const int ok = read_records(window, f, nullptr, CIRCUIT_FORM_PLAIN);
    std::fclose(f);
    return ok;
  }
  // The element children of the workspace go (definitions stay while a
  // hidden instance holds them).
  void clear_workspace() {
    while (Area* a = ws->children) o_free(a);
  }
};
