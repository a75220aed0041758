// Printing a circuit: the parts and labels lists, the dialog's sections
// with the restriction flags and the remembered choices, and whole jobs on
// the PDF printer (read back with pdftotext); empty circuits, a second
// Print while one runs, and a printer that fails.
#include "tests/app/print_fixture.h"

#include <signal.h>
#include <sys/resource.h>

#include <regex>

#include "app/circuit/display_settings.h"
#include "app/print/parts_list.h"
#include "app/print/print_circuit.h"
#include "app/print/print_dialog.h"
#include "gprim/dialog/dialog.h"
#include "platform/ctl_types.h"
#include "platform/harness/harness_script.h"
#include "platform/user_message.h"
#include "tests/platform/child_process.h"

namespace {

namespace fs = std::filesystem;

// Whole jobs run through print_circuit, which stays in its dialog until a queued script step ticks
// boxes and presses a button. The outcome is then read from its return value, the captured pages,
// the files in the fixture's directory and the message boxes. Other tests call the list, text and
// section functions directly on a circuit they build. Title, description and subcircuit answers
// come from the globals here through app_services, and print_choices is global too, so set-up
// resets it.
std::string g_description;
std::string g_title;
// The pointer is good until g_description next changes, so a test sets the text before it starts a
// job.
const char* description_text() { return g_description.c_str(); }
const char* circuit_title() { return g_title.c_str(); }

// One subcircuit stand-in: an element that the services call an instance
// of a definition window.
Area* g_definition = nullptr;
// Compared by address and not owned: the element belongs to the workspace it was created in,
// whereas g_definition has no parent and is freed in TearDown.
Element* g_instance = nullptr;
int is_instance(Element* e) { return e == g_instance; }
// The name is set for any element, but the returned window is null unless the element is the
// chosen instance.
Area* definition_of(Element* e, const char** name) {
  *name = "AMP";
  return e == g_instance ? g_definition : nullptr;
}

class PrintCircuit : public CircuitWindowTest {
 protected:
  AppServices saved{};
  void SetUp() override {
    CircuitWindowTest::SetUp();
    // Copied after the base set-up, so that TearDown puts back what the base installed.
    saved = app_services;
    app_services.description_text = description_text;
    app_services.circuit_title = circuit_title;
    g_description.clear();
    g_title = "amp";
    install_page_header();
    // The choices outlive a job, so each test starts with the circuit alone chosen.
    for (int& c : print_choices) c = 0;
    print_choices[PS_CIRCUIT] = 1;
    harness_set_stall_limit(5000);
  }
  // The services are restored and the instance forgotten before the definition is freed, so
  // nothing can be led to a freed window.
  void TearDown() override {
    app_services.description_text = saved.description_text;
    app_services.circuit_title = saved.circuit_title;
    app_services.is_subcircuit_instance = saved.is_subcircuit_instance;
    app_services.instance_definition = saved.instance_definition;
    g_instance = nullptr;
    if (g_definition) o_free(g_definition);
    g_definition = nullptr;
    CircuitWindowTest::TearDown();
  }

  // The running dialog's check box of a section.
  static HWND box_of(int section) {
    // A section's message number doubles as the value its check box is found by. The result is
    // null when no dialog runs.
    Dlog* d = dlog_running();
    Ctrl* c = d ? dlg_find(d, print_section_message(section)) : nullptr;
    return c ? GetDlgItem(d->hwnd, c->id) : nullptr;
  }
  static void press(int value) {
    Dlog* d = dlog_running();
    ASSERT_NE(d, nullptr);
    Ctrl* c = dlg_find(d, value);
    ASSERT_NE(c, nullptr);
    SendMessageA(d->hwnd, WM_COMMAND, MAKEWPARAM(c->id, BN_CLICKED),
                 (LPARAM)GetDlgItem(d->hwnd, c->id));
  }
  // Prints with the dialog answered by the Print button after `before`.
  int print_with(std::function<void()> before = nullptr) {
    // The step is queued first because print_circuit does not return while its dialog is open.
    // `before` runs in the same step as the button press, so it sees the live dialog. The result
    // is 1 for a finished job and 0 for one cancelled, refused or failed.
    harness_script_wait(2);
    harness_script_push([before] {
      if (before) before();
      press(PRINT_DLG_PRINT);
    });
    return print_circuit();
  }
  // The -layout option keeps the columns of a table row on one line, which the row patterns rely
  // on. A missing file gives a short text instead, which then shows up in the failure output.
  std::string pdf_text(const std::string& name) {
    std::string pdf = dir + "/" + name;
    if (!fs::exists(pdf)) return "(no " + name + ")";
    return run_child({"pdftotext", "-layout", pdf, "-"}).out;
  }
  static bool has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
  }
  // The format with the value put in place of its "%s".
  static std::string with(const std::string& format, const char* value) {
    // The format must contain "%s": without it find returns npos and replace throws.
    std::string t = format;
    t.replace(t.find("%s"), 2, value);
    return t;
  }
};

