// Read-only view of the windows for the test harness and the display.
#include "platform/user_introspect.h"
#include "platform/user_window.h"
#include "platform/user_wnd.h"

namespace {

UserWindowInfo info_of(const Wnd* w, int depth) {
  UserWindowInfo i{};
  i.hwnd = w->hwnd;
  // A window has either a parent or an owner here, never both: a child reports no owner, and a
  // top-level window reports no parent even though its internal parent link may be set.
  i.parent = user_is_child(w) ? w->parent->hwnd : nullptr;
  i.owner = user_is_child(w) ? nullptr : w->owner;
  i.class_name = w->cls ? w->cls->name : std::string();
  i.text = w->text;
  i.style = w->style;
  i.ex_style = w->ex_style;
  i.window_rect = user_window_screen_rect(w);
  i.client_rect = user_client_screen_rect(w);
  i.visible = user_is_visible(w);
  i.enabled = !(w->style & WS_DISABLED);
  i.depth = depth;
  i.z_index = 0;
  if (w->parent) {
    const auto& v = w->parent->children;
    // The z-order is not stored in the window; it is its position in the parent's child list,
    // front first.
    for (size_t k = 0; k < v.size(); k++)
      if (v[k] == w) i.z_index = (int)k;
  }
  return i;
}

void walk(const Wnd* w, int depth, std::vector<UserWindowInfo>& out) {
  for (const Wnd* c : w->children) {
    out.push_back(info_of(c, depth));
    walk(c, depth + 1, out);
  }
}

}  // namespace

std::vector<UserWindowInfo> user_enum_windows() {
  std::vector<UserWindowInfo> out;
  walk(user_desktop(), 0, out);
  return out;
}

bool user_window_info(HWND hwnd, UserWindowInfo* out) {
  Wnd* w = user_wnd(hwnd);
  // The desktop is refused, matching user_enum_windows, which lists only what lies below it.
  if (!w || w == user_desktop() || !out) return false;
  int depth = 0;
  // Counts the steps up to the top-level window, giving the same depth that walk assigns.
  for (const Wnd* p = w; user_is_child(p); p = p->parent) depth++;
  *out = info_of(w, depth);
  return true;
}

HWND user_window_at(POINT screen) { return WindowFromPoint(screen); }
