// The resource compiler and the layer's reader of its files: every kind of
// resource comes back as written, faulty sources are reported by line, and
// damaged files are refused with their name.
#include "tools/rescomp/rescomp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/user_cursor.h"
#include "platform/user_menu.h"
#include "platform/user_resource.h"
#include "platform/user_wm.h"
#include "tests/platform/temp_dir.h"

namespace {

// Compiles one small source that holds all the resource kinds tested here, writes it to a
// temporary file, opens it through the resource layer and reads it back with the Win32-style
// calls. The fixture's compile and open are the two halves of that path, and a test must call open
// before it loads anything. The opened file is state shared by the whole layer, so TearDown closes
// it before the folder is removed. Faulty sources go to rescomp_compile directly and need no file.
// The text is a raw string, so escapes such as \t and \x41 are left for the resource compiler to
// read.
const char* kSource = R"(# a small resource file
STRING 7 "Line one\nTab\there \"quoted\" \x41"
MENU Main
  POPUP "&File"
    ITEM "&Open\tCtrl+O" 100
    SEPARATOR
    ITEM "E&xit" 101 GRAYED
    POPUP "&Recent"
      ITEM "One" 110 CHECKED
    END
  END
  ITEM "&Help" 200
END
DIALOG Box 1 2 100 50
  STYLE WS_POPUP|WS_CAPTION|DS_MODALFRAME
  CAPTION "Title"
  FONT 8 "Helv"
  CONTROL STATIC 100 "Hi" 4 5 30 10 SS_CENTER
  CONTROL "Custom" 7 "" 4 20 30 10 WS_TABSTOP|0x4
END
BITMAP pic 3 2
019
f0c
END
ICON 5 2 2
9.
.c
END
CURSOR Hand 16 2 3 1
.#ox............
x...............
END
)";

class ResourceFileTest : public ::testing::Test {
 protected:
  std::string dir, path;
  void SetUp() override {
    dir = make_temp_dir("/tmp/vyr-res-");
    ASSERT_FALSE(dir.empty());
    path = dir + "/test.rsc";
  }
  void TearDown() override {
    user_resource_close();
    remove_temp_dir(dir);
  }
  std::vector<uint8_t> compile(const char* src) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(rescomp_compile(src, &out, &error)) << error;
    return out;
  }
  // user_resource_open returns an empty string on success and the reason as text on failure.
  void open(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(write_file_bytes(path, bytes.data(), bytes.size()));
    ASSERT_EQ(user_resource_open(path.c_str()), "");
  }
};

TEST_F(ResourceFileTest, StringsAndMenusComeBackAsWritten) {
  open(compile(kSource));
  char buf[64];
  // The length leaves out the final zero: 9 for "Line one\n", 9 for the tab part up to the space,
  // 8 for the quoted word and 2 for " A".
  EXPECT_EQ(LoadStringA(nullptr, 7, buf, sizeof buf), 28);
  EXPECT_STREQ(buf, "Line one\nTab\there \"quoted\" A");
  EXPECT_EQ(LoadStringA(nullptr, 7, buf, 5), 4);  // cut, but ended
  EXPECT_STREQ(buf, "Line");
  EXPECT_EQ(LoadStringA(nullptr, 8, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");

  HMENU bar = LoadMenuA(nullptr, "main");  // names compare without case
  ASSERT_TRUE(bar);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(GetMenuItemID(bar, 1), 200u);
  // The separator and the nested popup count as items: Open, separator, Exit, Recent. That puts
  // the popup at position 3.
  ASSERT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 100u);
  char label[32];
  GetMenuStringA(file, 0, label, sizeof label, MF_BYPOSITION);
  EXPECT_STREQ(label, "&Open\tCtrl+O");
  // A separator has no command number to look up, so it is asked for by position; the items below
  // are found by theirs.
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), (UINT)MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND), (UINT)MF_GRAYED);
  HMENU recent = GetSubMenu(file, 3);
  ASSERT_TRUE(recent);
  EXPECT_EQ(GetMenuState(recent, 110, MF_BYCOMMAND), (UINT)MF_CHECKED);
  DestroyMenu(bar);
  EXPECT_EQ(LoadMenuA(nullptr, "Other"), nullptr);
}

// Little-endian words of a dialog template.
unsigned word(const uint8_t* p, size_t at) { return p[at] | (p[at + 1] << 8); }
// The low word comes first, so the high one is read two bytes further on.
uint32_t dword(const uint8_t* p, size_t at) {
  return word(p, at) | ((uint32_t)word(p, at + 2) << 16);
}

