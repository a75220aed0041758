// The record layer: circuits of every kind and wire shape written, read and
// written again give the same bytes (as plain text and through the
// container); records of owners that do not exist yet come back unchanged
// and keep later wires on their parts; the writing order; the reading rules
// of the version, options and restrictions records; and a table of bad
// texts with the message each gives.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/app_message.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/circuit/component.h"
#include "app/files/kept_records.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/files/older_files.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "gprim/core/memory.h"
#include "gprim/files/filespec.h"
#include "tests/app/parts_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

struct Shown {
  int number;
  std::string text;
};
std::vector<Shown> g_messages;

int record(const AppMessage& m) {
  g_messages.push_back({m.number, m.text[0] ? m.text[0] : ""});
  return m.style == MSGS_YES_NO || m.style == MSGS_YES_NO_CANCEL ? MSG_ANSWER_NO : 0;
}

std::string read_all(FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

FILE* text_stream(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

class CircuitRecords : public PartsTest {
 protected:
  std::string dir;
  Area* ws2 = nullptr;

  void SetUp() override {
    PartsTest::SetUp();
    dir = make_temp_dir("/tmp/vyr-rec-");
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(mkdir((dir + "/tmp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/models").c_str(), 0700), 0);
    ASSERT_TRUE(ds_make(&fs_temp_dir, (dir + "/tmp").c_str()));
    ASSERT_TRUE(ds_make(&fs_program_dir, dir.c_str()));
    fs_config_dirs = nullptr;
    g_messages.clear();
    app_message_set_hook(record);
    reset_model_libraries();
    set_circuit_workspace(ws);
    Rect r = {0, 0, W, H};
    ws2 = a_create(&Area_class, root, &r);
    ASSERT_NE(ws2, nullptr);
  }
  void TearDown() override {
    set_circuit_workspace(nullptr);
    forget_kept_records(ws);
    forget_kept_records(ws2);
    app_message_set_hook(nullptr);
    PartsTest::TearDown();
    reset_model_libraries();
    fs_temp_dir.path[0] = 0;
    fs_program_dir.path[0] = 0;
    remove_temp_dir(dir);
  }

  // The whole plain text of the circuit in the window.
  std::string write_text(Area* window) {
    FILE* f = std::tmpfile();
    Area* was = get_circuit_workspace();
    set_circuit_workspace(window);
    EXPECT_EQ(circuit_body_writer(f, window), 1);
    set_circuit_workspace(was);
    std::string s = read_all(f);
    std::fclose(f);
    return s;
  }
  int read_text(Area* window, const std::string& text, int form = CIRCUIT_FORM_CA4) {
    FILE* f = text_stream(text);
    Area* was = get_circuit_workspace();
    set_circuit_workspace(window);
    int ok = ReadCircuitBody(window, f, nullptr, form);
    set_circuit_workspace(was);
    std::fclose(f);
    return ok;
  }
  Component* put(Area* parent, int kind, int x, int y, int rotation = 0) {
    return create_component(&Component_class, parent, x, y, &part_kinds[kind], rotation);
  }
  // A wire from a to b: straight (shape 0), one corner (1), two (2) or a
  // detour of four runs (3).
  WireRec* join(Terminal* a, Terminal* b, int shape, int16_t colour) {
    WireRec* w = new_wire(colour, "test");
    int x0, y0, x1, y1;
    terminal_point(a, &x0, &y0);
    terminal_point(b, &x1, &y1);
    int dx = x1 - x0, dy = y1 - y0;
    auto run = [&](int d, int len) {
      if (len > 0) add_segment(w, d, len, 1);
      if (len < 0) add_segment(w, dir_opposite(d), -len, 1);
    };
    if (shape == 1) {
      run(1, dx);
      run(2, dy);
    } else if (shape == 2) {
      run(1, dx / 2);
      run(2, dy);
      run(1, dx - dx / 2);
    } else if (shape == 3) {
      // Out, across, back: a run against the one before it.
      run(2, 15);
      run(1, dx + 12);
      run(2, dy - 15);
      run(1, -12);
    }
    attach_wire(w, a, b);
    return w;
  }
  int children(Area* a) {
    int n = 0;
    for (Area* c = a->children; c; c = static_cast<Area*>(c->next)) n++;
    return n;
  }
  Area* child(Area* a, int i) {
    Area* c = a->children;
    while (c && i--) c = static_cast<Area*>(c->next);
    return c;
  }
  // Reading the text into a window of its own fails with the message and
  // a detail line holding detail.
  void expect_refused(const std::string& text, int message, const char* detail) {
    g_messages.clear();
    Rect r = {0, 0, W, H};
    Area* w = a_create(&Area_class, root, &r);
    EXPECT_EQ(read_text(w, text), 0);
    EXPECT_FALSE(g_messages.empty());
    if (!g_messages.empty()) {
      EXPECT_EQ(g_messages.back().number, message);
      EXPECT_NE(g_messages.back().text.find(detail), std::string::npos) << g_messages.back().text;
    }
    forget_kept_records(w);
    o_free(w);
  }
  bool shown(int number, const std::string& part = "") {
    for (const Shown& m : g_messages)
      if (m.number == number && m.text.find(part) != std::string::npos) return true;
    return false;
  }
};

// ---- Round trips ----------------------------------------------------------------

TEST_F(CircuitRecords, EveryKindAndWireShapeRoundTrips) {
  std::vector<Component*> parts;
  for (int k = 0; k < BUILTIN_KIND_COUNT; k++) {
    Component* c = put(ws, k, 20 + 30 * (k % 8), 20 + 40 * (k / 8), k % 4);
    ASSERT_NE(c, nullptr) << "kind " << k;
    const ParamBlock* block = get_kind_params(k);
    if (block && block->size) {
      ModelRec* m = has_model_libraries(k) && k % 2
                        ? find_model(k, ("lib" + std::to_string(k) + ":M1").c_str())
                        : find_model(k, "");
      ASSERT_NE(m, nullptr);
      set_component_model(c, m);
      for (int i = 0; i < block->count; i++) m->values[i] = 2.5 + i;
    }
    std::string label = "L" + std::to_string(k);
    setComponentLabel(c, label.c_str());
    c->flags |= E_PLACED;
    parts.push_back(c);
  }
  // Wires of every shape and colour between free terminals.
  int shape = 0, colour = 0;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    Terminal* a = find_terminal(parts[i], 0);
    Terminal* b = find_terminal(parts[i + 1], 0);
    if (!a || !b || a->wire || b->wire) continue;
    join(a, b, shape++ % 4, int16_t(colour++ % WIRE_COLOURS));
  }
  std::string first = write_text(ws);
  ASSERT_NE(first.find("U "), std::string::npos);
  ASSERT_EQ(read_text(ws2, first), 1) << (g_messages.empty() ? "" : g_messages[0].text);
  EXPECT_EQ(children(ws2), BUILTIN_KIND_COUNT);
  EXPECT_EQ(write_text(ws2), first);

  // The same through the container: identical file bytes.
  FileSpec a, b;
  ASSERT_TRUE(fs_parse_spec(&a, (dir + "/one.ca4").c_str()));
  ASSERT_TRUE(fs_parse_spec(&b, (dir + "/two.ca4").c_str()));
  set_circuit_workspace(ws2);
  ASSERT_EQ(write_circuit_file(&a, circuit_body_writer, ws2), 1);
  Rect r = {0, 0, W, H};
  Area* ws3 = a_create(&Area_class, root, &r);
  set_circuit_workspace(ws3);
  ASSERT_EQ(read_circuit_file(&a, circuit_body_reader, ws3), 1);
  ASSERT_EQ(write_circuit_file(&b, circuit_body_writer, ws3), 1);
  set_circuit_workspace(ws);
  FILE* fa = std::fopen((dir + "/one.ca4").c_str(), "rb");
  FILE* fb = std::fopen((dir + "/two.ca4").c_str(), "rb");
  EXPECT_EQ(read_all(fa), read_all(fb));
  std::fclose(fa);
  std::fclose(fb);
  forget_kept_records(ws3);
}

TEST_F(CircuitRecords, AnEmptyCircuitIsItsHeadOptionsAndEnd) {
  EXPECT_EQ(write_text(ws),
            "E 3 0 0 A\r\nB \"$\"\r\n$\r\nR 16 0 2 100 0 0 1 1 1 10485760\r\n$\r\n");
}

// A circuit with records of every owner that does not exist yet, in the
// order the program writes them.
const char kKept[] =
    "E 3 0 0 A\r\n"
    "B \"$\"\r\n"
    "F -2 0 0 320 160 10 10 330 180 \"AMP\"\r\n"
    "C 1 0 60 60  V=1 U=0 M= S=0 L=\"\"\r\n"
    "N 0 0 2 50  4\r\n"
    "U 0 1 0 0 0  0 0\n"
    "P \"inner\" 4 1e-14 0 0 0.75 0 0.5 0 1\r\n"
    "$\r\n"
    "M -1 0 100 50 \"AMP\"  0 4 0 10  0 0 0 0\r\n"
    "$\r\n"
    "R 48 0 2 200 1 1 1 0 1 20971520\r\n"
    "S 4 \"abc\"\r\n"
    "C 1 0 10 10  V=1000 U=0 M=\"\" S=0 L=\"R1\"\r\n"
    "I 6 0 120 40\r\n"
    "M -1 0 100 50 \"AMP\"  0 4 0 10  0 0 0 0\r\n"
    "F -2 0 0 320 160 10 10 330 180 \"AMP\"\r\n"
    "C 2 0 60 60  V=5 U=0 M= S=0 L=\"\"\r\n"
    "$\r\n"
    "C 1 0 40 80  V=2000 U=0 M=\"\" S=0 L=\"R2\"\r\n"
    "U 0 0 0 1 0  0 0\n"
    "U 3 0 1 3 1  0 0\n"
    "U 5 2 1 3 0  1 30 0 0\n"
    "VM 0 1\r\n"
    "Vm 1 -3 1 3 1 -1 1 0\r\n"
    "VF 0 10 50 -1 1 0 1 0\r\n"
    "VS 0 5 0 0 0 0 3 0 0 3 0 0 0\r\n"
    "VB -1 -1 0 0 0 0 0 0 0 0 0 10 0 10 3\r\n"
    "Q    0 00000000\r\n"
    "Q    1 00000001\r\n"
    "VW 0 0 0 10 1\r\n"
    "Vl 0 0 0 3 P=\"xxxxxxxx\"\r\n"
    "L 0 \"A description\"\r\n"
    "L 1 \"second line\"\r\n"
    "Z 0 0 0 640 480 0 0 600 400 10 10 200 100 1\r\n"
    "OM 120 45 0\r\n"
    "OS 200 100 1\r\n"
    "P \"lib4:D1\" 4 1e-14 0 0 0.75 0 0.5 0 1\r\n"
    "$\r\n";

TEST_F(CircuitRecords, RecordsOfMissingOwnersComeBackUnchanged) {
  ASSERT_EQ(read_text(ws2, kKept), 1) << (g_messages.empty() ? "" : g_messages[0].text);
  // Two components and two placeholders (I, and the M its F follows).
  EXPECT_EQ(children(ws2), 4);
  EXPECT_TRUE(is_kept_element(child(ws2, 1)));
  EXPECT_TRUE(is_kept_element(child(ws2, 2)));
  // The wire between the two resistors joins them, not a placeholder.
  auto* r1 = static_cast<Component*>(child(ws2, 0));
  auto* r2 = static_cast<Component*>(child(ws2, 3));
  ASSERT_TRUE(is_component(r1));
  ASSERT_TRUE(is_component(r2));
  Terminal* t = find_terminal(r1, 1);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->wire, nullptr);
  EXPECT_EQ(terminal_element(other_wire_end(t->wire, t)), static_cast<Element*>(r2));
  EXPECT_EQ(kept_wire_count(ws2), 2);
  // The display settings and restrictions of the kept R and S apply.
  EXPECT_EQ(show_models, 0);
  EXPECT_EQ(restriction_flags, 0xC0);
  EXPECT_EQ(write_text(ws2), kKept);
}

