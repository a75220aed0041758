/*
 * Connects the buttons and paint hooks of three instrument faces to their instruments. Press
 * handlers act on the instrument, some also mark the circuit as modified, and many ask for a
 * redraw; the paint hooks then read the instrument afresh. For the logic analyzer and the scope
 * the bind functions must run first: they record the face and rectangles used for drawing, and
 * until then the trace, clear and readout redraws do nothing. The Open and Save dialogs start in
 * the directories stored here.
 */
#include "instruments/face_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/files/app_message.h"
#include "app/program/sim_control.h"
#include "engine/analysis/run.h"
#include "gprim/button/button.h"
#include "gprim/dialog/std_file.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/files/filespec.h"
#include "instruments/inst_face.h"
#include "instruments/logic_analyzer.h"
#include "instruments/scope_expanded.h"
#include "instruments/word_generator.h"
#include "messages/wvyr_msg.h"

namespace {

DirSpec g_word_dir, g_scope_dir;
// The matching DirSpec counts only while its flag is set; otherwise the dialogs get no start
// directory.
int g_word_dir_set = 0, g_scope_dir_set = 0;
InstFace* g_logic_face = nullptr;
Rect g_logic_pattern{};
Bitmap* g_logic_blank = nullptr;  // the empty screen (the face tables own it)
constexpr Rect kLogicScreen{12, 33, 258, 120};
InstFace* g_scope2_face = nullptr;
Rect g_scope2_screen{};
Rect g_readouts[SCOPE2_READOUTS] = {};

const char* text_of(int n, const char* fallback) {
  const char* t = program_text(n);
  return t && t[0] ? t : fallback;
}

// The two texts are joined with nothing between them, so any separator the filter needs must be in
// the messages themselves.
std::string filter_of(int a, int b) { return std::string(text_of(a, "")) + text_of(b, ""); }

// The Save dialog with the proposed name; the chosen path with the
// extension put right ("" when cancelled).
std::string ask_save(int title, int f1, int f2, const char* ext, const std::string& proposed,
                     const DirSpec* dir) {
  FileSpec result{}, start{};
  if (dir) start.dir = *dir;
  const std::string filter = filter_of(f1, f2);
  if (!std_save_file(text_of(title, ""), dir ? &start : nullptr, proposed.c_str(), &result,
                     filter.c_str(), 0, ext))
    return "";
  char path[FS_PATH_SIZE];
  if (!fs_spec_path(&result, path)) return "";
  int changed = 0;
  const std::string name = instrument_file_name(path, ext, &changed);
  if (changed) app_message(MSGT_PROGRAM, MSG_EXTENSION_CHANGED, MSGS_INFO, name.c_str());
  return name;
}

// The last name is offered again as it stands; without one, "dp" and a missing message text give
// "untitled.dp".
std::string proposed_name(const std::string& last, const char* ext) {
  return last.empty() ? std::string(text_of(MSG_BODE_FILE_NAME, "untitled")) + "." + ext : last;
}

}  // namespace

void set_instrument_file_dirs(const DirSpec* word_patterns, const DirSpec* scope_data) {
  g_word_dir_set = word_patterns != nullptr;
  if (word_patterns) g_word_dir = *word_patterns;
  g_scope_dir_set = scope_data != nullptr;
  if (scope_data) g_scope_dir = *scope_data;
}

// ---- Word generator ----

void wgen_mode_pressed(Button* b) {
  word_generator().wgen_set_mode(b->value);
  mark_modified(1);
  // Choosing a mode also gets the simulation going: a paused one is resumed, and one with SimState
  // 0 is started if the service is there. In any other state it is left alone.
  if (simulation_paused()) pause_simulation(0);
  else if (SimState == 0 && app_services.start_simulation) app_services.start_simulation();
}

void wgen_word_pressed(Button* b) {
  // Button values count from 1 and words from 0, so button 1 selects word 0.
  word_generator().wgen_select_word(b->value - 1);
  if (Area* face = b->parent ? b->parent->parent : nullptr) a_damage_all(face);
}

