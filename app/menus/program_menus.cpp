/*
 * Defines the program's menus as tables of rows, each pairing an update function, which sets the
 * row's enabled state and sometimes its text, with a command function that does the work. Updates
 * mostly ask the rules on a fresh MenuState; commands go to the text control with the focus first,
 * where the item applies to text, and otherwise to the focused program window. The message number
 * of a row is also its identity, used to pick its rule or page and to find it from outside.
 * localise must fill in the texts and group titles before the tables are handed out, and the parts
 * bins are listed by a callback instead of fixed rows.
 */
#include "app/menus/program_menus.h"

#include <cstdint>
#include <cstring>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/description/description.h"
#include "app/editing/clipboard_edit.h"
#include "app/editing/selection.h"
#include "app/files/app_message.h"
#include "app/files/circuit_commands.h"
#include "app/help/context_help.h"
#include "app/menus/hot_keys.h"
#include "app/menus/menu_rules.h"
#include "app/options/circuit_options.h"
#include "app/options/options_dialogs.h"
#include "app/print/print_circuit.h"
#include "app/program/sim_control.h"
#include "app/program/start_up.h"
#include "app/topline/power_switch.h"
#include "app/topline/top_line.h"
#include "app/wires/wire.h"
#include "app/workspace/workspace.h"
#include "engine/analysis/run.h"
#include "gprim/area/cursor.h"
#include "gprim/clip/clip.h"
#include "gprim/dialog/std_about.h"
#include "gprim/focus/focus.h"
#include "gprim/menu/menu.h"
#include "gprim/print/print.h"
#include "gprim/window/input_translate.h"
#include "gprim/window/window.h"

namespace {

constexpr int MSG_NOTHING_SELECTED = 45;
constexpr int MSG_RESUME = 54;
// 228 is also the message number of the Pause row in circuit_menu, so the row is still found under
// it while it shows the resume text.
constexpr int MSG_PAUSE = 228;
constexpr int MSG_CANNOT_CUT = 287;
constexpr int MSG_NOT_IN_WORKSPACE = 289;
constexpr int MSG_ROTATE_TOP_LINE = 290;
constexpr int MSG_CANNOT_DELETE = 313;
constexpr int MSG_REVERT = 670;
constexpr int MSG_NOT_AVAILABLE = 820;

void say(int n) { app_message(MSGT_PROGRAM, n, MSGS_INFO); }

// ---- Helpers ---------------------------------------------------------------------
Area* text_control() {
  // Edit commands ask this first, so that a text control with the focus gets the command instead
  // of the circuit's elements.
  Area* f = focus_get();
  return f && clip_is_text(f) ? f : nullptr;
}

template <class Fn>
void each_selected(Area* w, Fn fn) {
  for (Area* a = w ? w->children : nullptr; a;) {
    // The next sibling is fetched before the call, so fn may unlink or destroy the element it is
    // given.
    Area* next = static_cast<Area*>(a->next);
    if (is_element(a) && is_selected(static_cast<Element*>(a))) fn(static_cast<Element*>(a));
    a = next;
  }
}

Element* first_selected(Area* w) {
  Element* found = nullptr;
  each_selected(w, [&](Element* e) {
    // The walk cannot be stopped early, so later elements must not replace the first one found.
    if (!found) found = e;
  });
  return found;
}

WireRec* first_selected_wire(Area* w) {
  for (Area* a = w ? w->children : nullptr; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a)) continue;
    // Wires are reached through the terminals of the elements, not as children of the window. The
    // wire's own selection counts here, whether or not the element it is joined to is selected.
    for (Area* t = a->children; t; t = static_cast<Area*>(t->next))
      if (is_terminal(t)) {
        WireRec* wire = static_cast<Terminal*>(t)->wire;
        if (wire && wire_is_selected(wire)) return wire;
      }
  }
  return nullptr;
}

// The class record of an element is an ElementClass, which adds the open and properties handlers.
// Either handler may be null, so callers test it before the call; e itself must not be null.
ElementClass* element_class(Element* e) { return reinterpret_cast<ElementClass*>(e->cls); }

// ---- Update functions ----------------------------------------------------------
void always(MenuSpec* row, void*, MenuItem*) { menu_item_enable(row, 1); }
void if_file(MenuSpec* row, void*, MenuItem*) { menu_item_enable(row, circuit_has_file()); }
void if_printer(MenuSpec* row, void*, MenuItem*) { menu_item_enable(row, print_available()); }

