// The keyboard focus and the menu bar: key routing to the holder inside the
// running modal area, shortcuts, per-focus menus, the command-id pool and
// the localisation of menu tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/area/event.h"
#include "gprim/core/messages.h"
#include "gprim/focus/focus.h"
#include "gprim/draw/palette.h"
#include "gprim/menu/menu.h"
#include "platform/harness/harness_comdlg.h"
#include "platform/user_menu.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "tests/gprim/main_window_fixture.h"

namespace {

// Checks which area gets the keyboard and which menu commands may run, by driving real menu
// messages and dispatched key events against one Focus-derived holder. The callbacks only bump the
// counters below, and each test compares those counters with what the toolkit reports. The
// FocusMenus fixture installs the fixed menus, creates the holder, pushes the root as the running
// area and reads once as the outermost loop; without that last read commands would be refused. The
// two tests without the fixture work on the id pool and the message table alone.
int keys_seen = 0;
int told_on = 0, told_off = 0;
int commands_run = 0;
int list_rows = 3;
bool edit_shown = true;

// Returns 1 to claim a key and 0 for other events, so a dispatch result of 1 with keys_seen
// unchanged means that a shortcut took the key first.
int holder_event(Area*, Event* ev) {
  if (ev->type != E_KEY) return 0;
  ++keys_seen;
  return 1;
}
void holder_focused(Area*, int on) { ++(on ? told_on : told_off); }
void count_command(MenuSpec*, void*, MenuItem*) { ++commands_run; }
void hide_row(MenuSpec* row, void*, MenuItem*) { row->flags |= MF_ROW_HIDDEN; }
// Fills one row per call and returns the cookie of the next row, or 0 after the last. With
// list_rows at 3 the cookies run 0, 1, 2 and then 0 ends the list. A row is filled before the
// limit is tested, so the list cannot be shorter than one row.
int32_t numbered_rows(MenuSpec* copy, void*, int32_t cookie, int) {
  copy->flags = MK_COMMAND;
  copy->text = "row";
  copy->command = count_command;
  return cookie + 1 < list_rows ? cookie + 1 : 0;
}
// Decides whether the Edit menu is in the bar. A changed edit_shown takes effect in the tests once
// focus_refresh() asks again.
int edit_enable(Area*, FocusMenu*) { return edit_shown; }

// Tests address these rows by position: 0 to 4 are fixed and the generated rows start at 5. Hidden
// and Later share a key on purpose, and Print has a printable one. Inserting a row moves the
// positions the tests rely on.
MenuSpec file_rows[] = {
    {MK_COMMAND, "Open", 0, (int16_t)(KEY_F1 + 1), nullptr, count_command, {}, nullptr},
    {MK_COMMAND, "Print", 0, 'p', nullptr, count_command, {}, nullptr},
    {MK_COMMAND, "Hidden", 0, (int16_t)(KEY_F1 + 2), hide_row, count_command, {}, nullptr},
    {MK_COMMAND, "Later", 0, (int16_t)(KEY_F1 + 2), nullptr, count_command, {}, nullptr},
    {MK_COMMAND, "No command", 0, 0, nullptr, nullptr, {}, nullptr},
    {MK_LIST, nullptr, 0, 0, nullptr, nullptr, {.list = numbered_rows}, nullptr},
    {MK_END, nullptr, 0, 0, nullptr, nullptr, {}, nullptr},
};
int chosen_colour = -1;
// Records the palette index carried by the item, or -1 when the command comes without one.
void colour_command(MenuSpec*, void*, MenuItem* item) {
  ++commands_run;
  chosen_colour = item ? item->index : -1;
}
MenuSpec help_rows[] = {
    {MK_COMMAND, "About", 0, 0, nullptr, count_command, {}, nullptr},
    {MK_COLOUR, "Colour", 0, 0, nullptr, colour_command, {}, nullptr},
    {MK_END, nullptr, 0, 0, nullptr, nullptr, {}, nullptr},
};
MenuSpec edit_rows[] = {
    {MK_COMMAND, "Cut", 0, 0, nullptr, count_command, {}, nullptr},
    {MK_END, nullptr, 0, 0, nullptr, nullptr, {}, nullptr},
};
// A null title ends a group. The left group stands before the per-focus menus and the right group
// after them, hence "File Edit Help".
const MenuGroup left_group[] = {{"File", file_rows}, {nullptr, nullptr}};
const MenuGroup right_group[] = {{"Help", help_rows}, {nullptr, nullptr}};
FocusMenu holder_menus[] = {{"Edit", edit_rows, edit_enable}, {nullptr, nullptr, nullptr}};

// The base initialiser runs first so that the three assignments have the last word. The downcast
// holds because Holder_class, the record this is installed in, is a FocusClass.
void holder_class_init(ClassRec* rec) {
  focus_class_init(rec);
  auto* c = static_cast<FocusClass*>(rec);
  c->event = holder_event;
  c->focused = holder_focused;
  c->menus = holder_menus;
}
// Derives from Focus_class and keeps its instance size, so a holder has no fields of its own. The
// trailing null slots are filled by holder_class_init.
FocusClass Holder_class = {{{&Focus_class, holder_class_init, sizeof(Focus), "Holder", nullptr,
                             nullptr, nullptr, nullptr, 0},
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

// Reads one event through a hook, so that the reader's flags are those of
// the outermost loop (outer) or of a nested reader.
int hook_key(Event* out, int) {
  out->type = E_NULL;
  return 0;
}
void read_as(bool outer) {
  // The previous hook is put back after one read; what stays behind is the reader state that
  // menu_commands_allowed() and menu_shortcut() go by.
  RawEventHook saved = i_get_hook();
  i_set_hook(hook_key);
  Event ev;
  i_get_event(E_NULL, &ev, outer ? I_OUTERMOST : 0);
  i_set_hook(saved);
}

// Joins the titles in bar order with single spaces, so one string comparison checks both which
// menus are present and their order.
std::string bar_titles() {
  std::string out;
  HMENU bar = GetMenu(main_window());
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    char text[64];
    GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION);
    out += std::string(i ? " " : "") + text;
  }
  return out;
}

// Holds the holder area and the running frame for each test. The holder is created without the
// focus, so a test that needs it calls focus_set() itself.
class FocusMenus : public ToolkitMainWindow {
 protected:
  void SetUp() override {
    ToolkitMainWindow::SetUp();
    mbarinit(left_group, right_group);
    Rect r{10, 10, 100, 100};
    holder_ = a_create(&Holder_class, a_root_area(), &r);
    a_show(holder_);
    // As if the root's modal loop ran.
    area_push_running(&outer_, a_root_area());
    // Makes commands allowed from the start; a test that calls read_as(false) has them refused
    // until it reads as the outermost loop again.
    read_as(true);
    // The counters are globals and outlive a test, so they are cleared last, after the set-up
    // steps. list_rows is not among them: a test that changes it has to put it back.
    keys_seen = told_on = told_off = commands_run = 0;
    edit_shown = true;
  }
  void TearDown() override {
    // The running frame is a member of this fixture, so it is popped before the fixture goes away,
    // and before the base takes the window down.
    area_pop_running(&outer_);
    ToolkitMainWindow::TearDown();
  }
  // Sends a key from the root as the event loop would, and returns 1 when somebody used it.
  int key(int code) {
    Event ev{};
    ev.type = E_KEY;
    ev.detail = (int16_t)code;
    return e_dispatch(&ev, a_root_area());
  }
  HMENU file_popup() { return GetSubMenu(GetMenu(main_window()), 0); }
  Area* holder_ = nullptr;
  RunFrame outer_{};
};

TEST_F(FocusMenus, KeysReachTheHolderOnlyInsideTheRunningArea) {
  focus_set(holder_);
  EXPECT_EQ(told_on, 1);
  key('x');
  EXPECT_EQ(keys_seen, 1);
  // A dialog's loop runs elsewhere: the holder hears nothing.
  Rect r{200, 200, 50, 50};
  // The dialog is a sibling of the holder, so pushing it as the running area leaves the focus
  // holder outside that area.
  Area* dialog = a_create(&Area_class, a_root_area(), &r);
  RunFrame inner{};
  area_push_running(&inner, dialog);
  EXPECT_EQ(key('x'), 0);
  EXPECT_EQ(keys_seen, 1);
  // Popped before the dialog is freed, so that no running frame names a freed area.
  area_pop_running(&inner);
  o_free(dialog);
  // Focus set again on the holder tells nobody; save and restore neither.
  focus_set(holder_);
  Area* saved = focus_save();
  EXPECT_EQ(focus_get(), nullptr);
  focus_restore(saved);
  EXPECT_EQ(told_on, 1);
  EXPECT_EQ(told_off, 0);
  EXPECT_EQ(focus_get(), holder_);
}

TEST_F(FocusMenus, PrintableKeysAreNeverShortcuts) {
  focus_set(holder_);
  key('p');  // "Print" has 'p' as its key, but the holder gets it
  EXPECT_EQ(commands_run, 0);
  EXPECT_EQ(keys_seen, 1);
  // The command count rises while keys_seen stays at 1, which shows that a shortcut is tried
  // before the holder and ends the key's journey.
  EXPECT_EQ(key(KEY_F1 + 1), 1);
  EXPECT_EQ(commands_run, 1);
  EXPECT_EQ(keys_seen, 1);
  // The hidden row's key passes on to the later row with the same key.
  commands_run = 0;
  // Hidden comes first with this key but hide_row flags it, so the search goes on to Later. A
  // count of 1 shows that just one of the two ran.
  EXPECT_EQ(menu_shortcut((KeyCode)(KEY_F1 + 2)), 1);
  EXPECT_EQ(commands_run, 1);
  // Nested readers (a drag, a popup) run no commands.
  read_as(false);
  EXPECT_EQ(menu_shortcut((KeyCode)(KEY_F1 + 1)), 0);
  EXPECT_EQ(menu_commands_allowed(), 0);
  read_as(true);
  EXPECT_NE(menu_commands_allowed(), 0);
}

TEST_F(FocusMenus, PerFocusMenusComeAndGoWithTheHolder) {
  EXPECT_EQ(bar_titles(), "File Help");
  focus_set(holder_);
  EXPECT_EQ(bar_titles(), "File Edit Help");
  edit_shown = false;
  focus_refresh();
  EXPECT_EQ(bar_titles(), "File Help");
  edit_shown = true;
  focus_refresh();
  EXPECT_EQ(bar_titles(), "File Edit Help");
  EXPECT_EQ(told_on, 1);
  // Freeing the area that has the focus must clear the focus, tell the holder once and take its
  // menu out of the bar.
  o_free(holder_);
  EXPECT_EQ(focus_get(), nullptr);
  EXPECT_EQ(told_off, 1);
  EXPECT_EQ(bar_titles(), "File Help");
  // The fixed menus still act by their positions.
  SendMessageA(main_window(), WM_INITMENUPOPUP, (WPARAM)GetSubMenu(GetMenu(main_window()), 1), 1);
  // Help is at position 1 only because Edit has gone. The popup message above comes first so that
  // the row has its command id when it is asked for.
  UINT about = GetMenuItemID(GetSubMenu(GetMenu(main_window()), 1), 0);
  SendMessageA(main_window(), WM_COMMAND, about, 0);
  EXPECT_EQ(commands_run, 1);
}

TEST_F(FocusMenus, OpeningsReuseIdsAndRowsShowTheirState) {
  HMENU file = file_popup();
  SendMessageA(main_window(), WM_INITMENUPOPUP, (WPARAM)file, 0);
  int in_use = menu_ids_in_use();
  // If an opening failed to give back even one id, 600 of them would move the count away from
  // in_use.
  for (int i = 0; i < 600; ++i) menu_init_popup(file);
  EXPECT_EQ(menu_ids_in_use(), in_use);
  list_rows = 5;
  menu_init_popup(file);
  // Two more generated rows need two more ids, and the menu then has 5 fixed and 5 generated rows,
  // 10 in all.
  EXPECT_EQ(menu_ids_in_use(), in_use + 2);
  EXPECT_EQ(GetMenuItemCount(file), 10);
  list_rows = 3;
  // Hidden and command-less rows are greyed; the others are not.
  EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(file, 4, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(file, 0, MF_BYPOSITION) & MF_GRAYED);
  // A generated row runs its command.
  SendMessageA(main_window(), WM_COMMAND, GetMenuItemID(file, 6), 0);
  EXPECT_EQ(commands_run, 1);
  // Commands are refused while a nested reader pumps.
  read_as(false);
  // Row 0 is not greyed, so it is the state of the reader that refuses this command.
  SendMessageA(main_window(), WM_COMMAND, GetMenuItemID(file, 0), 0);
  EXPECT_EQ(commands_run, 1);
}

TEST_F(FocusMenus, AWindowActivatedGivesItsPaneHolderTheFocus) {
  Area* pane = area(a_root_area(), 200, 100, 120, 80);
  Window* w = win_create(&Window_class, pane, WF_PLAIN);
  ASSERT_NE(w, nullptr);
  w->pane = pane;
  Rect r{0, 0, 40, 40};
  Area* inside = a_create(&Holder_class, pane, &r);
  // Both holders cover the same rectangle; the later one lies in front, which is why activation
  // picks it.
  Area* second = a_create(&Holder_class, pane, &r);
  SendMessageA(w->hwnd, WM_CHILDACTIVATE, 0, 0);
  EXPECT_EQ(focus_get(), second);  // the frontmost child of the pane
  // Within one window the window manager's focus is left where it is.
  SetFocus(nullptr);
  focus_set(inside);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(told_off, 1);
  EXPECT_EQ(told_on, 2);
  // Into another window it follows; outside any, the main window has it.
  focus_set(holder_);
  EXPECT_EQ(GetFocus(), main_window());
  focus_set(inside);
  EXPECT_EQ(GetFocus(), w->hwnd);
}

TEST(MenuIds, TheFiveHundredThirteenthIdIsZero) {
  int base = menu_ids_in_use();
  std::vector<int> ids;
  // Takes what is left of the pool, so the test also holds when some ids are already in use. The
  // last one handed out is the highest.
  for (int i = base; i < MENU_ID_COUNT; ++i) ids.push_back(menu_id_alloc());
  EXPECT_EQ(ids.back(), MENU_ID_FIRST + MENU_ID_COUNT - 1);
  EXPECT_EQ(menu_id_alloc(), 0);
  // Releasing 0, the answer of a failed allocation, must not put 0 into the pool: the next id is
  // the one really released.
  menu_id_release(0);
  menu_id_release(ids.front());
  EXPECT_EQ(menu_id_alloc(), ids.front());
  // The first id was taken again just above, so each id is held once here and released once.
  for (int id : ids) menu_id_release(id);
  EXPECT_EQ(menu_ids_in_use(), base);
}

TEST(MenuLocalise, TextsOfAnyLengthFitAndBadKeyNamesGiveNoKey) {
  std::string long_text(2000, 'L');
  // Messages count from 0: 1 is "Open", 2 is "F2", 3 is the long text and 4 is a key name that
  // cannot be parsed. The rows below refer to these numbers.
  std::string file =
      "5 256\n\"\" \"Open\" \"F2\" \"" + long_text + "\" \"Ctrl+" + long_text + "\"\n";
  FILE* f = fmemopen(file.data(), file.size(), "r");
  program_msgs = load_messages(f);
  std::fclose(f);
  ASSERT_NE(program_msgs, nullptr);
  MenuSpec rows[] = {
      {MK_COMMAND, nullptr, 1, 2, nullptr, count_command, {}, nullptr},
      {MK_COMMAND, nullptr, 3, 4, nullptr, count_command, {}, nullptr},
      {MK_COMMAND, "Kept", 1, 2, nullptr, count_command, {}, nullptr},
      {MK_END, nullptr, 0, 0, nullptr, nullptr, {}, nullptr},
  };
  // The numbers in a row without text are replaced by the message and the parsed key. The third
  // row has its own text, so its 1 and 2 stay as they are.
  menu_localise(rows, 1);
  EXPECT_STREQ(rows[0].text, "Open");
  EXPECT_EQ(rows[0].key, KEY_F1 + 1);
  EXPECT_EQ(rows[1].key, 0);
  EXPECT_STREQ(rows[2].text, "Kept");
  EXPECT_EQ(rows[2].key, 2);
  char label[256];
  menu_label(&rows[1], label, sizeof label);
  // The label is cut to the buffer: 255 characters and the terminating null.
  EXPECT_EQ(std::string(label), std::string(255, 'L'));
  menu_label(&rows[0], label, sizeof label);
  EXPECT_STREQ(label, "Open\tF2");
  // The table is global, so it is freed and the pointer cleared, or later menu code would look up
  // texts in freed memory.
  m_free(program_msgs);
  program_msgs = nullptr;
}

TEST_F(FocusMenus, AColourRowAsksForItsColourFirst) {
  ASSERT_TRUE(gb_palette_init(gb_default_colours, PALETTE_SIZE));
  HMENU help = GetSubMenu(GetMenu(main_window()), 1);
  SendMessageA(main_window(), WM_INITMENUPOPUP, (WPARAM)help, 1);
  char label[32];
  GetMenuStringA(help, 1, label, sizeof label, MF_BYPOSITION);
  // The row is declared as "Colour"; the dots are added when the label is built for a row that
  // opens a dialog.
  EXPECT_STREQ(label, "Colour...");
  UINT colour = GetMenuItemID(help, 1);
  // Cancelled: the command does not run.
  harness_comdlg_cancel_next();
  SendMessageA(main_window(), WM_COMMAND, colour, 0);
  EXPECT_EQ(commands_run, 0);
  // Chosen: the nearest palette index goes to the command in its item.
  const PalColour& c = gb_palette_colours[12];
  // Two steps of green away from entry 12, so an exact match is not enough and the nearest entry
  // has to be searched for.
  harness_comdlg_choose_colour(RGB(c.red, c.green + 2, c.blue));
  SendMessageA(main_window(), WM_COMMAND, colour, 0);
  EXPECT_EQ(commands_run, 1);
  EXPECT_EQ(chosen_colour, 12);
  // Both dialogs are logged, the cancelled one and the answered one.
  ASSERT_EQ(harness_comdlg_log().size(), 2u);
  EXPECT_EQ(harness_comdlg_log()[0].kind, ComdlgKind::Colour);
  harness_comdlg_reset();
  gb_palette_free();
}

}  // namespace