void wgen_command_pressed(Button* b) {
  WordGenerator& g = word_generator();
  Area* face = b->parent ? b->parent->parent : nullptr;
  // Released before the dialogs, so that the early returns below cannot leave the button down.
  button_off(b);
  switch (b->value) {
    case 1:  // clr
      g.wgen_clear();
      mark_modified(1);
      break;
    case 2: {  // ld
      FileSpec chosen{}, start{};
      if (g_word_dir_set) start.dir = g_word_dir;
      const std::string filter = filter_of(MSG_WGEN_FILTER, MSG_ALL_FILES_FILTER);
      if (!std_open_file(text_of(MSG_WGEN_OPEN_TITLE, ""), g_word_dir_set ? &start : nullptr,
                         &chosen, filter.c_str(), 0, "dp"))
        return;
      char path[FS_PATH_SIZE];
      std::string why;
      if (!fs_spec_path(&chosen, path)) return;
      if (!wgen_load_pattern(path, &why)) {
        app_message(MSGT_PROGRAM, MSG_WGEN_PATTERN_BAD, MSGS_ERROR, path, why.c_str());
        return;
      }
      mark_modified(1);
      break;
    }
    case 3: {  // sv
      const std::string path = ask_save(MSG_WGEN_SAVE_TITLE, MSG_WGEN_FILTER, MSG_ALL_FILES_FILTER,
                                        "dp", proposed_name(wgen_pattern_name(), "dp"),
                                        g_word_dir_set ? &g_word_dir : nullptr);
      if (!path.empty()) wgen_save_pattern(path.c_str());
      break;
    }
  }
  if (face) a_damage_all(face);
}

void wgen_paint(InstFace* face) {
  const WordGenerator& g = word_generator();
  Font* f = face_font();
  if (!f) return;
  const int ink = pen_colour(face_colours.line);
  for (int k = 0; k < WGEN_BITS; ++k) {
    // The highest bit comes first, at x 14, and each lower one 25 further right.
    const char bit = (g.value >> (WGEN_BITS - 1 - k)) & 1 ? '1' : '0';
    a_text(face, 14 + 25 * k, 10, f, &bit, 1, ink);
  }
  char hex[8];
  // The mask and %02x give exactly the two digits that a_text is told to draw: 10 shows as 0a.
  std::snprintf(hex, sizeof hex, "%02x", g.value & 0xFF);
  a_text(face, 252, 8, f, hex, 2, ink);
}

// ---- Logic analyzer ----

namespace {

// Draws the segment twice: into the face bitmap, so that it survives a repaint, and straight onto
// the face when it is displayed, without waiting for one.
void logic_trace(int, int x0, int y0, int x1, int y1, int colour) {
  if (!g_logic_face) return;
  const POINT pts[2] = {{x0, y0}, {x1, y1}};
  if (GPort* port = gp_open_bitmap(g_logic_face->bitmap, nullptr)) {
    gp_polyline(port, pts, 2, pen_colour(colour));
    gp_close(port);
  }
  if (a_disp(g_logic_face)) a_polyline(g_logic_face, pts, 2, pen_colour(colour));
}

void logic_screen_clear() {
  if (!g_logic_face) return;
  Rect screen = kLogicScreen;
  // Copying the empty screen over the bitmap removes the traces stored there; a repaint alone
  // would bring them back.
  if (g_logic_blank) {
    if (GPort* port = gp_open_bitmap(g_logic_face->bitmap, nullptr)) {
      gp_copy_bitmap(port, screen.x, screen.y, g_logic_blank, nullptr);
      gp_close(port);
    }
  }
  if (a_disp(g_logic_face)) a_damage(g_logic_face, &screen);
}

void logic_levels_changed() {
  if (g_logic_face && a_disp(g_logic_face)) a_damage_all(g_logic_face);
}

}  // namespace

const Rect& logic_screen_rect() { return kLogicScreen; }

// A null face removes all three callbacks, so the analyzer stops drawing into a face that is gone.
// A null pattern keeps the earlier rectangle. The blank bitmap is only borrowed and must stay
// valid while bound.
void logic_face_bind(InstFace* face, const Rect* pattern, Bitmap* blank) {
  g_logic_face = face;
  g_logic_blank = blank;
  if (pattern) g_logic_pattern = *pattern;
  LogicAnalyzer& la = logic_analyzer();
  la.set_trace_output(face ? logic_trace : nullptr);
  la.set_clear_output(face ? logic_screen_clear : nullptr);
  la.set_changed_output(face ? logic_levels_changed : nullptr);
}

