// The parameter dialog: the checks of the rows as a table, and the dialog
// run with its fields worked: values and prefixes stored on OK, a refused
// number said and kept out, hidden rows, no spinners without prefixes, the
// confirmation, and Cancel.
#include "app/dialogs/param_dialog.h"

#include "app/circuit/display_settings.h"
#include "app/simulate/generator_settings.h"
#include "tests/app/dialogs_fixture.h"

namespace {

// Resistance (k, M choice), on current, off current below it, a hidden row
// and the AC/DC choice.
const ParamRow kRows[] = {
    {339, 340, 341, 0, 0, 2, CHECK_POSITIVE, 0},
    {461, 462, 338, 0, -3, 1, CHECK_POSITIVE, 0},
    {479, 480, 338, 0, -3, 1, CHECK_BELOW_PREVIOUS, 0},
    {690, 691, 0, 0, -4, 4, CHECK_POSITIVE, PF_HIDDEN},
    {280, 0, 0, 0, 1, 0, CHECK_NONE, PF_CHOICE},
};
// Has to equal the number of entries in kRows: it sizes the value and prefix arrays and is the
// count handed to init_x.
constexpr int kRowCount = 5;

// row is the index into the ParamRow table, independent of the entry's place in the array being
// checked. shown_prefix counts in steps of a thousand, so -1 is milli.
ParamEntry numeric(int row, const char* text, int shown_prefix = 0) {
  return ParamEntry{row, text, 0, shown_prefix};
}

TEST(ParamChecks, EachCheckKindRefusesWithItsMessage) {
  // One row for each kind of check, and a key row. The row numbers in the cases below index this
  // table.
  const ParamRow rows[] = {
      {1, 0, 0, 0, 0, 0, CHECK_FRACTION, 0},     {2, 0, 0, 0, 0, 0, CHECK_POSITIVE, 0},
      {3, 0, 0, 0, 0, 0, CHECK_NON_NEGATIVE, 0}, {4, 0, 0, 0, 0, 0, CHECK_NON_POSITIVE, 0},
      {5, 0, 0, 0, 0, 0, CHECK_NONE, 0},         {6, 0, 0, 0, 0, 0, CHECK_NONE, PF_KEY},
  };
  struct Case {
    int row;
    const char* text;
    int message;  // 0: accepted
  } cases[] = {
      {0, "0", 0},     {0, "0.99", 0}, {0, "1", 274}, {0, "-0.1", 274},
      {1, "1e-9", 0},  {1, "0", 272},  {2, "0", 0},   {2, "-1", 273},
      {3, "0", 0},     {3, "1", 281},  {4, "-7", 0},  {4, "seven", 296},
      {4, "1,5", 296}, {5, "", 0},     {5, "A", 0},   {5, "NoSuchKey", 298},
  };
  // One value for each row, because a check may look up a stored value by row number. The prefixes
  // are left out with a null pointer.
  double values[6] = {};
  for (const Case& c : cases) {
    ParamEntry e = numeric(c.row, c.text);
    int message = 0;
    // The result is the index of the refused entry in the array passed, not its row number, or -1
    // if all pass. With a single entry it is 0 even for row 5.
    int bad = check_param_entries(rows, &e, 1, values, nullptr, &message);
    EXPECT_EQ(bad, c.message ? 0 : -1) << c.row << " " << c.text;
    if (c.message) EXPECT_EQ(message, c.message) << c.row << " " << c.text;
  }
}

TEST(ParamChecks, BelowThePreviousRowComparesWithWhatWasEntered) {
  // Row 1 is stored as 8 while the cases enter 5 for it. An entered 5 in row 2 would be below 8,
  // so its refusal shows that the entered value is the one compared.
  double values[kRowCount] = {1, 8, 1, 1, 0};
  int32_t prefixes[kRowCount] = {};
  struct Case {
    const char* previous;
    int previous_prefix;
    const char* text;
    int prefix;
    int message;
  } cases[] = {
      {"5", 0, "5", 0, 211},  {"5", 0, "4.9", 0, 0},
      {"5", 0, "0", 0, 272},  {"5", -1, "4000", -2, 0},  // 4 mA below 5 mA
      {"5", -1, "4", 0, 211},  // 4 A is not
  };
  for (const Case& c : cases) {
    // Prefixes are applied before comparing: 4000 with prefix -2 is 0.004 and lies below 5 with
    // prefix -1, which is 0.005. A plain 0 is below 5 as well but is refused with 272, as the row
    // must also be positive.
    ParamEntry e[2] = {numeric(1, c.previous, c.previous_prefix), numeric(2, c.text, c.prefix)};
    int message = 0;
    int bad = check_param_entries(kRows, e, 2, values, prefixes, &message);
    EXPECT_EQ(bad, c.message ? 1 : -1) << c.text;
    if (c.message) EXPECT_EQ(message, c.message) << c.text;
  }
  // A shown row after a row that is not shown compares with the stored value.
  ParamEntry alone = numeric(2, "8");
  // Row 1 has no entry here, so its stored 8 is the limit. The entered 8 is equal, not below, and
  // gives 211.
  int message = 0;
  EXPECT_EQ(check_param_entries(kRows, &alone, 1, values, prefixes, &message), 0);
  EXPECT_EQ(message, 211);
}

class ParamDialogTest : public DialogTest {
 protected:
  // Rows 1 and 2 hold 5 and 2, both with prefix -1, so the "below previous" rule is met at the
  // start and the tests can break it by typing a single number.
  double values[kRowCount] = {1, 5, 2, 3, 1};
  int32_t prefixes[kRowCount] = {1, -1, -1, 0, 0};
  // Passing null for p runs the dialog without prefixes. The result is 1 when something was stored
  // and 0 after Cancel.
  int run(int32_t* p, int confirm = 0) {
    return init_x(nullptr, "Values", kRows, values, p, kRowCount, confirm);
  }
  void TearDown() override {
    // The option is a global, so it is put back here, where it happens even if an assertion ended
    // the test early.
    param_show_hidden = 0;
    DialogTest::TearDown();
  }
};

TEST_F(ParamDialogTest, OkStoresTheValuesAndPrefixesEntered) {
  std::string shown_value, shown_prefix;
  script({[&] {
    shown_value = text_of(PARAM_FIELD + 0);
    auto* spin = static_cast<CSpin*>(control(PARAM_SPINNER + 0));
    ASSERT_TRUE(o_is_a(spin, &CSpin_class));
    // Asks for the text of position 6, whatever the spinner currently shows. The stored prefix 1
    // stands for k at this point.
    shown_prefix = cspin_format(spin, 6);
    set_text(PARAM_FIELD + 0, "2.2");
    set_spin(PARAM_SPINNER + 0, 6);  // M
    // Row 1 is left alone at 5 with the same prefix, so 4.9 is just below it and passes.
    set_text(PARAM_FIELD + 2, "4.9");
    press(DLG_OK);
  }});
  EXPECT_EQ(run(prefixes), 1);
  EXPECT_EQ(shown_value, "1");
  EXPECT_EQ(shown_prefix, "M" + std::string(program_string(341)));
  // The number is stored as typed, not multiplied out. The prefix is the spinner position less 4,
  // so position 6 is stored as 2, and 2.2 with prefix 2 means 2.2 M.
  EXPECT_EQ(values[0], 2.2);
  EXPECT_EQ(prefixes[0], 2);
  EXPECT_EQ(values[2], 4.9);
  EXPECT_EQ(values[1], 5);  // untouched rows keep theirs
  EXPECT_EQ(prefixes[1], -1);
}

TEST_F(ParamDialogTest, ARefusedNumberIsSaidAndTheDialogStaysWithTheOldValue) {
  bool still_open = false;
  std::string focused_row;
  script({[&] {
            // A number followed by other text is refused as a whole with 296. The leading 12 is
            // not taken.
            set_text(PARAM_FIELD + 0, "12 Ohm");
            press(DLG_OK);
          },
          [&] {
            still_open = dlog_running() != nullptr;
            // This 7 is valid, but row 2 fails in the same OK. Row 0 still holds 1 at the end, so
            // one refused row keeps the accepted ones from being stored too.
            set_text(PARAM_FIELD + 0, "7");
            set_text(PARAM_FIELD + 2, "5");  // not below the 5 above it
            press(DLG_OK);
          },
          [&] { press(DLG_CANCEL); }});
  EXPECT_EQ(run(prefixes), 0);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(message_numbers(), (std::vector<int>{296, 211}));
  EXPECT_EQ(g_dialog_messages[0].text, program_string(339));  // the row's label
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[2], 2);
}

