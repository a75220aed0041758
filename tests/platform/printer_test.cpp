// Printing to PDF: a two-page job with text, lines and picture bands read
// back with poppler (pages, size, text, the bands' pixels) and through the
// virtual printer; jobs that are aborted, cancelled by the abort procedure
// or cannot write leave no file; print commands get the file on their
// standard input; PrintDlgA's default printer blocks.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <signal.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/comdlg_error.h"
#include "platform/comdlg_print.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/global_memory.h"
#include "platform/harness/harness_printer.h"
#include "platform/profile.h"
#include "tests/platform/child_process.h"
#include "tests/platform/temp_dir.h"

namespace {

// A DIB band: `w` x `h` pixels of `bpp` bits, bottom-up, whose left half
// holds colour index 1 and right half index 2 (red and blue), index 0 white.
struct Band {
  // Held as bytes because BITMAPINFO declares a single colour entry while the real table, with 2,
  // 16 or 256 entries here, follows the header directly.
  std::vector<uint8_t> header;  // BITMAPINFO with its colour table
  std::vector<uint8_t> bits;
  // The pointer goes into the vector, so it lasts only while the band lives and its header is not
  // resized.
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// Handles depths of 1, 4 and 8 bits; any other depth leaves the pixels zero. The header starts
// zeroed, so biClrUsed is 0, which stands for a full table: 16 colours make 40 + 64 = 104 bytes at
// 4 bits.
Band make_band(int w, int h, int bpp) {
  Band b;
  int colours = 1 << bpp;
  b.header.assign(sizeof(BITMAPINFOHEADER) + 4 * colours, 0);
  auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(b.header.data());
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = w;
  bih->biHeight = h;
  bih->biPlanes = 1;
  bih->biBitCount = WORD(bpp);
  bih->biCompression = BI_RGB;
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(b.header.data() + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < colours; ++i) table[i] = RGBQUAD{255, 255, 255, 0};
  table[1] = RGBQUAD{0, 0, 255, 0};  // blue, green, red: red
  if (bpp > 1) table[2] = RGBQUAD{255, 0, 0, 0};  // blue
  // DIB rows are padded to a multiple of four bytes. 200 pixels of 4 bits are 800 bits and take
  // 100 bytes; 100 pixels of 1 bit take 16 instead of 13.
  int stride = (w * bpp + 31) / 32 * 4;
  b.bits.assign(size_t(stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // One bit cannot hold index 2, so the right half of such a band is index 0, white.
      int v = x < w / 2 ? 1 : (bpp > 1 ? 2 : 0);
      uint8_t* row = b.bits.data() + size_t(y) * stride;
      // The leftmost pixel sits in the highest bit: x = 10 goes to byte 1, shifted left by 5. The
      // OR relies on the bits having been zeroed above.
      if (bpp == 1) row[x >> 3] |= uint8_t(v << (7 - (x & 7)));
      // Two pixels share a byte, the even one in the high half.
      if (bpp == 4) row[x >> 1] |= uint8_t((x & 1) ? v : v << 4);
      if (bpp == 8) row[x] = uint8_t(v);
    }
  }
  return b;
}

// A Letter printer context for the PDF printer.
HDC letter_printer() {
  HGLOBAL dm = comdlg_make_devmode("PDF");
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(dm));
  // Set explicitly so that the page sizes the tests expect do not depend on the default paper.
  mode->dmPaperSize = DMPAPER_LETTER;
  HDC dc = CreateDCA("PDF", "PDF", nullptr, mode);
  // The block has to stay locked until CreateDCA has read it. The context then outlives it, since
  // it is freed here.
  GlobalUnlock(dm);
  GlobalFree(dm);
  return dc;
}

// A command that fails gives a marker with its name in place of its output, so the comparison that
// follows fails and says which program was at fault.
std::string run(const std::vector<std::string>& argv) {
  ChildResult r = run_child(argv);
  return r.status == 0 ? r.out : "<" + argv[0] + " failed>";
}

// A field of pdfinfo's report, without the blanks around it.
std::string info_field(const std::string& report, const std::string& name) {
  // Searching with the newline in front finds the name only at the start of a line. The report's
  // first line has no newline before it and is tested separately; in the other case the position
  // is moved past the newline.
  size_t at = report.find("\n" + name + ":");
  if (report.rfind(name + ":", 0) == 0) at = 0;
  else if (at == std::string::npos) return "<none>";
  else ++at;
  // The colon is at `at` plus the name's length, so the search for the value starts one further
  // on.
  size_t start = report.find_first_not_of(' ', at + name.size() + 1);
  size_t end = report.find('\n', at);
  return report.substr(start, end - start);
}

// One pixel of a page as poppler draws it at `dpi`: 0xRRGGBB.
uint32_t poppler_pixel(const std::string& pdf, int page, int dpi, int x, int y) {
  std::string out = run({"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                         std::to_string(page), "-singlefile", pdf});
  int w = 0, h = 0, max = 0, used = 0;
  // The %n stores how many characters the header took and is not counted among the three
  // conversions. The failure value has bits above the 24 that a colour uses, so it cannot be
  // mistaken for a pixel.
  if (sscanf(out.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || x >= w || y >= h)
    return 0xFFFFFFFF;
  // A single blank byte separates the header from the pixels, which follow row by row from the top
  // with three bytes each. In a page 850 wide, pixel (175, 350) starts 893025 bytes after that
  // blank.
  size_t at = size_t(used) + 1 + (size_t(y) * w + x) * 3;
  if (at + 3 > out.size()) return 0xFFFFFFFF;
  // Without the cast to uint8_t a signed char of 0xFF would widen to 0xFFFFFFFF and spoil the
  // other channels.
  auto c = [&](int i) { return uint32_t(uint8_t(out[at + i])); };
  return (c(0) << 16) | (c(1) << 8) | c(2);
}

// Points the profile directory at a fresh temporary one, so that printer settings come from and go
// to files the test owns, and has the harness capture the pages. TearDown undoes both before it
// removes the directory.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("/tmp/vyr-print-");
    ASSERT_FALSE(dir.empty());
    platform_set_profile_dir(dir.c_str());
    harness_printer_capture();
  }
  void TearDown() override {
    harness_printer_reset();
    platform_set_profile_dir(nullptr);
    remove_temp_dir(dir);
  }
  // Names what the print jobs left behind. Profile files live in the same directory and are
  // filtered out by their extension.
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() != ".ini") names.push_back(e.path().filename().string());
    return names;
  }
  // DOCINFOA holds pointers and no copies, so the output name is kept in a member. A second call
  // changes that member, so use a result that has an output name before asking for the next. An
  // empty name becomes null, meaning that no output was given.
  DOCINFOA doc(const char* title, const std::string& output) {
    out_ = output;
    return DOCINFOA{sizeof(DOCINFOA), title, out_.empty() ? nullptr : out_.c_str(), nullptr, 0};
  }
  std::string dir, out_;
};

