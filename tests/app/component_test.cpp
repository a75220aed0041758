// Components: every kind in every rotation with its terminals, labels, the
// texts beside the part and their placement, values with prefixes both ways,
// the polynomial text, older fault codes, copies, and pictures of a few parts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/circuit/component.h"
#include "app/files/component_record.h"
#include "app/circuit/display_settings.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/circuit/param_text.h"
#include "app/circuit/terminal.h"
#include "gprim/draw/font.h"
#include "gprim/draw/region.h"
#include "tests/app/parts_fixture.h"
#include "app/circuit/app_services.h"

namespace {

// A quarter turn moves a side on to the next bit. SIDE_BOTTOM is the exception and wraps round to
// SIDE_RIGHT, because a further shift would not give the side the turn leads to.
uint8_t turned(uint8_t side) { return side == SIDE_BOTTOM ? SIDE_RIGHT : uint8_t(side << 1); }

// The result is in child-list order, which need not be the order of the ids. Code that needs a
// table entry must go by t->id. Children of other types are left out.
std::vector<Terminal*> terminals(Component* c) {
  std::vector<Terminal*> out;
  for (Area* a = c->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a)) out.push_back(static_cast<Terminal*>(a));
  return out;
}

// Each terminal stands where its table entry puts it.
void expect_terminals_match(Component* c) {
  // The table is picked by the rotation the part really has, which can differ from the one asked
  // for when a kind lacks a bitmap for it.
  const TermEntry* table = c->kind->terms[c->rotation];
  auto ts = terminals(c);
  // A failed ASSERT leaves only this helper, and the calling test goes on. It keeps the loop from
  // running on a part with the wrong number of terminals.
  ASSERT_EQ(int(ts.size()), c->kind->term_count);
  for (Terminal* t : ts) {
    const TermEntry& e = table[t->id];
    EXPECT_EQ(t->side, e.side) << "terminal " << t->id;
    // dx and dy lead from the corner of the terminal's rectangle to its connection point, so the
    // sum must be the table's point wherever the rectangle itself is put.
    EXPECT_EQ(t->rect.x + t->dx, e.x);
    EXPECT_EQ(t->rect.y + t->dy, e.y);
    // 0 is the answer for a terminal that agrees with its entry, the opposite of what the
    // function's name suggests in a condition.
    EXPECT_EQ(terminal_matches_entry(t, &e), 0);
    // A connector's terminals are pushed 2 outwards, with y growing upwards. An entry with e.y =
    // 15 on SIDE_TOP gives rect.y = 15 - 2 + 2 = 15, while other kinds give 13. The connection
    // point checked above stays at 15 either way, so dy has to make up the difference.
    int out = is_connector(c) ? 2 : 0;
    int sx = e.side == SIDE_RIGHT ? out : e.side == SIDE_LEFT ? -out : 0;
    int sy = e.side == SIDE_TOP ? out : e.side == SIDE_BOTTOM ? -out : 0;
    EXPECT_EQ(t->rect.x, e.x - 2 + sx);
    EXPECT_EQ(t->rect.y, e.y - 2 + sy);
    EXPECT_EQ(t->rect.w, 5);
  }
}

// Shared base for the component tests. The font is only prepared here: a test that measures or
// places texts must point part_font at it first. The fixed metrics, 6 wide for each character and
// 8 high, let the tests work out text sizes by hand.
class ComponentTest : public PartsTest {
 protected:
  Font font{};
  void SetUp() override {
    PartsTest::SetUp();
    font.width = 6;
    font.height = 8;
    font.first = 32;
    font.last = 255;
  }
  // part_font may point into this fixture object, which is destroyed after the test, so the global
  // must be cleared. The workspace hook goes too, so that no later test inherits it.
  void TearDown() override {
    part_font = nullptr;
    app_services.is_workspace = nullptr;
    PartsTest::TearDown();
  }
  // ASSERT_NE cannot be used in a function that returns a value, so a failure is only recorded
  // here and the null pointer still reaches the caller.
  Component* make(int kind, int rotation = 0, int x = 60, int y = 40) {
    Component* c = create_component(&Component_class, ws, x, y, &part_kinds[kind], rotation);
    EXPECT_NE(c, nullptr);
    return c;
  }
  // A private model of the kind, values and stored prefixes as given.
  ModelRec* own_model(int kind, std::vector<double> values, std::vector<int> prefixes = {}) {
    ModelRec* m = create_model(kind, nullptr, -1, "");
    EXPECT_NE(m, nullptr);
    // Rows past the end of either list keep what create_model gave them.
    for (size_t i = 0; i < values.size(); i++) m->values[i] = values[i];
    for (size_t i = 0; i < prefixes.size(); i++) m->info->prefix[i] = prefixes[i];
    return m;
  }
};

