#include "instruments/face_lines.h"

#include <algorithm>
#include <cstring>

#include "app/program/sim_control.h"
#include "gprim/area/event.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "instruments/inst_face.h"
#include "instruments/logic_analyzer.h"
#include "instruments/word_generator.h"

namespace {

struct WgenXline : InstXline {
  int32_t word;
};

Xcursor* g_cursor = nullptr;  // shared by the word lines
Xline* g_words[WGEN_WORDS] = {};
Xline* g_pattern = nullptr;

// A line shows what its setting holds: a word loaded, cleared or read
// from a file is copied in before the line is drawn.
void show_setting(Xline* line, const char* setting) {
  if (std::strncmp(line->text, setting, size_t(line->max_length)) == 0) return;
  std::strncpy(line->text, setting, size_t(line->max_length));
  line->text[line->max_length] = 0;
}

// Keys change the line only; the setting takes the new text when it is
// well formed (the fill character keeps the length whole).
int after_key(Area* area, Event* ev, char* setting, int (*valid)(const char*)) {
  const int handled = xline_event(area, ev);
  if (!handled || ev->type != E_KEY) return handled;
  const char* text = get_xline_text(static_cast<Xline*>(area));
  if (valid(text) && std::strcmp(text, setting) != 0) {
    std::strcpy(setting, text);
    mark_modified(1);
  }
  return handled;
}

char* word_setting(Area* area) {
  const int i = static_cast<WgenXline*>(area)->word;
  return word_generator().settings.words[i];
}

int word_event(Area* area, Event* ev) {
  return after_key(area, ev, word_setting(area), wgen_word_valid);
}

// The row being output is marked with an exclusive-or bar.
void word_draw(Area* area, int mode) {
  auto* line = static_cast<WgenXline*>(area);
  if (mode) show_setting(line, word_setting(area));
  inst_xline_draw(area, mode);
  if (mode && line->word == word_generator().current_word) {
    Rect all{0, 0, line->rect.w, line->rect.h};
    a_fill_rect(line, &all, pen_xor(face_colours.line, face_colours.text_field));
  }
}

int pattern_event(Area* area, Event* ev) {
  return after_key(area, ev, logic_analyzer().settings.pattern, logic_pattern_valid);
}

void pattern_draw(Area* area, int mode) {
  if (mode) show_setting(static_cast<Xline*>(area), logic_analyzer().settings.pattern);
  inst_xline_draw(area, mode);
}

void word_class_init(ClassRec* rec) {
  inst_xline_class_init(rec);
  auto* c = static_cast<XlineClass*>(rec);
  c->event = word_event;
  c->draw = word_draw;
}

void pattern_class_init(ClassRec* rec) {
  inst_xline_class_init(rec);
  auto* c = static_cast<XlineClass*>(rec);
  c->event = pattern_event;
  c->draw = pattern_draw;
}

XlineClass WgenXline_class = {{{&InstXline_class, word_class_init, sizeof(WgenXline), "WgenXline",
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
                              nullptr};
XlineClass PatternXline_class = {{{&InstXline_class, pattern_class_init, sizeof(InstXline),
                                   "PatternXline", nullptr, nullptr, nullptr, nullptr, 0},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr},
                                 nullptr,
                                 nullptr,
                                 nullptr};

int cell_width(Font* f) { return f && f->width > 0 ? f->width : 8; }
// A line as wide as its cells, or as its widest text where the face font's
// digits are wider than its cell.
int line_width(Font* f, const char* widest, int length) {
  const int text = f ? f_text_width(f, widest, length) : 0;
  return std::max(cell_width(f) * length, text);
}
int cell_height(Font* f) { return f && f->height > 0 ? f->height : 9; }

void drop_line(Xline*& line) {
  if (!line) return;
  if (XlineMargin* m = xline_margin(line)) o_free(m);
  line = nullptr;
}

}  // namespace

int create_word_lines(InstFace* face) {
  Font* font = face_font();
  const int cw = cell_width(font), ch = cell_height(font);
  if (!g_cursor) {
    // A bar one bit wide marks the bit being typed.
    Rect cell{0, 0, cw - 1, ch};
    g_cursor = create_xcursor(nullptr, &cell, nullptr, nullptr, nullptr);
    if (!g_cursor) return 0;
  }
  for (int i = 0; i < WGEN_WORDS; ++i) {
    // Row i stands at (28, 178 - 10 i), its text one pixel above the foot.
    // The rows are ten pixels apart: a frame as high as the font leaves no
    // room for a vertical margin, or each frame would hide the text above.
    Rect r{28 + 5, 178 - 10 * i + 1, line_width(font, "00000000", WGEN_BITS), ch};
    const int my = std::max(0, (10 - ch) / 2);
    Xline* l = create_xline(&WgenXline_class, face, &r, 5, my, WGEN_BITS, g_cursor, 0, font);
    if (!l || !set_xline_allowed(l, "01")) {
      drop_line(l);
      for (Xline*& w : g_words) drop_line(w);
      return 0;
    }
    static_cast<WgenXline*>(l)->word = i;
    // A deleted bit leaves a 0 at the end, so a word stays eight bits.
    l->fill = '0';
    set_xline_text(l, word_generator().settings.words[i]);
    g_words[i] = l;
  }
  return 1;
}

int create_pattern_line(InstFace* face, const Rect& rect) {
  Font* font = face_font();
  const int ch = cell_height(font);
  const int w = line_width(font, "xxxxxxxx", LOGIC_INPUTS);
  const int mx = rect.w > w ? (rect.w - w) / 2 : 0;
  const int my = rect.h > ch ? (rect.h - ch) / 2 : 0;
  Rect r{rect.x + mx, rect.y + my, w, ch};
  Xline* l = create_xline(&PatternXline_class, face, &r, mx, my, LOGIC_INPUTS, nullptr, 0, font);
  if (!l || !set_xline_allowed(l, "01x")) {
    drop_line(l);
    return 0;
  }
  l->fill = 'x';
  set_xline_text(l, logic_analyzer().settings.pattern);
  g_pattern = l;
  return 1;
}

void free_face_lines() {
  for (Xline*& w : g_words) w = nullptr;
  g_pattern = nullptr;
  if (g_cursor) free_xcursor(g_cursor);
  g_cursor = nullptr;
}

Xline* word_line(int index) { return index >= 0 && index < WGEN_WORDS ? g_words[index] : nullptr; }

Xline* pattern_line() { return g_pattern; }
