// The circuit description's text and its window.
#include "app/description/description.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/files/circuit_records.h"
#include "app/program/sim_control.h"
#include "app/topline/progress.h"
#include "app/workspace/workspace.h"
#include "gprim/draw/font.h"
#include "gprim/textwin/xwin.h"

namespace {

constexpr int MSG_DESCRIPTION_TITLE = 157;
// System box, caption, sizing frame, floating.
constexpr int DESCRIPTION_WINDOW_FLAGS = 0x87;
constexpr int STATUS_LINES = 13;

// Kept apart from the string, so that an empty text taken from the window differs from no text at
// all, for which description_text gives NULL.
bool g_has_text = false;
std::string g_text;  // CR LF line ends
Window* g_window = nullptr;
Rect g_rect{0, 0, 0, 0};  // 0 x 0: none remembered

// The pane's '\n' line ends become CR LF, and back.
std::string to_crlf(const char* pane_text) {
  // A '\r' in the input is dropped and each '\n' writes its own pair, so "a\r\nb" comes out
  // unchanged instead of with a doubled '\r'.
  std::string out;
  for (const char* p = pane_text; *p; ++p) {
    if (*p == '\n') out += "\r\n";
    else if (*p != '\r') out += *p;
  }
  return out;
}

std::string to_lf(const std::string& text) {
  std::string out;
  // A CR LF pair gives one '\n', and so does a '\r' on its own; a lone '\n' passes through.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Never NULL: without a window or pane it is the empty string, so callers may look at the first
// character directly.
const char* window_text(Window* w) {
  XPane* pane = w ? xwin_pane(w) : nullptr;
  return pane ? xpane_get_text(pane) : "";
}

bool window_shown(Window* w) { return w && !(w->flags & A_HIDDEN); }

bool text_differs(Window* w) {
  const std::string now = to_crlf(window_text(w));
  return g_has_text ? now != g_text : !now.empty();
}

// Closing takes the text in; the window is then destroyed.
void close_window(Object* parent, void* value) {
  auto* w = static_cast<Window*>(parent);
  // The text is read from the pane, so it has to be taken before win_close_free; clearing g_window
  // keeps later calls from using the destroyed window.
  if (w == g_window) {
    take_description(w);
    g_window = nullptr;
  }
  win_close_free(parent, value);
}

Rect new_window_rect() {
  // A remembered rectangle wins. Otherwise the window takes the circuit window's origin and width,
  // or 400 wide at 0, 0, and 13 text lines of height: 208 for a font 16 high, 156 when no font
  // height is known.
  if (g_rect.w > 0 && g_rect.h > 0) return g_rect;
  Rect r{0, 0, 400, 0};
  if (Window* c = current_circuit_window()) r = Rect{c->rect.x, c->rect.y, c->rect.w, 0};
  Font* f = get_status_font();
  r.h = STATUS_LINES * (f && f->height > 0 ? f->height : 12);
  return r;
}

// The description entries of the services record.
void take_shown_text() {
  if (window_shown(g_window)) take_description(g_window);
}
int shown_service() { return window_shown(g_window) ? 1 : 0; }
Area* window_service() { return g_window; }
const char* text_service() {
  take_shown_text();
  return description_text();
}

}  // namespace

Window* description_window() { return g_window; }

// The pointer leads into g_text, so it holds only until the text is next replaced or cleared.
const char* description_text() { return g_has_text ? g_text.c_str() : nullptr; }

int set_description_text(const char* text) {
  try {
    // The copy is complete before anything changes: a failed allocation leaves the old text, and
    // text may even point into g_text itself.
    std::string copy = text ? text : "";
    g_text.swap(copy);
    g_has_text = text != nullptr;
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int show_description() {
  if (g_window) {
    a_show(g_window);
    win_restack(g_window);
    return 1;
  }
  Area* root = a_root_area();
  if (!root) return 0;
  // The rectangle is the window's; the text window is made from its inside.
  Rect r = new_window_rect();
  r.w = std::min(r.w, root->rect.w);
  int top, left, bottom, right;
  win_frame_size(DESCRIPTION_WINDOW_FLAGS, &top, &left, &bottom, &right);
  // The frame is taken off the outer rectangle, with at least 1 left each way. With a top of 20
  // and 4 on the other sides, 400 x 208 becomes 392 x 184, moved by 4 and 4.
  r = Rect{r.x + left, r.y + bottom, std::max(1, r.w - left - right),
           std::max(1, r.h - top - bottom)};
  std::string shown;
  try {
    shown = to_lf(g_has_text ? g_text : std::string());
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const char* title = program_text(MSG_DESCRIPTION_TITLE);
  g_window = xwin_create(&Window_class, &XPane_class, root, &r, shown.c_str(), title ? title : "",
                         DESCRIPTION_WINDOW_FLAGS);
  if (!g_window) return 0;
  win_set_close(g_window, close_window);
  return 1;
}

void take_description(Window* window) {
  if (!window) return;
  std::string now;
  try {
    // The conversion is the step that can run out of memory, so it comes before any state is
    // touched.
    now = to_crlf(window_text(window));
  } catch (const std::bad_alloc&) {
    return;  // the old text stays
  }
  // With no text before, an empty pane is no change. Both comparisons need the old text and
  // rectangle, so they come before the assignments below.
  const bool changed = g_has_text ? now != g_text : !now.empty();
  if (changed || !r_equal(&g_rect, &window->rect)) mark_modified(MODIFIED_CHANGED);
  g_text.swap(now);
  g_has_text = true;
  g_rect = window->rect;
}

void check_description_changed() {
  if (!window_shown(g_window)) return;
  // Compares without taking: the stored text and rectangle stay as they were.
  if (text_differs(g_window) || !r_equal(&g_rect, &g_window->rect)) mark_modified(MODIFIED_CHANGED);
}

void clear_description() {
  if (Window* w = g_window) {
    // Cleared before the window is destroyed, so that close_window, should it run for this window,
    // would not take back the text being discarded.
    g_window = nullptr;
    o_free(w);
  }
  g_text.clear();
  g_has_text = false;
  g_rect = Rect{0, 0, 0, 0};
}

int description_is_empty() {
  if (window_shown(g_window) && window_text(g_window)[0]) take_description(g_window);
  return !g_has_text || g_text.empty();
}

int description_line_count() {
  if (!g_has_text) return 0;
  // Lines are separators plus one: "a\r\nb" has 2, "a\r\n" also 2, and a text that is present but
  // empty has 1.
  int n = 1;
  for (size_t at = g_text.find("\r\n"); at != std::string::npos; at = g_text.find("\r\n", at + 2))
    n++;
  return n;
}

int description_line(char* buffer, int size, int i) {
  if (!g_has_text || i < 0 || size < 1) return 0;
  size_t start = 0;
  for (int k = 0; k < i; ++k) {
    size_t at = g_text.find("\r\n", start);
    if (at == std::string::npos) return 0;
    start = at + 2;
  }
  size_t end = g_text.find("\r\n", start);
  if (end == std::string::npos) end = g_text.size();
  const size_t n = std::min(end - start, size_t(size - 1));
  g_text.copy(buffer, n, start);
  buffer[n] = 0;
  return 1;
}

void description_window_state(Rect* rect, int* shown) {
  *shown = window_shown(g_window) ? 1 : 0;
  *rect = g_window ? g_window->rect : g_rect;
}

void set_description_window_state(const Rect* rect, int shown) {
  if (rect) g_rect = *rect;
  if (shown) {
    // An existing window is moved here; a new one picks up g_rect, set just above, through
    // new_window_rect, which falls back to the default for an empty size.
    if (g_window && rect && rect->w > 0 && rect->h > 0) win_move(g_window, rect);
    show_description();
  } else if (window_shown(g_window)) {
    // Taken before hiding, because the functions that refresh the text skip a hidden window.
    take_description(g_window);
    a_hide(g_window);
  }
}

void description_fill_services(AppServices* s) {
  s->description_take_text = take_shown_text;
  s->description_clear = clear_description;
  s->description_shown = shown_service;
  s->description_window = window_service;
  s->description_text = text_service;
  install_description_records();
}