TEST_F(ComponentTest, EveryKindInEveryRotationPlacesItsTerminals) {
  for (int k = 0; k < BUILTIN_KIND_COUNT; k++) {
    for (int r = 0; r < 4; r++) {
      SCOPED_TRACE("kind " + std::to_string(k) + " rotation " + std::to_string(r));
      Component* c = make(k, r);
      ASSERT_NE(c, nullptr);
      // A connector has only rotation 0, so asking for 1, 2 or 3 ends there as well.
      EXPECT_EQ(c->rotation, k == KIND_CONNECTOR ? 0 : r);
      EXPECT_EQ(get_component_kind(c), k);
      EXPECT_EQ(c->rect.w, c->kind->bitmaps[c->rotation]->width + 4);
      EXPECT_EQ(c->rect.h, c->kind->bitmaps[c->rotation]->height + 4);
      EXPECT_EQ(c->state, 1);
      EXPECT_EQ(c->shown_state, 1);
      EXPECT_TRUE(c->flags & A_OVERLAY);
      expect_terminals_match(c);
      o_free(c);
    }
  }
}

TEST_F(ComponentTest, RotatingTurnsTheSidesAndKeepsTheCentre) {
  for (int k = 0; k < BUILTIN_KIND_COUNT; k++) {
    if (k == KIND_CONNECTOR) continue;
    SCOPED_TRACE(k);
    Component* c = make(k, 0);
    for (int step = 1; step <= 4; step++) {
      // The sides are copied out before the turn, as plain values, because the terminals
      // themselves change. Comparing by index afterwards also requires that turning keeps the
      // order of the child list.
      std::vector<uint8_t> before;
      for (Terminal* t : terminals(c)) before.push_back(t->side);
      Rect old = c->rect;
      ASSERT_EQ(set_component_rotation(c, (c->rotation + 1) % 4), 1);
      EXPECT_EQ(c->rotation, step % 4);
      // Half the change in size is added to the corner, which keeps the centre in place: a part
      // that goes from 40 to 20 wide moves right by (40 - 20) / 2 = 10.
      EXPECT_EQ(c->rect.x, old.x + (old.w - c->rect.w) / 2);
      EXPECT_EQ(c->rect.y, old.y + (old.h - c->rect.h) / 2);
      auto ts = terminals(c);
      for (size_t i = 0; i < ts.size(); i++)
        EXPECT_EQ(ts[i]->side, turned(before[i])) << "terminal " << i;
      expect_terminals_match(c);
    }
    // Asking for the rotation the part already has returns 0, meaning nothing was changed.
    EXPECT_EQ(set_component_rotation(c, c->rotation), 0);
    o_free(c);
  }
}

TEST_F(ComponentTest, AMissingRotationIsSteppedOver) {
  // The bitmap is removed from a local copy, so the shared part_kinds table stays whole for the
  // other tests.
  PartKind kind = part_kinds[KIND_RESISTOR];
  kind.bitmaps[1] = nullptr;
  Component* c = create_component(&Component_class, ws, 50, 50, &kind, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->rotation, 2);
  // Turning back one step at a time: 2 -> 0 -> 3 -> 2.
  set_component_rotation(c, c->rotation - 1);
  EXPECT_EQ(c->rotation, 0);
  // The argument is -1 here, so set_component_rotation has to wrap it to 3. In the step before, 2
  // - 1 gave the missing rotation 1 and the search went on downwards to 0.
  set_component_rotation(c, c->rotation - 1);
  EXPECT_EQ(c->rotation, 3);
  set_component_rotation(c, c->rotation - 1);
  EXPECT_EQ(c->rotation, 2);
  o_free(c);
  // Made at a missing rotation, the next one back is taken.
  c = create_component(&Component_class, ws, 50, 50, &kind, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->rotation, 0);
  o_free(c);
  // With no bitmap in any rotation, the search for a usable one must come to an end and give null.
  PartKind none{};
  EXPECT_EQ(create_component(&Component_class, ws, 0, 0, &none, 0), nullptr);
}

