// Printing: a two-page text with a picture wider than the page, in preview
// mode (the lines of "prntprvw.dat") and on the PDF printer (its pages and
// text); page breaks, page headers, the Symbol characters, the cancel box
// and failed jobs, which are shown and leave no file.
#include "tests/gprim/area_test_util.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "gprim/core/messages.h"
#include "gprim/print/print.h"
#include "platform/harness/harness_printer.h"
#include "platform/profile.h"
#include "platform/user_resource.h"
#include "tests/platform/child_process.h"
#include "tests/platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int PIC_W = 1200, PIC_H = 60;  // wider than a page at 96 dpi
constexpr int PARAGRAPHS = 30;  // more than a page

// A picture area in two colours: stripes, so bands and columns show.
void stripes(Area* a, void*) {
  // Each step of 40 paints 20 columns and leaves 20, so a picture 1200 wide gets thirty stripes.
  for (int x = 0; x < a->rect.w; x += 40) {
    Rect r = {x, 0, 20, a->rect.h};
    a_fill_rect(a, &r, pen_colour(1));
  }
}

int headers = 0;
// Runs as the page header and prints through the normal text call. The number it prints lets the
// PDF test tell which page a piece of text came from, and the counter shows how often it ran.
void count_header() {
  headers++;
  print_text(("Page " + std::to_string(print_page_number())).c_str(), PRINT_RIGHT, 1, 0);
}

// The numbered start can be searched for in the output, and the thirty words make the paragraph
// long enough to wrap.
std::string paragraph(int n) {
  std::string p = "Paragraph " + std::to_string(n) + ":";
  for (int i = 0; i < 30; i++) p += " word" + std::to_string(i);
  return p;
}

// Runs each test in a temporary directory of its own, with the printer captured. Settings, the
// preview file and the PDF all land there, which is how a test can tell exactly what a job left
// behind.
class PrintTest : public AreaTest {
 protected:
  std::string dir, cwd;

  void SetUp() override {
    AreaTest::SetUp();
    dir = make_temp_dir("/tmp/vyr-tkprint-");
    ASSERT_FALSE(dir.empty());
    cwd = fs::current_path();
    fs::current_path(dir);
    platform_set_profile_dir(dir.c_str());
    toolkit_msgs = m_load_file(VYR_SOURCE_DIR "/data/env.msg");
    user_resource_open(VYR_BINARY_DIR "/data/wvyr.rsc");
    harness_printer_capture();
    harness_msgbox_clear();
    print_refresh();
    print_set_dialog_runner(nullptr);
    headers = 0;
    print_set_header(nullptr);
  }
  void TearDown() override {
    // Comes first, so that a job left open by a failed assertion ends while the messages, the
    // resources and the directory it may use still exist.
    print_abort();
    print_set_dialog_runner(nullptr);
    print_set_header(nullptr);
    harness_printer_reset();
    user_resource_close();
    m_free(toolkit_msgs);
    toolkit_msgs = nullptr;
    platform_set_profile_dir(nullptr);
    // The process leaves the temporary directory before it is removed.
    fs::current_path(cwd);
    remove_temp_dir(dir);
    AreaTest::TearDown();
  }

  // The job of the tests: a title, text over two pages, then a wide picture
  // in captioned columns.
  void print_report() {
    print_text("Circuit report", PRINT_CENTRE, 1, 0);
    for (int i = 1; i <= PARAGRAPHS; i++) print_text(paragraph(i).c_str(), PRINT_JUSTIFY, 1, 50);
    print_picture(PIC_W, PIC_H, nullptr, "Stripes", stripes);
    print_text("The end", PRINT_LEFT, 1, 0);
  }
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() != ".ini") names.push_back(e.path().filename().string());
    return names;
  }
  std::string boxes() {
    std::string all;
    for (const auto& b : harness_msgbox_log()) all += b.text + "\n";
    return all;
  }
};

TEST_F(PrintTest, ThePrinterIsAlwaysThere) { EXPECT_TRUE(print_available()); }

TEST_F(PrintTest, PreviewWritesOneLinePerItemAndPrintsNothing) {
  print_set_dialog_runner([](void*) { return PRINT_DLG_PREVIEW; });
  // Only the address matters: a dialog that is not null makes print_start ask the runner, and this
  // runner ignores its argument.
  int dialog = 0;
  ASSERT_TRUE(print_start("Report", &dialog, nullptr));
  print_report();
  print_advance(2);
  print_end();
  std::ifstream in(PRINT_PREVIEW_FILE);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // One line for each of the 33 items of the report, and one for the print_advance after it.
  ASSERT_EQ(lines.size(), size_t(PARAGRAPHS + 4));
  // A line has two numbers, four places wide, and then the text. The first number varies with the
  // alignment (22 centred, 23 justified, 20 left, 0 for an advance) and the second is the count of
  // lines. For a picture they are its width and height.
  EXPECT_EQ(lines[0], "  22    1 Circuit report");
  EXPECT_EQ(lines[1], "  23    1 " + paragraph(1));
  int w = 0, h = 0;
  char caption[32] = "";
  ASSERT_EQ(sscanf(lines[PARAGRAPHS + 1].c_str(), "%4d %4d %31s", &w, &h, caption), 3)
      << lines[PARAGRAPHS + 1];
  EXPECT_EQ(w, PIC_W);
  EXPECT_GT(h, PIC_H);  // the caption band counts
  EXPECT_STREQ(caption, "Stripes");
  EXPECT_EQ(lines[PARAGRAPHS + 2], "  20    1 The end");
  EXPECT_EQ(lines[PARAGRAPHS + 3], "   0    2 ");
  EXPECT_TRUE(harness_printed_pages().empty());
  EXPECT_EQ(files(), std::vector<std::string>{PRINT_PREVIEW_FILE});
}

