// Reading, writing and applying the circuit window's geometry.
#include "app/files/window_geometry_record.h"

#include <cstdlib>
#include <string>

#include "app/description/description.h"
#include "app/files/circuit_records.h"
#include "gprim/area/area.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/window/window.h"

namespace {

// workspace_geometry adds these margins to the pane's rect and apply_workspace_geometry takes them
// off again, so both must use the same values or the window would shift with each save and load. A
// pane at 10, 20 of size 200 by 100 is stored as 9, 5, 218, 133.
constexpr int GROW_LEFT = 1, GROW_DOWN = 15, GROW_W = 18, GROW_H = 33;
constexpr int MIN_SIZE = 4;

// Tells values that came from a file apart from the zeros g_read starts with.
bool g_have_read = false;
WindowGeometry g_read{};  // the values of the last Z record read

// The pane the workspace is seen through: the window's scroll pane, else
// the workspace's parent inside the window, else the workspace itself.
Area* pane_of(Window* win, Area* ws) {
  if (win->pane) return win->pane;
  if (ws->parent && ws->parent != win) return ws->parent;
  return ws;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The line is read and parsed before the window is looked at, so a Z record met while reading into
// another area still has its numbers checked and then counts as read without moving anything.
int read_geometry(Area* window, FILE* stream, int letter, int, int) {
  std::string rest;
  if (!read_record_line(stream, letter, &rest)) return 0;
  WindowGeometry g;
  if (!parse_geometry_record(rest.c_str(), &g)) {
    set_read_error_detail("the window record \"Z\" holds fewer than 14 numbers");
    return 0;
  }
  if (window != get_circuit_workspace()) return 1;  // only the circuit's window has one
  g_read = g;
  g_have_read = true;
  apply_workspace_geometry(window, g);
  // The description window goes where the circuit's window has it.
  if (Window* win = win_of(window); win && win->parent)
    set_description_window_state(&g.description, g.description_shown);
  return 1;
}

// The live geometry goes first; the values last read serve only when the workspace has no window.
// With neither, no record is written and the result is still 1.
int write_geometry(Area* window, FILE* stream) {
  WindowGeometry g;
  if (!workspace_geometry(window, &g)) {
    if (!g_have_read) return 1;
    g = g_read;
  }
  // The longest record is 151 characters: "Z 0 ", twelve numbers of up to 11 characters with a
  // space after each, the flag and CR LF.
  char line[300];
  return format_geometry_record(g, line, sizeof line) && std::fputs(line, stream) >= 0;
}

const RecordOwner g_owner = {read_geometry, write_geometry};

}  // namespace

int parse_geometry_record(const char* text, WindowGeometry* out) {
  long v[14];
  const char* p = text;
  // v[0] is the leading 0: a number must stand there, but its value is dropped. The caller's
  // struct is filled only once all 14 have parsed, so a failed parse leaves it as it was.
  for (long& x : v) {
    char* end = nullptr;
    x = std::strtol(p, &end, 10);
    if (end == p || x < -0x7FFFFFFFL || x > 0x7FFFFFFFL) return 0;
    p = end;
  }
  out->window = Rect{int(v[1]), int(v[2]), int(v[3]), int(v[4])};
  out->workspace = Rect{int(v[5]), int(v[6]), int(v[7]), int(v[8])};
  out->description = Rect{int(v[9]), int(v[10]), int(v[11]), int(v[12])};
  out->description_shown = v[13] != 0;
  return 1;
}

int format_geometry_record(const WindowGeometry& g, char* out, int size) {
  const int n =
      std::snprintf(out, size_t(size), "Z 0 %d %d %d %d %d %d %d %d %d %d %d %d %d\r\n", g.window.x,
                    g.window.y, g.window.w, g.window.h, g.workspace.x, g.workspace.y, g.workspace.w,
                    g.workspace.h, g.description.x, g.description.y, g.description.w,
                    g.description.h, g.description_shown ? 1 : 0);
  // snprintf returns the length the whole text needs, so n equal to size already means the last
  // character was cut off.
  return n > 0 && n < size;
}

int workspace_geometry(Area* ws, WindowGeometry* out) {
  Window* win = ws ? win_of(ws) : nullptr;
  if (!win) return 0;
  Area* pane = pane_of(win, ws);
  Rect r;
  if (win->parent) a_get_rect(pane, win->parent, &r);
  else a_get_rect(pane, a_root(pane), &r);
  out->window = Rect{r.x - GROW_LEFT, r.y - GROW_DOWN, r.w + GROW_W, r.h + GROW_H};
  out->workspace = ws->rect;
  int shown = 0;
  description_window_state(&out->description, &shown);
  out->description_shown = shown;
  return 1;
}

void apply_workspace_geometry(Area* ws, const WindowGeometry& g) {
  Window* win = ws ? win_of(ws) : nullptr;
  if (!win || !win->parent) return;
  Area* pane = pane_of(win, ws);
  const Rect stored{g.window.x + GROW_LEFT, g.window.y + GROW_DOWN, g.window.w - GROW_W,
                    g.window.h - GROW_H};
  Rect now;
  a_get_rect(pane, win->parent, &now);
  // The window moves and sizes so that its pane lands on the stored rect,
  // kept to a usable size inside the parent.
  const Rect& parent = win->parent->rect;
  // The window takes on the difference between the pane's stored and present rect: with a window
  // 300 wide, a pane 260 wide and 280 stored, it becomes 320. The size is settled first because
  // the limits for x and y depend on it.
  Rect r = win->rect;
  r.w = clamp(r.w + stored.w - now.w, MIN_SIZE, parent.w > MIN_SIZE ? parent.w : MIN_SIZE);
  r.h = clamp(r.h + stored.h - now.h, MIN_SIZE, parent.h > MIN_SIZE ? parent.h : MIN_SIZE);
  r.x = clamp(r.x + stored.x - now.x, 0, parent.w - r.w > 0 ? parent.w - r.w : 0);
  r.y = clamp(r.y + stored.y - now.y, 0, parent.h - r.h > 0 ? parent.h - r.h : 0);
  if (r.x != win->rect.x || r.y != win->rect.y || r.w != win->rect.w || r.h != win->rect.h)
    win_move(win, &r);
  if (pane == ws) return;
  // Measured again because the limits can leave the pane at another size than the stored one. With
  // a stored pane height of 100, 80 now and a workspace y of -50, the workspace goes to -70.
  a_get_rect(pane, win->parent, &now);
  // The workspace's top keeps its distance from the pane's top.
  const int y = g.workspace.y + (now.h - stored.h);
  // A stored size of 0 or less is not applied; the workspace keeps the one it has.
  const int w = g.workspace.w > 0 ? g.workspace.w : ws->rect.w;
  const int h = g.workspace.h > 0 ? g.workspace.h : ws->rect.h;
  if (o_is_a(pane, &ScrollPane_class)) {
    spane_place_content(static_cast<ScrollPane*>(pane), g.workspace.x, y, w, h);
  } else {
    Rect place{g.workspace.x, y, w, h};
    a_shape(ws, &place);
  }
}

void install_geometry_record() { set_record_owner(RG_GEOMETRY, &g_owner); }

void remove_geometry_record() { set_record_owner(RG_GEOMETRY, nullptr); }

void forget_window_geometry() {
  g_have_read = false;
  g_read = WindowGeometry{};
}