TEST_F(ComponentTest, LabelsAreCutToFourteenCharactersAndRemovedWhenEmpty) {
  Component* c = make(KIND_RESISTOR);
  EXPECT_EQ(setComponentLabel(c, "R1"), 1);
  EXPECT_STREQ(c->label, "R1");
  // The first label has 2 characters, yet the 14-character one that follows must fit the same
  // block. The block therefore has room for the longest label from the start.
  char* block = c->label;
  EXPECT_EQ(setComponentLabel(c, "a label that is far too long"), 1);
  EXPECT_EQ(c->label, block);  // the block is reused
  EXPECT_STREQ(c->label, "a label that i");
  EXPECT_EQ(setComponentLabel(c, ""), 1);
  EXPECT_EQ(c->label, nullptr);
  EXPECT_EQ(setComponentLabel(c, nullptr), 1);
  o_free(c);
}

// The prefixes are stored indexes, counted from the base of the parameter's row. A capacitor's
// base is -4, so a stored 2 is the shown prefix -2, micro, and 47 reads as 47uF. An empty list
// leaves the model's own prefixes.
struct ValueCase {
  int kind;
  std::vector<double> values;
  std::vector<int> prefixes;
  const char* expected;
};

TEST_F(ComponentTest, ValueTextsWithPrefixesAndUnits) {
  const ValueCase cases[] = {
      {KIND_RESISTOR, {4.7}, {1}, "4.7kO"},
      {KIND_RESISTOR, {100}, {0}, "100O"},
      {KIND_RESISTOR, {2.2}, {2}, "2.2MO"},
      {KIND_CAPACITOR, {10}, {0}, "10pF"},  // base -4
      {KIND_CAPACITOR, {47}, {2}, "47uF"},  // micro: message 828
      {KIND_CAPACITOR, {1}, {3}, "1mF"},
      {KIND_INDUCTOR, {1}, {2}, "1H"},
      {KIND_DC_VOLTAGE_SOURCE, {12}, {2}, "12V"},
      {KIND_AC_VOLTAGE_SOURCE, {120, 60, 0}, {2, 0, 0}, "120V/60Hz/0Deg"},
      {KIND_AC_CURRENT_SOURCE, {1, 1, 45}, {2, 1, 0}, "1A/1kHz/45Deg"},
      {KIND_LAMP, {100, 12}, {0, 0}, "100W/12V"},
      {KIND_TRANSFORMER, {10, 1, 2, 3, 4}, {}, "10"},  // rows 1..4 never in the text
      {KIND_TIME_DELAY_SWITCH, {1, 2, 3, 4}, {}, "3s"},  // hidden rows skipped
      {KIND_AMMETER, {1, 1}, {1, 0}, ""},  // meters never show values
      {KIND_VOLTMETER, {1, 1}, {0, 0}, ""},
      {KIND_VCVS, {2}, {0}, "2V/V"},
      {KIND_GROUND, {}, {}, ""},
  };
  for (const ValueCase& vc : cases) {
    SCOPED_TRACE(vc.expected);
    Component* c = make(vc.kind);
    // A kind without parameters, such as ground, gets no model, so this also covers the text of a
    // part whose model is null.
    if (get_kind_params(vc.kind))
      set_component_model(c, own_model(vc.kind, vc.values, vc.prefixes));
    char text[COMPONENT_TEXT_SIZE];
    component_value_text(c, text, sizeof text);
    EXPECT_STREQ(text, vc.expected);
    o_free(c);
  }
}