// Kept records live as long as their circuit: circuits loaded one after
// another, each into its own window that is then freed, leave nothing
// behind (a long description kept per load grew the process).
TEST_F(CircuitRecords, KeptRecordsGoWithTheirCircuit) {
  const std::string text = "L 0 \"" + std::string(20000, 'd') + "\"\r\nI 3 0 40 40\r\n$\r\n";
  Rect r = {0, 0, W, H};
  auto load_and_free = [&] {
    Area* w = a_create(&Area_class, root, &r);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(read_text(w, text), 1);
    ASSERT_EQ(kept_group_count(w, RG_DESCRIPTION), 1);
    o_free(w);
  };
  load_and_free();
  const int arenas = mem_arena_count();
  for (int i = 0; i < 1000; i++) load_and_free();
  EXPECT_EQ(mem_arena_count(), arenas);
  // The kept text itself is on the C++ heap. A small block kept per load
  // gives each window an address of its own, as in a program that does
  // other work between loads.
  const size_t heap = mallinfo2().uordblks;
  std::vector<void*> spacers;
  for (int i = 0; i < 1000; i++) {
    spacers.push_back(mem_alloc(8, "spacer"));
    load_and_free();
  }
  for (void* p : spacers) mem_free(p);
  EXPECT_LT(mallinfo2().uordblks, heap + (1u << 20));  // 1000 kept copies would be 20 MB
}