TEST_F(ParamDialogTest, HiddenRowsAreShownOnlyWithTheOption) {
  bool hidden_shown = true;
  script({[&] {
    // Controls are numbered by row and not by what is shown, so a hidden row leaves a gap: the
    // choice in row 4 stays at PARAM_FIELD + 4.
    hidden_shown = control(PARAM_FIELD + 3) != nullptr;
    set_text(PARAM_FIELD + 0, "9");
    press(DLG_OK);
  }});
  EXPECT_EQ(run(prefixes), 1);
  EXPECT_FALSE(hidden_shown);
  // A row that is not shown is passed over on OK and keeps its stored value.
  EXPECT_EQ(values[3], 3);

  param_show_hidden = 1;
  script({[&] {
            hidden_shown = control(PARAM_FIELD + 3) != nullptr;
            set_text(PARAM_FIELD + 3, "0");  // checked now: must be positive
            press(DLG_OK);
          },
          [&] { press(DLG_CANCEL); }});
  // The refused 0 leaves the dialog open, which is why a second step has to cancel it.
  EXPECT_EQ(run(prefixes), 0);
  EXPECT_TRUE(hidden_shown);
  EXPECT_EQ(message_numbers(), (std::vector<int>{272}));
}

TEST_F(ParamDialogTest, WithoutPrefixesTheUnitIsAPlainLabel) {
  bool spinner = true;
  std::string unit;
  script({[&] {
    // The unit label takes the control number that the spinner has otherwise, so the lookup
    // succeeds in both modes and the class tells them apart.
    Ctrl* c = control(PARAM_SPINNER + 0);
    ASSERT_NE(c, nullptr);
    spinner = o_is_a(c, &CSpin_class);
    unit = c->text ? c->text : "";
    press(DLG_CANCEL);
  }});
  EXPECT_EQ(run(nullptr), 0);
  EXPECT_FALSE(spinner);
  EXPECT_EQ(unit, program_string(341));
}

