// The three subcircuit classes, the definition windows and the instances.
#include <algorithm>
#include <cstring>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/terminal.h"
#include "app/help/context_help.h"
#include "app/subcircuit/macro.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "gprim/core/internal_error.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/window/window.h"

namespace {

// Implements the classes behind subcircuits and manages the life of definitions and their
// instances. A definition is a workspace in a scroll pane under the root area, and its instances
// form a linked list that starts in the face. Creating, cloning, taking over and destroying
// instances change that list together with instance_count, and the two must agree because the
// definition goes when its last instance does. Contacts fill numbered slots of the face, and the
// entries computed from them become the terminals of the instances. The field shown records which
// instance the open window stands for.
constexpr char kModule[] = "macro";

// ---- MacroFace ----------------------------------------------------------------

void (*g_workspace_destroy)(Object*) = nullptr;

// However the definition goes (its window closed for good, the program's
// end), its instances no longer name it.
void face_destroy(Object* obj) {
  auto* face = static_cast<MacroFace*>(obj);
  // The next link is read first because the loop clears it in the node it leaves. With face null,
  // a later icon_destroy finds no definition to unlink from or to free.
  for (MacroIcon* i = face->first_instance; i;) {
    MacroIcon* next = i->next_instance;
    i->face = nullptr;
    i->next_instance = nullptr;
    i = next;
  }
  face->first_instance = nullptr;
  face->instance_count = 0;
  face->shown = nullptr;
  face->window = nullptr;
  face->frame = nullptr;
  // The contacts are children and go with it; their slots must not be
  // written back into the face while it is being destroyed.
  for (MacroContact*& c : face->contacts)
    if (c) {
      // contact_destroy tests this pointer, so clearing it also prevents a recomputation of
      // entries for each contact that goes.
      c->face = nullptr;
      c = nullptr;
    }
  // The inherited destroy comes last because the loops above still read the face.
  if (g_workspace_destroy) g_workspace_destroy(obj);
}

void face_class_init(ClassRec* rec) {
  workspace_class_init(rec);
  // The base init must have filled the record by now: its destroy is saved here so that
  // face_destroy can pass control on to it, and is then replaced.
  g_workspace_destroy = rec->destroy;
  rec->destroy = face_destroy;
}

// ---- MacroIcon ----------------------------------------------------------------

void unlink_instance(MacroIcon* icon) {
  MacroFace* face = icon->face;
  if (!face) return;
  // The walk goes over links rather than nodes, so taking out the head and taking out a middle
  // node are the same assignment. The count drops only when the icon was found in the list, which
  // keeps it equal to the list's length.
  for (MacroIcon** p = &face->first_instance; *p; p = &(*p)->next_instance)
    if (*p == icon) {
      *p = icon->next_instance;
      face->instance_count--;
      break;
    }
  // The window must not go on standing for an instance that has left the definition.
  if (face->shown == icon) {
    face->shown = nullptr;
    if (face->frame) a_hide(face->frame);
  }
  icon->face = nullptr;
  icon->next_instance = nullptr;
}

void icon_destroy(Object* obj) {
  auto* icon = static_cast<MacroIcon*>(obj);
  // Kept in a local because unlink_instance clears the icon's own pointer, and the count is tested
  // after that.
  MacroFace* face = icon->face;
  free_macro_node_arrays(icon);
  unlink_instance(icon);
  element_destroy(obj);
  // With two instances, destroying one leaves the count at 1 and the definition stays; destroying
  // the other brings it to 0 and the window goes too.
  if (face && face->instance_count <= 0) destroy_definition_window(face);
}

Object* icon_clone(Object* obj) {
  auto* icon = static_cast<MacroIcon*>(obj);
  // The copy has to join a definition's list, so an instance without one is an internal error.
  if (!icon->face) internal_error("", kModule, __LINE__);
  auto* copy = static_cast<MacroIcon*>(element_clone(obj));
  if (!copy) return nullptr;
  copy->face = icon->face;
  std::memcpy(copy->name, icon->name, sizeof copy->name);
  // Numbering, host and counter belong to one occurrence. If the node arrays were shared, both
  // icons would hand them to free_macro_node_arrays when destroyed.
  copy->numbering = MacroNumbering{};
  copy->host = nullptr;
  copy->counter = 0;
  copy->flags &= ~E_SELECTED;
  // The copy shares the definition instead of duplicating it. It goes to the head of the list and
  // is counted, so the definition outlives the original for as long as the copy exists.
  copy->next_instance = icon->face->first_instance;
  icon->face->first_instance = copy;
  icon->face->instance_count++;
  return copy;
}

void icon_picture(MacroIcon* icon, GPort* port) {
  const int pen = PEN_INVERT;
  // The margins of 3 at the sides and 2 above and below leave room for the terminal stubs. An icon
  // of 78 by 24 has a frame of 72 by 20, the inner size that the entry calculations use.
  Rect frame{3, 2, icon->rect.w - 6, icon->rect.h - 4};
  gp_frame_rect(port, &frame, pen);
  const int n = int(std::strlen(icon->name));
  if (part_font && n) {
    const int w = f_text_width(part_font, icon->name, n);
    // Centres the name: in an icon 78 wide, a name 30 wide starts at (78 - 30) / 2 = 24.
    gp_text(port, (icon->rect.w - w) / 2, (icon->rect.h - part_font->height) / 2, part_font,
            icon->name, n, pen);
  }
  if (!icon->face) return;
  for (const TermEntry& e : icon->face->entries) {
    // A side of 0 marks an unused slot.
    if (!e.side) continue;
    const int dx = dir_dx(e.side), dy = dir_dy(e.side);
    // A short stub from the frame out to the terminal's point.
    gp_line(port, e.x - 2 * dx, e.y - 2 * dy, e.x, e.y, pen);
  }
}

void icon_draw(Area* area, int) {
  auto* icon = static_cast<MacroIcon*>(area);
  if (area->port) icon_picture(icon, area->port);
  element_draw_tail(icon);
}

void inner_mark(Element* e) {
  // This rectangle begins one unit inside the frame of icon_picture, at 4,3 against 3,2, so
  // marking the icon leaves its outline alone.
  Rect r{4, 3, e->rect.w - 8, e->rect.h - 6};
  if (e->port && e->port->begin_count) gp_fill_rect(e->port, &r, PEN_INVERT);
  else a_fill_rect(e, &r, PEN_INVERT);
}

void icon_selected(Element* e, int) { inner_mark(e); }

void icon_context_help(Element*) { help_context(MACRO_HELP_CONTEXT); }

void icon_open(Element* e) { open_macro_window(e); }

// ---- MacroContact -------------------------------------------------------------

void contact_destroy(Object* obj) {
  auto* c = static_cast<MacroContact*>(obj);
  MacroFace* face = c->face;
  c->face = nullptr;
  element_destroy(obj);
  if (face && c->index >= 0 && c->index < MACRO_SLOTS && face->contacts[c->index] == c) {
    // The slot must be empty before compute_entries runs, since that reads the contacts. The
    // rebuild then removes the terminal of this index from the instances, along with its wire.
    face->contacts[c->index] = nullptr;
    compute_entries(face);
    rebuild_instance_terminals(face);
  }
}

// Contacts are not copied.
Object* contact_clone(Object*) { return nullptr; }

void contact_draw(Area* area, int) {
  auto* c = static_cast<MacroContact*>(area);
  if (area->port) {
    Rect r{0, 0, area->rect.w, area->rect.h};
    gp_frame_rect(area->port, &r, PEN_INVERT);
  }
  element_draw_tail(c);
}

}  // namespace