TEST_F(CircuitRecords, KeptWiresFollowTheirPartsWhenPlacesChange) {
  ASSERT_EQ(read_text(ws2, kKept), 1);
  // Deleting the first resistor moves every later element one place up.
  o_free(child(ws2, 0));
  std::string out = write_text(ws2);
  // Its wires went with it.
  EXPECT_EQ(out.find("U 0 0 0 1 0"), std::string::npos);
  EXPECT_EQ(out.find("U 3 "), std::string::npos);
  // The kept wire from the subcircuit (place 2 -> 1) to R2 (3 -> 2).
  EXPECT_NE(out.find("\nU 5 1 1 2 0  1 30 0 0\n"), std::string::npos) << out;
  // Deleting a placeholder takes its wires.
  o_free(child(ws2, 1));
  out = write_text(ws2);
  EXPECT_EQ(out.find("U 5 "), std::string::npos);
}

TEST_F(CircuitRecords, GroupsAreWrittenInTheirOrderAndALaterRecordWins) {
  const char in[] =
      "OM 1 2 0\r\nL 0 \"x\"\r\nZ 0 1 2 3 4 5 6 7 8 9 10 11 12 0\r\nVW 0 0 0 10 1\r\nQ    0 "
      "00000011\r\n"
      "Vl 0 0 0 3 P=\"x\"\r\nVS 0 5 0 0 0 0 3 0 0 3 0 0 0\r\nVF 0 10 50 -1 1 0 1 0\r\nVm 1 -3 1 3 "
      "1 -1 1 0\r\n"
      "VM 0 1\r\nVM 1 1\r\nL 0 \"y\"\r\nL 1 \"z\"\r\nOM 5 6 1\r\n$\r\n";
  ASSERT_EQ(read_text(ws2, in), 1);
  std::string out = write_text(ws2);
  const char* order[] = {"R ",  "VM 1 1", "Vm ",       "VF ", "VS ", "Q    0",
                         "VW ", "Vl ",    "L 0 \"y\"", "L 1", "Z ",  "OM 5 6 1"};
  size_t at = 0;
  for (const char* s : order) {
    size_t p = out.find(s, at);
    ASSERT_NE(p, std::string::npos) << s << " in\n" << out;
    at = p;
  }
  EXPECT_EQ(out.find("VM 0 1"), std::string::npos);
  EXPECT_EQ(out.find("L 0 \"x\""), std::string::npos);
  EXPECT_EQ(out.find("OM 1 2"), std::string::npos);
}