// Walks the template by offset: a fixed part of 18 bytes, then menu, class, title and font, then
// the items. Text is stored as 16-bit characters with a zero word at the end. Because the texts
// vary in length, at has to be moved past each of them in order, and one wrong step would shift
// all the later checks.
TEST_F(ResourceFileTest, ADialogIsATemplateWithFontAndAlignedItems) {
  open(compile(kSource));
  size_t n = 0;
  const uint8_t* p = user_find_resource("DIALOG", "BOX", &n);
  ASSERT_TRUE(p);
  // WS_POPUP and WS_CAPTION give 0x80C00000, DS_MODALFRAME is 0x80 and DS_SETFONT is 0x40.
  EXPECT_EQ(dword(p, 0), 0x80C00000u | 0x80u | 0x40u);  // DS_SETFONT added by FONT
  EXPECT_EQ(dword(p, 4), 0u);
  EXPECT_EQ(word(p, 8), 2u);  // items
  EXPECT_EQ(word(p, 10), 1u);
  EXPECT_EQ(word(p, 12), 2u);
  EXPECT_EQ(word(p, 14), 100u);
  EXPECT_EQ(word(p, 16), 50u);
  EXPECT_EQ(word(p, 18), 0u);  // no menu
  EXPECT_EQ(word(p, 20), 0u);  // default class
  size_t at = 22;
  // Moves at on by one character and reads the word it has just left. "Title" takes it from 22 to
  // 32, where the zero word stands.
  for (char c : std::string("Title")) EXPECT_EQ(word(p, (at += 2) - 2), (unsigned)c);
  EXPECT_EQ(word(p, at), 0u);
  at += 2;
  EXPECT_EQ(word(p, at), 8u);  // points
  at += 2 + 2 * 5;  // "Helv" and its end
  // Items start on a multiple of 4 from the start of the template: the font name ends at 46, so
  // the first item is at 48.
  at = (at + 3) & ~(size_t)3;
  EXPECT_EQ(dword(p, at), 0x50000000u | 1u);  // WS_CHILD | WS_VISIBLE | SS_CENTER
  EXPECT_EQ(word(p, at + 8), 4u);
  EXPECT_EQ(word(p, at + 16), 100u);  // id
  // 0xFFFF says that a predefined class number follows instead of a class name.
  EXPECT_EQ(word(p, at + 18), 0xFFFFu);
  EXPECT_EQ(word(p, at + 20), 0x82u);  // STATIC
  EXPECT_EQ(word(p, at + 22), (unsigned)'H');
  at += 22 + 2 * 3 + 2;  // "Hi", end, no creation data
  // 48 + 22 + 6 + 2 = 78, which is rounded up to 80 for the second item.
  at = (at + 3) & ~(size_t)3;
  EXPECT_EQ(dword(p, at), 0x50000000u | 0x10000u | 0x4u);
  EXPECT_EQ(word(p, at + 18), (unsigned)'C');  // a class by name
  EXPECT_EQ(n % 4, 0u);
}

// Draws the loaded pictures on a white 8 x 8 bitmap and reads single pixels back. The bitmap goes
// to the top left corner and the icon to (4, 4), so the two do not overlap.
TEST_F(ResourceFileTest, PicturesAndCursorsComeBackPixelForPixel) {
  open(compile(kSource));
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(mem, target);
  RECT all{0, 0, 8, 8};
  FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));

  HBITMAP pic = LoadBitmapA(nullptr, "pic");
  ASSERT_TRUE(pic);
  HDC src = CreateCompatibleDC(screen);
  HGDIOBJ old_src = SelectObject(src, pic);
  BitBlt(mem, 0, 0, 3, 2, src, 0, 0, SRCCOPY);
  // A bitmap must not be deleted while it is selected into a device context, so the old one is put
  // back first.
  SelectObject(src, old_src);
  DeleteDC(src);
  DeleteObject(pic);
  struct Px {
    int x, y;
    COLORREF c;
  };
  // The rows "019" and "f0c" from the top: 0 is black, 1 dark red, 9 red, f white and c blue.
  const Px bitmap_px[] = {{0, 0, RGB(0, 0, 0)},
                          {1, 0, RGB(128, 0, 0)},
                          {2, 0, RGB(255, 0, 0)},
                          {0, 1, RGB(255, 255, 255)},
                          {2, 1, RGB(0, 0, 255)}};
  for (const Px& p : bitmap_px) EXPECT_EQ(GetPixel(mem, p.x, p.y), p.c) << p.x << "," << p.y;

  // The icon's transparent pixels leave the white background.
  HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(5));
  ASSERT_TRUE(icon);
  SIZE sz{};
  ASSERT_TRUE(user_icon_size(icon, &sz));
  EXPECT_EQ(sz.cx, 2);
  EXPECT_TRUE(DrawIcon(mem, 4, 4, icon));
  // The rows "9." and ".c" moved to (4, 4): red and blue lie on one diagonal, and the background
  // shows on the other.
  const Px icon_px[] = {{4, 4, RGB(255, 0, 0)},
                        {5, 4, RGB(255, 255, 255)},
                        {4, 5, RGB(255, 255, 255)},
                        {5, 5, RGB(0, 0, 255)}};
  for (const Px& p : icon_px) EXPECT_EQ(GetPixel(mem, p.x, p.y), p.c) << p.x << "," << p.y;
  EXPECT_TRUE(DestroyIcon(icon));
  // A destroyed icon handle must be refused, not drawn.
  EXPECT_FALSE(DrawIcon(mem, 0, 0, icon));
  SelectObject(mem, old);
  DeleteObject(target);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);

  // LoadCursorA finds a cursor of the file by name.
  HCURSOR hand = LoadCursorA(nullptr, "HAND");
  ASSERT_TRUE(hand);
  const UserCursorImage* img = user_cursor_image(hand);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 16);
  EXPECT_EQ(img->hot_x, 3);
  EXPECT_EQ(img->hot_y, 1);
  // Row 0 ".#ox": AND 1 0 0 1, XOR 0 0 1 1; row 1 "x": AND 1 XOR 1.
  EXPECT_EQ(img->and_mask[0] & 0xF0, 0x90);
  EXPECT_EQ(img->xor_mask[0] & 0xF0, 0x30);
  // A row of 16 pixels takes 2 bytes in a mask, so row 1 starts at byte 2. Its first pixel is the
  // highest bit.
  EXPECT_EQ(img->and_mask[2] & 0x80, 0x80);
  EXPECT_EQ(img->xor_mask[2] & 0x80, 0x80);
  EXPECT_EQ(LoadCursorA(nullptr, "NOSUCHCUR"), nullptr);
}

