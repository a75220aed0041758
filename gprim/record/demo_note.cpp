// Note windows of the player.
#include "gprim/record/demo_note.h"

#include "gprim/area/area.h"
#include "gprim/area/cursor.h"
#include "gprim/core/messages.h"
#include "gprim/core/object.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/record/demo.h"
#include "gprim/startup/startup.h"
#include "gprim/focus/focus.h"
#include "gprim/text/xpane.h"
#include "gprim/textwin/xwin.h"
#include "messages/env_msg.h"

namespace {
constexpr int TAB_STOP = 8;
constexpr int MARGIN = 4;
constexpr int TEXT_COLOUR = 0;  // black
constexpr int PAPER_COLOUR = 15;  // white, unless "DC" names another
constexpr int BUTTON_PRESSES = E_LEFT_DOWN | E_RIGHT_DOWN | E_MIDDLE_DOWN;
constexpr int NOTE_WINDOW_FLAGS = WF_CAPTION | WF_SYSBOX | WF_THICK | WF_VSCROLL;

// Borrows both strings and owns neither: text points into the caller's NoteResult, so the area has
// to be freed before that result goes out of scope.
struct NoteArea : Area {
  const std::string* text;
  const char* title;
  Font* font;
};

// The font is requested until one request succeeds, then kept for later calls. The result can
// still be null when both names fail, so callers test it.
Font* note_font() {
  static Font* font = nullptr;
  if (!font) font = f_req("demo.fnt", 0, 0);
  if (!font) font = f_req("vyr.fnt", 0, 0);
  return font;
}

// Tabs expanded to stops of 8 characters.
std::string expand_tabs(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c != '\t') {
      out += c;
      continue;
    }
    // At least one space is added before the test, so a tab already on a stop moves to the next:
    // two characters plus a tab give 8, eight plus a tab give 16.
    do out += ' ';
    while (out.size() % TAB_STOP);
  }
  return out;
}