// Parts count together when both name and value text agree. The three 1k resistors make one row
// with count 3 and the 2.2k one its own row; the two diodes share a named model, so they make one
// row that also asks for the model to be listed.
TEST_F(PrintCircuit, EqualPartsCountTogetherAndLabelsAreListedWhileShown) {
  // Prefix 1 is shown as k, so a stored 1 reads "1k" and 2.2 reads "2.2k".
  for (int i = 0; i < 3; i++) valued(KIND_RESISTOR, 1, 1);
  Component* other = valued(KIND_RESISTOR, 2.2, 1);
  ASSERT_TRUE(setComponentLabel(other, "R4"));
  Component* d1 = part(KIND_DIODE);
  Component* d2 = part(KIND_DIODE);
  ModelRec* named = find_model(KIND_DIODE, "lib1:1N4148");
  ASSERT_NE(named, nullptr);
  set_component_model(d1, named);
  set_component_model(d2, named);
  part(KIND_GROUND);

  PartsLists lists = build_parts_lists(ws);
  std::vector<std::tuple<std::string, int, std::string, bool>> rows;
  for (const PartsEntry& e : lists.parts)
    rows.emplace_back(e.name, e.count, part_values_text(e.part), e.list_model);
  using Row = std::tuple<std::string, int, std::string, bool>;
  // By name; equal names keep the circuit's order (newest first).
  const std::string ohms = std::string(fixture_message(339)) + ": %s" + fixture_message(341);
  // The comparison covers order too: the 2.2k resistor was made last and therefore comes before
  // the 1k row of the same name.
  EXPECT_EQ(rows, (std::vector<Row>{{"kind1", 1, with(ohms, "2.2k"), false},
                                    {"kind1", 3, with(ohms, "1k"), false},
                                    {"kind4", 2, "1N4148", true},
                                    {"kind8", 1, "", false}}));
  ASSERT_EQ(lists.labels.size(), 1u);
  EXPECT_EQ(lists.labels[0].label, "R4");
  EXPECT_EQ(part_values_text(lists.labels[0].part), with(ohms, "2.2k"));

  show_labels = 0;
  EXPECT_TRUE(build_parts_lists(ws).labels.empty());
}

// The prefix scales the first value alone. A key switch stores a character code, shown as "[A]";
// for the meters the second value picks the mode, 1 for AC and 0 for DC.
TEST_F(PrintCircuit, RowsShowKeysMeterModesAndUnits) {
  struct Case {
    int kind;
    std::vector<double> values;
    int prefix;  // stored, of the first row
    const char* value;  // put into the first row's label and unit
  };
  const std::string ohms = std::string(fixture_message(339)) + ": %s" + fixture_message(341);
  const std::string farads = std::string(fixture_message(324)) + ": %s" + fixture_message(326);
  const Case cases[] = {
      {KIND_KEY_SWITCH, {'A'}, 0, "Key: [A]"},
      {KIND_AMMETER, {1, 1}, 3, "1m, Mode: AC"},
      {KIND_VOLTMETER, {10, 0}, 2, "10M, Mode: DC"},
      {KIND_CAPACITOR, {47}, 0, "47p"},
  };
  for (const Case& c : cases) {
    Component* p = valued(c.kind, c.values[0], c.prefix);
    for (size_t i = 1; i < c.values.size(); i++) p->model->values[i] = c.values[i];
    std::string expected = c.value;
    if (c.kind == KIND_CAPACITOR) expected = with(farads, c.value);
    if (c.kind == KIND_AMMETER || c.kind == KIND_VOLTMETER) {
      // The part before the comma goes into the resistance format and the mode is appended
      // unchanged: "1m, Mode: AC" becomes the labelled 1m with its unit, then ", Mode: AC".
      const size_t comma = expected.find(',');
      expected = with(ohms, expected.substr(0, comma).c_str()) + expected.substr(comma);
    }
    EXPECT_EQ(part_values_text(p), expected) << c.kind;
  }
}