TEST_F(PrintTest, TextAndAWidePictureMakeAPdfOfTheirPages) {
  print_set_header(count_header);
  ASSERT_TRUE(print_start("Report", nullptr, nullptr));
  print_report();
  // Read before print_end, while the job still has a current page.
  int last_page = print_page_number();
  EXPECT_EQ(print_end(), 1);
  EXPECT_EQ(boxes(), "");
  const auto& pages = harness_printed_pages();
  // Two pages of text; the picture's first column in the space left on
  // page 2, its second column (with its own caption) on page 3.
  ASSERT_EQ(pages.size(), size_t(last_page));
  ASSERT_EQ(last_page, 3);
  EXPECT_EQ(headers, last_page);
  // Counts the image operations of a page by adding up comparisons. Pages are numbered from 1 but
  // stored from 0.
  auto images = [&](int page) {
    int n = 0;
    for (const auto& op : pages[size_t(page - 1)].ops) n += op.kind == PrintOp::Image;
    return n;
  };
  EXPECT_EQ(images(1), 0);
  EXPECT_EQ(images(2), 2);  // the caption band and the picture's band
  EXPECT_EQ(images(3), 2);
  std::string pdf = dir + "/Report.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  // The checks on the captured pages have already run by now; only reading the PDF itself needs
  // these programs.
  if (!program_available("pdftotext") || !program_available("pdfinfo"))
    GTEST_SKIP() << "poppler-utils are not installed";
  ChildResult info = run_child({"pdfinfo", pdf});
  size_t at = info.out.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info.out;
  // "Pages:" has six characters, and stoi skips the blanks after it.
  EXPECT_EQ(std::stoi(info.out.substr(at + 6)), 3) << info.out;
  auto page_text = [&](int n) {
    return run_child({"pdftotext", "-f", std::to_string(n), "-l", std::to_string(n), pdf, "-"}).out;
  };
  std::string one = page_text(1), two = page_text(2), three = page_text(3);
  EXPECT_NE(one.find("Circuit report"), std::string::npos) << one;
  EXPECT_NE(one.find("Page 1"), std::string::npos) << one;
  EXPECT_NE(two.find("Paragraph 30:"), std::string::npos) << two;
  EXPECT_NE(two.find("Page 2"), std::string::npos) << two;
  EXPECT_NE(three.find("The end"), std::string::npos) << three;
  EXPECT_NE(three.find("Page 3"), std::string::npos) << three;
}

TEST_F(PrintTest, ThreeLinesLeftStartANewPageFirst) {
  ASSERT_TRUE(print_start("Break", nullptr, nullptr));
  print_text("first", PRINT_LEFT, 1, 0);
  int x, y;
  print_get_pos(&x, &y);
  // Heights run downward from 0 as negative numbers, so after one line the position is minus the
  // height of a line.
  int line = -y;
  // Moves down until exactly three lines remain. With a line of 20 and 1000 left, y goes from -20
  // to -20 + 60 - 1000 = -960, which leaves 60. The next print_text must then break the page
  // before it prints.
  print_set_pos(0, y + 3 * line - print_space_left());  // three lines left
  EXPECT_EQ(print_space_left(), 3 * line);
  print_text("second", PRINT_LEFT, 1, 0);
  EXPECT_EQ(print_page_number(), 2);
  print_get_pos(&x, &y);
  EXPECT_EQ(y, -line);
  print_end();
  ASSERT_EQ(harness_printed_pages().size(), 2u);
}

TEST_F(PrintTest, SymbolBytesAreDrawnFromTheSymbolSet) {
  ASSERT_TRUE(print_start("Symbols", nullptr, nullptr));
  print_text("R = 10 \xb9, t = 5 \xf8", PRINT_LEFT, 1, 0);
  print_end();
  ASSERT_EQ(harness_printed_pages().size(), 1u);
  std::vector<std::string> texts;
  for (const auto& op : harness_printed_pages()[0].ops)
    if (op.kind == PrintOp::Text) texts.push_back(op.text);
  // Each Symbol byte splits the line: it becomes a text operation of its own, with the byte
  // changed to its letter in that set, and ordinary text resumes after it.
  EXPECT_EQ(texts, (std::vector<std::string>{"R = 10 ", "W", ", t = 5 ", "j"}));
}

