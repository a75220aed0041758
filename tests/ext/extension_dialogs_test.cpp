// The dialogs extensions ask the user through, driven by injected keys:
// the list with its selection callback, the number of inputs, and the
// file dialogs with the extension they add.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ext/include/vyrext.h"
#include "gprim/dialog/spin.h"
#include "platform/harness/harness.h"
#include "platform/harness/harness_comdlg.h"
#include "tests/gprim/toolkit_window_env.h"
#include "tests/platform/temp_dir.h"

namespace {

std::vector<int> g_selected;
// The callback receives just an index and no context pointer, so it has to record into a global,
// which SetUp empties.
int32_t remember(int32_t index) {
  g_selected.push_back(index);
  return 0;
}

class ExtensionDialogs : public ToolkitWindowTest {
 protected:
  // The base class comes first here and last in TearDown, so the window environment exists for as
  // long as this class's own settings are in use.
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    ASSERT_TRUE(spin_register_class(nullptr));
    harness_set_stall_limit(5000);
    g_selected.clear();
  }
  void TearDown() override {
    harness_comdlg_reset();
    ToolkitWindowTest::TearDown();
  }
};

// The null entry marks the end of the list.
const char* items[] = {"first", "second", "third", nullptr};
void** list_items() { return reinterpret_cast<void**>(const_cast<char**>(items)); }

// The highlight starts on item 0; the down key moves it to 1, and Return takes that as the result.
// The callback also gets -1 once before and once after the real index, so a callback must accept
// -1 as "nothing selected".
TEST_F(ExtensionDialogs, TheListReportsWhatTheUserHighlights) {
  // The keys are queued before the call, because the dialog does not return until one of them
  // closes it.
  harness_script_wait(2);
  harness_script_push([] { harness_key(VK_DOWN); });
  harness_script_push([] { harness_key(VK_RETURN); });
  EXPECT_EQ(VyrListBoxSelectExt("Errors", "Messages", nullptr, nullptr, list_items(), 0, nullptr,
                                70, 6, remember),
            1);
  EXPECT_EQ(g_selected, (std::vector<int>{-1, 1, -1}));

  // The second button cancels.
  harness_script_wait(2);
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_EQ(VyrListBoxSelect("Pick", "Take", list_items(), 2, nullptr), -1);
}

// From 3 the up key gives 4, at the maximum of 8 it changes nothing, and Escape leaves the
// caller's value as it was.
TEST_F(ExtensionDialogs, TheNumberOfInputsStaysInItsRange) {
  struct Case {
    int start, min, max;
    UINT key;
    int want;
  } cases[] = {{3, 2, 8, VK_UP, 4}, {8, 2, 8, VK_UP, 8}, {3, 2, 8, VK_ESCAPE, 3}};
  for (const Case& c : cases) {
    int32_t value = c.start;
    harness_script_wait(2);
    harness_script_push([&] { harness_key(c.key); });
    // Escape already closes the dialog, so a Return queued after it would have no dialog left to
    // go to.
    if (c.key != VK_ESCAPE) harness_script_push([] { harness_key(VK_RETURN); });
    NumInputsDlg(&value, c.min, c.max);
    EXPECT_EQ(value, c.want) << c.start << " " << c.key;
  }
}

TEST_F(ExtensionDialogs, SavingAddsTheExtensionAndSaysSo) {
  const std::string dir = make_temp_dir("/tmp/vyr-extdlg-");
  ASSERT_FALSE(dir.empty());
  harness_msgbox_set_default(IDOK);
  char out[260] = "x";
  // A name without extension takes the dialog's default one.
  harness_comdlg_choose_file(dir + "/netlist");
  VyrFileSave(out, "Save", nullptr, (dir + "/old.cir").c_str(), nullptr, "netlist",
              "Netlists|*.net|", "net");
  EXPECT_EQ(std::string(out), dir + "/netlist.net");
  EXPECT_TRUE(harness_msgbox_log().empty());
  // Another extension: the given one is added, and the user told.
  harness_comdlg_choose_file(dir + "/netlist.txt");
  VyrFileSave(out, "Save", nullptr, (dir + "/old.cir").c_str(), nullptr, "netlist",
              "Netlists|*.net|", "net");
  // The chosen extension is kept and the default one is added after it, so "netlist.txt" becomes
  // "netlist.txt.net". The file name then differs from what the user picked, hence the box.
  EXPECT_EQ(std::string(out), dir + "/netlist.txt.net");
  ASSERT_EQ(harness_msgbox_log().size(), 1u);
  EXPECT_NE(harness_msgbox_log().back().text.find(dir + "/netlist.txt.net"), std::string::npos);

  harness_comdlg_choose_file(dir + "/in.net");
  VyrFileLoad(out, "Open", nullptr, (dir + "/").c_str(), nullptr, "Netlists|*.net|", "net");
  EXPECT_EQ(std::string(out), dir + "/in.net");

  harness_comdlg_cancel_next();
  // Cancelling gives a negative result and also empties the buffer, which still held the path of
  // the file opened before.
  EXPECT_LT(VyrFileSaveI(out, "Save", nullptr, dir.c_str(), nullptr, "a", "A|*.a|B|*.b|", 2), 0);
  EXPECT_STREQ(out, "");
  remove_temp_dir(dir);
}

}  // namespace