int item_of(int msg) {
  switch (msg) {
    case 2: return RI_CUT;
    case 3: return RI_COPY;
    case 311: return RI_DELETE;
    case 8: return RI_ROTATE;
    case 5: return RI_SUBCIRCUIT;
    // Items without a special case in rule_c end here.
    default: return RI_OTHER;
  }
}
int clip_of(int msg) {
  switch (msg) {
    case 2: return CLIP_CUT;
    case 3: return CLIP_COPY;
    case 305: return CLIP_PASTE;
    // Delete, message 311, lands here: for a text control it means clearing the selected text.
    default: return CLIP_CLEAR;
  }
}

void rule_e_update(MenuSpec* row, void*, MenuItem*) {
  // Cut, Copy and Delete share this function; the row's message number picks both the clipboard
  // question for a text control and the item for the element rule.
  menu_item_enable(row, rule_e(current_menu_state(clip_of(row->msg)), item_of(row->msg)));
}
void rule_p_update(MenuSpec* row, void*, MenuItem*) {
  menu_item_enable(row, rule_p(current_menu_state(CLIP_PASTE)));
}
void rule_c_update(MenuSpec* row, void*, MenuItem*) {
  menu_item_enable(row, rule_c(current_menu_state(CLIP_COPY), item_of(row->msg)));
}
void select_all_update(MenuSpec* row, void*, MenuItem*) {
  Area* w = focused_workspace();
  // The top line can be the focused window too but has no elements to select, hence the extra
  // is_vyr_wnd test.
  menu_item_enable(row, text_control() || (w && is_vyr_wnd(w)));
}
// The three properties rows differ only in message number: 9 gives page 1, 4 gives page 2, and 14
// falls through to page 4.
int page_of(int msg) { return msg == 9 ? 1 : msg == 4 ? 2 : 4; }
void rule_k_update(MenuSpec* row, void*, MenuItem*) {
  MenuState s = current_menu_state(CLIP_COPY);
  int page = page_of(row->msg);
  // A selection of more than one goes to the properties dialog.
  bool reachable = s.selected > 1 ? app_services.properties_dialog != nullptr : true;
  // The reachable test matters for pages 2 and 4 only, since rule_k already limits page 1 to a
  // single selected element.
  menu_item_enable(row, rule_k(s, page) && reachable);
}
void rule_f_update(MenuSpec* row, void*, MenuItem*) {
  // A dialog that no module has installed leaves its row disabled, even when the rule itself would
  // allow the command.
  menu_item_enable(row, rule_f(current_menu_state(CLIP_COPY)) && app_services.faults_dialog);
}
void subcircuit_update(MenuSpec* row, void*, MenuItem*) {
  menu_item_enable(
      row, rule_c(current_menu_state(CLIP_COPY), RI_SUBCIRCUIT) && app_services.make_subcircuit);
}
void open_update(MenuSpec* row, void*, MenuItem*) {
  Area* w = focused_workspace();
  Element* e = first_selected(w);
  // e is tested first because element_class reads through it; it is null when there is no window
  // or nothing is selected. Open works on exactly one element whose class has an open handler.
  menu_item_enable(row, e && count_selected(w) == 1 && element_class(e)->open);
}
void wire_update(MenuSpec* row, void*, MenuItem*) {
  menu_item_enable(row,
                   first_selected_wire(focused_workspace()) && app_services.choose_wire_colour);
}
bool run_showing() { return SimState != SIMSTATE_IDLE; }
void activate_update(MenuSpec* row, void*, MenuItem*) {
  // Activate is available while idle or paused, and disabled while a run is actually going on.
  menu_item_enable(row, !run_showing() || simulation_paused());
}
void running_update(MenuSpec* row, void*, MenuItem*) { menu_item_enable(row, run_showing()); }
void pause_update(MenuSpec* row, void*, MenuItem*) {
  menu_item_enable(row, run_showing());
  // The text follows the pause state at each update, matching cmd_pause, which toggles that same
  // state. Without a message the row keeps the text it had.
  const char* t = program_text(simulation_paused() ? MSG_RESUME : MSG_PAUSE);
  if (t) row->text = t;
}
void description_update(MenuSpec* row, void*, MenuItem*) {
  menu_item_enable(row, app_services.description_window != nullptr);
}

