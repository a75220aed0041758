// The area tree: the Area and HostArea classes, linking areas into their
// parents' child lists, walking the tree and the process-wide marks (root,
// running area).
#include <cstring>

#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/draw/port.h"

namespace {
// Running modal loops form a stack linked through RunFrame::outer. The frames belong to their
// callers, and the running area is the one held by the innermost frame.
struct TreeState {
  Area* root = nullptr;
  RunFrame* frames = nullptr;  // innermost first
};
TreeState& ts() {
  static TreeState s;
  return s;
}

// Default colours of areas: foreground black, background white.
constexpr int DEFAULT_FOREGROUND = 0;
constexpr int DEFAULT_BACKGROUND = 15;

ListNode* as_node(Area* a) { return a; }

// The do-nothing defaults of the draw, highlight and colours slots.
void area_nop_draw(Area*, int) {}
void area_nop_colours(Area*, GPort*) {}
Area* as_area(ListNode* n) { return static_cast<Area*>(n); }
}  // namespace

AreaClass Area_class = {
    {&ListNode_class, area_class_init, sizeof(Area), "Area", nullptr, nullptr, nullptr, nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};
AreaClass HostArea_class = {{&Area_class, host_area_class_init, sizeof(HostArea), "HostArea",
                             nullptr, nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};

void area_class_init(ClassRec* rec) {
  object_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  rec->destroy = area_destroy;
  rec->clone = area_clone;
  rec->check = area_check;
  rec->cursor = nullptr;
  c->event = area_event;
  // Both slots share this one function because area_has_own_draw and area_has_own_highlight tell
  // an area without drawing of its own by comparing against its address.
  c->draw = area_nop_draw;
  c->highlight = area_nop_draw;
  c->hit = area_hit;
  c->outline = nullptr;
  c->cover = nullptr;
  c->colours = area_nop_colours;
}

void host_area_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  c->draw = area_nop_draw;
  c->colours = host_area_colours;
}

// As a_colours_chain runs from the root down, a host nearer to the drawn area overrides the port
// area and colours set by the hosts above it.
void host_area_colours(Area* area, GPort* port) {
  port->area = area;
  gp_set_colours(port, DEFAULT_FOREGROUND, DEFAULT_BACKGROUND);
}

int area_event(Area*, Event*) { return 0; }

// The point is in the area's own frame and the far edges are excluded: an area 10 wide takes x
// from 0 to 9, and one of zero width takes none.
int area_hit(Area* area, int x, int y) {
  return x >= 0 && y >= 0 && x < area->rect.w && y < area->rect.h;
}

int area_has_own_draw(const Area* a) {
  auto* c = static_cast<AreaClass*>(a->cls);
  return c->draw && c->draw != area_nop_draw;
}
int area_has_own_highlight(const Area* a) {
  auto* c = static_cast<AreaClass*>(a->cls);
  return c->highlight && c->highlight != area_nop_draw;
}

void area_check_arg(Area* area, const char* module, int line) {
  if (!area) internal_error("NULL area", module, line);
  o_check(area, &Area_class, module, line);
}

// The area is hidden and unregistered while still linked, then its children go, and only then is
// it unlinked. The child loop relies on each child's destruction orphaning it, which moves the
// head of this list on.
void area_destroy(Object* obj) {
  auto* area = static_cast<Area*>(obj);
  if (!area_hidden(area)) a_hide(area);
  a_forget_current(area);
  if (area->flags & A_REGISTERED) a_ticks(area, 0);
  while (area->children) o_free(area->children);
  a_orphan(area);
  // Modal loops may still be running on this area. Their frames stay stacked for area_pop_running,
  // but must not keep a pointer to freed memory.
  for (RunFrame* f = ts().frames; f; f = f->outer)
    if (f->area == area) f->area = nullptr;
  if (ts().root == area) ts().root = nullptr;
  // Destroyed while open (from inside its own drawing): the port belongs to
  // whoever opened it and is left to them.
  area->port = nullptr;
  ListNode_class.destroy(obj);
}

// The copy comes back hidden, at the head of the child list the original is in, or as NULL when it
// or a descendant cannot be copied.
Object* area_clone(Object* obj) {
  auto* area = static_cast<Area*>(obj);
  auto* copy = static_cast<Area*>(o_new(area->cls));
  if (!copy) return nullptr;
  copy->rect = area->rect;
  // A_REGISTERED must not be carried over: the copy was never registered through a_ticks, yet
  // area_destroy would unregister it.
  copy->flags = (area->flags & ~A_HIGHLIGHTED & ~A_REGISTERED) | A_HIDDEN;
  if (area->parent) a_add(copy, area->parent);
  for (Area* c = area->children; c; c = as_area(c->next)) {
    // A child copied through area_clone is first added at the head of the original's list, behind
    // the loop's position, so the walk does not meet it. a_append then moves it under the new
    // parent, keeping the order: A, B gives A, B.
    auto* cc = static_cast<Area*>(o_copy(c));
    if (!cc) {
      o_free(copy);
      return nullptr;
    }
    a_append(cc, copy);
    // The copied child arrives hidden. Clearing the flag is enough, as its new parent is itself
    // still hidden.
    if (!area_hidden(c)) cc->flags &= ~A_HIDDEN;
  }
  return copy;
}

int area_check(Object* obj) {
  auto* area = static_cast<Area*>(obj);
  if (area->parent && (!area->parent->cls || !cl_is_a(area->parent->cls, &Area_class))) return 0;
  if (area->port && !gp_valid(area->port)) return 0;
  return 1;
}

Area* a_root_area() { return ts().root; }
void a_set_root_area(Area* root) {
  if (root) area_check_arg(root, "a_root", __LINE__);
  ts().root = root;
}
Area* a_running_area() { return ts().frames ? ts().frames->area : nullptr; }
void a_set_running_area(Area* area) {
  if (ts().frames) ts().frames->area = area;
}
void area_push_running(RunFrame* frame, Area* area) {
  frame->area = area;
  frame->outer = ts().frames;
  ts().frames = frame;
}
void area_pop_running(RunFrame* frame) {
  if (ts().frames != frame) internal_error("modal loops ended out of order", "e_run", __LINE__);
  ts().frames = frame->outer;
}
RunFrame* area_run_frames() { return ts().frames; }

Area* a_create(AreaClass* cls, Area* parent, const Rect* rect) {
  if (!cls || !rect) internal_error("a_create: NULL argument", "a_create", __LINE__);
  cl_check(cls, &Area_class, "a_create", __LINE__);
  if (parent) area_check_arg(parent, "a_create", __LINE__);
  auto* area = static_cast<Area*>(o_new(cls));
  if (!area) return nullptr;
  area->rect = *rect;
  area->flags = A_HIDDEN | A_SENSITIVE;
  if (parent) a_add(area, parent);
  return area;
}

Area* a_orphan(Area* area) {
  area_check_arg(area, "a_orphan", __LINE__);
  a_forget_current(area);
  if (Area* p = area->parent) {
    p->children = as_area(l_delete(as_node(p->children), as_node(area)));
    area->parent = nullptr;
  }
  return area;
}

// A NULL after puts the area at the head, which is the top of the stacking order: e_hit tries
// children from the head, and earlier siblings cover later ones. The result is the parent's list
// head, not necessarily the inserted area.
Area* a_insert(Area* area, Area* parent, Area* after) {
  area_check_arg(area, "a_insert", __LINE__);
  area_check_arg(parent, "a_insert", __LINE__);
  if (after == area) internal_error("a_insert: behind itself", "a_insert", __LINE__);
  // The area may already be in this parent's list, so it is unlinked before being linked again.
  a_orphan(area);
  if (after && after->parent != parent)
    internal_error("a_insert: not a child", "a_insert", __LINE__);
  parent->children = as_area(l_insert(as_node(parent->children), as_node(after), as_node(area)));
  area->parent = parent;
  return parent->children;
}

Area* a_add(Area* area, Area* parent) { return a_insert(area, parent, nullptr); }

Area* a_append(Area* area, Area* parent) {
  area_check_arg(area, "a_append", __LINE__);
  area_check_arg(parent, "a_append", __LINE__);
  a_orphan(area);
  parent->children = as_area(l_append(as_node(parent->children), as_node(area)));
  area->parent = parent;
  return parent->children;
}

void a_shift(Area* area, Area* parent, Area* after) {
  area_check_arg(area, "a_shift", __LINE__);
  area_check_arg(parent, "a_shift", __LINE__);
  if (after && (after->parent != parent || after == area))
    internal_error("a_shift: not a child of the new parent", "a_shift", __LINE__);
  // With children A, B, C, shifting B behind A changes nothing, so the hide and show are saved.
  if (area->parent == parent && as_area(l_prev(as_node(parent->children), as_node(area))) == after)
    return;
  int x, y;
  // This must come before a_insert, while the old ancestors still define the place. The area keeps
  // its spot in the root's frame: at (5,5) in a parent at (10,10), it becomes (-5,15) in a parent
  // at (20,0).
  a_get_position(area, parent, &x, &y);
  int was_visible = !area_hidden(area);
  if (was_visible) a_hide(area);
  a_insert(area, parent, after);
  area->rect.x = x;
  area->rect.y = y;
  if (was_visible) a_show(area);
}

void a_free(Area* area) {
  area_check_arg(area, "a_free", __LINE__);
  while (area->children) o_free(area->children);
}

Area* a_root(Area* area) {
  area_check_arg(area, "a_root", __LINE__);
  while (area->parent) area = area->parent;
  return area;
}

Area* a_head(Area* area) {
  area_check_arg(area, "a_head", __LINE__);
  return area->parent ? area->parent->children : area;
}

// One step of a preorder walk: the first child, else the next sibling of the area or of its
// nearest ancestor that has one. A root holding A (with child A1) and B is visited as root, A, A1,
// B, then NULL. A walk started inside a subtree runs on beyond it.
Area* a_traverse(Area* area) {
  area_check_arg(area, "a_traverse", __LINE__);
  if (area->children) return area->children;
  for (Area* a = area; a; a = a->parent)
    if (a->next) return as_area(a->next);
  return nullptr;
}

int a_is_child(Area* area, Area* other) {
  area_check_arg(area, "a_is_child", __LINE__);
  if (!other) return 0;
  for (Area* a = area; a; a = a->parent)
    if (a == other) return 1;
  return 0;
}

int area_shown_chain(const Area* area) {
  for (const Area* a = area; a; a = a->parent)
    if (area_hidden(a)) return 0;
  return 1;
}

// Being unhidden up to the top is not enough: a tree whose top is not the current root area is not
// displayed.
int a_disp(Area* area) {
  area_check_arg(area, "a_disp", __LINE__);
  if (!area_shown_chain(area)) return 0;
  Area* top = area;
  while (top->parent) top = top->parent;
  return top == ts().root;
}

Area* a_find_ancestor(Area* area, ClassRec* cls) {
  if (!cls) internal_error("a_find_ancestor: NULL class", "env", __LINE__);
  for (Area* a = area; a; a = a->parent)
    if (o_is_a(a, cls)) return a;
  return nullptr;
}

Area* a_host(Area* area) { return a_find_ancestor(area, &HostArea_class); }

// The root does not count, whatever its handle. The class test must precede the cast, because hwnd
// belongs to HostArea.
int a_is_window(Area* area) {
  return area && area != ts().root && area->parent && o_is_a(area, &HostArea_class) &&
         static_cast<HostArea*>(area)->hwnd != nullptr;
}
