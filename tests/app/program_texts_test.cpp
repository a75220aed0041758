// The program's own texts as its message file gives them: the file keeps one
// text per number in order, every built-in kind has a name, every parameter
// row its label and unit, and the parameter dialog, the value labels of the
// parts and the bins' window menu show them where they belong.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/circuit/component.h"
#include "app/menus/program_menus.h"
#include "app/dialogs/param_dialog.h"
#include "app/models/model_record.h"
#include "gprim/dialog/spin.h"
#include "gprim/menu/menu.h"
#include "gprim/window/window.h"
#include "tests/app/dialogs_fixture.h"

namespace {

// First message number of the kind names: kind 5 has its name at 107 + 5 = 112.
constexpr int KIND_NAMES = 107;
// Titles and menu texts are two parallel blocks of 24 numbers. Pair 3 has its title at 649 and its
// menu text at 695.
constexpr int BIN_TITLES = 646, BIN_ITEMS = 692, BIN_PAIRS = 24;

// The message file itself, without the stand-in texts other tests fall back on.
MsgTable file_table() {
  // Loaded at the first call and kept until the process ends, since callers hold pointers into its
  // texts. A failed load stays null, which is why tests assert the table before relying on it.
  static MsgTable table = m_load_file(VYR_SOURCE_DIR "/data/wvyr.msg");
  return table;
}
const char* file_text(int n) {
  const char* t = m_text(file_table(), n);
  // An empty text counts as missing, so a test only has to check for null.
  return t && t[0] ? t : nullptr;
}
std::string text(int n) {
  const char* t = file_text(n);
  // A std::string can't be built from null, so a missing text becomes an empty one; callers that
  // need a real text check for that.
  return t ? t : "";
}

// Binary mode leaves line ends as they are in the file. A file that can't be opened gives an empty
// string, not an error.
std::string read_all(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MessageFile, EveryLineCarriesTheNumberItsPlaceGivesIt) {
  // The loader counts quoted texts, so a line out of place would shift
  // every text after it.
  std::istringstream in(read_all(VYR_SOURCE_DIR "/data/wvyr.msg"));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // The first line starts with the number of texts; the final checks compare it with the lines
  // found and with what the loader counted.
  const int count = std::atoi(line.c_str());
  // Accepts a number, an optional upper-case name and one quoted text in which a backslash escapes
  // the next character, so 12 NAME "a \"b\"" matches with 12 as group 1. The trailing \s* also
  // takes the '\r' of a CRLF line.
  const std::regex entry(R"(^\s*(\d+)\s+(?:[A-Z][A-Z0-9_]*\s+)?"(?:[^"\\]|\\.)*"\s*$)");
  int expected = 0;
  while (std::getline(in, line)) {
    if (line.find('"') == std::string::npos) continue;  // the header's words
    std::smatch m;
    // Has to stop the test on a mismatch, because std::stoi below would throw on an empty group.
    ASSERT_TRUE(std::regex_match(line, m, entry)) << line;
    EXPECT_EQ(std::stoi(m[1]), expected) << line;
    expected++;
  }
  // Numbers start at 0, so after the last text, count - 1, expected equals count.
  EXPECT_EQ(expected, count);
  ASSERT_NE(file_table(), nullptr);
  EXPECT_EQ(m_count(file_table()), count);
}

TEST(MessageFile, EveryBuiltInKindHasItsOwnName) {
  std::set<std::string> names;
  for (int kind = 0; kind < BUILTIN_KIND_COUNT; kind++) {
    const char* name = file_text(KIND_NAMES + kind);
    ASSERT_NE(name, nullptr) << "kind " << kind;
    // Folded to lower case so that two names differing only in case are caught as duplicates.
    std::string lower(name);
    for (char& c : lower) c = (char)std::tolower((unsigned char)c);
    // Extensions and imports create parts by these names.
    EXPECT_TRUE(names.insert(lower).second) << name;
  }
}

TEST(MessageFile, ThePartsTheSpiceImportMakesAreKindsByTheirNames) {
  std::set<std::string> names;
  // Case is kept here, so a template has to spell the kind's name exactly as the message file
  // does.
  for (int kind = 0; kind < BUILTIN_KIND_COUNT; kind++) names.insert(text(KIND_NAMES + kind));
  std::istringstream in(read_all(VYR_SOURCE_DIR "/data/SPICEVYR.TPL"));
  std::string line;
  int templates = 0;
  while (std::getline(in, line)) {
    // A template starts with a line of '!' and the part's name; "!EOF" starts with the same
    // character but names no part.
    if (line.empty() || line[0] != '!' || line.rfind("!EOF", 0) == 0) continue;
    // getline leaves the '\r' of a CRLF line, and with it the name would match nothing.
    if (line.back() == '\r') line.pop_back();
    templates++;
    EXPECT_TRUE(names.count(line.substr(1))) << line;
  }
  // Without this an unreadable or empty template file would pass, as the loop would check nothing.
  EXPECT_GT(templates, 0);
}

TEST(MessageFile, EveryParameterRowHasItsLabelAndUnits) {
  for (int kind = 0; kind < BUILTIN_KIND_COUNT; kind++) {
    const ParamBlock* block = get_kind_params(kind);
    if (!block) continue;
    for (int i = 0; i < block->count; i++) {
      const ParamRow& r = block->rows[i];
      EXPECT_NE(file_text(r.label), nullptr) << "kind " << kind << " row " << i;
      // A zero number means that the row has no unit name or symbol, so only non-zero numbers are
      // looked up.
      if (r.unit_name) {
        EXPECT_NE(file_text(r.unit_name), nullptr) << "kind " << kind << " row " << i;
      }
      if (r.unit_symbol) {
        EXPECT_NE(file_text(r.unit_symbol), nullptr) << "kind " << kind << " row " << i;
      }
    }
  }
  // The multimeter's settings use the same units.
  for (int n : {159, 160, 161, 162, 337, 338, 340, 341, 343, 344})
    EXPECT_NE(file_text(n), nullptr) << n;
}

// A pair may be absent, but then both halves must be: the bool comparison fails when only one of
// the two texts exists.
TEST(MessageFile, BinTitlesAndMenuTextsComeInPairs) {
  for (int i = 0; i < BIN_PAIRS; i++)
    EXPECT_EQ(file_text(BIN_TITLES + i) != nullptr, file_text(BIN_ITEMS + i) != nullptr)
        << BIN_TITLES + i;
  // Every bin the extensions ask for by title has its pair.
  std::set<std::string> titles;
  for (int i = 0; i < BIN_PAIRS; i++)
    if (file_text(BIN_TITLES + i)) titles.insert(text(BIN_TITLES + i));
  // Group 1 is the title between the quotes. The raw string needs the "re" delimiter because the
  // pattern itself contains )" and would otherwise end there.
  const std::regex bin(R"re(VyrSet(?:Parts|Chips)Bin\("([^"]*)"\))re");
  for (const char* ini : {"/data/Digital.INI", "/data/chip.INI"}) {
    std::string all = read_all((std::string(VYR_SOURCE_DIR) + ini).c_str());
    for (std::sregex_iterator it(all.begin(), all.end(), bin), end; it != end; ++it)
      EXPECT_TRUE(titles.count((*it)[1])) << (*it)[1] << " in " << ini;
  }
}

// Parts, the dialog and the menu with the file's texts only.
class ProgramTexts : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_NE(file_table(), nullptr);
    // Set after the base set-up so that it has the last word. file_text has no substitute texts,
    // so a gap in the file shows up as a missing text.
    app_services.program_message = file_text;
  }
  void TearDown() override {
    app_services.program_message = fixture_message;
    DialogTest::TearDown();
  }
};

// The rows that a value text shows first: not hidden, not kept out of it.
int first_shown_row(const ParamBlock* block) {
  for (int i = 0; i < block->count; i++)
    if (!(block->rows[i].flags & (PF_HIDDEN | PF_NOT_IN_TEXT))) return i;
  // No row is fit to show; the caller asserts on this before using the index.
  return -1;
}

TEST_F(ProgramTexts, EveryValueLabelEndsInItsUnit) {
  for (int kind = 0; kind < BUILTIN_KIND_COUNT; kind++) {
    if (!(part_kinds[kind].flags & KF_VALUE) || kind == KIND_AMMETER || kind == KIND_VOLTMETER)
      continue;
    const ParamBlock* block = get_kind_params(kind);
    ASSERT_NE(block, nullptr) << kind;
    const int row = first_shown_row(block);
    ASSERT_GE(row, 0) << kind;
    const ParamRow& r = block->rows[row];
    if (!r.unit_symbol) continue;  // the key switch shows its key
    // The row's value with the stored prefix that shows no prefix.
    Component* c = part(kind, 40, 40);
    ModelRec* m = create_model(kind, nullptr, -1, "");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(m, nullptr);
    m->values[row] = 1.5;
    // The shown prefix is the row's base plus the stored one, so -base brings the sum to 0: a row
    // with base -2 stores 2.
    m->info->prefix[row] = -r.base;
    set_component_model(c, m);
    char value[COMPONENT_TEXT_SIZE];
    component_value_text(c, value, sizeof value);
    const std::string unit = text(r.unit_symbol);
    ASSERT_FALSE(unit.empty()) << kind;
    // The first value comes first; more may follow after a "/".
    const std::string first = std::string("1") + file_text(152) + "5" + unit;
    const std::string shown = value;
    EXPECT_EQ(shown.substr(0, first.size()), first) << "kind " << kind;
    // Checking what follows the unit catches a longer unit that merely begins with the expected
    // one.
    EXPECT_TRUE(shown.size() == first.size() || shown[first.size()] == '/') << shown;
    o_free(c);
  }
}

TEST_F(ProgramTexts, EveryParameterRowOfEveryKindIsLabelledInTheDialog) {
  for (int kind = 0; kind < BUILTIN_KIND_COUNT; kind++) {
    const ParamBlock* block = get_kind_params(kind);
    if (!block || !block->count) continue;
    std::vector<double> values(block->count, 1.0);
    std::vector<int32_t> prefixes(block->count, 0);
    std::vector<std::string> labels(block->count), units(block->count);
    // The script runs while init_x has the dialog open. It copies the texts into the vectors,
    // because the controls can no longer be read when the checks are made after the close.
    script({[&] {
      for (int i = 0; i < block->count; i++) {
        Ctrl* field = control(PARAM_FIELD + i);
        if (!field) continue;  // hidden
        char t[200] = "";
        if (field->label_hwnd) GetWindowTextA(field->label_hwnd, t, sizeof t);
        labels[i] = t;
        Ctrl* beside = control(PARAM_SPINNER + i);
        // A spinner shows one of several prefixes, so its text is requested for the row's own one.
        // The spinner counts 4 above the prefix: base 0 with stored 0 is position 4.
        if (beside && o_is_a(beside, &CSpin_class))
          units[i] = cspin_format(beside, block->rows[i].base + prefixes[i] + 4);
        else if (beside) units[i] = beside->text ? beside->text : "";
      }
      // Cancelling ends the dialog, and init_x then returns the 0 expected below.
      press(DLG_CANCEL);
    }});
    EXPECT_EQ(
        init_x(nullptr, "Values", block->rows, values.data(), prefixes.data(), block->count, 0), 0);
    for (int i = 0; i < block->count; i++) {
      const ParamRow& r = block->rows[i];
      if (!param_row_shown(r)) continue;
      const std::string label = text(r.label);
      ASSERT_FALSE(label.empty()) << "kind " << kind << " row " << i;
      // Finding the label at position 0 means the shown text starts with it; the unit name in
      // brackets may follow.
      EXPECT_EQ(labels[i].rfind(label, 0), 0u)
          << "kind " << kind << " row " << i << ": " << labels[i];
      if (r.unit_name) {
        EXPECT_NE(labels[i].find("(" + text(r.unit_name) + ")"), std::string::npos) << labels[i];
      }
      // Choice and key rows are left out, as the text beside them isn't expected to end in a unit.
      if (r.unit_symbol && !(r.flags & (PF_CHOICE | PF_KEY))) {
        const std::string unit = text(r.unit_symbol);
        ASSERT_FALSE(unit.empty()) << "kind " << kind << " row " << i;
        // Checked first because the subtraction in the next check is unsigned and would wrap for a
        // text shorter than the unit. Only the end is compared, as a prefix may stand before the
        // unit.
        ASSERT_GE(units[i].size(), unit.size()) << "kind " << kind << " row " << i;
        EXPECT_EQ(units[i].substr(units[i].size() - unit.size()), unit)
            << "kind " << kind << " row " << i;
      }
    }
  }
}

// Globals, because the bin hooks are plain function pointers whose lambdas can't capture locals.
Window* g_bins[BIN_PAIRS] = {};
int g_bin_count = 0;

TEST_F(ProgramTexts, TheWindowMenuNamesEachBinByItsMenuText) {
  g_bin_count = 0;
  for (int i = 0; i < BIN_PAIRS; i++) {
    if (!file_text(BIN_TITLES + i)) continue;
    Window* w = static_cast<Window*>(o_new(&Window_class));
    ASSERT_NE(w, nullptr);
    w->flags |= A_HIDDEN;
    // The title is borrowed from the message table, not copied, so it must be taken off again
    // before the window is freed.
    w->title = const_cast<char*>(file_text(BIN_TITLES + i));
    // Bins are stored without gaps: if pair 2 is absent, pair 3 goes to g_bins[2]. The hooks and
    // the menu count in this packed order.
    g_bins[g_bin_count++] = w;
  }
  app_services.parts_bin_count = [] { return g_bin_count; };
  app_services.parts_bin_window = [](int i) -> Area* { return g_bins[i]; };
  MenuSpec rows[BIN_PAIRS];
  ASSERT_EQ(program_menu_bins(rows, BIN_PAIRS), g_bin_count);
  // i walks the numbered pairs and b the menu rows. Skipping the same absent pairs as the loop
  // above keeps the two in step.
  for (int i = 0, b = 0; i < BIN_PAIRS; i++) {
    if (!file_text(BIN_TITLES + i)) continue;
    EXPECT_STREQ(rows[b].text, file_text(BIN_ITEMS + i)) << file_text(BIN_TITLES + i);
    b++;
  }
  // The hooks are cleared before the windows go, so nothing can ask for a freed bin through them.
  app_services.parts_bin_count = nullptr;
  app_services.parts_bin_window = nullptr;
  for (int i = 0; i < g_bin_count; i++) {
    g_bins[i]->title = nullptr;  // the file's texts
    o_free(g_bins[i]);
    g_bins[i] = nullptr;
  }
}

}  // namespace