void logic_clear_pressed(Button* b) {
  button_off(b);
  logic_analyzer().logic_clear();
}

void logic_time_base_changed(Ctrl*, int) {
  logic_analyzer().logic_replay();
  mark_modified(1);
}

void logic_paint(InstFace* face) {
  const LogicAnalyzer& la = logic_analyzer();
  Font* f = face_font();
  if (!f) return;
  const int ink = pen_colour(face_colours.line);
  for (int i = 0; i < LOGIC_INPUTS; ++i) {
    // A level above 1 means there is no digit to show, so its place stays empty. Input 0 is
    // rightmost at 189, input 1 at 164.
    if (la.level(i) > 1) continue;
    const char c = la.level(i) ? '1' : '0';
    a_text(face, 189 - 25 * i, 10, f, &c, 1, ink);
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x", la.value() & 0xFF);
  a_text(face, 244, 9, f, hex, 2, ink);
  // The display around the pattern line (the line is drawn over it).
  if (g_logic_pattern.w > 0)
    a_fill_rect(face, &g_logic_pattern, pen_colour(face_colours.text_field));
}

// ---- Expanded oscilloscope ----

void scope2_face_bind(InstFace* face, const Rect* screen, const Rect* readouts) {
  g_scope2_face = face;
  if (screen) {
    g_scope2_screen = *screen;
    scope_expanded_view().set_screen(screen->w, screen->h);
  }
  // Copies SCOPE2_READOUTS rectangles, so the caller must supply that many but need not keep them.
  if (readouts) std::memcpy(g_readouts, readouts, sizeof g_readouts);
}

void scope2_reverse_pressed(Button* b) {
  button_off(b);
  scope_expanded_view().reverse();
  if (g_scope2_face) a_damage_all(g_scope2_face);
}

void scope2_save_pressed(Button* b) {
  button_off(b);
  // Asked before the dialog, so the user does not pick a name for nothing.
  if (!scope_has_samples()) {
    app_message(MSGT_PROGRAM, MSG_SCOPE_NOTHING_TO_SAVE, MSGS_INFO);
    return;
  }
  const std::string path =
      ask_save(MSG_SCOPE_SAVE_TITLE, MSG_SCOPE_FILTER, MSG_SCOPE_ALL_FILTER, "scp",
               proposed_name(scope_export_last(), "scp"), g_scope_dir_set ? &g_scope_dir : nullptr);
  if (path.empty()) return;
  const char* title = app_services.circuit_title ? app_services.circuit_title() : nullptr;
  scope_export(path.c_str(), title ? title : "");
}

void scope2_damage_readouts() {
  if (!g_scope2_face) return;
  for (const Rect& r : g_readouts)
    if (r.w > 0) a_damage(g_scope2_face, &r);
}

// The frame around the screen in the scheme's colour, and the readouts as
// the canvas last recorded its columns.
void scope2_paint(InstFace* face) {
  const Rect& s = g_scope2_screen;
  if (s.w > 0) {
    // One pixel outside the screen on each side, so the border covers no trace: a screen 100 wide
    // gets a frame 102 wide.
    const Rect frame{s.x - 1, s.y - 1, s.w + 2, s.h + 2};
    a_frame_rect(face, &frame, pen_colour(scope_expanded_view().colours().frame));
  }
  Font* f = readout_font();
  if (!f) return;
  // Taken once, so that all readouts come from the same state.
  const ScopeReadouts r = scope_expanded_view().readouts();
  for (int i = 0; i < SCOPE2_READOUTS; ++i) {
    const Rect& at = g_readouts[i];
    if (at.w <= 0) continue;
    const std::string t = ScopeExpandedView::readout_text(r, i);
    a_text(face, at.x + 4, at.y + 3, f, t.c_str(), int(t.size()), pen_colour(3));
  }
}
