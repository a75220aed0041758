// The program's delivered resource file: every resource the program names
// is there and loads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gdi_objects.h"
#include "platform/user_cursor.h"
#include "platform/user_menu.h"
#include "platform/user_resource.h"
#include "platform/user_resource_format.h"

namespace {

// Each test runs with the resource file from the directory in VYR_DATA open. If the variable is
// unset or opening returns a message, SetUp fails fatally and the test body is skipped.
class DeliveredResources : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* data = std::getenv("VYR_DATA");
    ASSERT_TRUE(data);
    std::string path = std::string(data) + "/" + RESOURCE_FILE_NAME;
    ASSERT_EQ(user_resource_open(path.c_str()), "");
  }
  void TearDown() override { user_resource_close(); }
};

TEST_F(DeliveredResources, EveryNamedResourceLoads) {
  for (const char* d : {"BannerDlg", "AboutDlg", "PrintDlgBox"}) {
    // The size starts at 0, so a lookup that never fills it in also fails the check below.
    size_t n = 0;
    EXPECT_TRUE(user_find_resource("DIALOG", d, &n)) << d;
    EXPECT_GT(n, 18u) << d;
  }
  for (const char* b : {"BANNERBMP", "QAWLOGO"}) {
    HBITMAP bmp = LoadBitmapA(nullptr, b);
    EXPECT_TRUE(bmp) << b;
    DeleteObject(bmp);
  }
  HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(1));
  EXPECT_TRUE(icon);
  DestroyIcon(icon);
  for (const char* c : {"SIGHTCUR", "MOVECUR", "ARROWUPCUR", "ARROWDNCUR", "SCROLLVCUR",
                        "SCROLLHCUR", "SCROLLHVCUR", "CONNECTCUR"})
    EXPECT_TRUE(LoadCursorA(nullptr, c)) << c;
  for (UINT id : {1006u, 1007u, 2000u, 2002u, 2003u, 2004u, 2005u, 2006u, 2007u, 2008u, 2009u}) {
    char buf[256];
    // LoadStringA returns the number of characters copied, so 0 means that the id has no string.
    EXPECT_GT(LoadStringA(nullptr, id, buf, sizeof buf), 0) << id;
  }
  char buf[256];
  LoadStringA(nullptr, 1007, buf, sizeof buf);
  // The whole text is compared, so its three %s places and both line breaks must come through
  // loading unchanged.
  EXPECT_STREQ(buf, "Now printing %s\non the \n%s on %s.");
  // The small caption's menu: its first pop-up moves and closes.
  HMENU cap = LoadMenuA(nullptr, "CAPMENU");
  ASSERT_TRUE(cap);
  HMENU sys = GetSubMenu(cap, 0);
  ASSERT_TRUE(sys);
  EXPECT_EQ(GetMenuItemID(sys, 0), (UINT)SC_MOVE);
  EXPECT_EQ(GetMenuItemID(sys, 1), (UINT)SC_CLOSE);
  // The pop-up in sys belongs to cap and goes with it, so it is not destroyed separately.
  DestroyMenu(cap);
}

}  // namespace