// Here y grows upwards, so the title is placed first near the top edge and each text line goes
// lower. With a height of 150 and a font height of 16 the title is at 130, the rule at 128 and the
// first text line at 98.
void note_draw(Area* a, int mode) {
  if (mode == 0) return;
  auto* n = static_cast<NoteArea*>(a);
  int paper = demo_note_colour >= 0 ? demo_note_colour : PAPER_COLOUR;
  a_paint(a, pen_colour(paper));
  Rect frame = {0, 0, a->rect.w, a->rect.h};
  a_frame_rect(a, &frame, pen_colour(TEXT_COLOUR));
  if (!n->font) return;
  int lh = n->font->height;
  int y = a->rect.h - MARGIN - lh;
  a_text(a, MARGIN, y, n->font, n->title, -1, pen_colour(TEXT_COLOUR));
  y -= lh;
  a_line(a, 1, y + lh - 2, a->rect.w - 2, y + lh - 2, pen_colour(TEXT_COLOUR));
  size_t at = 0;
  const std::string& t = *n->text;
  // The <= lets an empty text or a trailing newline yield one last empty line; at then becomes
  // size + 1 and ends the loop.
  while (at <= t.size() && y >= MARGIN) {
    size_t end = t.find('\n', at);
    if (end == std::string::npos) end = t.size();
    std::string line = expand_tabs(t.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    y -= lh;
    a_text(a, MARGIN, y, n->font, line.c_str(), int(line.size()), pen_colour(TEXT_COLOUR));
    at = end + 1;
  }
}

void note_class_init(ClassRec* rec) {
  area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = note_draw;
}

AreaClass NoteArea_class = {{&Area_class, note_class_init, sizeof(NoteArea), "DemoNote", nullptr,
                             nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};

// Size is cut before position, then the rect is shifted back in: in a root 640 wide, x 500 with w
// 300 becomes x 340. The checks for negative values come last and catch rects that started off the
// left or lower edge.
Rect inside_root(Rect r) {
  Area* root = a_root_area();
  if (!root) return r;
  if (r.w > root->rect.w) r.w = root->rect.w;
  if (r.h > root->rect.h) r.h = root->rect.h;
  if (r.x + r.w > root->rect.w) r.x = root->rect.w - r.w;
  if (r.y + r.h > root->rect.h) r.y = root->rect.h - r.h;
  if (r.x < 0) r.x = 0;
  if (r.y < 0) r.y = 0;
  return r;
}
// A note's text window over the root: the text in "demo.fnt", the "DC"
// colour, titled for editing or showing; NULL when it cannot be made.
Window* note_window(const std::string& text, const Rect& rect, bool editing) {
  Area* root = a_root_area();
  if (!root) return nullptr;
  const char* title = tk_msg(editing ? TK_MSG_EDIT_NOTE : TK_MSG_NOTE);
  Window* w =
      xwin_create(&Window_class, &XPane_class, root, &rect, text.c_str(), title, NOTE_WINDOW_FLAGS);
  if (!w) return nullptr;
  if (demo_note_colour >= 0) w->colour = demo_note_colour;
  if (XPane* pane = xwin_pane(w)) {
    if (Font* f = note_font()) {
      pane->font = f;
      pane->top_margin = f->leading;
    }
    // The rect is unchanged; the call is repeated so that it runs with the font and margin just
    // set.
    Rect client = w->content->rect;
    xwin_resized(w->content, &client);
  }
  return w;
}

// The note's text and rect as it closes.
NoteResult* closing_note = nullptr;

// Text and rect must be read before the window is freed. The rect is taken relative to the root,
// the frame in which demo_show_note receives it.
void note_closed(Object* parent, void*) {
  auto* w = static_cast<Window*>(parent);
  if (closing_note) {
    if (XPane* pane = xwin_pane(w)) closing_note->text = xpane_get_text(pane);
    a_get_rect(w->content, a_root_area(), &closing_note->rect);
  }
  o_free(w);
}

// Keeps the hook and the focus of the playback however the note ends.
struct NoteEditing {
  // Member initialisers run before the constructor body, so the old hook is saved before source
  // replaces it.
  RawEventHook hook = i_get_hook();
  Area* focus = focus_save();
  explicit NoteEditing(RawEventHook source, NoteResult* res) {
    i_set_hook(source);
    closing_note = res;
  }
  ~NoteEditing() {
    // Cleared first, so a later close cannot write into a result that is gone.
    closing_note = nullptr;
    i_set_hook(hook);
    focus_restore(focus);
  }
};

// The editing mode's note: an editable text window that runs modally
// until it is closed.
void edit_note(Window* w, RawEventHook source, NoteResult* res) {
  NoteEditing editing(source, res);
  win_set_close(w, note_closed);
  if (XPane* pane = xwin_pane(w)) {
    const int end = pane->text->length;
    xpane_select(pane, {end, end});
  }
  a_flush_damage();
  // note_closed frees w during this loop, so w must not be used afterwards.
  e_run(w);
  a_flush_damage();
}
}  // namespace

NoteResult demo_show_note(const std::string& text, const Rect& rect, bool editing,
                          RawEventHook source) {
  NoteResult res{text, inside_root(rect), false};
  // Editing gets the raw text, so tabs are not turned into spaces in the text that is read back.
  Window* window = note_window(editing ? text : expand_tabs(text), res.rect, editing);
  if (window && editing) {
    edit_note(window, source, &res);
    return res;
  }
  Area* root = a_root_area();
  NoteArea* note = nullptr;
  // Without a window the note is a framed area over the root.
  if (root && !window) {
    note = static_cast<NoteArea*>(a_create(&NoteArea_class, root, &res.rect));
  }
  if (note) {
    note->text = &res.text;
    note->title = tk_msg(editing ? TK_MSG_EDIT_NOTE : TK_MSG_NOTE);
    note->font = note_font();
    a_show(note);
  }
  a_flush_damage();
  t_shape_push(-1);
  // In centiseconds: a wait of 3 gives now + 300. Zero means no deadline, and the deadline is only
  // checked after source returns.
  int32_t until = !editing && demo_note_wait > 0 ? gb_time(nullptr) + demo_note_wait * 100 : 0;
  for (;;) {
    Event ev{};
    source(&ev, 0);
    if (ev.type == E_KEY) {
      res.escape = ev.detail == DEMO_KEY_ESCAPE;
      break;
    }
    if (ev.type & BUTTON_PRESSES) break;
    if (until && gb_time(nullptr) >= until) break;
  }
  t_shape_pop();
  o_free(note);
  o_free(window);
  a_flush_damage();
  return res;
}
