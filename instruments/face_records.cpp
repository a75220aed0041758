/*
 * Carries the placement of the instrument windows between circuit files and the screen. Reading
 * parses a line, then either moves the live window or stores the numbers in g_kept and g_order;
 * writing takes the live windows if the first instrument has a face, and those two tables
 * otherwise. The order of the records matters both ways, because applying one also restacks its
 * window.
 */
#include "instruments/face_records.h"

#include <cstring>

#include <vector>

#include "app/files/circuit_records.h"
#include "app/simulate/node_numbering.h"
#include "gprim/window/window.h"
#include "instruments/inst_face.h"
#include "instruments/instrument.h"
#include "instruments/instrument_faces.h"
#include "instruments/instrument_table.h"

namespace {

struct KeptFace {
  bool set = false;
  int x = 0, y = 0, hidden = 0;
};
// Indexed by instrument. A set entry is already listed in g_order, which therefore never outgrows
// INSTRUMENT_COUNT.
KeptFace g_kept[INSTRUMENT_COUNT];
int g_order[INSTRUMENT_COUNT];  // the kept positions in the order read
int g_order_count = 0;

std::string record(int index, int x, int y, int hidden) {
  char line[80];
  std::snprintf(line, sizeof line, "O%c %d %d %d\r\n", instrument_row(index)->face_letter, x, y,
                hidden ? 1 : 0);
  return line;
}

// The instrument index of a face window's face.
int face_index(Window* win) {
  if (!win || !is_instrument_face(win)) return -1;
  // The expanded scope is a second face of the oscilloscope, so it is matched apart from the loop
  // over one face per instrument.
  if (win->content == expanded_scope_face()) return INST_OSCILLOSCOPE;
  for (int i = 0; i < INSTRUMENT_COUNT; ++i)
    if (instrument_face(i) == win->content) return i;
  return -1;
}

}  // namespace

// The outputs are good only after a 1: *index is written before it is checked, and sscanf stores
// numbers as it meets them. "M 10 20 0" gives the index of M, then 10, 20 and 0.
int parse_face_record(const char* text, int* index, int* x, int* y, int* hidden) {
  if (!text || !text[0]) return 0;
  *index = instrument_index_of_letter(text[0]);
  if (*index < 0) return 0;
  return std::sscanf(text + 1, "%d %d %d", x, y, hidden) == 3;
}

std::string format_face_records() {
  std::string out;
  if (!instrument_face(0)) {
    for (int k = 0; k < g_order_count; ++k) {
      const KeptFace& f = g_kept[g_order[k]];
      out += record(g_order[k], f.x, f.y, f.hidden);
    }
    return out;
  }
  Area* parent = static_cast<Area*>(
      face_window(instrument_face(0)) ? face_window(instrument_face(0))->parent : nullptr);
  if (!parent) return out;
  // Child lists run from front to back: collect, then write from the back.
  std::vector<Window*> faces;
  for (Area* a = parent->children; a; a = static_cast<Area*>(a->next))
    if (win_is_a(a) && face_index(static_cast<Window*>(a)) >= 0)
      faces.push_back(static_cast<Window*>(a));
  for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
    Window* w = *it;
    // Only the face in use speaks for the oscilloscope.
    if (face_index(w) == INST_OSCILLOSCOPE && w->content != instrument_face(INST_OSCILLOSCOPE))
      continue;
    out += record(face_index(w), w->rect.x, w->rect.y, (w->flags & A_HIDDEN) != 0);
  }
  return out;
}

void apply_face_record(int index, int x, int y, int hidden) {
  if (index < 0 || index >= INSTRUMENT_COUNT) return;
  InstFace* face = instrument_face(index);
  Window* win = face ? face_window(face) : nullptr;
  if (!win) {
    // A repeated instrument keeps its first place in the order but takes the newest numbers: M, F,
    // M is kept as M, F with the last M's position.
    if (!g_kept[index].set) g_order[g_order_count++] = index;
    g_kept[index] = KeptFace{true, x, y, hidden};
    return;
  }
  a_move(win, x, y);
  a_constrain(win);
  win_restack(win);
  if (hidden) a_hide(win);
  else a_show(win);
}

void clear_face_records() {
  for (KeptFace& f : g_kept) f = KeptFace{};
  g_order_count = 0;
}

int read_face_record(Area* window, FILE* stream, int letter, int, int) {
  std::string rest;
  if (!read_record_line(stream, letter, &rest)) return 0;
  int index, x, y, hidden;
  if (!parse_face_record(rest.c_str(), &index, &x, &y, &hidden)) {
    const std::string why = "the face record \"O" +
                            rest.substr(0, rest.find_first_of("\r\n")).substr(0, 40) +
                            "\" names no instrument or holds fewer than three numbers";
    set_read_error_detail(why.c_str());
    return 0;
  }
  // A record read for a window other than the workspace is still checked, but it moves nothing and
  // counts as read.
  if (!get_circuit_workspace() || window == get_circuit_workspace())
    apply_face_record(index, x, y, hidden);
  return 1;
}

int write_face_records(Area*, FILE* stream) {
  const std::string text = format_face_records();
  return text.empty() || std::fputs(text.c_str(), stream) >= 0;
}