TEST_F(CircuitRecords, NamedModelsAreWrittenOnceAfterTheCircuit) {
  Component* d1 = put(ws, KIND_DIODE, 10, 10);
  Component* d2 = put(ws, KIND_DIODE, 60, 10);
  ModelRec* m = find_model(KIND_DIODE, "mylib:D7");
  ASSERT_NE(m, nullptr);
  set_component_model(d1, m);
  set_component_model(d2, m);
  std::string out = write_text(ws);
  char ref[MODEL_REF_MAX + 1];
  format_model_ref(m, ref);
  std::string head = std::string("P \"") + ref + "\" 4";
  size_t p = out.find(head);
  ASSERT_NE(p, std::string::npos) << out;
  EXPECT_EQ(out.find(head, p + 1), std::string::npos);
  EXPECT_GT(p, out.rfind("C 4"));
  EXPECT_EQ(out.compare(out.size() - 3, 3, "$\r\n"), 0);
}

// ---- Reading rules ----------------------------------------------------------------

TEST_F(CircuitRecords, VersionRecord) {
  EXPECT_EQ(read_text(ws2, "E 2 9 9 A\r\n$\r\n"), 1);
  EXPECT_EQ(read_text(ws2, "E 3 0 1 A\r\n$\r\n"), 0);
  EXPECT_TRUE(shown(235, "3.0A"));
  EXPECT_FALSE(shown(34));
}

// Numbers far outside any version are refused or taken without arithmetic
// overflow (a sum that wrapped round made an old version look newer).
TEST_F(CircuitRecords, VersionRecordWithHugeNumbers) {
  EXPECT_EQ(read_text(ws2, "E 99999999999999999999 0 0 A\r\n$\r\n"), 0);
  EXPECT_TRUE(shown(235));
  g_messages.clear();
  EXPECT_EQ(read_text(ws2, "E 3 0 99999999999999999999 A\r\n$\r\n"), 0);
  EXPECT_TRUE(shown(235));
  g_messages.clear();
  // A negative version is older than every version.
  EXPECT_EQ(read_text(ws2, "E -99999999999999999 0 0 A\r\n$\r\n"), 1);
  EXPECT_FALSE(shown(235));
}