// The options section is enabled in every case, the description needs text, and the rest needs
// parts. Flag 0x1 takes away parts, labels and models but leaves the circuit picture. Flag 0x2
// takes away subcircuits alone, which otherwise need an instance. With both set, 0x3 leaves the
// circuit and the options.
TEST_F(PrintCircuit, SectionsFollowTheCircuitAndTheRestrictionFlags) {
  struct Case {
    int flags;
    bool parts, instance, description;
    std::vector<int> on;  // enabled sections
  };
  const Case cases[] = {
      {0, false, false, false, {PS_OPTIONS}},
      {0, false, false, true, {PS_DESCRIPTION, PS_OPTIONS}},
      {0, true, false, false, {PS_CIRCUIT, PS_PARTS, PS_LABELS, PS_MODELS, PS_OPTIONS}},
      {0x1, true, false, false, {PS_CIRCUIT, PS_OPTIONS}},
      {0,
       true,
       true,
       false,
       {PS_CIRCUIT, PS_PARTS, PS_LABELS, PS_MODELS, PS_SUBCIRCUITS, PS_OPTIONS}},
      {0x2, true, true, false, {PS_CIRCUIT, PS_PARTS, PS_LABELS, PS_MODELS, PS_OPTIONS}},
      {0x3, true, true, false, {PS_CIRCUIT, PS_OPTIONS}},
  };
  app_services.is_subcircuit_instance = is_instance;
  for (const Case& c : cases) {
    Component* p = c.parts ? valued(KIND_RESISTOR, 1) : nullptr;
    // The resistor itself plays the instance, since is_instance only compares addresses.
    g_instance = c.instance ? p : nullptr;
    restriction_flags = c.flags;
    int enabled[PRINT_SECTION_COUNT];
    print_sections_enabled(ws, c.description ? "text" : "", enabled);
    std::vector<int> on;
    for (int s = 0; s < PRINT_SECTION_COUNT; s++)
      if (enabled[s]) on.push_back(s);
    EXPECT_EQ(on, c.on) << "flags " << c.flags << " parts " << c.parts;
    // Freed so that the next case starts from an empty workspace.
    if (p) o_free(p);
  }
}

