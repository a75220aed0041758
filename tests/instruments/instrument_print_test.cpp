// The instruments' print sections: which ones a circuit offers, the faces
// as captioned pictures, the converter's table and expression laid out as
// the printed pictures, empty parts refused with their messages, and whole
// jobs through the Print command to the PDF printer.
#include "instruments/instrument_print.h"

#include "app/simulate/node_numbering.h"

#include <algorithm>
#include <cstdlib>

#include "app/print/print_circuit.h"
#include "app/print/print_dialog.h"
#include "engine/analysis/sim_host.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/spin.h"
#include "instruments/inst_face.h"
#include "instruments/instrument.h"
#include "instruments/instrument_faces.h"
#include "instruments/instruments_init.h"
#include "instruments/logic_converter.h"
#include "instruments/oscilloscope.h"
#include "instruments/qm_minimiser.h"
#include "messages/wvyr_msg.h"
#include "platform/harness/harness_script.h"
#include "platform/user_message.h"
#include "tests/app/print_fixture.h"
#include "tests/platform/child_process.h"

namespace {

namespace fs = std::filesystem;

const char* title_text() { return "bench"; }

class InstrumentPrint : public CircuitWindowTest {
 protected:
  AppServices saved{};
  void SetUp() override {
    setenv("VYR_DATA", (std::string(VYR_BINARY_DIR) + "/data").c_str(), 1);
    CircuitWindowTest::SetUp();
    spin_register_class(nullptr);
    ASSERT_EQ(load_instrument_files(a_root_area()), "");
    ASSERT_TRUE(instruments_install());
    saved = app_services;
    app_services.circuit_title = title_text;
    install_page_header();
    for (int& c : print_choices) c = 0;
    harness_set_stall_limit(5000);
    truth_table() = TruthTable();
  }
  void TearDown() override {
    app_services.circuit_title = saved.circuit_title;
    truth_table() = TruthTable();
    shelve_all_instruments(ws);
    instruments_uninstall();
    free_instrument_faces();
    CircuitWindowTest::TearDown();
  }
  static void press(int value) {
    Dlog* d = dlog_running();
    ASSERT_NE(d, nullptr);
    Ctrl* c = dlg_find(d, value);
    ASSERT_NE(c, nullptr);
    SendMessageA(d->hwnd, WM_COMMAND, MAKEWPARAM(c->id, BN_CLICKED),
                 (LPARAM)GetDlgItem(d->hwnd, c->id));
  }
  int print_with_dialog() {
    harness_script_wait(2);
    harness_script_push([] { press(PRINT_DLG_PRINT); });
    return print_circuit();
  }
  // The pictures of the printed pages, in order (their sizes in pixels).
  static std::vector<std::pair<int, int>> images() {
    std::vector<std::pair<int, int>> out;
    for (const auto& page : harness_printed_pages())
      for (const auto& op : page.ops)
        if (op.kind == PrintOp::Image) out.push_back({op.width, op.height});
    return out;
  }
  std::string pdf_text(const std::string& name) {
    std::string pdf = dir + "/" + name;
    if (!fs::exists(pdf)) return "(no " + name + ")";
    return run_child({"pdftotext", "-layout", pdf, "-"}).out;
  }
};

TEST_F(InstrumentPrint, FacesAreOfferedOnlyForInstrumentsInTheCircuit) {
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) EXPECT_EQ(instrument_print(i, 0), 0) << i;
  place_instrument(INST_MULTIMETER, ws, 40, 40);
  place_instrument(INST_WORD_GENERATOR, ws, 200, 40);
  for (int i = 0; i < INSTRUMENT_COUNT; ++i)
    EXPECT_EQ(instrument_print(i, 0), i == INST_MULTIMETER || i == INST_WORD_GENERATOR) << i;
  // The dialog's sections follow.
  int enabled[PRINT_SECTION_COUNT];
  print_sections_enabled(ws, "", enabled);
  EXPECT_EQ(enabled[PS_MULTIMETER], 1);
  EXPECT_EQ(enabled[PS_WORD_GENERATOR], 1);
  EXPECT_EQ(enabled[PS_OSCILLOSCOPE], 0);
  EXPECT_EQ(enabled[PS_CONVERTER_FIRST], 0);
  EXPECT_EQ(enabled[PS_CONVERTER_SECOND], 0);
  EXPECT_EQ(enabled[PS_SCOPE_DATA], 0);
  set_truth_inputs(0x3, 1);
  truth_table().expression = "AB";
  print_sections_enabled(ws, "", enabled);
  EXPECT_EQ(enabled[PS_CONVERTER_FIRST], 1);
  EXPECT_EQ(enabled[PS_CONVERTER_SECOND], 1);
  // Back on the shelf, nothing of it is offered.
  shelve_all_instruments(ws);
  EXPECT_EQ(instrument_print(INST_MULTIMETER, 0), 0);
  EXPECT_EQ(instrument_print(42, 0), 0);
}