// The static record gives the base, the init function, the size and the name; face_class_init adds
// the destroy method when the class is initialised.
FocusClass MacroFace_class = {{{&WorkSpace_class, face_class_init, sizeof(MacroFace), "MacroFace",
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

namespace {
// The records below need these addresses, while the bodies come after the records because they use
// the completed classes.
void icon_class_init(ClassRec* rec);
void contact_class_init(ClassRec* rec);
}  // namespace

ElementClass MacroIcon_class = {{{&Element_class, icon_class_init, sizeof(MacroIcon), "MacroIcon",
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
                                nullptr,
                                nullptr,
                                nullptr};
ElementClass MacroContact_class = {{{&Element_class, contact_class_init, sizeof(MacroContact),
                                     "MacroContact", nullptr, nullptr, nullptr, nullptr, 0},
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr},
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};

namespace {
void icon_class_init(ClassRec* rec) {
  // The base init goes first so that the assignments below override what it sets. icon_destroy
  // calls element_destroy by name, so no inherited pointer has to be saved here.
  element_class_init(rec);
  auto* c = static_cast<ElementClass*>(rec);
  rec->destroy = icon_destroy;
  rec->clone = icon_clone;
  c->draw = icon_draw;
  c->selected = icon_selected;
  c->open = icon_open;
  c->context_help = icon_context_help;
  // Saving an instance can also write its definition, right after the instance's own record.
  c->save = macro_icon_save;
}
void contact_class_init(ClassRec* rec) {
  element_class_init(rec);
  auto* c = static_cast<ElementClass*>(rec);
  rec->destroy = contact_destroy;
  // A slot of the face holds one contact, so a contact yields no copy.
  rec->clone = contact_clone;
  c->draw = contact_draw;
  c->save = macro_contact_save;
}
}  // namespace

// Null and an area without a class both give 0, so callers can pass a parent or a search result
// unchecked.
int is_macro_face(Area* a) { return a && a->cls && cl_is_a(a->cls, &MacroFace_class); }
int is_macro_icon(Area* a) { return a && a->cls && cl_is_a(a->cls, &MacroIcon_class); }
int is_macro_contact_element(Area* a) {
  return a && a->cls && cl_is_a(a->cls, &MacroContact_class);
}

// Null means that the element is not an instance; an instance that has lost its definition is
// reported as an internal error instead.
MacroFace* macro_of_component(Element* instance) {
  if (!is_macro_icon(instance)) return nullptr;
  auto* icon = static_cast<MacroIcon*>(instance);
  if (!icon->face) internal_error("", kModule, __LINE__);
  return icon->face;
}

void* get_macro_host(Element* instance) {
  return is_macro_icon(instance) ? static_cast<MacroIcon*>(instance)->host : nullptr;
}

Window* get_macro_window(Area* area) {
  // The climb starts at the area itself, so a face finds its own window. The result is also null
  // for a definition that has only a pane.
  for (Area* a = area; a; a = a->parent)
    if (is_macro_face(a)) return static_cast<MacroFace*>(a)->window;
  return nullptr;
}

Area* get_window_content(Window* window) {
  if (!window || !window->pane) return nullptr;
  // A face is a kind of workspace, so this finds definitions too, which face_window_closed relies
  // on.
  for (Area* a = window->pane->children; a; a = static_cast<Area*>(a->next))
    if (is_workspace(a)) return a;
  return nullptr;
}

// ---- Definitions --------------------------------------------------------------

MacroFace* find_macro(const char* name) { return find_other_macro(name, nullptr); }

// Names must match exactly, including case. Excluding other lets a newly read definition look for
// the one it replaces while both carry the same name.
MacroFace* find_other_macro(const char* name, MacroFace* other) {
  Area* root = a_root_area();
  if (!root || !name) return nullptr;
  for (Area* a = root->children; a; a = static_cast<Area*>(a->next)) {
    MacroFace* c = macro_face_in(a);
    if (c && c != other && std::strcmp(c->name, name) == 0) return c;
  }
  return nullptr;
}

MacroFace* macro_face_in(Area* frame) {
  Area* pane = nullptr;
  // A definition stands under the root either in a window or, without a display, directly in its
  // pane; both cases lead to the pane whose children are searched.
  if (win_is_a(frame)) pane = static_cast<Window*>(frame)->pane;
  else if (frame && o_is_a(frame, &ScrollPane_class)) pane = frame;
  for (Area* c = pane ? pane->children : nullptr; c; c = static_cast<Area*>(c->next))
    if (is_macro_face(c)) return static_cast<MacroFace*>(c);
  return nullptr;
}

namespace {
void face_window_closed(Object* parent, void*) {
  Window* w = win_is_a(parent) ? static_cast<Window*>(parent) : nullptr;
  Area* content = w ? get_window_content(w) : nullptr;
  // Closing ends the showing only: the face and its instances remain, and open_macro_window can
  // show it again.
  if (content && is_macro_face(content)) close_macro_window(static_cast<MacroFace*>(content));
}
}  // namespace

MacroFace* make_definition_window(const Rect* rect, const char* name, MacroFace* old) {
  Rect r = *rect;
  if (r.w < MACRO_WINDOW_MIN_W) {
    // Half of the added width goes to the left, which keeps the centre: a rectangle 40 too narrow
    // moves left by 20 and grows by 40.
    r.x -= (MACRO_WINDOW_MIN_W - r.w) / 2;
    r.w = MACRO_WINDOW_MIN_W;
  }
  return make_definition_window_sized(&r, r.w, r.h, name, old);
}

// Builds the pane, the workspace in it and the window around it, in that order because each step
// needs the one before. The result is hidden until an instance is opened. Null means that the pane
// or the workspace could not be made.
MacroFace* make_definition_window_sized(const Rect* pane_rect, int fw, int fh, const char* name,
                                        MacroFace* old) {
  Area* root = a_root_area();
  if (!root) return nullptr;
  Rect r = *pane_rect;
  r.w = std::max(r.w, 4);
  r.h = std::max(r.h, 4);
  ScrollPane* pane = spane_create(&ScrollPane_class, root, &r);
  if (!pane) return nullptr;
  // Heights count upwards, so this y lines up the top edges: with a pane 160 high and a workspace
  // 400 high, y is -240, and -240 + 400 = 160.
  Rect wr{0, r.h - std::max(fh, 4), std::max(fw, 4), std::max(fh, 4)};
  auto* face = static_cast<MacroFace*>(create_vyr_wnd(&MacroFace_class, pane, &wr));
  if (!face) {
    o_free(pane);
    return nullptr;
  }
  face->words[0] = face->words[1] = 0;
  std::snprintf(face->name, sizeof face->name, "%s", name ? name : "");
  // These sizes hold until layout_icon computes others or an old definition's sizes are taken
  // over.
  face->icon_w = MACRO_ICON_W;
  face->icon_h = MACRO_ICON_H;
  a_show(face);
  constexpr int FLAGS =
      WF_ORDINARY | WF_SYSBOX | 0x200 | WF_VSCROLL | WF_HSCROLL | WF_THICK | WF_CAPTION;
  // Without a platform window (a run without a display) the pane alone
  // holds the definition.
  Window* w = win_create(&Window_class, pane, FLAGS);
  if (w) {
    w->pane = pane;
    win_set_limits(w, 4, 4, 0x7FFF, 0x7FFF);
    win_set_title(w, face->name);
    win_set_close(w, face_window_closed);
  }
  face->window = w;
  // The frame is the outermost area, the one to show, hide and free, whether or not there is a
  // window.
  face->frame = w ? static_cast<Area*>(w) : pane;
  a_hide(face->frame);
  take_over_definition(face, old);
  return face;
}

void take_over_definition(MacroFace* face, MacroFace* old) {
  // Taking over from itself would join the end of the list to its own head.
  if (!old || old == face) return;
  face->icon_w = old->icon_w;
  face->icon_h = old->icon_h;
  face->shown = old->shown;
  // The old instances go behind any that the face already has, and each is pointed at its new
  // definition.
  MacroIcon** tail = &face->first_instance;
  while (*tail) tail = &(*tail)->next_instance;
  *tail = old->first_instance;
  face->instance_count += old->instance_count;
  for (MacroIcon* i = face->first_instance; i; i = i->next_instance) i->face = face;
  // The old face must give up its list before it is destroyed, or face_destroy would clear the
  // links of instances that now belong here.
  old->first_instance = nullptr;
  old->instance_count = 0;
  old->shown = nullptr;
  // The icon size came from the old definition but the contacts are the new one's, so the entries
  // are worked out afresh. Instances lose terminals that have no contact here.
  compute_entries(face);
  rebuild_instance_terminals(face);
}

void destroy_definition_window(MacroFace* face) {
  if (!face) return;
  Area* frame = face->frame;
  if (frame) o_free(frame);
  else o_free(face);
}

// ---- Instances ----------------------------------------------------------------

MacroIcon* make_instance(Area* parent, int x, int y, const char* name, const TermEntry* entries,
                         MacroFace* face) {
  // A copy is needed because normalise_entries writes into its array. The caller's array must hold
  // MACRO_SLOTS entries, and it counts only when no face is given.
  TermEntry given[MACRO_SLOTS];
  if (entries) {
    std::memcpy(given, entries, sizeof given);
    normalise_entries(given, 72, 20);
  }
  const bool made = face == nullptr;
  if (made) {
    Rect r{0, 0, 320, 160};
    face = make_definition_window(&r, name, nullptr);
    if (!face) return nullptr;
    if (entries) {
      const int ww = face->rect.w, wh = face->rect.h;
      for (int i = 0; i < MACRO_SLOTS; i++) {
        if (!given[i].side) continue;
        // Scales a place on the icon up to the workspace, then steps back 2 from the contact's
        // centre to its corner. In a workspace 320 wide, x 39 gives 36 * 320 / 72 - 2 = 158.
        make_contact(face, (given[i].x - 3) * ww / 72 - 2, (given[i].y - 2) * wh / 20 - 2,
                     given[i].side, i);
      }
    }
    compute_entries(face);
  }
  Rect r{x, y, face->icon_w, face->icon_h};
  auto* icon = static_cast<MacroIcon*>(
      create_element(&MacroIcon_class, parent, &r, face->entries, MACRO_SLOTS));
  if (!icon) {
    if (face->instance_count == 0) destroy_definition_window(face);
    return nullptr;
  }
  icon->face = face;
  std::snprintf(icon->name, sizeof icon->name, "%s", face->name);
  icon->next_instance = face->first_instance;
  face->first_instance = icon;
  face->instance_count++;
  if (!made) rebuild_instance_terminals(face);
  return icon;
}

void close_macro_window(MacroFace* face) {
  if (!face || !face->frame) return;
  Area* anchor = face->shown;
  if (!(face->frame->flags & A_HIDDEN)) sgroup(face->frame, anchor);
  // Cleared even if the window was already hidden, so that no occurrence is traced through a
  // closed definition.
  face->shown = nullptr;
}

void open_macro_window(Element* instance) {
  MacroFace* face = macro_of_component(instance);
  if (!face || !face->frame) return;
  // Without a restriction hook, opening is allowed.
  if (app_services.restriction_allows && !app_services.restriction_allows(0x2)) return;
  auto* icon = static_cast<MacroIcon*>(instance);
  const bool hidden = face->frame->flags & A_HIDDEN;
  if (face->shown == icon && !hidden) return;
  // A window stands for one occurrence at a time, so the previous one is closed first.
  if (face->shown && !hidden) close_macro_window(face);
  face->shown = icon;
  // Linking follows shown to find the devices of this occurrence, so shown must be set before this
  // call.
  link_macro_devices(nullptr);
  sgroup(face->frame, instance);
  if (face->flags & MACRO_FLAG_REROUTE) {
    // The flag is set when a definition is read from a file; clearing it makes this pass over the
    // wires happen once.
    face->flags &= ~MACRO_FLAG_REROUTE;
    for (Area* a = face->children; a; a = static_cast<Area*>(a->next)) {
      if (!is_element(a)) continue;
      for (Area* t = a->children; t; t = static_cast<Area*>(t->next)) {
        WireRec* w = is_terminal(t) ? own_wire(static_cast<Terminal*>(t)) : nullptr;
        if (!w) continue;
        int x0, y0, x1, y1;
        terminal_point(w->ends[0], &x0, &y0);
        terminal_point(w->ends[1], &x1, &y1);
        // Ends at 10,40 and 90,40 that face each other's opposite way count as straight and keep
        // their route; if the second were at 90,50 the wire would be rerouted.
        const bool straight =
            (x0 == x1 || y0 == y1) && dir_opposite(w->ends[0]->side) == w->ends[1]->side;
        if (!straight) reroute_wire(w);
      }
    }
  }
}
