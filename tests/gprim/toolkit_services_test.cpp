// The toolkit's services record: the toolkit fills its own entries, and the
// check names every entry still unset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gprim/core/toolkit_services.h"

namespace {

std::vector<std::string> missing() {
  const char* names[16];
  int n = tk_missing_services(names, 16);
  return std::vector<std::string>(names, names + (n < 16 ? n : 16));
}

TEST(ToolkitServices, TheCheckNamesWhatIsUnset) {
  tk_services = {};
  EXPECT_EQ(missing().size(), 7u);
  tk_install_services();
  EXPECT_NE(tk_services.window_shape, nullptr);
  EXPECT_NE(tk_services.root_clip, nullptr);
  EXPECT_NE(tk_services.clicks_allowed, nullptr);
  EXPECT_NE(tk_services.grab_sink, nullptr);
  EXPECT_NE(tk_services.pane_scroll, nullptr);
  EXPECT_NE(tk_services.text_edit_command, nullptr);
  EXPECT_NE(tk_services.window_offset, nullptr);
  EXPECT_TRUE(missing().empty());
  // A short list still counts them all.
  tk_services.grab_sink = nullptr;
  tk_services.pane_scroll = nullptr;
  const char* one[1];
  EXPECT_EQ(tk_missing_services(one, 1), 2);
  EXPECT_STREQ(one[0], "grab_sink");
  EXPECT_EQ(tk_missing_services(nullptr, 0), 2);
  tk_install_services();
}

}  // namespace
