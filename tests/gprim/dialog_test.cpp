// Dialogs built from a Dlog: every control type driven by injected input,
// the values kept between runs, the layout and the dialog's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gprim/dialog/dialog.h"
#include "gprim/dialog/dialog_font.h"
#include "gprim/dialog/dialog_template.h"
#include "gprim/core/memory.h"
#include "gprim/dialog/spin.h"
#include "gprim/dialog/std_box.h"
#include "gprim/dialog/std_message.h"
#include "platform/ctl_types.h"
#include "platform/user_focus.h"
#include "platform/user_metrics.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "tests/gprim/internal_error_check.h"
#include "tests/gprim/toolkit_window_env.h"

namespace {

// Builds dialogs in code, runs them modally and reads back what the user's input left in the
// control objects. Because dlog_run returns only when the dialog has ended, each test queues its
// clicks and keys as script steps first, and the steps act on the live windows during the run.
// Values are then checked in the control structures, which outlast the windows and carry over to a
// second run. The fixture registers the spin window class on top of the base window environment
// and unregisters it before that environment is torn down.
class Dialogs : public ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    ASSERT_TRUE(spin_register_class(nullptr));
    harness_set_stall_limit(5000);
  }
  void TearDown() override {
    UnregisterClassA(SPIN_CLASS, nullptr);
    ToolkitWindowTest::TearDown();
  }
};

// What a button's callback returns decides the run: nonzero closes the dialog and becomes the
// result of dlog_run, while 0, as from keep_open, leaves it open.
int end_with_value(Ctrl* c) { return c->value; }
int keep_open(Ctrl*) { return 0; }

// The closing null marks the end of the list, since no count of three is given when the controls
// are built.
const char* items[] = {"red", "green", "blue", nullptr};
void** item_list() { return reinterpret_cast<void**>(const_cast<char**>(items)); }