// ---- File ----------------------------------------------------------------------
void cmd_new(MenuSpec*, void*, MenuItem*) { new_circuit(); }
void cmd_open(MenuSpec*, void*, MenuItem*) { open_circuit_dialog(); }
void cmd_save(MenuSpec*, void*, MenuItem*) { save_circuit_command(); }
void cmd_save_as(MenuSpec*, void*, MenuItem*) { save_circuit_as(); }
void cmd_revert(MenuSpec*, void*, MenuItem*) {
  // The row is enabled for any circuit with a file, so an unmodified one is caught here and the
  // command quietly does nothing.
  if (!circuit_modified() || !circuit_has_file()) return;
  if (!msg_ok_cancel(MSG_REVERT)) return;
  // The path goes into a local buffer, so it does not depend on the circuit that is about to be
  // replaced.
  char path[FS_PATH_SIZE];
  if (!current_circuit_path(path)) return;
  // The reverting mark must cover the whole open call and be taken off afterwards, or later opens
  // would also count as reverts.
  set_circuit_reverting(1);
  open_circuit_path(path);
  set_circuit_reverting(0);
}
void cmd_print(MenuSpec*, void*, MenuItem*) { print_circuit_command(); }
void cmd_print_setup(MenuSpec*, void*, MenuItem*) { print_setup(); }
void cmd_exit(MenuSpec*, void*, MenuItem*) { exit_program(); }
// Other programs are never started from here.
void cmd_not_available(MenuSpec*, void*, MenuItem*) { say(MSG_NOT_AVAILABLE); }

// ---- Edit ----------------------------------------------------------------------
void cmd_cut(MenuSpec*, void*, MenuItem*) {
  if (Area* t = text_control()) return clip_cut(t);
  Area* w = focused_workspace();
  // Commands check for themselves what their row's update has checked, because program_menu_run
  // calls them without looking at the enabled state.
  if (!w || is_top_line(w) || !count_selected(w)) return say(MSG_CANNOT_CUT);
  // Unlike Delete, Cut passes 0 for the question and so removes the selection without asking.
  delete_selection(w, 0, 1);
}
void cmd_copy(MenuSpec*, void*, MenuItem*) {
  if (Area* t = text_control()) return clip_copy(t);
  if (Area* w = focused_workspace(); w && !is_top_line(w)) clipboard_copy(w);
}
void cmd_paste(MenuSpec*, void*, MenuItem*) {
  if (Area* t = text_control()) return clip_paste(t);
  if (Area* w = focused_workspace(); w && !is_top_line(w)) clipboard_paste(w);
}
void cmd_delete(MenuSpec*, void*, MenuItem*) {
  if (Area* t = text_control()) return clip_clear(t);
  Area* w = focused_workspace();
  if (!w || is_top_line(w) || !count_selected(w)) return say(MSG_CANNOT_DELETE);
  delete_selection(w, 1, 0);  // asks message 51 first
}
void cmd_select_all(MenuSpec*, void*, MenuItem*) {
  if (Area* t = text_control()) return clip_select_all(t);
  Area* w = focused_workspace();
  if (!w || !is_vyr_wnd(w)) return;
  focus_set(w);
  for (Area* a = w->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a)) select_element(static_cast<Element*>(a), 1);
}
void cmd_grab(MenuSpec*, void*, MenuItem*) { ip_start_grab(); }

