// The enabling rules of the menu bar's circuit items, on a plain record of
// what the program's state is, so that each rule reads as written.
#pragma once
#include <cstdint>

struct Area;

enum MenuFocus {
  MF_NONE,  // no program window has the focus
  MF_WORKSPACE,  // the circuit or a subcircuit definition
  MF_TOP_LINE,
  MF_FIRST_LIBRARY,  // the circuit's subcircuit bin
  MF_OTHER_LIBRARY,
};

// Items of the rules.
enum MenuRuleItem { RI_CUT, RI_COPY, RI_PASTE, RI_DELETE, RI_ROTATE, RI_SUBCIRCUIT, RI_OTHER };

struct MenuState {
  int password_pending;
  int text_focus;  // a text control has the focus
  int text_allows;  // its clipboard rule for the item asked about
  int focus;  // MenuFocus
  int selected;  // elements selected in the focused window
  int instrument_selected;
  int components_of_one_kind;  // every selected element is a component of one kind
  int kind_params;  // that kind's parameter count
  int kind_terminals;  // that kind has terminals
  int all_named_model;  // every selected component uses a named model
  int any_private_model;  // at least one selected component has no named model
  int clipboard_elements;
  int32_t restrictions;
};

// Rule C for an item (RI_CUT .. RI_SUBCIRCUIT, RI_OTHER for the rest).
int rule_c(const MenuState& s, int item);
// Rule E for Cut, Copy and Delete.
int rule_e(const MenuState& s, int item);
// Rule P for Paste.
int rule_p(const MenuState& s);
// Rule K for a properties page (1 label, 2 model, 4 values).
int rule_k(const MenuState& s, int page);
// Rule F for Faults.
int rule_f(const MenuState& s);

// The state now (for the item's clipboard rule; CLIP_* of gprim/clip).
MenuState current_menu_state(int clip_command);
// The program window with the focus (a workspace, a definition, the top
// line or a library), else NULL.
Area* focused_workspace();