TEST_F(ComponentTest, ValueTextsFollowTheOptionsAndRestrictions) {
  Component* r = make(KIND_RESISTOR);
  set_component_model(r, own_model(KIND_RESISTOR, {4.7}, {1}));
  Component* d = make(KIND_DIODE);
  ModelRec* named = find_model(KIND_DIODE, "lib1:1N4148");
  ASSERT_NE(named, nullptr);
  set_component_model(d, named);
  Component* ideal = make(KIND_DIODE);
  set_component_model(ideal, find_model(KIND_DIODE, "lib1:IDEAL"));
  char text[COMPONENT_TEXT_SIZE];
  // All calls share one buffer, so the text is returned as a copy that the next call cannot
  // overwrite.
  auto value = [&](Component* c) {
    component_value_text(c, text, sizeof text);
    return std::string(text);
  };
  EXPECT_EQ(value(r), "4.7kO");
  EXPECT_EQ(value(d), "1N4148");
  EXPECT_EQ(value(ideal), "");  // "ideal" is not shown, and named models show no values
  // With model names off, a part with a named model shows nothing at all. It does not fall back to
  // its values.
  show_models = 0;
  EXPECT_EQ(value(d), "");
  show_values = 0;
  EXPECT_EQ(value(r), "");
  // Both options go back on before the restriction is set, so the empty texts that follow can only
  // come from the restriction. It also leaves the globals as other tests expect them.
  show_values = show_models = 1;
  restriction_flags = RESTRICT_HIDE_VALUES;
  EXPECT_EQ(value(r), "");
  EXPECT_EQ(value(d), "");
  restriction_flags = 0;
  // The locale's decimal separator.
  test_messages()[152] = ",";
  EXPECT_EQ(value(r), "4,7kO");
  // The entry is erased, not set to a point, so the message table is again as it was before the
  // test.
  test_messages().erase(152);
  o_free(r);
  o_free(d);
  o_free(ideal);
}

TEST_F(ComponentTest, KeySwitchesShowTheirKeyInBrackets) {
  Component* c = make(KIND_KEY_SWITCH);
  // The key is kept as its character code in the first value, so 'A' is stored as 65.
  set_component_model(c, own_model(KIND_KEY_SWITCH, {'A'}));
  char text[COMPONENT_TEXT_SIZE];
  component_value_text(c, text, sizeof text);
  EXPECT_STREQ(text, "[A]");
  c->model->values[0] = 0;  // no key: nothing
  component_value_text(c, text, sizeof text);
  EXPECT_STREQ(text, "");
  // Converting a double this large to an integer type is undefined in C++, so the range has to be
  // checked before the value is turned into a character.
  c->model->values[0] = 1e300;  // damage from a file
  component_value_text(c, text, sizeof text);
  EXPECT_STREQ(text, "");
  o_free(c);
}

struct PlaceCase {
  int kind;
  int side;  // where the texts go
};