TEST(Rescomp, FaultySourcesAreReportedByLine) {
  struct Case {
    const char* src;
    const char* error;
  };
  const Case cases[] = {
      {"STRING 1 \"open", "line 1: string without its closing quote"},
      {"STRING x \"a\"", "line 1: STRING needs a number and a quoted text"},
      {"STRING 1 \"a\"\nSTRING 1 \"b\"", "line 2: STRING 1 is given twice"},
      {"MENU m\n  ITEM \"a\" 1\n", "line 2: the menu has no END"},
      {"MENU m\n  ITEM \"a\" 1 BOLD\nEND", "line 2: unknown item option 'BOLD'"},
      {"DIALOG d 0 0 10 10\n  STYLE WS_SHINY\nEND", "line 2: unknown flag 'WS_SHINY'"},
      {"DIALOG d 0 0 10 10\n  CONTROL KNOB 1 \"\" 0 0 1 1 0\nEND",
       "line 2: unknown control class 'KNOB'"},
      {"BITMAP b 2 2\n01\n0\nEND", "line 3: row 2 has 1 pixels, not 2"},
      {"BITMAP b 2 1\n0g\nEND", "line 2: 'g' is no palette index (0-9, a-f)"},
      {"CURSOR c 2 1 5 0\n..\nEND", "line 1: the hot spot must lie inside the cursor"},
      {"ICON i 1 1\n0\n", "line 2: ICON needs END after its rows"},
      {"PICTURE p", "line 1: unknown statement 'PICTURE'"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(rescomp_compile(c.src, &out, &error)) << c.src;
    EXPECT_EQ(error, c.error) << c.src;
  }
}

TEST_F(ResourceFileTest, DamagedOrMissingFilesAreRefusedWithTheirName) {
  std::vector<uint8_t> good = compile(kSource);
  // Cutting 5 bytes leaves the header whole but the last entry too short, so the fault is found
  // while the entries are read.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
  std::vector<uint8_t> bad_magic = good;
  bad_magic[0] = 'X';
  std::vector<uint8_t> huge_count = good;
  // Bytes 8 to 11 hold the number of entries. All ones is far more than the file could contain,
  // and it must be refused as a bad count.
  huge_count[8] = huge_count[9] = huge_count[10] = huge_count[11] = 0xFF;
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  struct Case {
    const std::vector<uint8_t>* bytes;
    const char* why;
  };
  const Case cases[] = {
      {&truncated, ": is damaged (entry "},
      {&bad_magic, ": is no resource file"},
      {&huge_count, ": is damaged (bad entry count)"},
      {&trailing, ": is damaged (bytes after the last entry)"},
  };
  // A good file is opened first, so that the loop can show that a refused one does not replace it.
  open(good);
  for (const Case& c : cases) {
    ASSERT_TRUE(write_file_bytes(path, c.bytes->data(), c.bytes->size()));
    std::string error = user_resource_open(path.c_str());
    // The message must begin with the path and the reason. For the cut file the entry's number is
    // left open, since the expected text stops just before it.
    EXPECT_EQ(error.rfind(path + c.why, 0), 0u) << error;
    // The file opened before stays in use.
    char buf[8];
    EXPECT_GT(LoadStringA(nullptr, 7, buf, sizeof buf), 0);
  }
  EXPECT_EQ(user_resource_open((dir + "/none.rsc").c_str()), dir + "/none.rsc: cannot be read");
  // A failed compile leaves no output file behind.
  std::string src = dir + "/bad.rc", out = dir + "/bad.rsc";
  ASSERT_TRUE(write_file_bytes(src, "STRING", 6));
  std::string error;
  EXPECT_FALSE(rescomp_compile_file(src.c_str(), out.c_str(), &error));
  EXPECT_EQ(error.rfind(src + ": line 1:", 0), 0u) << error;
  EXPECT_EQ(read_file_text(out), "<missing>");
}

}  // namespace
