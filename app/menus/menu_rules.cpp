/*
 * Decides which circuit menu items are enabled. current_menu_state gathers focus, selection,
 * clipboard and restrictions into one MenuState, and the rule functions then answer from that
 * record alone without looking at a window. A record is a snapshot, so it must be taken afresh
 * once the focus or the selection has changed.
 */
#include "app/menus/menu_rules.h"

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "app/circuit/part_kinds.h"
#include "app/circuit/terminal.h"
#include "app/editing/clipboard_edit.h"
#include "app/editing/selection.h"
#include "app/models/model_record.h"
#include "app/options/circuit_options.h"
#include "app/topline/top_line.h"
#include "app/workspace/workspace.h"
#include "gprim/clip/clip.h"
#include "gprim/focus/focus.h"
#include "gprim/menu/menu.h"

int rule_c(const MenuState& s, int item) {
  if (s.focus == MF_NONE || s.focus == MF_TOP_LINE) return 0;
  if ((item == RI_ROTATE || item == RI_SUBCIRCUIT) && s.focus != MF_WORKSPACE) return 0;
  if (s.focus == MF_OTHER_LIBRARY && (item == RI_CUT || item == RI_DELETE)) return 0;
  return s.selected > 0 && !s.instrument_selected;
}

int rule_e(const MenuState& s, int item) {
  if (s.password_pending) return 0;
  // A text control goes before the selected elements: while it has the focus, its own clipboard
  // rule decides alone.
  if (s.text_focus) return s.text_allows;
  return rule_c(s, item);
}

int rule_p(const MenuState& s) {
  if (s.password_pending) return 0;
  if (s.text_focus) return s.text_allows;
  return (s.focus == MF_WORKSPACE || s.focus == MF_FIRST_LIBRARY) && s.clipboard_elements;
}

int rule_k(const MenuState& s, int page) {
  if (s.selected <= 0 || s.instrument_selected || !s.components_of_one_kind) return 0;
  switch (page) {
    case 1: return s.selected == 1;
    case 2:
      // Page 2 needs two or more parameters and a named model on every component; page 4 is
      // content with one parameter and one component without a named model.
      return s.kind_params > 1 && s.all_named_model && !(s.restrictions & RESTRICT_HIDE_VALUES);
    case 4:
      return s.kind_params > 0 && s.any_private_model && !(s.restrictions & RESTRICT_HIDE_VALUES);
    default: return 0;
  }
}

int rule_f(const MenuState& s) {
  return s.selected > 0 && !s.instrument_selected && s.components_of_one_kind && s.kind_terminals &&
         !(s.restrictions & RESTRICT_HIDE_FAULTS);
}

Area* focused_workspace() {
  Area* f = focus_get();
  if (!f) return nullptr;
  if (is_vyr_wnd(f) || is_top_line(f)) return f;
  return nullptr;
}

namespace {

int focus_kind(Area* w) {
  if (!w) return MF_NONE;
  if (is_top_line(w)) return MF_TOP_LINE;
  Area* first = app_services.first_library_window ? app_services.first_library_window() : nullptr;
  if (first && w == first) return MF_FIRST_LIBRARY;
  if (is_workspace(w)) return MF_WORKSPACE;
  // What is left can only be another library, because focused_workspace lets through nothing but
  // the top line and program windows.
  return MF_OTHER_LIBRARY;
}

bool has_named_model(Component* c) { return c->model && c->model->name && c->model->name[0]; }

bool has_terminals(Component* c) {
  for (Area* a = c->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a)) return true;
  return false;
}

}  // namespace

MenuState current_menu_state(int clip_command) {
  MenuState s{};
  s.password_pending = restriction_password_pending();
  s.restrictions = restriction_flags;
  Area* f = focus_get();
  if (f && clip_is_text(f)) {
    s.text_focus = 1;
    MenuSpec row{};
    row.flags = MK_COMMAND;
    // The control gives its answer by marking a menu row, so a throwaway row is passed and its
    // disabled flag read back.
    clip_enable_item(f, &row, clip_command);
    s.text_allows = !(row.flags & MF_ROW_DISABLED);
  }
  Area* w = focused_workspace();
  s.focus = focus_kind(w);
  s.clipboard_elements = clip_get() != nullptr;
  if (Area* held = clip_get()) clip_release(held);
  // Returning here leaves selected at 0, which makes rules C, K and F refuse.
  if (!w || s.focus == MF_TOP_LINE) return s;
  // -2 means that no component has been met yet. The first one sets the kind, and its parameter
  // count and terminals stand for the whole selection; rules K and F therefore trust them only
  // together with components_of_one_kind.
  int kind = -2;
  s.components_of_one_kind = 1;
  s.all_named_model = 1;
  for (Area* a = w->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a) || !is_selected(static_cast<Element*>(a))) continue;
    auto* e = static_cast<Element*>(a);
    s.selected++;
    if (app_services.is_instrument && app_services.is_instrument(e)) s.instrument_selected = 1;
    if (!is_component(e)) {
      s.components_of_one_kind = 0;
      continue;
    }
    auto* c = static_cast<Component*>(e);
    int k = get_component_kind(c);
    if (kind == -2) {
      kind = k;
      const ParamBlock* block = get_kind_params(k);
      s.kind_params = block ? block->count : 0;
      s.kind_terminals = has_terminals(c);
    } else if (k != kind) {
      s.components_of_one_kind = 0;
    }
    if (has_named_model(c)) continue;
    s.all_named_model = 0;
    s.any_private_model = 1;
  }
  // Both flags start at 1 and are only ever cleared by a selected element, so an empty selection
  // has to clear them here.
  if (!s.selected) s.components_of_one_kind = s.all_named_model = 0;
  return s;
}