// The sides are tried in the order top, right, left, below, and the top is used again when all
// four have terminals. The next test covers the left and below cases, which need a kind made for
// the purpose.
TEST_F(ComponentTest, TextsGoOnTheFirstSideWithoutTerminals) {
  part_font = &font;
  const PlaceCase cases[] = {
      {KIND_RESISTOR, SIDE_TOP},  // left and right terminals
      {KIND_DC_VOLTAGE_SOURCE, SIDE_RIGHT},  // top and bottom
      {KIND_GROUND, SIDE_RIGHT},  // top only
      {KIND_CONNECTOR, SIDE_TOP},  // all four: above
      {KIND_BIPOLAR_TRANSISTOR, SIDE_RIGHT},  // left, top, bottom
  };
  for (const PlaceCase& pc : cases) {
    SCOPED_TRACE(pc.kind);
    Component* c = make(pc.kind);
    setComponentLabel(c, "LBL");  // 18 wide
    if (get_kind_params(pc.kind)) set_component_model(c, own_model(pc.kind, {5}, {0}));
    char label[COMPONENT_TEXT_SIZE], value[COMPONENT_TEXT_SIZE];
    Rect lr, vr;
    int any = layout_component_texts(c, label, &lr, value, &vr);
    EXPECT_EQ(any, 1);
    int W = c->rect.w, H = c->rect.h;
    // A line of text is 9 high, the font's 8 and 1 more. A missing value takes no height, so that
    // a label on its own is still centred.
    int lw = 18, lh = 9, vw = int(std::strlen(value)) * 6, vh = value[0] ? 9 : 0;
    // l is the width of the wider text and t the bottom of the block of both lines, centred on the
    // part. The narrower text is centred within l: a 12-wide value beside the 18-wide label starts
    // (18 - 12) / 2 = 3 further in.
    int l = std::max(lw, vw), t = (H - lh - vh) / 2;
    switch (pc.side) {
      case SIDE_TOP:
        EXPECT_EQ(vr.x, (W - vw) / 2);
        // y grows upwards, so the value sits just over the part and the label goes above the
        // value.
        EXPECT_EQ(vr.y, H + 1);
        EXPECT_EQ(lr.x, (W - lw) / 2);
        EXPECT_EQ(lr.y, H + 1 + vh);
        break;
      case SIDE_RIGHT:
        EXPECT_EQ(vr.x, W + 1 + (l - vw) / 2);
        EXPECT_EQ(vr.y, t);
        EXPECT_EQ(lr.x, W + 1 + (l - lw) / 2);
        EXPECT_EQ(lr.y, t + vh);
        break;
    }
    EXPECT_EQ(lr.w, lw);
    EXPECT_EQ(lr.h, lh);
    // The bounds take in the texts.
    Rect in;
    // The text rectangles are relative to the part's corner, while its bounds are in the parent's
    // coordinates, so the rectangle must be moved before the two can be compared.
    r_move_by(&lr, &in, c->rect.x, c->rect.y);
    EXPECT_EQ(r_in_rect(&in, &c->bounds), 1);
    o_free(c);
  }
  // Without texts there is nothing to place.
  Component* g = make(KIND_GROUND);
  char label[COMPONENT_TEXT_SIZE], value[COMPONENT_TEXT_SIZE];
  Rect lr, vr;
  EXPECT_EQ(layout_component_texts(g, label, &lr, value, &vr), 0);
  // lr was never set by the test, so the layout has to write the rectangles even when it returns
  // 0.
  EXPECT_EQ(lr.h, 0);
  o_free(g);
}

TEST_F(ComponentTest, TextsOnTheLeftAndBelow) {
  part_font = &font;
  PartKind kind = part_kinds[KIND_GROUND];
  TermEntry top_right[2] = {{10, 15, SIDE_TOP}, {17, 8, SIDE_RIGHT}};
  TermEntry three[3] = {{10, 15, SIDE_TOP}, {17, 8, SIDE_RIGHT}, {2, 8, SIDE_LEFT}};
  char label[COMPONENT_TEXT_SIZE], value[COMPONENT_TEXT_SIZE];
  Rect lr, vr;
  // Top and right taken: the texts go left.
  kind.term_count = 2;
  // Only the table for rotation 0 matches the raised term_count, so this part must not be turned.
  kind.terms[0] = top_right;
  Component* c = create_component(&Component_class, ws, 50, 50, &kind, 0);
  setComponentLabel(c, "AB");  // 12 wide
  layout_component_texts(c, label, &lr, value, &vr);
  // The text is 12 wide and ends 1 short of the part's left edge at 0, so it starts at -13. Below
  // the part the same rule gives -9 - 1 = -10.
  EXPECT_EQ(lr.x, -12 - 1);
  EXPECT_EQ(lr.y, (c->rect.h - 9) / 2);
  o_free(c);
  // Top, right and left taken: below.
  kind.term_count = 3;
  kind.terms[0] = three;
  c = create_component(&Component_class, ws, 50, 50, &kind, 0);
  setComponentLabel(c, "AB");
  layout_component_texts(c, label, &lr, value, &vr);
  EXPECT_EQ(lr.x, (c->rect.w - 12) / 2);
  EXPECT_EQ(lr.y, -9 - 1);
  o_free(c);
}

// For a refused text, value and prefix here are not compared. The test instead expects the
// caller's value to be left as it was.
struct ParseCase {
  const char* text;
  int unit;
  int ok;
  double value;
  int prefix;
};

