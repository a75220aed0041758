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
  EXPECT_EQ(missing().size(), 6u);
  tk_install_services();
  EXPECT_NE(tk_services.window_shape, nullptr);
  EXPECT_NE(tk_services.root_clip, nullptr);
  EXPECT_EQ(missing(), (std::vector<std::string>{"window_offset", "grab_sink", "clicks_allowed"}));
  // A short list still counts them all.
  const char* one[1];
  EXPECT_EQ(tk_missing_services(one, 1), 3);
  EXPECT_STREQ(one[0], "window_offset");
  EXPECT_EQ(tk_missing_services(nullptr, 0), 3);
}

}  // namespace