TEST_F(CircuitRecords, ABodyWithoutEndAndStrayCharactersRead) {
  EXPECT_EQ(read_text(ws2, "e 12 ; E 3 0 0 A\r\nR 16 0 2 100 0 0 1 1 1"), 1);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(CircuitRecords, OptionsRecordRules) {
  OptionsRecord r;
  CircuitOptions o;
  ASSERT_EQ(parse_options_record(" 2 7 1 300 1 1 0 1 0", &r), 1);
  EXPECT_EQ(r.result_memory, DEFAULT_RESULT_MEMORY);
  EXPECT_EQ(r.spare, 7);
  options_from_record(&r, &o);
  EXPECT_EQ(o.analysis_type, 0);
  EXPECT_EQ(o.phasor_option, 0);
  EXPECT_EQ(o.steady_state_check, 1);
  EXPECT_EQ(o.tolerance_choice, 2);
  EXPECT_DOUBLE_EQ(o.tolerance, 0.01);
  ASSERT_EQ(parse_options_record(" 416 0 2 100 0 0 1 1 1 5000", &r), 1);
  options_from_record(&r, &o);
  EXPECT_EQ(o.analysis_type, 1);
  EXPECT_EQ(o.phasor_option, 1);
  EXPECT_EQ(o.pause_after_screen, 1);
  EXPECT_EQ(o.result_memory, 5000);
  char line[160];
  ASSERT_EQ(format_options_record(&o, line, sizeof line), 1);
  EXPECT_STREQ(line, "R 432 0 2 100 0 0 1 1 1 5000\r\n");
  EXPECT_EQ(parse_options_record(" 1 2 3 4 5 6 7 8", &r), 0);
}

// The stored tolerance choice is the choice minus 1 in 32 bits: the extremes
// a damaged file holds go through and back without overflow.
TEST_F(CircuitRecords, OptionsRecordExtremeToleranceRoundTrips) {
  for (const char* stored : {"2147483647", "-2147483648"}) {
    SCOPED_TRACE(stored);
    OptionsRecord r;
    CircuitOptions o;
    std::string text = std::string(" 16 0 ") + stored + " 100 0 0 1 1 1 5000";
    ASSERT_EQ(parse_options_record(text.c_str(), &r), 1);
    options_from_record(&r, &o);
    char line[160];
    ASSERT_EQ(format_options_record(&o, line, sizeof line), 1);
    EXPECT_EQ(std::string(line), std::string("R 16 0 ") + stored + " 100 0 0 1 1 1 5000\r\n");
  }
}

TEST_F(CircuitRecords, RestrictionFlagsAndPassword) {
  EXPECT_EQ(restriction_flags_from_file(0x4), 0xC0);
  EXPECT_EQ(restriction_flags_from_file(0x44), 0x40);
  for (const char* pw : {"", "a", "secret12", "A~#!z 9"}) {
    char enc[16], dec[16];
    scramble_password(pw, enc, 1);
    EXPECT_EQ(std::strchr(enc, '"'), nullptr);
    EXPECT_EQ(std::strlen(enc), std::strlen(pw));
    scramble_password(enc, dec, 0);
    EXPECT_STREQ(dec, pw);
  }
  char line[64];
  // The flag word is written as it is.
  ASSERT_EQ(format_restrictions_record(0xC0, "", line, sizeof line), 1);
  EXPECT_STREQ(line, "S 192 \"\"\r\n");
  ASSERT_EQ(format_restrictions_record(0x10, "pass", line, sizeof line), 1);
  int32_t flags;
  char pw[RESTRICTION_PASSWORD_MAX + 1];
  ASSERT_EQ(parse_restrictions_record(line + 1, &flags, pw, sizeof pw), 1);
  EXPECT_EQ(flags, 0x10);
  EXPECT_STREQ(pw, "pass");
  // A password longer than the circuit holds is cut to 8 characters.
  char longer[64];
  scramble_password("abcdefghijk", longer, 1);
  ASSERT_EQ(parse_restrictions_record((" 16 \"" + std::string(longer, 8) + "\"").c_str(), &flags,
                                      pw, sizeof pw),
            1);
  EXPECT_STREQ(pw, "abcdefgh");
}

TEST_F(CircuitRecords, PrescanTakesOnlyTheCurrentLevel) {
  const char text[] =
      "B \"$\"\r\nP \"plib:inlib\" 4 1 0 0 0 0 0 0 0\r\n$\r\nF -2 0 0 1 1 0 0 1 1 \"X\"\r\nP "
      "\"plib:indef\" 4 1 0 0 0 0 0 0 0\r\n$\r\n"
      "P \"plib:top\" 4 2 0 0 0 0 0 0 0\r\n$\r\nP \"plib:after\" 4 3 0 0 0 0 0 0 0\r\n";
  FILE* f = text_stream(text);
  ASSERT_EQ(prescan_models(f, 0, -1, nullptr), 1) << model_error_detail();
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
  std::vector<std::string> names;
  for (ModelFile* lib = model_libraries(); lib; lib = static_cast<ModelFile*>(lib->next))
    for (ModelRec* m = lib->models; m; m = static_cast<ModelRec*>(m->next))
      names.push_back(m->name);
  auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  EXPECT_TRUE(has("top"));
  EXPECT_FALSE(has("inlib"));
  EXPECT_FALSE(has("indef"));
  EXPECT_FALSE(has("after"));
}

// B "" and B "name" name library files and open no block: the P records
// after them are the circuit's own, read before the parts that use them,
// and the saved file reads again with the same values.
TEST_F(CircuitRecords, ModelsAfterALibraryFileReferenceKeepTheirValues) {
  ASSERT_TRUE(write_file_bytes(dir + "/vyra.la", "$\r\n"));
  Component* d = put(ws, KIND_DIODE, 10, 10);
  ModelRec* m = find_model(KIND_DIODE, "mylib:D7");
  ASSERT_NE(m, nullptr);
  m->values[0] = 1e-9;
  m->info->prefix[0] = 0;
  set_component_model(d, m);
  std::string text = write_text(ws);
  // The inline library block becomes a reference to the default library.
  size_t b = text.find("B \"$\"\r\n"), end = text.find("$\r\n", b + 6);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  text.replace(b, end + 3 - b, "B \"\"\r\n");
  set_component_model(d, nullptr);
  reset_model_libraries();

  // The model the read diode uses.
  auto is_value = [&](Area* window, double want) {
    auto* c = window->children ? static_cast<Component*>(window->children) : nullptr;
    return c && c->model && c->model->name[0] && get_param_value(c->model, 0) == want;
  };
  ASSERT_EQ(read_text(ws2, text), 1) << (g_messages.empty() ? "" : g_messages[0].text);
  EXPECT_TRUE(is_value(ws2, 1e-9)) << text;
  FileSpec spec;
  ASSERT_TRUE(fs_parse_spec(&spec, (dir + "/again.ca4").c_str()));
  set_circuit_workspace(ws2);
  ASSERT_EQ(write_circuit_file(&spec, circuit_body_writer, ws2), 1);
  Rect r = {0, 0, W, H};
  Area* ws3 = a_create(&Area_class, root, &r);
  reset_model_libraries();
  set_circuit_workspace(ws3);
  EXPECT_EQ(read_circuit_file(&spec, circuit_body_reader, ws3), 1)
      << (g_messages.empty() ? "" : g_messages[0].text);
  set_circuit_workspace(ws);
  EXPECT_TRUE(is_value(ws3, 1e-9));
  EXPECT_TRUE(g_messages.empty());
  forget_kept_records(ws3);
}

// A kept inline library whose "$" ends the text without a line end is
// written back with one: the next record must not join the "$" line, or
// each save would add that record again (found by the round-trip fuzzer).
TEST_F(CircuitRecords, AKeptLibraryBlockEndsItsLastLine) {
  ASSERT_EQ(read_text(ws2, "B$\n$"), 1) << (g_messages.empty() ? "" : g_messages[0].text);
  std::string first = write_text(ws2);
  EXPECT_NE(first.find("$\r\nR "), std::string::npos) << first;
  forget_kept_records(ws2);
  Rect r = {0, 0, W, H};
  Area* ws3 = a_create(&Area_class, root, &r);
  ASSERT_EQ(read_text(ws3, first), 1);
  EXPECT_EQ(write_text(ws3), first);
  forget_kept_records(ws3);
}

TEST_F(CircuitRecords, LibraryFileModelsAreReadFromTheProgramDirectory) {
  FILE* f = std::fopen((dir + "/parts.la").c_str(), "wb");
  std::fputs("P \"D9\" 4 1e-14 0 0 0.75 0 0.5 0 1\r\n$\r\n", f);
  std::fclose(f);
  ASSERT_EQ(read_text(ws2, "B \"../../parts\"\r\n$\r\n"), 1)
      << (g_messages.empty() ? "" : g_messages[0].text);
  bool found = false;
  for (ModelFile* lib = model_libraries(); lib; lib = static_cast<ModelFile*>(lib->next))
    if (std::strcmp(lib->name, "parts") == 0 && lib->kind == KIND_DIODE) found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(read_text(ws2, "B \"nothere\"\r\n$\r\n"), 0);
  EXPECT_TRUE(shown(34, "nothere.la"));
}

// A library named by a circuit is looked for beside the circuit first,
// wherever the circuit is (here neither the current nor the program's
// directory).
TEST_F(CircuitRecords, LibraryFileBesideTheCircuitIsFound) {
  const std::string away = dir + "/away";
  ASSERT_EQ(mkdir(away.c_str(), 0700), 0);
  ASSERT_TRUE(
      write_file_bytes(away + "/beside.la", "P \"B1\" 4 3e-14 0 0 0.75 0 0.5 0 1\r\n$\r\n"));
  ASSERT_TRUE(write_file_bytes(away + "/c.cir", "B \"beside\"\r\n$\r\n"));
  FileSpec spec;
  ASSERT_TRUE(fs_parse_spec(&spec, (away + "/c.cir").c_str()));
  set_circuit_workspace(ws2);
  EXPECT_EQ(read_circuit_file(&spec, circuit_body_reader, ws2), 1)
      << (g_messages.empty() ? "" : g_messages[0].text);
  set_circuit_workspace(ws);
  bool found = false;
  for (ModelFile* lib = model_libraries(); lib; lib = static_cast<ModelFile*>(lib->next))
    if (std::strcmp(lib->name, "beside") == 0 && lib->kind == KIND_DIODE) found = true;
  EXPECT_TRUE(found);
}

// ---- Bad texts ----------------------------------------------------------------------

struct BadText {
  const char* name;
  std::string text;
  int message;
  const char* detail;
};

TEST_F(CircuitRecords, BadTextsFailWithTheirMessage) {
  std::string long_label = "C 1 0 10 10  V=1 U=0 M= S=0 L=\"" + std::string(600, 'x') + "\"\r\n";
  std::string long_ref = "P \"" + std::string(300, 'r') + "\" 4 1\r\n";
  std::string long_line = "L 0 \"" + std::string(RECORD_LINE_MAX + 10, 'y') + "\"\r\n";
  std::string deep;
  for (int i = 0; i <= RECORD_NESTING_MAX + 1; i++) deep += "F -2 0 0 1 1 0 0 1 1 \"N\"\r\n";
  const char two[] = "C 1 0 10 10  V=1 U=0 M= S=0 L=\"\"\r\nC 1 0 50 10  V=1 U=0 M= S=0 L=\"\"\r\n";
  const BadText cases[] = {
      {"unknown letter", "E 3 0 0 A\r\nY 1 2\r\n$\r\n", 34, "unknown record letter"},
      {"version items", "E 3 0\r\n$\r\n", 34, "four items"},
      {"kind out of range", "C 45 0 10 10  V=1 U=0\r\n", 34, "kind"},
      {"position missing", "C 1 0\r\n", 34, "position"},
      {"element place", std::string(two) + "U 0 0 0 5 1  0 0\n", 34, "no such element"},
      {"terminal", std::string(two) + "U 0 0 7 1 1  0 0\n", 34, "no such terminal"},
      {"wire cut short", std::string(two) + "U 0 0 0 1 1  1 20", 34, "missing"},
      {"bad colour", std::string(two) + "U 99 0 0 1 1  0 0\n", 34, "colour"},
      {"long label", long_label, 34, "too long"},
      {"long reference", long_ref, 34, "reference"},
      {"long line", long_line, 34, "longer than"},
      {"nesting", deep, 34, "nested"},
      {"truncated definition", "F -2 0 0 1 1 0 0 1 1 \"N\"\r\nC 1 0 1 1  V=1 U=0\r\n", 34,
       "before its"},
      {"truncated library", "B \"$\"\r\nP \"x\" 4 1\r\n", 34, "before its"},
      {"unknown instrument", "VX 1 2\r\n$\r\n", 34, "VX"},
      {"options", "R 1 2 3\r\n$\r\n", 34, "nine"},
      {"window", "Z 0 1 2\r\n$\r\n", 34, "14"},
      {"face", "OQ 1 2 3\r\n$\r\n", 34, "no instrument"},
      {"newer version", "E 4 0 0 A\r\n$\r\n", 235, "4.0"},
  };
  for (const BadText& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refused(c.text, c.message, c.detail);
  }
}

// Values that pace a run are refused outside their ranges, so that a file
// can never make a run that steps backwards or never ends.
TEST_F(CircuitRecords, ValuesOutsideTheirRangesAreRefused) {
  auto ac_source = [](const char* frequency) {
    return std::string("P \"ac:src\" 0 1 ") + frequency +
           " 0\r\nC 0 0 10 10  V=1 U=0 M=\"ac:src\" S=0 L=\"\"\r\n$\r\n";
  };
  const BadText cases[] = {
      {"negative source frequency", ac_source("-1000"), 34, "AC source frequency -1000 Hz"},
      {"huge source frequency", ac_source("1e12"), 34, "AC source frequency 1e+12 Hz"},
      {"endless source frequency", ac_source("1e300"), 34, "AC source frequency"},
      {"generator frequency", "VF 0 1e12 50 -1 1 0 0 0\r\n$\r\n", 34,
       "function generator frequency"},
      {"generator unit", "VF 0 1 50 -1 1 0 7 0\r\n$\r\n", 34, "unit 7"},
      {"older generator record", "T 2 5000\r\n$\r\n", 34, "function generator frequency"},
      {"time base", "VS 0 99 0 0 0 0 14 0 2 14 0 2 0\r\n$\r\n", 34, "time base 99"},
      {"sweep frequency", "VB -1 -1 0 0 0 0 0 0 1 1 0 10 0 99900 4\r\n$\r\n", 34,
       "sweep frequency"},
      {"sweep unit", "VB -1 -1 0 0 0 0 0 0 1 1 0 10 0 10 5\r\n$\r\n", 34, "unit 5"},
  };
  for (const BadText& c : cases) {
    SCOPED_TRACE(c.name);
    reset_model_libraries();
    expect_refused(c.text, c.message, c.detail);
  }
  // In range, and the generator's own frequency (0), the same records read.
  for (const std::string& text :
       {ac_source("50"), ac_source("0"),
        std::string("VF 0 999 50 -1 1 0 2 0\r\nVS 0 30 0 0 0 0 14 0 2 14 0 2 0\r\n"
                    "VB -1 -1 0 0 0 0 0 0 1 1 0 10 0 9990 4\r\n$\r\n")}) {
    SCOPED_TRACE(text);
    g_messages.clear();
    reset_model_libraries();
    Rect r = {0, 0, W, H};
    Area* w = a_create(&Area_class, root, &r);
    EXPECT_EQ(read_text(w, text), 1) << (g_messages.empty() ? "" : g_messages.back().text);
    o_free(w);
  }
  // Time points per screen and the result memory outside theirs take the
  // defaults.
  OptionsRecord rec;
  CircuitOptions o;
  for (const char* points : {"100000000", "49", "-5", "10001"}) {
    ASSERT_EQ(
        parse_options_record((std::string(" 16 0 2 ") + points + " 0 0 1 1 1 -1").c_str(), &rec),
        1);
    options_from_record(&rec, &o);
    EXPECT_EQ(o.time_points, 100) << points;
    EXPECT_EQ(o.result_memory, DEFAULT_RESULT_MEMORY);
  }
  ASSERT_EQ(parse_options_record(" 16 0 2 10000 0 0 1 1 1 5000", &rec), 1);
  options_from_record(&rec, &o);
  EXPECT_EQ(o.time_points, 10000);
  EXPECT_EQ(o.result_memory, 5000);
}

TEST_F(CircuitRecords, ReadsOutsideTheCircuitShowNothing) {
  EXPECT_EQ(read_records(ws2, text_stream("Y\r\n"), nullptr, CIRCUIT_FORM_SUBCIRCUIT), 0);
  EXPECT_TRUE(g_messages.empty());
  EXPECT_NE(read_error_detail(), nullptr);
}

TEST_F(CircuitRecords, DamagedContainersFailCleanly) {
  FileSpec spec;
  ASSERT_TRUE(fs_parse_spec(&spec, (dir + "/bad.ca4").c_str()));
  struct Case {
    std::string bytes;
    int message;
  } cases[] = {
      {"VYR Circuit File\r\n", 34},  // no separator
      {"VYR Circuit File\r\n/5.00", 235},  // newer version
      {"VYR Circuit File\r\n/4.10ABCDEFG", 34},  // a body cut inside a line
  };
  for (const Case& c : cases) {
    g_messages.clear();
    FILE* f = std::fopen((dir + "/bad.ca4").c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(read_circuit_file(&spec, circuit_body_reader, ws2), 0) << c.bytes;
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().number, c.message) << c.bytes;
  }
}

// ---- Old "ca" circuits ------------------------------------------------------------

TEST_F(CircuitRecords, OldCaComponentsMoveByTheirOffsets) {
  // The default circuit and library the old form is read after, and an
  // offset table of 2 2 for every kind and rotation but the resistor's
  // rotation 0 (5 -3).
  FileSpec def;
  ASSERT_TRUE(fs_parse_spec(&def, (dir + "/default.ca4").c_str()));
  ASSERT_EQ(write_circuit_file(&def, circuit_body_writer, ws), 1);
  FILE* f = std::fopen((dir + "/patcha.dat").c_str(), "wb");
  for (int k = 0; k < OLD_PATCH_KINDS; k++)
    for (int r = 0; r < 4; r++) std::fputs(k == 1 && r == 0 ? "5 -3\r\n" : "2 2\r\n", f);
  std::fclose(f);
  f = std::fopen((dir + "/vyra.la").c_str(), "wb");
  std::fputs("$\r\n", f);
  std::fclose(f);
  f = std::fopen((dir + "/old.ca").c_str(), "wb");
  std::fputs(
      "C 1 0 100 100  V=1 U=0 S=0 L=\"\"\r\nC 2 1 50 50  V=1 U=0 S=0 L=\"\"\r\nC 25 0 70 70  V=0 "
      "U=0 S=0 L=\"\"\r\n$\r\n",
      f);
  std::fclose(f);
  reset_old_position_offsets();
  FileSpec old;
  ASSERT_TRUE(fs_parse_spec(&old, (dir + "/old.ca").c_str()));
  set_circuit_workspace(ws2);
  ASSERT_EQ(read_circuit_file(&old, circuit_body_reader, ws2), 1)
      << (g_messages.empty() ? "" : g_messages[0].text);
  set_circuit_workspace(ws);
  ASSERT_EQ(children(ws2), 3);
  EXPECT_EQ(child(ws2, 0)->rect.x, 95);
  EXPECT_EQ(child(ws2, 0)->rect.y, 103);
  EXPECT_EQ(child(ws2, 1)->rect.x, 48);
  EXPECT_EQ(child(ws2, 2)->rect.x, 70);  // kinds above 20 stay
  reset_old_position_offsets();
}

}  // namespace

