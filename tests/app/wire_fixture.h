// Shared set-up of the wire tests: a root area on a plain window, a white
// workspace area in it, and a small element class whose drawing is only its
// wires, so that pictures show the wires alone.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "tests/gprim/area_test_util.h"
#include "app/circuit/app_services.h"

constexpr int WS_COLOUR = 15;

inline void part_draw(Area* a, int) { element_draw_tail(static_cast<Element*>(a)); }
inline void part_class_init(ClassRec* rec) {
  element_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = part_draw;
}
inline ElementClass Part_class = {{{&Element_class, part_class_init, sizeof(Element), "TestPart",
                                    nullptr, nullptr, nullptr, nullptr, 0},
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr};

// Terminals of a 20 x 10 part: 0 on the left, 1 on the right, 2 at the top,
// 3 at the bottom.
inline const TermEntry part_terms[4] = {
    {0, 5, SIDE_LEFT}, {19, 5, SIDE_RIGHT}, {10, 9, SIDE_TOP}, {10, 0, SIDE_BOTTOM}};

inline Area* test_workspace = nullptr;
inline int test_is_workspace(Area* a) { return a && a == test_workspace; }

class WireTest : public AreaTest {
 protected:
  Area* ws = nullptr;
  int saved_ws_colour = 0;

  void SetUp() override {
    AreaTest::SetUp();
    saved_ws_colour = C_Ws;
    C_Ws = WS_COLOUR;
    ws = make("ws", root, Rect{0, 0, ROOT_W, ROOT_H}, WS_COLOUR);
    test_workspace = ws;
    app_services.is_workspace = test_is_workspace;
    app_install_services();
    paint_all();
  }
  void TearDown() override {
    app_services.is_workspace = nullptr;
    test_workspace = nullptr;
    C_Ws = saved_ws_colour;
    AreaTest::TearDown();
  }

  // A placed part in the workspace at (x, y) (appended last among the
  // workspace's children, as the circuit reader does).
  Element* part(int x, int y, Area* parent = nullptr) {
    Rect r{x, y, 20, 10};
    Element* e = create_element(&Part_class, parent ? parent : ws, &r, part_terms, 4);
    EXPECT_NE(e, nullptr);
    a_append(e, parent ? parent : ws);
    e->flags &= ~A_HIDDEN;
    e->flags |= E_PLACED;
    update_element_bounds(e);
    return e;
  }
  static Terminal* term(Element* e, int id) { return find_terminal(e, id); }

  // Every pixel of the workspace has its own colour.
  bool blank() {
    for (int y = 0; y < ROOT_H; y++)
      for (int x = 0; x < ROOT_W; x++)
        if (px(x, y) != WS_COLOUR) return false;
    return true;
  }
};

// The segments of a wire as text ("R12 U30 ...").
inline std::string path_of(const WireRec* w) {
  std::string s;
  for (auto* g = w->segments; g; g = static_cast<WireSegment*>(g->next)) {
    if (!s.empty()) s += ' ';
    s += g->direction == 1 ? 'R' : g->direction == 2 ? 'U' : g->direction == 4 ? 'L' : 'D';
    s += std::to_string(g->length);
  }
  return s;
}

// Checks that the wire's path, walked from the point of end 0's terminal,
// ends on the point of end 1's.
inline void expect_path_joins_ends(const WireRec* w) {
  int x, y, ex, ey;
  terminal_point(w->ends[0], &x, &y);
  wire_path_end(w, x, y, &ex, &ey);
  terminal_point(w->ends[1], &x, &y);
  EXPECT_EQ(ex, x);
  EXPECT_EQ(ey, y);
}

// A stream holding the text, read from its start.
inline FILE* text_stream(const std::string& text) {
  FILE* f = tmpfile();
  fputs(text.c_str(), f);
  rewind(f);
  return f;
}
inline std::string stream_text(FILE* f) {
  std::string s;
  rewind(f);
  for (int c; (c = getc(f)) != EOF;) s += char(c);
  return s;
}
