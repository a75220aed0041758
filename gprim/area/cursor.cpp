// The cursor by shape number: the current shape, the last nonzero shape
// shown, a stack of saved shapes and the busy state.
#include "gprim/area/cursor.h"

#include "gprim/core/internal_error.h"
#include "platform/user_cursor.h"
#include "platform/user_types.h"

namespace {
constexpr const char* MOD = "t_shape";

struct ShapeState {
  int current = T_SHAPE_ARROW;
  int last_nonzero = T_SHAPE_ARROW;
  int stack[T_SHAPE_STACK_SIZE] = {};
  int depth = 0;
  int busy = 0;
  HCURSOR shown = nullptr;
};

ShapeState& st() {
  static ShapeState s;
  return s;
}

// The platform cursor a shape stands for: a system shape or a resource name.
struct ShapeSource {
  LPCSTR system;  // IDC_* of a system cursor, or NULL
  const char* name;  // the program's cursor resource, or NULL
};

ShapeSource shape_source(int shape) {
  switch (shape) {
    case -1: return {IDC_ARROW, nullptr};
    case -2: return {IDC_WAIT, nullptr};
    case -3: return {nullptr, "SIGHTCUR"};
    case -4: return {IDC_IBEAM, nullptr};
    case 1: return {nullptr, "MOVECUR"};
    case 2:
    case 5:
    case 18: return {IDC_SIZENWSE, nullptr};
    case 3:
    case 4: return {IDC_SIZENESW, nullptr};
    case 13: return {nullptr, "ARROWUPCUR"};
    case 14: return {nullptr, "ARROWDNCUR"};
    case 15: return {nullptr, "SCROLLVCUR"};
    case 16: return {nullptr, "SCROLLHCUR"};
    case 17: return {nullptr, "SCROLLHVCUR"};
    case 19: return {nullptr, "CONNECTCUR"};
    default: return {IDC_ICON, nullptr};
  }
}

// Shows the platform cursor of a shape (NULL hides it).
void show(int shape) {
  HCURSOR c = t_shape_handle(shape);
  st().shown = c;
  SetCursor(c);
}
}  // namespace

HCURSOR t_shape_handle(int shape) {
  if (shape == T_SHAPE_NONE) return nullptr;
  ShapeSource src = shape_source(shape);
  // System cursors come with no instance; the program's own cursors are
  // registered by name with the window manager, which finds them by name.
  if (src.system) return LoadCursorA(nullptr, src.system);
  // A cursor resource that is missing shows the arrow rather than no cursor.
  HCURSOR c = LoadCursorA(nullptr, src.name);
  return c ? c : LoadCursorA(nullptr, IDC_ARROW);
}

int t_shape_set(int shape) {
  ShapeState& s = st();
  int before = s.last_nonzero;
  if (shape == s.current) return before;
  s.current = shape;
  if (shape == T_SHAPE_NONE) {
    show(T_SHAPE_NONE);
    return before;
  }
  show(s.busy ? T_SHAPE_WAIT : shape);
  s.last_nonzero = shape;
  return before;
}

void t_shape_push(int shape) {
  ShapeState& s = st();
  if (s.depth >= T_SHAPE_STACK_SIZE) internal_error("t_shape_push: stack full", MOD, __LINE__);
  s.stack[s.depth++] = s.current;
  t_shape_set(shape);
}

void t_shape_pop() {
  ShapeState& s = st();
  if (s.depth <= 0) internal_error("t_shape_pop: stack empty", MOD, __LINE__);
  t_shape_set(s.stack[--s.depth]);
}

void t_shape_busy_on() {
  ShapeState& s = st();
  s.busy = 1;
  // Shown at once even when the wait shape is already the current one.
  s.current = T_SHAPE_WAIT;
  show(T_SHAPE_WAIT);
  s.last_nonzero = T_SHAPE_WAIT;
}

void t_shape_busy_off() {
  ShapeState& s = st();
  s.busy = 0;
  // Forced: with the arrow asked for while busy, the wait cursor would
  // otherwise stay on the screen.
  s.current = T_SHAPE_ARROW;
  show(T_SHAPE_ARROW);
  s.last_nonzero = T_SHAPE_ARROW;
}

int t_shape_current() { return st().current; }
int t_shape_busy() { return st().busy; }
int t_shape_depth() { return st().depth; }
HCURSOR t_shape_cursor() { return st().shown; }

void t_shape_reset() {
  ShapeState& s = st();
  s = ShapeState{};
  show(T_SHAPE_ARROW);
}