namespace {

// The delivered default circuit (made at build time by the program's own
// writer) reads as an empty circuit and writes back to the same bytes.
TEST_F(CircuitRecords, TheDeliveredDefaultCircuitReadsAndWritesBack) {
  std::string path = std::string(VYR_BINARY_DIR) + "/data/default.ca4";
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr) << path << " is part of the build's data";
  std::string delivered = read_all(f);
  std::fclose(f);
  FileSpec spec, out;
  ASSERT_TRUE(fs_parse_spec(&spec, path.c_str()));
  ASSERT_TRUE(fs_parse_spec(&out, (dir + "/again.ca4").c_str()));
  set_circuit_workspace(ws2);
  ASSERT_EQ(read_circuit_file(&spec, circuit_body_reader, ws2), 1);
  EXPECT_EQ(children(ws2), 0);
  ASSERT_EQ(write_circuit_file(&out, circuit_body_writer, ws2), 1);
  set_circuit_workspace(ws);
  f = std::fopen((dir + "/again.ca4").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_all(f), delivered);
  std::fclose(f);
}

}  // namespace

namespace {

// Every prefix of a circuit text, and the text with each byte in turn made
// a digit, a letter or a line end, reads to an answer: the reader never
// loops, never reads past the text and leaves the program running.
TEST_F(CircuitRecords, CutAndDamagedTextsAlwaysEnd) {
  const std::string text = kKept;
  Rect r = {0, 0, W, H};
  auto attempt = [&](const std::string& t) {
    Area* w = a_create(&Area_class, root, &r);
    ASSERT_NE(w, nullptr);
    read_text(w, t);
    write_text(w);
    forget_kept_records(w);
    o_free(w);
  };
  for (size_t n = 0; n <= text.size(); n += 3) attempt(text.substr(0, n));
  const char replacements[] = {'9', 'Q', '\n', '"', '$'};
  for (size_t i = 0; i < text.size(); i += 5) {
    std::string t = text;
    t[i] = replacements[i % sizeof replacements];
    attempt(t);
  }
}

}  // namespace