TEST_F(PrintTest, CancelInTheBoxStopsTheJobAndLeavesNoFile) {
  ASSERT_TRUE(print_start("Cancelled", nullptr, nullptr));
  HWND box = harness_find_window("PrintDlgBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(harness_is_visible(box));
  RECT r = harness_client_rect(box);
  // Clicks the middle of the box near its bottom edge, where the button is.
  harness_click((r.left + r.right) / 2, r.bottom - 20);
  int accepted = 0;
  for (int i = 0; i < 5; i++) accepted += print_text(paragraph(i).c_str(), PRINT_LEFT, 1, 0);
  // The cancel may be noticed only after some paragraphs have been taken, so the test asks for a
  // refusal within five, and after that for every further text to be refused.
  EXPECT_LT(accepted, 5);
  EXPECT_EQ(print_text("more", PRINT_LEFT, 1, 0), 0);
  print_end();
  EXPECT_EQ(harness_find_window("PrintDlgBox"), nullptr);
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(boxes(), "");  // the user's own cancel is no error
}

TEST_F(PrintTest, FailedJobsAreShownAndLeaveNoFile) {
  // A disk that fills: files may not grow past a few kilobytes.
  ASSERT_TRUE(print_start("Full", nullptr, nullptr));
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // A write past the limit normally kills the process with this signal. Ignored, it makes the
  // write fail with an error that the printing code can report.
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without special rights.
  rlimit small{4096, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  for (int i = 0; i < 6; i++) print_picture(600, 400, nullptr, nullptr, stripes);
  EXPECT_EQ(print_end(), 0);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_NE(boxes().find("Out of disk space"), std::string::npos) << boxes();
  EXPECT_TRUE(files().empty());

  // A file that cannot take the job's name (a directory has it): the end
  // of the job fails, and says so.
  harness_msgbox_clear();
  fs::create_directory(dir + "/Taken.pdf");
  ASSERT_TRUE(print_start("Taken", nullptr, nullptr));
  print_text("text", PRINT_LEFT, 1, 0);
  // The start and the text succeed although the name is taken; the job fails only at its end. Only
  // the directory may remain afterwards, with no partial file beside it.
  EXPECT_EQ(print_end(), 0);
  EXPECT_NE(boxes().find("printing error"), std::string::npos) << boxes();
  EXPECT_EQ(files(), std::vector<std::string>{"Taken.pdf"});
  EXPECT_TRUE(fs::is_directory(dir + "/Taken.pdf"));
}

TEST_F(PrintTest, TheDialogsCancelAndSetUpAnswers) {
  // Static, so the runner below can use it without a capture. Each call takes the first answer off
  // the list, and an empty list at the end proves that the runner was asked twice.
  static std::vector<int> answers;
  answers = {PRINT_DLG_SETUP, PRINT_DLG_CANCEL};
  print_set_dialog_runner([](void*) {
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  int dialog = 0;
  EXPECT_FALSE(print_start("Asked", &dialog, nullptr));
  EXPECT_TRUE(answers.empty());  // set-up kept the dialog open
  EXPECT_TRUE(harness_printed_pages().empty());
}

}  // namespace

TEST_F(PrintTest, TheEdgesMoveLinesInwardAndThePreviewIsKnown) {
  ASSERT_TRUE(print_start("Edges", nullptr, nullptr));
  EXPECT_FALSE(print_previewing());
  print_text("plain", PRINT_LEFT, 1, 0);
  print_text("flush", PRINT_RIGHT, 1, 0);
  print_set_edges(75, 75);
  print_text("moved", PRINT_LEFT, 1, 0);
  print_text("in", PRINT_RIGHT, 1, 0);
  print_end();
  ASSERT_EQ(harness_printed_pages().size(), 1u);
  // Keyed by the text itself, which works because the four strings differ.
  std::map<std::string, std::pair<int, int>> span;  // first x, end x
  for (const auto& op : harness_printed_pages()[0].ops) {
    if (op.kind != PrintOp::Text) continue;
    int end = op.origin.x;
    // The advances are the widths of the characters, so their sum added to the origin gives the
    // right end of the text.
    for (int a : op.advances) end += a;
    span[op.text] = {op.origin.x, end};
  }
  ASSERT_EQ(span.size(), 4u);
  // Left-aligned text is compared by its start and right-aligned text by its end, since those are
  // the sides that the two edges move.
  EXPECT_GT(span["moved"].first, span["plain"].first);
  EXPECT_LT(span["in"].second, span["flush"].second);

  print_set_dialog_runner([](void*) { return PRINT_DLG_PREVIEW; });
  int dialog = 0;
  ASSERT_TRUE(print_start("Preview", &dialog, nullptr));
  EXPECT_TRUE(print_previewing());
  print_end();
  // The preview state belongs to the job and is over once print_end has run.
  EXPECT_FALSE(print_previewing());
}