TEST_F(PrinterTest, TwoPageJobGivesAPdfWithItsTextLinesAndBands) {
  // Looked up first but acted on late, so the checks that need no outside program run even where
  // the tools are missing.
  bool poppler = program_available("pdfinfo") && program_available("pdftotext") &&
                 program_available("pdftoppm");
  HDC dc = letter_printer();
  ASSERT_NE(dc, nullptr);
  // At 300 dots per inch a Letter page of 8.5 by 11 inches is 2550 by 3300 dots. The width that
  // can be printed on loses the same margin on both sides.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2550);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 3300);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2550 - 2 * GetDeviceCaps(dc, PHYSICALOFFSETX));
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB);
  std::string pdf = dir + "/job.pdf";
  DOCINFOA info = doc("Two pages", pdf);
  ASSERT_GT(StartDocA(dc, &info), 0);

  // Page 1: text, a rule and a 4-bit band, in hundredths of an inch.
  ASSERT_GT(StartPage(dc), 0);
  // In this mode a unit is a hundredth of an inch, or 3 dots here, and y grows upwards, which is
  // why positions down the page are negative.
  SetMapMode(dc, MM_LOENGLISH);
  // A negative height asks for the character height without the internal leading: 14 units are
  // 0.14 inch, or 42 dots.
  HFONT font = CreateFontA(-14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  EXPECT_TRUE(TextOutA(dc, 100, -100, "Hello printer", 13));
  MoveToEx(dc, 100, -150, nullptr);
  LineTo(dc, 700, -150);
  Band b4 = make_band(200, 50, 4);
  // 2 inches by half an inch at (1 in, 3 in) from the printable area's corner.
  EXPECT_EQ(StretchDIBits(dc, 100, -300, 200, -50, 0, 0, 200, 50, b4.bits.data(), b4.info(),
                          DIB_RGB_COLORS, SRCCOPY),
            50);
  ASSERT_GT(EndPage(dc), 0);

  // Page 2: Windows-1252 text and 1- and 8-bit bands, without StartPage
  // (the page begins with its first drawing).
  EXPECT_TRUE(TextOutA(dc, 100, -100, "Caf\xE9 \x80 5", 8));
  // These bands go from 2 to 3 inches down, the first at 1 to 2 inches across and the second at 3
  // to 6, before the margin is added.
  Band b1 = make_band(100, 100, 1), b8 = make_band(300, 100, 8);
  StretchDIBits(dc, 100, -200, 100, -100, 0, 0, 100, 100, b1.bits.data(), b1.info(), DIB_RGB_COLORS,
                SRCCOPY);
  StretchDIBits(dc, 300, -200, 300, -100, 0, 0, 300, 100, b8.bits.data(), b8.info(), DIB_RGB_COLORS,
                SRCCOPY);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  // The font must be out of the context before it is deleted.
  SelectObject(dc, old_font);
  DeleteObject(font);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(files(), std::vector<std::string>{"job.pdf"}) << "no temporary file is left";

  // The virtual printer saw both pages with their calls.
  const auto& pages = harness_printed_pages();
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> calls = harness_page_calls(pages[0]);
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  // Calls are recorded in dots from the corner of the printable area: 100 units across are 300
  // dots, and the rule's end at 700 becomes 2100.
  EXPECT_EQ(calls[0].rfind("text 300,", 0), 0u) << calls[0];
  EXPECT_NE(calls[0].find("'Hello printer'"), std::string::npos);
  EXPECT_EQ(calls[1], "lines 300,450 2100,450");
  EXPECT_EQ(calls[2], "image 300,900 900,1050 200x50");
  int w = 0, h = 0;
  std::vector<uint32_t> px = harness_page_pixels(pages[0], 100, &w, &h);
  // 8.5 inches at 100 dots per inch. The margin of a quarter inch puts the band at columns 125 to
  // 325 and rows 325 to 375, so its colours meet at column 225.
  ASSERT_EQ(w, 850);
  // Band: x 0.25 + 1 .. 3.25 in, y 0.25 + 3 .. 3.75 in; red left, blue right.
  EXPECT_EQ(px[size_t(350) * w + 175], 0xFF0000u);
  EXPECT_EQ(px[size_t(350) * w + 275], 0x0000FFu);
  EXPECT_EQ(px[size_t(320) * w + 175], 0xFFFFFFu) << "above the band";

  if (!poppler) GTEST_SKIP() << "poppler-utils are not installed";
  std::string pdfinfo = run({"pdfinfo", pdf});
  EXPECT_EQ(info_field(pdfinfo, "Pages"), "2") << pdfinfo;
  // 612 by 792 points is 8.5 by 11 inches at 72 to the inch. The cut at 13 characters drops the
  // paper name that pdfinfo may add.
  EXPECT_EQ(info_field(pdfinfo, "Page size").substr(0, 13), "612 x 792 pts") << pdfinfo;
  EXPECT_EQ(info_field(pdfinfo, "Title"), "Two pages") << pdfinfo;
  std::string text = run({"pdftotext", "-layout", pdf, "-"});
  // pdftotext ends a page with a form feed, so splitting there shows which page a text is on.
  size_t page_break = text.find('\f');
  ASSERT_NE(page_break, std::string::npos) << text;
  EXPECT_NE(text.substr(0, page_break).find("Hello printer"), std::string::npos) << text;
  // The Windows-1252 bytes E9 and 80 must come out as the e with acute accent and the euro sign,
  // here in UTF-8.
  EXPECT_NE(text.substr(page_break).find("Caf\xC3\xA9 \xE2\x82\xAC 5"), std::string::npos) << text;
  EXPECT_EQ(poppler_pixel(pdf, 1, 100, 175, 350), 0xFF0000u);
  EXPECT_EQ(poppler_pixel(pdf, 1, 100, 275, 350), 0x0000FFu);
  EXPECT_EQ(poppler_pixel(pdf, 1, 100, 175, 380), 0xFFFFFFu) << "below the band";
  // Page 2: the 1-bit band is red (left) and white; the 8-bit one red and blue.
  EXPECT_EQ(poppler_pixel(pdf, 2, 100, 140, 270), 0xFF0000u);
  // With the margin, the 1-bit band covers columns 125 to 225 and changes colour at 175. The 8-bit
  // one covers 325 to 625 and changes at 475, so column 500 below is in its blue half.
  EXPECT_EQ(poppler_pixel(pdf, 2, 100, 190, 270), 0xFFFFFFu);
  EXPECT_EQ(poppler_pixel(pdf, 2, 100, 500, 270), 0x0000FFu);
}