TEST_F(PrintCircuit, TheDialogGreysWhatIsOffAndRemembersTheChoices) {
  valued(KIND_RESISTOR, 1);
  restriction_flags = 0x1;
  print_choices[PS_OPTIONS] = 1;
  // Both start at the opposite of what is expected, so a script that never ran fails the checks
  // below.
  bool parts_enabled = true, circuit_enabled = false;
  RECT options{}, meter{}, scope_data{};
  ASSERT_EQ(print_with([&] {
              // Two groups side by side: the circuit's, the instruments'.
              GetWindowRect(box_of(PS_OPTIONS), &options);
              GetWindowRect(box_of(PS_MULTIMETER), &meter);
              GetWindowRect(box_of(PS_SCOPE_DATA), &scope_data);
              parts_enabled = IsWindowEnabled(box_of(PS_PARTS));
              circuit_enabled = IsWindowEnabled(box_of(PS_CIRCUIT));
              // BM_CLICK acts like a mouse click, with toggle and notification, and a disabled box
              // ignores it. That is what lets the greyed labels box be tested.
              SendMessageA(box_of(PS_OPTIONS), BM_CLICK, 0, 0);  // off
              SendMessageA(box_of(PS_LABELS), BM_CLICK, 0, 0);  // greyed: stays
            }),
            1);
  // The multimeter box starts to the right of the options box, and the scope data box shares its
  // left edge further down, which makes two columns.
  EXPECT_GT(meter.left, options.right);
  EXPECT_EQ(meter.left, scope_data.left);
  EXPECT_GT(scope_data.top, meter.bottom);
  EXPECT_FALSE(parts_enabled);
  EXPECT_TRUE(circuit_enabled);
  EXPECT_EQ(print_choices[PS_OPTIONS], 0);
  EXPECT_EQ(print_choices[PS_LABELS], 0);
  EXPECT_EQ(print_choices[PS_CIRCUIT], 1);
  EXPECT_EQ(boxes(), "");
  EXPECT_TRUE(fs::exists(dir + "/amp.pdf"));

  // The next Print starts with them; its Cancel prints nothing and keeps
  // them.
  fs::remove(dir + "/amp.pdf");
  // The pages of the first job must be gone for the empty check at the end to mean anything.
  harness_printer_capture();
  std::vector<LRESULT> states;
  harness_script_wait(2);
  // Scripted by hand because print_with finishes with the Print button. The options box is
  // switched on before Cancel, so a stored 0 afterwards shows that cancelled changes are dropped.
  harness_script_push([&] {
    for (int s : {PS_CIRCUIT, PS_OPTIONS})
      states.push_back(SendMessageA(box_of(s), BM_GETCHECK, 0, 0));
    SendMessageA(box_of(PS_OPTIONS), BM_CLICK, 0, 0);
    press(PRINT_DLG_CANCEL);
  });
  EXPECT_EQ(print_circuit(), 0);
  EXPECT_EQ(states, (std::vector<LRESULT>{BST_CHECKED, BST_UNCHECKED}));
  EXPECT_EQ(print_choices[PS_OPTIONS], 0);
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(harness_printed_pages().empty());
}