TEST_F(InstrumentPrint, ChosenFacesPrintAsPicturesOfTheirSize) {
  place_instrument(INST_MULTIMETER, ws, 40, 40);
  place_instrument(INST_FUNCTION_GENERATOR, ws, 200, 40);
  print_choices[PS_MULTIMETER] = print_choices[PS_FUNCTION_GENERATOR] = 1;
  ASSERT_EQ(print_with_dialog(), 1);
  EXPECT_EQ(boxes(), "");
  // Each face is a caption band and its picture (perhaps in bands), as
  // wide as the face.
  for (int i : {INST_MULTIMETER, INST_FUNCTION_GENERATOR}) {
    const Rect& r = instrument_face(i)->rect;
    int rows = 0;
    for (auto [w, h] : images())
      if (w == r.w) rows += h;
    EXPECT_GT(rows, r.h) << i;  // the picture and its caption
  }
  if (!program_available("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  EXPECT_NE(pdf_text("bench.pdf").find("bench"), std::string::npos);
}

TEST_F(InstrumentPrint, TheTableLayoutSplitsLongTablesIntoColumns) {
  struct Case {
    int rows, per_column, columns;
  } cases[] = {{0, 0, 0},   {2, 2, 1},    {16, 16, 1}, {32, 32, 1},
               {64, 32, 2}, {128, 64, 2}, {256, 64, 4}};
  for (const Case& c : cases) {
    const TruthPrintLayout l = truth_print_layout(c.rows);
    EXPECT_EQ(l.rows_per_column, c.per_column) << c.rows;
    EXPECT_EQ(l.columns, c.columns) << c.rows;
  }
}

TEST_F(InstrumentPrint, RowsShowNumberBitsAndOutputInTheirColumns) {
  set_truth_inputs(0x1 | 0x4 | 0x8, 1);  // A, C, D
  truth_table().outputs[5] = 1;
  truth_table().outputs[6] = TRUTH_DONT_CARE;
  const std::string gap(8, ' ');
  EXPECT_EQ(truth_print_head(), "DEC. A CD       Output");
  // Row 5 = A 1, C 0, D 1 (A the most significant bit).
  EXPECT_EQ(truth_print_row(5), "005  1 01" + gap + "1");
  EXPECT_EQ(truth_print_row(6), "006  1 10" + gap + "X");
  EXPECT_EQ(truth_print_row(0), "000  0 00" + gap + "?");
  // The expression is cut into lines of the given width.
  EXPECT_EQ(truth_print_lines("AB+CD+EF", 3), (std::vector<std::string>{"AB+", "CD+", "EF"}));
  EXPECT_TRUE(truth_print_lines("", 10).empty());
}

TEST_F(InstrumentPrint, EmptyPartsAreRefusedWithTheirMessages) {
  HeadlessSimHost host;
  use_headless_host(&host);
  ASSERT_TRUE(print_start("empty", nullptr, nullptr));
  EXPECT_EQ(truth_print(1, 1), 1);
  EXPECT_EQ(print_end(), 1);
  use_headless_host(nullptr);
  EXPECT_EQ(host.info_messages, (std::vector<int>{MSG_TRUTH_NO_TABLE, MSG_TRUTH_NO_EXPRESSION}));
  EXPECT_TRUE(images().empty());
}

TEST_F(InstrumentPrint, TableAndExpressionAreOnePictureWhenTheyFit) {
  place_instrument(INST_LOGIC_CONVERTER, ws, 40, 40);
  set_truth_inputs(0x7, 1);
  for (int r = 0; r < 8; ++r) truth_table().outputs[r] = uint8_t(r & 1);
  truth_table().expression = "C";
  // The table alone, the expression alone, then both: one picture each
  // time, the last as high as the first two and a line between them.
  std::vector<int> heights;
  for (auto [first, second] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
    harness_printer_capture();
    for (int& c : print_choices) c = 0;
    print_choices[PS_CONVERTER_FIRST] = first;
    print_choices[PS_CONVERTER_SECOND] = second;
    ASSERT_EQ(print_with_dialog(), 1);
    ASSERT_EQ(images().size(), 1u) << first << second;
    heights.push_back(images()[0].second);
  }
  EXPECT_GT(heights[2], heights[0] + heights[1]);
  EXPECT_EQ(boxes(), "");
}

TEST_F(InstrumentPrint, ALongExpressionWithABigTablePrintsTheExpressionFirst) {
  set_truth_inputs(0xFF, 1);
  for (int r = 0; r < 256; ++r) truth_table().outputs[r] = uint8_t(r % 3 == 0);
  std::string e;
  while (e.size() < 480) e += "ABCDEFGH+";
  truth_table().expression = e;
  ASSERT_TRUE(print_start("both", nullptr, nullptr));
  ASSERT_EQ(print_advance(30), 1);  // less than the whole is left on the page
  ASSERT_EQ(truth_print(1, 1), 1);
  ASSERT_EQ(print_end(), 1);
  const auto pics = images();
  ASSERT_GE(pics.size(), 2u);
  // The expression's picture (as wide as the page, one band) comes first,
  // then the table, wider than the page: its columns in bands of their own.
  std::string widths;
  for (auto [w, h] : pics) widths += std::to_string(w) + "x" + std::to_string(h) + " ";
  const int page_w = pics.front().first;
  int left = 0, right = 0;
  for (size_t i = 1; i < pics.size(); ++i)
    (pics[i].first == page_w ? left : right) += pics[i].second;
  EXPECT_LT(pics.front().second, left / 4) << widths;  // a few lines of text
  EXPECT_EQ(left, right) << widths;  // the table's two parts, as high
  EXPECT_GT(right, 0) << widths;
}

TEST_F(InstrumentPrint, TheScopeDataSectionFollowsTheSamples) {
  oscilloscope().scope_clear_store();
  EXPECT_EQ(instrument_print(PRINT_SCOPE_DATA, 0), 0);
  EXPECT_EQ(instrument_print(PRINT_CONVERTER_BOTH, 0), 0);
}

}  // namespace