TEST_F(PrinterTest, JobsThatDoNotEndWellLeaveNoFile) {
  Band band = make_band(2000, 32, 8);
  struct Case {
    const char* name;
    bool abort_doc, cancel_in_band;
  } cases[] = {{"AbortDoc", true, false}, {"abort procedure", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dc = letter_printer();
    // The abort procedure is a plain function pointer, so its lambda cannot capture anything. The
    // counter is static for that reason and is reset for each case.
    static int calls;
    calls = 0;
    // The cancelling procedure returns TRUE on its first call and FALSE from the second on. The
    // first page can therefore still end well, and the job is stopped in the band of the second.
    SetAbortProc(
        dc, c.cancel_in_band ? [](HDC, int) -> BOOL { return ++calls < 2; } : [](HDC, int) -> BOOL {
          return TRUE;
        });
    DOCINFOA info = doc("Stopped", dir + "/stopped.pdf");
    ASSERT_GT(StartDocA(dc, &info), 0);
    StartPage(dc);
    TextOutA(dc, 10, 10, "first page", 10);
    ASSERT_GT(EndPage(dc), 0);
    StartPage(dc);
    int lines = StretchDIBits(dc, 0, 0, 2000, 32, 0, 0, 2000, 32, band.bits.data(), band.info(),
                              DIB_RGB_COLORS, SRCCOPY);
    if (c.cancel_in_band) {
      EXPECT_EQ(lines, 0) << "the band after the cancel is refused";
      EXPECT_EQ(EndPage(dc), SP_APPABORT);
    }
    // AbortDoc is itself a success, whereas EndDoc after a cancel must report failure. Either way
    // no file may remain.
    if (c.abort_doc) EXPECT_GT(AbortDoc(dc), 0);
    else EXPECT_LT(EndDoc(dc), 0);
    // The message is evaluated only when the check fails, so the first element exists whenever it
    // is read.
    EXPECT_TRUE(files().empty()) << files()[0];
    DeleteDC(dc);
  }
}

TEST_F(PrinterTest, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  HDC dc = letter_printer();
  DOCINFOA missing = doc("Nowhere", dir + "/no/such/dir/out.pdf");
  // The missing directory is reported when the job starts, and the same context can then begin
  // another job.
  EXPECT_EQ(StartDocA(dc, &missing), SP_ERROR);

  // A disk that fills: files may not grow past a few kilobytes.
  DOCINFOA info = doc("Full", dir + "/full.pdf");
  ASSERT_GT(StartDocA(dc, &info), 0);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // The default action of SIGXFSZ ends the process. When it is ignored, the write fails with an
  // error that the printer can report.
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // afterwards.
  rlimit small{16384, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  std::vector<uint32_t> noise(200 * 200);
  uint32_t seed = 1;
  // A fixed seed gives the same noise on each run, and the shift drops the low bits, which repeat
  // soonest in such a generator. Noise hardly compresses, so 40000 bytes of it do not shrink below
  // the 16384 allowed.
  for (uint32_t& v : noise) v = (seed = seed * 1103515245u + 12345u) >> 8;
  Band band = make_band(200, 200, 8);
  for (size_t i = 0; i < band.bits.size(); ++i) band.bits[i] = uint8_t(noise[i % noise.size()]);
  auto* table = reinterpret_cast<RGBQUAD*>(band.header.data() + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i * 7), BYTE(i * 13), BYTE(i * 29), 0};
  int result = 1;
  // Output may be buffered, so the error need not show on the first page. The loop goes on until
  // EndPage reports it, for at most 20 pages.
  for (int page = 0; page < 20 && result > 0; ++page) {
    StretchDIBits(dc, 0, 0, 2000, 2000, 0, 0, 200, 200, band.bits.data(), band.info(),
                  DIB_RGB_COLORS, SRCCOPY);
    result = EndPage(dc);
  }
  // The limit holds for any file this process writes, so it is lifted before the checks report
  // anything.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, SP_OUTOFDISK);
  EXPECT_LT(EndDoc(dc), 0);
  EXPECT_TRUE(files().empty());
  DeleteDC(dc);
}

TEST_F(PrinterTest, WithoutAnOutputNameTheSetUpsChoiceOrTheTitleNamesTheFile) {
  std::string cwd = std::filesystem::current_path();
  // Both expected names are relative, so the job writes to the current directory, which is made
  // the test's own.
  std::filesystem::current_path(dir);
  struct Case {
    const char* chosen;  // the print set-up's file, "" for none
    // The slash of the title "Circuit a/b" becomes an underscore, since it would otherwise name a
    // directory, and ".pdf" is added.
    const char* file;
  } cases[] = {{"", "Circuit a_b.pdf"}, {"chosen.pdf", "chosen.pdf"}};
  for (const Case& c : cases) {
    HGLOBAL dm = comdlg_make_devmode("PDF");
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(dm));
    // The driver's own data follow the DEVMODEA directly, so one past the structure is their
    // address.
    std::strcpy(reinterpret_cast<PdfDriverExtra*>(mode + 1)->output, c.chosen);
    HDC dc = CreateDCA(nullptr, nullptr, nullptr, mode);
    GlobalUnlock(dm);
    GlobalFree(dm);
    ASSERT_NE(dc, nullptr);
    DOCINFOA info = doc("Circuit a/b", "");
    ASSERT_GT(StartDocA(dc, &info), 0);
    // No StartPage or EndPage is called: drawing opens the page and EndDoc closes it.
    TextOutA(dc, 0, 0, "x", 1);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(read_file_text(dir + "/" + c.file).substr(0, 5), "%PDF-") << c.file;
  }
  // The current directory is restored before TearDown removes the one in use.
  std::filesystem::current_path(cwd);
}