TEST_F(ParamDialogTest, AChoiceRowTakesTheSelectedIndexAndConfirmIsAsked) {
  script({[&] {
            HWND h = window_of(PARAM_FIELD + 4);
            ASSERT_NE(h, nullptr);
            // CB_SETCURSEL sends the parent no selection-change notification, so the dialog has to
            // find the new choice by reading the combo box when OK is pressed.
            SendMessageA(h, CB_SETCURSEL, 0, 0);  // DC
            // The answer is queued before the press because the message box opens and closes
            // inside it.
            harness_msgbox_answer_next(IDCANCEL);
            press(DLG_OK);
          },
          [&] {
            ASSERT_NE(dlog_running(), nullptr);  // not confirmed: still open
            harness_msgbox_answer_next(IDOK);
            press(DLG_OK);
          }});
  EXPECT_EQ(run(prefixes, 1), 1);
  EXPECT_EQ(values[4], 0);
  // Nothing edited: no question.
  size_t boxes = harness_msgbox_log().size();
  script({[&] { press(DLG_OK); }});
  // The first run stored 0 for the choice, so this OK finds nothing changed. It then returns 0, as
  // Cancel does, without asking.
  EXPECT_EQ(run(prefixes, 1), 0);
  EXPECT_EQ(harness_msgbox_log().size(), boxes);
}

TEST_F(DialogTest, KeyIntegerAndGeneratorRowsStoreTheirOwnForms) {
  const ParamRow rows[] = {
      {230, 0, 0, 0, 1, 0, CHECK_NONE, PF_KEY},
      {339, 0, 0, 0, 0, 0, CHECK_NONE, PF_PERCENT},
      {279, 0, 335, 0, 0, 2, CHECK_POSITIVE, PF_GLOBAL},
  };
  // A copy of the whole structure. The settings are shared by the program, so the test puts them
  // back at its end.
  GeneratorSettings saved = generator_settings();
  // The generator keeps its frequency in tenths of the unit, and unit 0 is Hz.
  generator_settings().frequency = 10;  // 1 Hz
  generator_settings().frequency_unit = 0;
  // The key row stores the character code as a number. The 99 is a decoy: the generator's 1 has to
  // be shown in its place.
  double values[3] = {'A', 40, 99};
  int32_t prefixes[3] = {};
  std::string key, frequency;
  script({[&] {
            key = text_of(PARAM_FIELD + 0);
            frequency = text_of(PARAM_FIELD + 2);
            set_text(PARAM_FIELD + 0, "NoSuchKey");
            press(DLG_OK);
          },
          [&] {
            set_text(PARAM_FIELD + 0, "b");
            // For a percent row the value field itself is the spinner, hence PARAM_FIELD and not
            // PARAM_SPINNER.
            set_spin(PARAM_FIELD + 1, 75);
            set_text(PARAM_FIELD + 2, "2.5");
            set_spin(PARAM_SPINNER + 2, 5);  // kHz
            press(DLG_OK);
          }});
  EXPECT_EQ(init_x(nullptr, "Keys", rows, values, prefixes, 3, 0), 1);
  EXPECT_EQ(key, "A");
  EXPECT_EQ(frequency, "1");  // the generator's, not the stored 99
  EXPECT_EQ(message_numbers(), (std::vector<int>{298}));
  EXPECT_EQ(values[0], 'B');  // a lower-case letter is stored upper-case
  EXPECT_EQ(values[1], 75);
  EXPECT_EQ(values[2], 2.5);
  EXPECT_EQ(prefixes[2], 1);
  // An entry in the global row goes to two places. The row's own value becomes 2.5 with prefix 1,
  // and the generator gets 2.5 * 10 = 25 with unit 1, kHz.
  EXPECT_EQ(generator_settings().frequency, 25);
  EXPECT_EQ(generator_settings().frequency_unit, 1);
  generator_settings() = saved;
}

}  // namespace