TEST_F(PrintCircuit, EverySectionGoesToThePdf) {
  for (int i = 0; i < 3; i++) valued(KIND_RESISTOR, 1, 1, 20 + 40 * i, 40);
  Component* labelled = valued(KIND_RESISTOR, 2.2, 1, 20, 120);
  ASSERT_TRUE(setComponentLabel(labelled, "RLOAD"));
  Component* d = part(KIND_DIODE, 120, 120);
  set_component_model(d, find_model(KIND_DIODE, "lib1:1N4148"));
  // A subcircuit instance whose definition holds one more part.
  Rect r = {0, 0, 100, 60};
  // The definition is a window of its own outside the workspace, so its capacitor can reach the
  // lists only through instance_definition.
  g_definition = a_create(&Area_class, nullptr, &r);
  ASSERT_NE(g_definition, nullptr);
  Component* inner =
      create_component(&Component_class, g_definition, 10, 10, &part_kinds[KIND_CAPACITOR], 0);
  ASSERT_NE(inner, nullptr);
  a_show(inner);
  update_element_bounds(inner);
  Rect at = {200, 200, 30, 20};
  g_instance = create_element(&Element_class, ws, &at, nullptr, 0);
  ASSERT_NE(g_instance, nullptr);
  a_show(g_instance);
  update_element_bounds(g_instance);
  app_services.is_subcircuit_instance = is_instance;
  app_services.instance_definition = definition_of;
  g_description = "A small amplifier for the bench.";
  for (int& c : print_choices) c = 1;

  ASSERT_EQ(print_with(), 1);
  EXPECT_EQ(boxes(), "");
  const auto& pages = harness_printed_pages();
  ASSERT_FALSE(pages.empty());
  int images = 0;
  for (const auto& page : pages)
    for (const auto& op : page.ops) images += op.kind == PrintOp::Image;
  EXPECT_GE(images, 1) << pages.size();  // the circuit picture
  // The checks on captured pages come first because they need no outside tool; from here on the
  // PDF text is required.
  if (!program_available("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  std::string text = pdf_text("amp.pdf");
  for (const char* what :
       {"amp", "Page 1", "Description", "A small amplifier", "Parts list", "Labels", "RLOAD",
        "1N4148", "Model \"1N4148\"", "Analysis Options", "[X]", "Tolerance", "AMP"})
    EXPECT_TRUE(has(text, what)) << what << " in\n" << text;
  // Counts: three equal resistors, one other, the diode, the instance and
  // the capacitor inside its definition.
  // The values column is narrow: a row's values may go on below its label.
  const std::string ohms = std::string(fixture_message(339)) + ":\\s+%s" + fixture_message(341);
  // The spaces are matched loosely because pdftotext pads columns. The kind3 row is the capacitor,
  // so finding it shows that the definition's contents were listed along with the instance's own
  // AMP row.
  for (const std::string& row :
       {"3 +kind1 +" + with(ohms, "1k"), "1 +kind1 +" + with(ohms, "2.2k"),
        std::string("1 +kind4 +1N4148"), std::string("1 +AMP"), std::string("1 +kind3")})
    EXPECT_TRUE(std::regex_search(text, std::regex(row))) << row << " in\n" << text;
}

TEST_F(PrintCircuit, AnEmptyCircuitPrintsWhatHasContentOrSaysThereIsNothing) {
  // No script is queued, so the call has to end by itself with the message and not wait in a
  // dialog.
  EXPECT_EQ(print_circuit(), 0);
  EXPECT_NE(boxes().find(fixture_message(291)), std::string::npos) << boxes();
  EXPECT_TRUE(files().empty());

  harness_msgbox_clear();
  g_description = "Only words so far.";
  // Every section is chosen, yet the parts list must stay out: a remembered choice does not print
  // a section that has no content.
  for (int& c : print_choices) c = 1;
  ASSERT_EQ(print_with(), 1);
  EXPECT_EQ(boxes(), "");
  if (!program_available("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  std::string text = pdf_text("amp.pdf");
  EXPECT_TRUE(has(text, "Only words so far.")) << text;
  EXPECT_FALSE(has(text, "Parts list")) << text;
  EXPECT_TRUE(has(text, "Analysis Options")) << text;
}

// The second call is made from inside the first one's dialog. It must return 0 at once, and the
// outer job must still finish and leave its single file. Starting inner at -1 shows that the call
// was really made.
TEST_F(PrintCircuit, ASecondPrintWhileOneRunsIsRefused) {
  valued(KIND_RESISTOR, 1);
  int inner = -1;
  ASSERT_EQ(print_with([&] { inner = print_circuit(); }), 1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(files(), std::vector<std::string>{"amp.pdf"});
}

TEST_F(PrintCircuit, AFailedPrinterShowsTheMessageAndLeavesNoFile) {
  valued(KIND_RESISTOR, 1);
  g_title = "Taken";
  fs::create_directory(dir + "/Taken.pdf");  // the job's file cannot take its name
  EXPECT_EQ(print_with(), 0);
  EXPECT_NE(boxes().find("printing error"), std::string::npos) << boxes();
  EXPECT_EQ(files(), std::vector<std::string>{"Taken.pdf"});
  EXPECT_TRUE(fs::is_directory(dir + "/Taken.pdf"));

  // A disk that fills in the middle of a job of many pages: the job stops
  // at the failed page and no file is left.
  harness_msgbox_clear();
  g_title = "Full";
  // Each pass adds 44 characters, so the description grows to 17,600, enough for many pages.
  for (int i = 0; i < 400; i++) g_description += "A line of the description that fills pages. ";
  print_choices[PS_DESCRIPTION] = 1;
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Passing the file size limit raises SIGXFSZ, which by default ends the process. While it is
  // ignored, the write fails with an error that the print job can report.
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered, to 4096 bytes. The hard limit is kept, because an ordinary
  // process could not raise it again.
  rlimit small{4096, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  int result = print_with();
  // The limit covers every file the process writes, so it is lifted before the checks run.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, 0);
  EXPECT_NE(boxes().find("Out of disk space"), std::string::npos) << boxes();
  EXPECT_EQ(files(), std::vector<std::string>{"Taken.pdf"});

  // The next job runs as usual.
  harness_msgbox_clear();
  g_description.clear();
  // With an empty title the file is named after the text of message 158.
  g_title = "";
  ASSERT_EQ(print_with(), 1);
  EXPECT_EQ(boxes(), "");
  EXPECT_TRUE(fs::exists(dir + "/" + fixture_message(158) + ".pdf"));
}

}  // namespace