// Gives screen coordinates, which is what the injected clicks are aimed with.
POINT centre_of(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
void click(HWND h) {
  POINT p = centre_of(h);
  harness_click(p.x, p.y);
}
// Works only while the dialog is up, as d->hwnd is null again after the run. That is why the tests
// look windows up inside the script steps and not beforehand.
HWND item(Dlog* d, Ctrl* c) { return GetDlgItem(d->hwnd, c->id); }

struct EveryControl {
  Dlog* d;
  CCheck* check;
  Ctrl* label;
  CList* list;
  CPopup* popup;
  CText* text;
  CSpin* spin;
  // The spin field works on this integer through a pointer, so the structure has to outlive every
  // run of the dialog.
  int bound = 250;
};

void build(EveryControl& e) {
  e.d = dlog_create("Every control", 1, nullptr);
  e.check = ccheck_add(e.d, 1, "&Check", 0, nullptr, 0);
  e.label = clabel_add(e.d, 2, "A label", 10);
  e.list = clist_add(e.d, 3, "List", 12, 3, -1, item_list(), ctrl_item_string, nullptr);
  e.popup = cpopup_add(e.d, 4, "Popup", 0, item_list(), ctrl_item_string, nullptr);
  e.text = ctext_add(e.d, 5, "Text", 8, "old", nullptr);
  // The limits are 0 and 1000 with a step of 5, and the value is shown with two decimal places
  // less trailing zeros, so a stored 260 reads as 2.6.
  e.spin = cspin_add(e.d, 6, "Spin", 6, 0, 2, 0, 1000, 5, 0, nullptr, nullptr, nullptr, &e.bound);
  dlg_column(e.check, 6, 1);
  dlg_ok_cancel(e.d, end_with_value);
}

TEST_F(Dialogs, EveryControlTypeReturnsItsValue) {
  EveryControl e;
  build(e);
  harness_script_wait(2);
  harness_script_push([&] {
    ASSERT_NE(e.d->hwnd, nullptr);
    click(item(e.d, e.check));
  });
  harness_script_push([&] {
    RECT r{};
    HWND list = item(e.d, e.list);
    // The list box answers in its own client coordinates for row 1, "green", so the centre has to
    // be converted to screen coordinates before the click.
    SendMessageA(list, LB_GETITEMRECT, 1, (LPARAM)&r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    harness_click(p.x, p.y);
  });
  harness_script_push([&] {
    // Focus is set directly, without a click that would drop the list open. One Down key then
    // moves the selection from entry 0 to entry 1.
    SetFocus(item(e.d, e.popup));
    harness_key(VK_DOWN);
  });
  harness_script_push([&] {
    SetFocus(item(e.d, e.text));  // selects the whole text
    harness_type("hello");
  });
  harness_script_push([&] {
    // Two presses on the spin field's up arrow.
    HWND spin = item(e.d, e.spin);
    RECT r{};
    GetWindowRect(spin, &r);
    harness_click(r.right - 3, r.top + 3);
    // Time is moved on so that the two presses lie well apart. Both must count: 250 + 5 + 5 = 260.
    harness_clock_advance(1000);
    harness_click(r.right - 3, r.top + 3);
  });
  harness_script_push([&] { click(item(e.d, dlg_find(e.d, DLG_OK))); });
  EXPECT_EQ(dlog_run(e.d), DLG_OK);
  EXPECT_EQ(e.d->hwnd, nullptr);
  EXPECT_EQ(e.check->state, 1);
  EXPECT_EQ(e.list->selection, 1);
  EXPECT_EQ(e.popup->selection, 1);
  EXPECT_STREQ(ctext_get(e.text), "hello");
  EXPECT_EQ(e.spin->value, 260);
  EXPECT_EQ(e.bound, 260);

  // A second run shows what the first left and ends by the cancel button.
  std::vector<std::string> seen;
  harness_script_wait(2);
  harness_script_push([&] {
    // The texts are read from the windows and not from the control objects, which shows that the
    // second run filled its new windows from the kept values.
    char text[32];
    GetWindowTextA(item(e.d, e.text), text, sizeof text);
    seen.push_back(text);
    GetWindowTextA(item(e.d, e.spin), text, sizeof text);
    seen.push_back(text);
    seen.push_back(std::to_string(SendMessageA(item(e.d, e.check), BM_GETCHECK, 0, 0)));
    harness_key(VK_ESCAPE);
  });
  EXPECT_EQ(dlog_run(e.d), DLG_CANCEL);
  EXPECT_EQ(seen, (std::vector<std::string>{"hello", "2.6", "1"}));
  EXPECT_STREQ(ctext_get(e.text), "hello");
  o_free(e.d);
}

TEST_F(Dialogs, ButtonsEndTheDialogOnlyWithANonzeroResult) {
  Dlog* d = dlog_create("Keys", 1, nullptr);
  CCheck* check = ccheck_add(d, 1, "Check", 1, nullptr, 0);
  CButton* stay = cbutton_add(d, 2, "Stay", 0, keep_open);
  CButton* done = cbutton_add(d, 3, "Done", CF_DEFAULT, end_with_value);
  dlg_column(check, 3, 0);
  // The dialog writes its final place into this array through d->position, so the array must stay
  // alive for both runs below.
  int position[2] = {0x8000, 0x8000};
  d->position = position;
  harness_script_wait(2);
  harness_script_push([&] { click(item(d, check)); });
  harness_script_push([&] { click(item(d, stay)); });
  harness_script_push([&] {
    EXPECT_NE(d->hwnd, nullptr);  // neither ended it
    SetFocus(item(d, check));  // off the pushed button, which Enter would press
    harness_key(VK_RETURN);  // the default button
  });
  // The value of the Done button, 3, comes back through end_with_value. The button that returned 0
  // and the check box left the dialog open on the way.
  EXPECT_EQ(dlog_run(d), 3);
  // The box started checked, so its single click cleared it.
  EXPECT_EQ(check->state, 0);
  EXPECT_NE(position[0], 0x8000);  // the place it ended at
  (void)done;
  // Without a cancel button Esc ends it with 0.
  harness_script_wait(2);
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_EQ(dlog_run(d), 0);
  o_free(d);
}

TEST_F(Dialogs, TabMovesTheFocusObjectThroughTheControls) {
  Dlog* d = dlog_create("Focus", 1, nullptr);
  CText* first = ctext_add(d, 1, "First", 8, "a", nullptr);
  int bound = 0;
  CSpin* spin = cspin_add(d, 2, "Spin", 6, 0, 0, 0, 10, 1, 0, nullptr, nullptr, nullptr, &bound);
  CText* last = ctext_add(d, 3, "Last", 8, "b", nullptr);
  dlg_column(first, 3, 1);
  dlg_ok_cancel(d, end_with_value);
  // Called before any window exists, this chooses the control that has the focus when the dialog
  // opens.
  ctrl_focus(first);
  std::vector<Area*> held;
  std::vector<bool> platform;
  // Records two views of the focus at the same moment: the toolkit's focus object, and whether the
  // platform's keyboard focus lies in the matching window. The cast to Ctrl relies on a control of
  // this dialog holding the focus at each call.
  auto note = [&] {
    held.push_back(focus_get());
    Ctrl* c = static_cast<Ctrl*>(focus_get());
    // A spin control is a window with an edit field inside, and the inner field takes the
    // keyboard. Comparing with the outer window would report false.
    HWND own = c == spin ? GetDlgItem(item(d, spin), SPIN_EDIT_ID) : item(d, c);
    platform.push_back(GetFocus() == own);
  };
  harness_script_wait(2);
  harness_script_push([&] {
    note();
    harness_key(VK_TAB);
  });
  harness_script_push([&] {
    note();
    harness_key(VK_TAB);
  });
  harness_script_push([&] {
    note();
    ctrl_focus(first);  // back by the toolkit's call
  });
  harness_script_push([&] {
    note();
    harness_key(VK_ESCAPE);
  });
  EXPECT_EQ(dlog_run(d), DLG_CANCEL);
  EXPECT_EQ(held, (std::vector<Area*>{first, spin, last, first}));
  EXPECT_EQ(platform, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(focus_get(), nullptr);  // the closed dialog's control lets it go
  o_free(d);
}

TEST_F(Dialogs, TheLayoutAndTemplateFollowTheFont) {
  DialogMetrics m = dlg_metrics();
  Dlog* d = dlog_create("A title much wider than the one control it has", 1, nullptr);
  Ctrl* label = clabel_add(d, 1, "&Amp", 1);
  EXPECT_EQ(label->width, dlg_label_width("&Amp"));
  // The ampersand marks the access key and takes no room on screen, so the label is as wide as all
  // four characters less the ampersand.
  EXPECT_EQ(dlg_label_width("&Amp"), f_text_width(m.font, "&Amp", 4) - f_char_width(m.font, '&'));
  SIZE s = dlg_pixel_size(d);
  int title = f_text_width(m.font, d->title, (int)strlen(d->title));
  // The title is far wider than the single label, so it sets the width: a margin of m.widest on
  // each side, the frame on both sides, the title itself and four more times m.widest.
  EXPECT_EQ(s.cx, 2 * m.widest + 2 * GetSystemMetrics(SM_CXDLGFRAME) + title + 4 * m.widest);
  CText* t = ctext_add(d, 2, "Name", 7, "", nullptr);
  EXPECT_EQ(t->limit, 7);
  dlg_below(t, label, 1);
  // The y values are reference positions inside the controls, not top edges. The distance is
  // therefore the label's part below its reference, a gap of 8, and the field's part above its
  // own.
  EXPECT_EQ(t->y, label->y + label->below + 8 + t->above);
  // It is the left edges of the label texts that line up; x alone would differ between controls
  // whose labels have different widths.
  EXPECT_EQ(t->x - t->label, label->x - label->label);
  // A list's selection may be -1; the item count itself is refused.
  CList* l = clist_add(d, 3, "", 5, 2, -1, item_list(), nullptr, nullptr);
  EXPECT_EQ(l->selection, -1);
  expect_internal_error([&] { clist_set_items(l, 3, item_list()); }, "clist");
  expect_internal_error([] { dlg_column(nullptr, 1, 0); }, "dialogue");
  o_free(d);
}

TEST_F(Dialogs, ADialogThatCannotBeMadeRaisesNoMemory) {
  // A picture button's window class is not registered here, so the dialog
  // manager cannot make the dialog.
  Dlog* d = dlog_create("No picture", 1, nullptr);
  cpic_add(d, 1, nullptr, nullptr, 0);
  EXPECT_THROW(dlog_run(d), NoMemory);
  // The failed run must leave no trace in the dialog state, and the caller still owns d and frees
  // it.
  EXPECT_EQ(dlog_running(), nullptr);
  EXPECT_EQ(d->hwnd, nullptr);
  o_free(d);
}

TEST_F(Dialogs, TheInputBoxGivesTheTextOnlyWhenConfirmed) {
  // Starting from a bogus non-null pointer shows that std_input really stores its answer. In the
  // second call the pointer still holds the freed address, so the null there must have been
  // written by the cancelled box.
  char* result = reinterpret_cast<char*>(1);
  harness_script_wait(2);
  // The newline acts as Enter and confirms the box, while the letters replace the selected "old".
  harness_script_push([] { harness_type("R1\n"); });  // the field has the focus, all selected
  EXPECT_EQ(std_input("Name", "Part", "old", 10, &result), 1);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, "R1");
  // The text belongs to the caller and is given back with mem_free.
  mem_free(result);
  harness_script_wait(2);
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_EQ(std_input("Name", "Part", "old", 10, &result), 0);
  EXPECT_EQ(result, nullptr);
}

TEST_F(Dialogs, MessageBoxesAnswerByKind) {
  struct Case {
    int answer;
    int ok_cancel, yes_no, confirm;
  } cases[] = {{IDOK, 1, 0, 2}, {IDCANCEL, 0, 0, 2}, {IDYES, 0, 1, 0}, {IDNO, 0, 0, 1}};
  for (const Case& c : cases) {
    harness_msgbox_set_default(c.answer);
    EXPECT_EQ(std_ok_cancel("Go on?"), c.ok_cancel);
    EXPECT_EQ(std_yes_no("Go on?"), c.yes_no);
    EXPECT_EQ(std_confirm("circuit.ca4"), c.confirm);
  }
  // The subject is never cut, however long.
  std::string subject(2000, 'x');
  harness_msgbox_clear();
  std_confirm(subject.c_str());
  ASSERT_FALSE(harness_msgbox_log().empty());
  EXPECT_NE(harness_msgbox_log().back().text.find(subject), std::string::npos);
  harness_msgbox_reset();
}

TEST_F(Dialogs, TheMessageDialogAnswersTheButtonsIndex) {
  const char* buttons[] = {"Save", "Discard", "Cancel"};
  // The answers must not depend on where the buttons are placed, so every arrangement runs the
  // same two scripts.
  for (int flags : {MSG_BUTTONS_RIGHT, MSG_BUTTONS_ROW, MSG_BUTTONS_BELOW | MSG_CENTRE_LINES,
                    MSG_BUTTONS_BESIDE}) {
    harness_script_wait(2);
    harness_script_push(
        [] { click(GetDlgItem(dlog_running()->hwnd, IDOK)); });  // the default button
    // The 1 and 2 after the button count are the default and the cancel index. The default button
    // has the identifier IDOK wherever it stands in the list, yet the answer is its index, 1 for
    // "Discard". Esc answers 2.
    EXPECT_EQ(std_message("Title", "First line\nA second, longer line", buttons, 3, 1, 2, flags), 1)
        << flags;
    harness_script_wait(2);
    harness_script_push([] { harness_key(VK_ESCAPE); });
    EXPECT_EQ(std_message("Title", "One line", buttons, 3, 1, 2, flags), 2) << flags;
  }
  // The three-way question shows the texts it is given.
  std::string second;
  harness_script_wait(2);
  harness_script_push([&] {
    char t[32];
    GetWindowTextA(GetDlgItem(dlog_running()->hwnd, 100 + 2), t,
                   sizeof t);  // after the line and Keep
    second = t;
    harness_key(VK_ESCAPE);
  });
  EXPECT_EQ(std_ask3("Replace the part?", "Keep", "Replace", "Stop"), 2);
  EXPECT_EQ(second, "Replace");
  char* result = nullptr;
  harness_script_wait(2);
  harness_script_push([] { harness_type("abc\n"); });
  // Here the default index is 0, so Enter answers 0 for "Save". That is a confirmed answer, and
  // the typed text comes back in result.
  EXPECT_EQ(std_message_input(nullptr, "Give a name", "Name", "", 12, &result, buttons, 3, 0, 2,
                              MSG_CENTRE_FIELD),
            0);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, "abc");
  mem_free(result);
}

}  // namespace