TEST_F(PrinterTest, PrintCommandsGetTheFileOnStandardInput) {
  std::string copy = dir + "/received.pdf";
  ASSERT_TRUE(
      WriteProfileStringA("PrintCommands", "Copier", ("cp /dev/stdin \"" + copy + "\"").c_str()));
  // The entry names the default printer, its driver and its port, separated by commas. The
  // printer's name is also the key under which its command was stored above.
  ASSERT_TRUE(WriteProfileStringA("windows", "device", "Copier,PDF,PIPE:"));

  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  // Together these flags fill in the default printer and a context for it without showing a
  // dialog.
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  ASSERT_TRUE(PrintDlgA(&pd)) << CommDlgExtendedError();
  auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
  const auto* dn = reinterpret_cast<const DEVNAMES*>(names);
  // DEVNAMES gives its strings as offsets from the start of the block, so they are added to the
  // block's address while it is locked.
  EXPECT_STREQ(names + dn->wDeviceOffset, "Copier");
  EXPECT_STREQ(names + dn->wOutputOffset, "PIPE:");
  EXPECT_EQ(dn->wDefault, DN_DEFAULTPRN);
  GlobalUnlock(pd.hDevNames);
  auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
  EXPECT_STREQ(reinterpret_cast<const char*>(mode->dmDeviceName), "Copier");
  EXPECT_EQ(mode->dmCopies, 1);
  GlobalUnlock(pd.hDevMode);

  DOCINFOA info = doc("Piped", "");
  ASSERT_GT(StartDocA(pd.hDC, &info), 0);
  TextOutA(pd.hDC, 0, 0, "piped", 5);
  EXPECT_GT(EndDoc(pd.hDC), 0);
  DeleteDC(pd.hDC);
  // The copy is read right after the job, so EndDoc must not return before the command has
  // finished.
  EXPECT_EQ(read_file_text(copy).substr(0, 5), "%PDF-");

  // The blocks are kept by the caller; asking for the default again with
  // them still set is refused.
  pd.Flags = PD_RETURNDEFAULT;
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_RETDEFFAILURE));
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);

  // A command that fails makes the job fail.
  ASSERT_TRUE(WriteProfileStringA("PrintCommands", "Broken", "false"));
  HDC dc = CreateDCA(nullptr, "Broken", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocA(dc, &info), 0);
  // The command is run for the job, and its failure status comes out as the result of EndDoc.
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
  EXPECT_EQ(CreateDCA(nullptr, "No such printer", nullptr, nullptr), nullptr);
}

}  // namespace