// ---- Circuit -------------------------------------------------------------------
void cmd_activate(MenuSpec*, void*, MenuItem*) {
  t_shape_busy_on();
  // From a pause, Activate lifts the pause and also asks for a restart, whereas cmd_pause only
  // lets the run go on. When a run is going on unpaused, neither branch applies and nothing
  // happens.
  if (simulation_paused()) {
    pause_simulation(0);
    SimState = SIMSTATE_RESTART;
  } else if (!run_showing()) {
    start_simulation();
  }
  t_shape_busy_off();
}
void cmd_stop(MenuSpec*, void*, MenuItem*) { stop_simulation(); }
void cmd_pause(MenuSpec*, void*, MenuItem*) {
  if (!simulation_paused()) pause_simulation(1);
  else pause_simulation(0);
}
void cmd_properties(MenuSpec* row, void*, MenuItem*) {
  Area* w = focused_workspace();
  int page = page_of(row->msg);
  if (!w || !count_selected(w)) return say(MSG_NOTHING_SELECTED);
  // Several elements go to the shared dialog of the installed service; a single one is handled by
  // its own class, which may have no properties handler.
  if (count_selected(w) > 1) {
    if (app_services.properties_dialog) app_services.properties_dialog(w, page);
    return;
  }
  Element* e = first_selected(w);
  if (element_class(e)->properties) element_class(e)->properties(e, page, w);
}
void cmd_open_element(MenuSpec*, void*, MenuItem*) {
  Area* w = focused_workspace();
  Element* e = first_selected(w);
  if (!e) return say(MSG_NOTHING_SELECTED);
  if (element_class(e)->open) element_class(e)->open(e);
  else if (element_class(e)->properties) element_class(e)->properties(e, 7, w);
}
void cmd_rotate(MenuSpec*, void*, MenuItem*) {
  Area* w = focused_workspace();
  // The top line is tested before the empty selection so that it gets its own message.
  if (w && is_top_line(w)) return say(MSG_ROTATE_TOP_LINE);
  if (!w || !count_selected(w)) return say(MSG_NOTHING_SELECTED);
  rotate_selection(w);
}
void cmd_faults(MenuSpec*, void*, MenuItem*) {
  if (Area* w = focused_workspace(); w && app_services.faults_dialog) app_services.faults_dialog(w);
}
void cmd_subcircuit(MenuSpec*, void*, MenuItem*) {
  Area* w = focused_workspace();
  // The libraries also count as focused program windows, so only is_workspace keeps them out here.
  if (!w || !is_workspace(w)) return say(MSG_NOT_IN_WORKSPACE);
  if (app_services.make_subcircuit) app_services.make_subcircuit(w);
}
void cmd_wire_colour(MenuSpec*, void*, MenuItem*) {
  WireRec* wire = first_selected_wire(focused_workspace());
  if (wire && app_services.choose_wire_colour) app_services.choose_wire_colour(wire);
}
void cmd_display(MenuSpec*, void*, MenuItem*) { display_options_dialog(); }
void cmd_analysis(MenuSpec*, void*, MenuItem*) { analysis_options_dialog(); }

// ---- Window and Help -------------------------------------------------------------
void cmd_arrange(MenuSpec*, void*, MenuItem*) {
  if (app_services.layout_windows) app_services.layout_windows();
}
void cmd_circuit_window(MenuSpec*, void*, MenuItem*) {
  if (Window* w = current_circuit_window()) a_show(w);
  if (WorkSpace* ws = get_current_workspace()) focus_set(ws);
}
void cmd_description(MenuSpec*, void*, MenuItem*) { show_description(); }
// The Window menu's parts bins: one row per bin with a window, the row's
// context its bin index.
constexpr int BIN_TITLES = 24, FIRST_BIN_TITLE = 646, FIRST_BIN_ITEM = 692;

int bin_count() {
  // Both services must be installed before any bin counts. A count of 0 therefore also keeps
  // bin_window from calling a null parts_bin_window.
  return app_services.parts_bin_count && app_services.parts_bin_window
             ? app_services.parts_bin_count()
             : 0;
}
Area* bin_window(int index) {
  return index >= 0 && index < bin_count() ? app_services.parts_bin_window(index) : nullptr;
}
int bin_from(int index) {
  // Bins may lack a window, so the indexes in the menu can have gaps; -1 means that no bin from
  // index onward has one.
  for (int i = index; i < bin_count(); i++)
    if (bin_window(i)) return i;
  return -1;
}
const char* bin_item_text(Area* window) {
  const char* title = o_is_a(window, &Window_class) ? static_cast<Window*>(window)->title : nullptr;
  if (!title) return "";
  // Titles and item texts are two message runs in the same order, so a window titled with message
  // 648 gets item text 694. An unknown title, or one whose item text is empty, is shown as it
  // stands.
  for (int i = 0; i < BIN_TITLES; i++) {
    const char* t = program_text(FIRST_BIN_TITLE + i);
    if (t && t[0] && std::strcmp(t, title) == 0) {
      const char* item = program_text(FIRST_BIN_ITEM + i);
      if (item && item[0]) return item;
    }
  }
  return title;
}
// The context holds the index itself, converted to a pointer and back; it must never be
// dereferenced.
int bin_index(const MenuSpec* row) { return int(reinterpret_cast<intptr_t>(row->context)); }
void bin_update(MenuSpec* row, void*, MenuItem*) {
  const int i = bin_index(row);
  Area* w = bin_window(i);
  menu_item_enable(
      row, w && !(restriction_flags & (i == 0 ? RESTRICT_FIRST_LIBRARY : RESTRICT_OTHER_BINS)));
  // The mark is only set, never cleared: bin_rows gives the copy fresh flags each time, so no old
  // mark can remain.
  if (w && !(w->flags & A_HIDDEN)) row->flags |= MF_ROW_CHECKED;
}
void cmd_open_bin(MenuSpec* row, void*, MenuItem*) {
  if (app_services.open_parts_bin && bin_window(bin_index(row)))
    app_services.open_parts_bin(bin_index(row));
}
int32_t bin_rows(MenuSpec* copy, void*, int32_t cookie, int) {
  // The cookie is the bin index to search from, and the result is the next cookie, with 0 for the
  // end. With windows for bins 0, 2 and 3 the cookies run 0, 2, 3 and the last call returns 0.
  const int i = bin_from(cookie);
  if (i < 0) {
    // No bin: the list shows nothing but a separator.
    copy->flags = MK_SEPARATOR;
    return 0;
  }
  copy->flags = MK_COMMAND;
  copy->text = bin_item_text(bin_window(i));
  copy->update = bin_update;
  copy->command = cmd_open_bin;
  copy->context = reinterpret_cast<void*>(intptr_t(i));
  const int next = bin_from(i + 1);
  // 0 can safely mean the end, because a following bin has an index of at least 1.
  return next < 0 ? 0 : next;
}

