// The word generator's, logic analyzer's and expanded scope's faces: their
// buttons act on the real settings (mode, word, clear, reverse), and the
// analyzer's traces go into the face's screen and its clear gives the
// empty screen back.
#include <string>
#include <vector>

#include "gprim/area/event.h"

#include "app/simulate/node_numbering.h"
#include "gprim/draw/bitmap.h"
#include "instruments/face_commands.h"
#include "instruments/face_lines.h"
#include "instruments/inst_face.h"
#include "instruments/instrument.h"
#include "instruments/logic_analyzer.h"
#include "instruments/scope_expanded.h"
#include "instruments/word_generator.h"
#include "tests/instruments/face_fixture.h"

namespace {

// The face's button whose press function and place in its group are these.
Button* find_button(Area* parent, ButtonFn press, int value) {
  for (Area* c = parent->children; c; c = static_cast<Area*>(c->next)) {
    if (o_is_a(c, &InstButton_class)) {
      auto* b = static_cast<Button*>(c);
      if (b->press == press && b->value == value) return b;
    }
    if (Button* b = find_button(c, press, value)) return b;
  }
  return nullptr;
}

std::vector<int> screen_pixels(InstFace* face) {
  std::vector<int> px;
  b_sync_bits(face->bitmap);  // what the port drew
  const Rect& s = logic_screen_rect();
  for (int y = s.y; y < s.y + s.h; ++y)
    for (int x = s.x; x < s.x + s.w; ++x) px.push_back(b_get_pixel(face->bitmap, x, y));
  return px;
}

class DigitalFaces : public FaceDisplayTest {
 protected:
  void SetUp() override {
    FaceDisplayTest::SetUp();
    ASSERT_EQ(load_instrument_files(a_root_area()), "");
  }
  void TearDown() override {
    word_generator().settings = WordGenSettings();
    word_generator().current_word = -1;
    logic_analyzer().logic_free_samples();
    logic_analyzer().logic_clear();
    scope_expanded_view().reversed = 0;
    FaceDisplayTest::TearDown();
  }
};

TEST_F(DigitalFaces, WordGeneratorButtonsSetModeWordAndClear) {
  InstFace* face = instrument_face(INST_WORD_GENERATOR);
  WordGenerator& g = word_generator();
  std::snprintf(g.settings.words[3], 10, "10101010");
  Button* step = find_button(face, wgen_mode_pressed, 1);
  ASSERT_NE(step, nullptr);
  step->press(step);
  EXPECT_EQ(g.settings.mode, WGEN_STEP);
  Button* w5 = find_button(face, wgen_word_pressed, 6);
  ASSERT_NE(w5, nullptr);
  w5->press(w5);
  EXPECT_EQ(g.current_word, 5);
  Button* clr = find_button(face, wgen_command_pressed, 1);
  ASSERT_NE(clr, nullptr);
  clr->press(clr);
  EXPECT_EQ(g.current_word, -1);
  EXPECT_STREQ(g.settings.words[3], "00000000");
}

TEST_F(DigitalFaces, AnalyzerTracesGoIntoTheScreenAndClearGivesItBack) {
  InstFace* face = instrument_face(INST_LOGIC_ANALYZER);
  const std::vector<int> empty = screen_pixels(face);
  LogicAnalyzer& a = logic_analyzer();
  a.set_input_colour(nullptr);  // every input drawn, in black
  for (int i = 0; i < 20; ++i) a.logic_add_sample(i * 1e-3, i & 0xFF, 0);
  EXPECT_NE(screen_pixels(face), empty);
  Button* clr = find_button(face, logic_clear_pressed, 1);
  ASSERT_NE(clr, nullptr);
  clr->press(clr);
  EXPECT_EQ(screen_pixels(face), empty);
  EXPECT_FALSE(a.triggered());
}

TEST_F(DigitalFaces, ReverseTogglesTheExpandedScreensScheme) {
  Button* rev = find_button(expanded_scope_face(), scope2_reverse_pressed, 2);
  ASSERT_NE(rev, nullptr);
  rev->press(rev);
  EXPECT_EQ(scope_expanded_view().reversed, 1);
  rev->press(rev);
  EXPECT_EQ(scope_expanded_view().reversed, 0);
  // The expanded screen is 400 by 320 at 40 pixels a division.
  EXPECT_EQ(scope_expanded_view().width, 400);
  EXPECT_EQ(scope_expanded_view().height, 320);
}

}  // namespace

// Keys typed into a line reach the setting at once, and the records
// written afterwards carry the new word and pattern.
constexpr int KEY_DELETE = 0x12E;

int type_into(Xline* line, int column, const std::string& keys) {
  xline_set(line, -1, column);
  int handled = 0;
  for (char c : keys) {
    Event ev{};
    ev.type = E_KEY;
    ev.detail = int16_t(c == '\x7f' ? KEY_DELETE : (unsigned char)c);
    handled += static_cast<AreaClass*>(line->cls)->event(line, &ev) ? 1 : 0;
  }
  return handled;
}

TEST_F(DigitalFaces, TypedBitsChangeTheWordsAndTheirRecords) {
  WordGenerator& g = word_generator();
  struct Case {
    int word, column;
    const char* keys;
    const char* after;
  } cases[] = {
      {0, 0, "1", "10000000"},  // insert at the start: the last bit goes
      {3, 2, "11", "00110000"},
      {15, 0, "1a2 1", "10100000"},  // only 0 and 1 enter; a space steps on
      {3, 2, "\x7f", "00100000"},  // a deleted bit leaves a 0 at the end
  };
  for (const Case& c : cases) {
    Xline* line = word_line(c.word);
    ASSERT_NE(line, nullptr);
    type_into(line, c.column, c.keys);
    EXPECT_STREQ(g.settings.words[c.word], c.after) << c.keys;
    EXPECT_STREQ(get_xline_text(line), c.after);
  }
  const std::string q = g.wgen_format_words();
  EXPECT_NE(q.find("Q    0 10000000\r\n"), std::string::npos) << q;
  EXPECT_NE(q.find("Q    3 00100000\r\n"), std::string::npos) << q;
  // A word changed elsewhere (a clear) shows in its line when drawn.
  g.wgen_clear();
  InstFace* face = instrument_face(INST_WORD_GENERATOR);
  a_show(face_window(face));
  a_damage_all(face);
  a_flush_damage();
  EXPECT_STREQ(get_xline_text(word_line(0)), "00000000");
}

TEST_F(DigitalFaces, TypedPatternSetsTheTriggerPatternAndItsRecord) {
  LogicAnalyzer& a = logic_analyzer();
  Xline* line = pattern_line();
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(get_xline_text(line), "xxxxxxxx");
  type_into(line, 0, "10");
  EXPECT_STREQ(a.settings.pattern, "10xxxxxx");
  type_into(line, 0, "\x7f");  // the fill character enters at the end
  EXPECT_STREQ(a.settings.pattern, "0xxxxxxx");
  EXPECT_NE(a.logic_format_record().find("0xxxxxxx"), std::string::npos);
  a.settings = LogicSettings();
}