TEST_F(ComponentTest, ValuesWithPrefixesFormatAndParseBothWays) {
  // value, shown prefix, unit -> text -> value, prefix
  struct {
    // Unlike in ValueCase, the prefix here is the shown one, in steps of a thousand: -2 is micro,
    // 0 none and 1 kilo.
    double value;
    int prefix;
    int unit;
    const char* text;
  } formats[] = {
      {4.7, 1, 341, "4.7kO"}, {1, -4, 326, "1pF"},       {2.5, -3, 326, "2.5nF"},
      {10, -2, 326, "10uF"},  {33, -1, 338, "33mA"},     {5, 0, 344, "5V"},
      {1.5, 2, 341, "1.5MO"}, {3, 3, 278, "3GHz"},       {7, 4, 278, "7THz"},
      {0.25, 0, 0, "0.25"},   {1e-05, 0, 344, "1e-05V"},
  };
  for (auto& f : formats) {
    SCOPED_TRACE(f.text);
    char out[64];
    format_param_value(out, sizeof out, f.value, f.prefix, f.unit);
    EXPECT_STREQ(out, f.text);
    double v = 0;
    // 99 is no real prefix, so a parser that succeeds without setting the prefix is caught.
    int p = 99;
    ASSERT_TRUE(parse_param_value(out, f.unit, &v, &p));
    EXPECT_DOUBLE_EQ(v, f.value);
    EXPECT_EQ(p, f.prefix);
  }
  const ParseCase parses[] = {
      {"4.7 k", 341, 1, 4.7, 1}, {"10\xB5", 326, 1, 10, -2},   {"3u", 326, 1, 3, -2},
      {"12", 344, 1, 12, 0},     {"12 V", 344, 1, 12, 0},      {"x", 344, 0, 0, 0},
      {"", 344, 0, 0, 0},        {"5 kV extra", 344, 0, 0, 0}, {"5q", 344, 0, 0, 0},
      {"nan", 344, 0, 0, 0},     {"1e999", 344, 0, 0, 0},
  };
  for (const ParseCase& pc : parses) {
    SCOPED_TRACE(pc.text);
    double v = -1;
    int p = 99;
    EXPECT_EQ(parse_param_value(pc.text, pc.unit, &v, &p), pc.ok);
    if (pc.ok) {
      EXPECT_DOUBLE_EQ(v, pc.value);
      EXPECT_EQ(p, pc.prefix);
    } else {
      EXPECT_EQ(v, -1);
    }
  }
  // Over-long texts are refused, short buffers cut.
  std::string longtext(200, '1');
  double v;
  int p;
  EXPECT_FALSE(parse_param_value(longtext.c_str(), 0, &v, &p));
  char tiny[4];
  // Four bytes hold three characters and the terminator, so the text starting 123456 is cut to
  // 123.
  format_param_value(tiny, sizeof tiny, 123456, 1, 341);
  EXPECT_STREQ(tiny, "123");
  EXPECT_EQ(prefix_letter(5), 0);
  EXPECT_EQ(prefix_letter(-2), MICRO_SIGN);
}