void cmd_help(MenuSpec*, void*, MenuItem*) { context_help(0); }
void cmd_help_index(MenuSpec*, void*, MenuItem*) { help_context(HELP_TOPIC_INDEX); }
void cmd_about(MenuSpec*, void*, MenuItem*) { std_about(); }

// ---- Tables --------------------------------------------------------------------
constexpr MenuSpec row(int text, int key, MenuRowFn update, MenuRowFn command) {
  // The first number becomes the row's msg, by which program_menu_row finds it; the text pointer
  // stays null until the tables are localised.
  return MenuSpec{MK_COMMAND, nullptr, int16_t(text), int16_t(key), update, command, {}, nullptr};
}
constexpr MenuSpec sep() {
  return MenuSpec{MK_SEPARATOR, nullptr, 0, 0, nullptr, nullptr, {}, nullptr};
}
// Loops over a table stop only at this row, so every table must finish with it.
constexpr MenuSpec end() { return MenuSpec{MK_END, nullptr, 0, 0, nullptr, nullptr, {}, nullptr}; }

// The tables are not const: localising and the update functions write texts and flags into the
// rows themselves.
MenuSpec file_menu[] = {
    row(308, 506, always, cmd_new),
    row(57, 507, always, cmd_open),
    sep(),
    row(59, 509, always, cmd_save),
    row(55, 510, always, cmd_save_as),
    sep(),
    row(67, 511, if_file, cmd_revert),
    sep(),
    row(12, 512, if_printer, cmd_print),
    row(81, 514, always, cmd_print_setup),
    sep(),
    row(13, 517, always, cmd_exit),
    sep(),
    row(688, 689, always, cmd_not_available),
    end(),
};
MenuSpec edit_menu[] = {
    row(2, 539, rule_e_update, cmd_cut),
    row(3, 540, rule_e_update, cmd_copy),
    row(305, 541, rule_p_update, cmd_paste),
    row(311, 542, rule_e_update, cmd_delete),
    row(309, 543, select_all_update, cmd_select_all),
    sep(),
    row(673, 674, always, cmd_grab),
    row(310, 544, always, cmd_not_available),
    end(),
};
// Rows 9, 14 and 4 share one update and one command; page_of tells them apart, so a changed
// message number here must be changed there as well.
MenuSpec circuit_menu[] = {
    row(307, 518, activate_update, cmd_activate),
    row(240, 519, running_update, cmd_stop),
    row(228, 520, pause_update, cmd_pause),
    sep(),
    row(9, 521, rule_k_update, cmd_properties),
    row(14, 522, rule_k_update, cmd_properties),
    row(4, 523, rule_k_update, cmd_properties),
    row(7, 524, open_update, cmd_open_element),
    row(8, 525, rule_c_update, cmd_rotate),
    row(36, 530, rule_f_update, cmd_faults),
    row(5, 526, subcircuit_update, cmd_subcircuit),
    row(16, 527, wire_update, cmd_wire_colour),
    sep(),
    row(10, 528, always, cmd_display),
    row(190, 529, always, cmd_analysis),
    end(),
};
// The MK_LIST row stands for the parts bins: bin_rows supplies one row for each bin with a window
// whenever the list is gone through.
MenuSpec window_menu[] = {
    row(293, 532, always, cmd_arrange),
    sep(),
    row(149, 535, always, cmd_circuit_window),
    row(6, 537, description_update, cmd_description),
    sep(),
    MenuSpec{MK_LIST, nullptr, 0, 0, nullptr, nullptr, {.list = bin_rows}, nullptr},
    end(),
};
MenuSpec help_menu[] = {
    row(1, 503, always, cmd_help),
    row(52, 504, always, cmd_help_index),
    sep(),
    row(306, 505, always, cmd_about),
    end(),
};