TEST_F(ComponentTest, PolynomialValueTexts) {
  // Coefficients are separated by slashes, in the order constant, V1, V2, V3, V1^2, V1V2, V1V3,
  // V2^2, V2V3, V3^2, V1V2V3. The text runs from the last to the first, drops zero terms and
  // leaves out a factor of 1. In "0.5/-1" the second coefficient gives -V1 and the first follows
  // as +0.50. Coefficients after the eleventh are ignored, as the case with thirteen ones shows.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"0/2/1", "V2+2*V1"},
      {"1", "1"},
      {"-1/0/0/1", "V3-1"},
      {"0.5/-1", "-V1+0.50"},
      {"3/0/0/0/2.25", "2.25*V1^2+3"},
      {"0/0/0/0/0/0/0/0/0/0/-4", "-4*V1V2V3"},
      {"1/1/1/1/1/1/1/1/1/1/1/1/1", "V1V2V3+V3^2+V2V3+V2^2+V1V3+V1V2+V1^2+V3+V2+V1+1"},
      {"", ""},
      {"abc", ""},
  };
  for (auto& c : cases) {
    char out[128];
    poly_value_text(c.in, out, sizeof out);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST_F(ComponentTest, OlderFaultCodesBecomeFaultStrings) {
  // Bit 0x100 becomes O entries that each name one terminal, and 0x200 becomes S entries that each
  // name a pair. Which terminals are named depends on the kind. A relay, or a bit that is not
  // known, gives an empty string.
  struct {
    int kind, bits;
    const char* text;
  } cases[] = {
      {KIND_RESISTOR, 0x100, "O1"},
      {KIND_RESISTOR, 0x200, "S1,0"},
      {KIND_BIPOLAR_TRANSISTOR, 0x100, "O1 O2"},
      {KIND_OPAMP, 0x200, "S1,0 S2,1"},
      {KIND_TRANSFORMER, 0x200, "S1,0 S3,2"},
      {26, 0x100, "O1 O2 O3"},
      {KIND_RELAY, 0x100, ""},
      {KIND_RESISTOR, 0x400, ""},
  };
  for (auto& c : cases) {
    char out[64];
    old_fault_string(c.kind, c.bits, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.kind;
  }
}

TEST_F(ComponentTest, ACopyHasItsOwnValuesLabelAndFault) {
  Component* c = make(KIND_RESISTOR, 1);
  set_component_model(c, own_model(KIND_RESISTOR, {4.7}, {1}));
  setComponentLabel(c, "R1");
  set_component_fault(c, "S1,0");
  // The flags are set by hand after the fault string, to a value the test can recognise in the
  // copy.
  c->fault_flags = 3;
  c->flags |= E_SELECTED;
  auto* copy = static_cast<Component*>(o_copy(c));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->rotation, 1);
  EXPECT_EQ(copy->kind, c->kind);
  EXPECT_NE(copy->model, c->model);
  // 4.7 with the prefix kilo is 4700, so both the value and its prefix must have reached the
  // copy's own model.
  EXPECT_DOUBLE_EQ(get_component_value(copy), 4700);
  EXPECT_STREQ(copy->label, "R1");
  EXPECT_NE(copy->label, c->label);
  EXPECT_STREQ(copy->fault, "S1,0");
  EXPECT_EQ(copy->fault_flags, 3);
  EXPECT_FALSE(copy->flags & E_SELECTED);
  EXPECT_EQ(copy->copy_source, c);
  EXPECT_EQ(terminals(copy).size(), 2u);
  // A named model is shared.
  Component* d = make(KIND_DIODE);
  ModelRec* named = find_model(KIND_DIODE, "lib1:D2");
  set_component_model(d, named);
  // The use count is read after d has taken the model, so the copy alone accounts for the one
  // more, and freeing the copy must give it back.
  int uses = named->info->uses;
  auto* dc = static_cast<Component*>(o_copy(d));
  EXPECT_EQ(dc->model, named);
  EXPECT_EQ(named->info->uses, uses + 1);
  o_free(dc);
  EXPECT_EQ(named->info->uses, uses);
  o_free(copy);
  o_free(c);
  o_free(d);
}

TEST_F(ComponentTest, TheValueIsTheSIValueOfTheFirstParameter) {
  Component* c = make(KIND_CAPACITOR);
  EXPECT_EQ(get_component_value(c), 0.0);
  set_component_model(c, own_model(KIND_CAPACITOR, {47}, {2}));
  // The stored prefix 2 on base -4 is -2, two steps of a thousand down: 47 becomes 47e-6. Without
  // a model, the value is 0.
  EXPECT_DOUBLE_EQ(get_component_value(c), 47e-6);
  o_free(c);
}

TEST_F(ComponentTest, ElementsUseTheWireHooksForBoundsAndDestruction) {
  // The hooks are plain function pointers, so the lambdas cannot capture anything. Static locals
  // can be used without a capture, but they outlive the test and are reset below in case it is run
  // again.
  static int detached;
  static Rect wire_box;
  detached = 0;
  wire_box = Rect{0, 0, 200, 3};
  auto old_bounds = app_services.wire_bounds;
  auto old_detach = app_services.detach_wires;
  app_services.wire_bounds = [](Element*, Rect* b) { r_union(b, &wire_box, b); };
  app_services.detach_wires = [](Element*) { detached++; };
  Component* c = make(KIND_RESISTOR);
  update_element_bounds(c);
  EXPECT_EQ(c->bounds.x, 0);
  EXPECT_EQ(c->bounds.w, 200);
  // The outline of a placed element is its bounds at the drawing position.
  Region* clip = rgn_from_rect(&wire_box);
  Rect everything{-1000, -1000, 3000, 3000};
  // The outline cuts the region it is given, so the clip must first be larger than the result. The
  // wire box alone starts at 0 and would hide a left edge below that.
  rgn_union_rect(clip, &everything, &clip);
  c->flags |= E_PLACED;
  a_class(c)->outline(c, clip, 10, 10);
  RECT* box = rgn_box(clip);
  // The bounds start at 0 and are 200 wide in the parent. Drawing the part at 10 shifts them by 10
  // - rect.x, so with rect.x at 60 the box runs from -50 to 150.
  EXPECT_EQ(box->left, 10 - c->rect.x);
  EXPECT_EQ(box->right, 10 - c->rect.x + 200);
  rgn_free(clip);
  o_free(c);
  EXPECT_EQ(detached, 1);
  // An element that is not placed has no wires to detach.
  c = make(KIND_RESISTOR);
  o_free(c);
  EXPECT_EQ(detached, 1);
  app_services.wire_bounds = old_bounds;
  app_services.detach_wires = old_detach;
}

// ---- Pictures -------------------------------------------------------------------

class ComponentPictureTest : public ComponentTest {
 protected:
  // Marks the whole screen as damaged and redraws it at once, so that the pixels can be read
  // straight after.
  void paint() {
    a_damage_all(root);
    a_flush_damage();
  }
};

TEST_F(ComponentPictureTest, GoldenPictureOfAFewParts) {
  app_services.is_workspace = [](Area*) { return 1; };
  Component* r = make(KIND_RESISTOR, 0, 10, 80);
  Component* c = make(KIND_CAPACITOR, 1, 60, 70);
  Component* q = make(KIND_BIPOLAR_TRANSISTOR, 0, 100, 60);
  // The selection, the fault and the fault colour are all set before paint, because the picture
  // shows the state at that moment.
  q->flags |= E_SELECTED;
  Component* l = make(KIND_LAMP, 2, 10, 20);
  set_component_fault(l, "O1");
  C_CompFault = 12;
  Component* a = make(KIND_OPAMP, 3, 140, 10);
  Component* j = make(KIND_CONNECTOR, 0, 70, 20);
  for (Component* p : {r, c, q, l, a, j}) a_show(p);
  paint();
  RECT rect = {0, 0, W, H};
  GoldenResult g = golden_compare_screen(VYR_FIXTURES "/golden/components.png", &rect);
  EXPECT_TRUE(g.ok) << g.message;
  // Drawing the selection mark twice takes it off again.
  int before = screen_row(H - 1 - 80)[110];
  e_class(q)->selected(q, 1);
  e_class(q)->selected(q, 0);
  EXPECT_EQ(screen_row(H - 1 - 80)[110], before);
}

}  // namespace

namespace {

// The editor fills the wire module's entries itself; the check names every
// entry that a later module must still set.
TEST(AppServicesCheck, NamesWhatIsUnset) {
  // The table is global, so it is saved here and put back at the end. The checks between are
  // EXPECTs, which do not leave the test early and skip that.
  AppServices saved = app_services;
  app_services = {};
  const char* names[32];
  // All 18 entries are unset. app_install_services fills the five wire entries named in the loop,
  // which leaves 18 - 5 = 13. A new entry in the table changes the first count, and the second too
  // unless it is installed there.
  EXPECT_EQ(app_missing_services(names, 32), 18);
  app_install_services();
  int n = app_missing_services(names, 32);
  EXPECT_EQ(n, 13);
  for (int i = 0; i < n; i++) {
    std::string name = names[i];
    EXPECT_TRUE(name != "release_wire" && name != "clone_wire" && name != "detach_wires" &&
                name != "wire_bounds" && name != "draw_wires")
        << name;
  }
  // The return value is the full count however little room there is for names, so null and 0 ask
  // for the count alone. The loop above relies on its array of 32 being larger than that count.
  EXPECT_EQ(app_missing_services(nullptr, 0), 13);
  app_services = saved;
}

}  // namespace