struct TableTitle {
  MenuSpec* table;
  int title;
};
constexpr TableTitle tables[] = {
    {file_menu, 283}, {edit_menu, 284}, {circuit_menu, 266}, {window_menu, 150}, {help_menu, 1}};
constexpr int TABLE_COUNT = int(sizeof tables / sizeof tables[0]);

// The extra last entry is the null group that ends the list; right_groups holds nothing but such
// an entry, so it is empty.
MenuGroup left_groups[TABLE_COUNT + 1] = {};
MenuGroup right_groups[1] = {};
bool localised = false;

void localise() {
  // The bar's texts are the program's messages.
  if (!program_msgs) program_msgs = program_msg_table;
  // The rows are localised once, and only when messages exist; until then localised stays false so
  // that a later call can still do it. The group titles below are looked up again on every call.
  if (!localised && program_msgs) {
    for (const TableTitle& t : tables) menu_localise(t.table, 1);
    localised = true;
  }
  for (int i = 0; i < TABLE_COUNT; i++)
    left_groups[i] = MenuGroup{program_string(tables[i].title), tables[i].table};
  left_groups[TABLE_COUNT] = MenuGroup{nullptr, nullptr};
}

}  // namespace

int build_menus() {
  // Before this call left_groups holds only null titles and tables, so it must come before the
  // groups are added.
  localise();
  for (int i = 0; i < TABLE_COUNT; i++)
    menubar_add(left_groups[i].title, left_groups[i].items, nullptr, 1);
  if (MenuBar* bar = focus_menubar()) focus_menubar_redraw(bar);
  return 1;
}

void program_menu_groups(const MenuGroup** left, const MenuGroup** right) {
  localise();
  // The callers get pointers to static arrays, which they must not free; either argument may be
  // null.
  if (left) *left = left_groups;
  if (right) *right = right_groups;
}

MenuSpec* program_menu_row(int msg) {
  for (const TableTitle& t : tables)
    for (MenuSpec* r = t.table; menu_kind(r) != MK_END; ++r)
      if (menu_kind(r) == MK_COMMAND && r->msg == msg) return r;
  return nullptr;
}

int program_menu_bins(MenuSpec* rows, int max) {
  int n = 0;
  // Follows the cookies of bin_rows as a menu would, storing at most max updated copies. The
  // separator that stands for no bins is not counted, so the result is then 0.
  for (int32_t cookie = 0; n < max;) {
    MenuSpec copy{};
    int32_t next = bin_rows(&copy, nullptr, cookie, 1);
    if (menu_kind(&copy) == MK_COMMAND) {
      menu_row_update(&copy, nullptr, nullptr);
      rows[n++] = copy;
    }
    if (!next) break;
    cookie = next;
  }
  return n;
}

int program_menu_enabled(int msg) {
  MenuSpec* r = program_menu_row(msg);
  if (!r) return 0;
  // The flags hold whatever the last update left, so the row is updated first to answer for the
  // present state.
  menu_row_update(r, nullptr, nullptr);
  return !(r->flags & MF_ROW_DISABLED) && r->command;
}

int program_menu_run(int msg) {
  MenuSpec* r = program_menu_row(msg);
  if (!r || !r->command) return 0;
  // The command runs even if the row would be disabled, and 1 means only that it was called, not
  // that it changed anything.
  r->command(r, nullptr, nullptr);
  return 1;
}

// Keys reach the circuit's parts through this service, so they work none until it has been
// installed.
void menus_install_services() { app_services.key_switch = hot_key; }
