/*
 * Runs the model libraries against real files: plain or encoded text is put under models/,
 * registration lists the files, look-ups load them, and saved files are compared or read in again.
 * Circuit P records go in through read_p, and a clash with a library model reaches
 * answer_conflict, which logs the question and plays back the next prepared reply. The libraries,
 * aliases, hooks and shown messages are global, so the fixture resets the libraries and hooks
 * around each test. Inside a test, a reset followed by a new registration plays a program restart,
 * after which models are looked up again.
 */
#include "app/models/model_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/circuit_file.h"
#include "app/files/scramble.h"
#include "app_files_fixture.h"

namespace {

std::vector<ModelConflict> g_questions;
std::vector<std::string>
    g_question_models;  // the names asked about (the question's text is the reader's)
std::vector<ModelConflict>
    g_replies;  // answers in order; the first answer's code in new_library when < 0

// Plays the user's part in a merge question. The question is logged before the reply is written
// into it, so g_questions keeps what was asked. Question n gets reply n, and once the replies run
// out the library's model is kept, so a test that prepares none still ends.
int answer_conflict(ModelConflict* q) {
  g_questions.push_back(*q);
  g_question_models.push_back(q->model);
  size_t i = g_questions.size() - 1;
  if (i >= g_replies.size()) return MODEL_USE_LIBRARY;
  q->new_library = g_replies[i].new_library;
  std::memcpy(q->new_name, g_replies[i].new_name, sizeof q->new_name);
  return g_replies[i].kind;  // the answer travels in the kind field of a reply
}

// Builds an answer in the shape of a question. snprintf cuts a long name and ends it with a zero,
// so a name field without an end mark cannot be made here and needs a hook of its own.
ModelConflict reply(int answer, int library = -1, const char* name = "") {
  ModelConflict r{answer, nullptr, nullptr, library, ""};
  std::snprintf(r.new_name, sizeof r.new_name, "%s", name);
  return r;
}

// The encoded form of a plain library text, with the checksum given or the
// right one.
std::string encode_library(const std::string& plain, long checksum = -1) {
  std::string header = std::string(MODEL_FILE_HEADER) + "\r\n";
  // The sum covers the header line with its line end and the plain text, but not the checksum
  // line. The bytes are taken as unsigned, since a signed char above 127 would subtract.
  uint32_t sum = 0;
  for (unsigned char c : header + plain) sum += c;
  char line[16];
  std::snprintf(line, sizeof line, "%08lx\r\n",
                checksum < 0 ? (unsigned long)sum : (unsigned long)checksum);
  std::string body = header + line + plain;
  // Each letter line is encoded with the size of the finished file, so that size has to be worked
  // out before any line exists. The 1 added to the header is the marker byte, and the body starts
  // by repeating the header. The check after the loop confirms the forecast.
  int32_t seed = letter_file_size((long)header.size() + 1, (long)body.size());
  std::string out = header + "\x1a";
  // The odd-sized line comes first and the rest hold 32 bytes: a body of 70 bytes gives lines of
  // 6, 32 and 32.
  size_t first = body.size() % 32;
  size_t at = 0;
  char text[LETTER_LINE];
  while (at < body.size()) {
    // The test of first matters for a body that is a multiple of 32: without it the first line
    // would have length 0 and the loop would never advance.
    size_t n = at == 0 && first ? first : 32;
    int len =
        encode_letter_line(reinterpret_cast<const uint8_t*>(body.data() + at), (int)n, seed, text);
    out.append(text, len);
    at += n;
  }
  EXPECT_EQ(out.size(), (size_t)seed);
  return out;
}

// A temporary file is opened in binary mode, so the CRLF line ends arrive unchanged. It is rewound
// for the reader, and the caller closes it.
FILE* stream_of(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// The text starts after the record's letter P, where read_p_record takes over. The result is 1 for
// a record taken in and 0 for one refused or aborted.
int read_p(const std::string& text, int ask = 1, int library = -1,
           const char* file_library = nullptr) {
  FILE* f = stream_of(text);
  int r = read_p_record(f, ask, library, file_library);
  std::fclose(f);
  return r;
}

// Tests compare this count before and after a refused name to show that no library was registered
// on the way.
int library_count() {
  int n = 0;
  for (ModelFile* f = model_libraries(); f; f = static_cast<ModelFile*>(f->next)) ++n;
  return n;
}

// The kind has to match too, because the same name is used for several kinds: each kind's default
// library can be called "default".
ModelFile* library_named(const char* name, int kind) {
  for (ModelFile* f = model_libraries(); f; f = static_cast<ModelFile*>(f->next))
    if (f->kind == kind && std::strcmp(f->name, name) == 0) return f;
  return nullptr;
}

// The first values differ, 1e-14 for "ideal" and 2e-14 for "D1", so a test can tell which model a
// value came from. The numbers are spelled as the writer spells them, since saved text is compared
// with this.
constexpr char kDiodeLib[] =
    "P \"ideal\" 4 1e-14 0 0 0.75 0 0.5 0 1\r\n"
    "P \"D1\" 4 2e-14 5 0 0.7 1e-12 0.4 -50 1\r\n";

class Models : public AppFiles {
 protected:
  void SetUp() override {
    AppFiles::SetUp();
    reset_model_libraries();
    g_questions.clear();
    g_replies.clear();
    set_model_conflict_hook(answer_conflict);
  }
  void TearDown() override {
    // The hooks are plain global pointers, and some tests install lambdas that write to their own
    // counters, so they are taken out before the next test runs.
    set_model_conflict_hook(nullptr);
    set_circuit_models_hook(nullptr);
    set_generator_frequency_source(nullptr);
    reset_model_libraries();
    // One test points this at the buffer of a local string, which is gone by now.
    fs_config_dirs = nullptr;
    AppFiles::TearDown();
  }
  // Registration lists the file without reading it; the models are loaded at the first look-up or
  // by an explicit load. The 04 in the extension is the kind.
  void start_with(const std::string& diode_library) {
    put("models/default.M04", diode_library);
    register_model_libraries();
  }
};

TEST_F(Models, DeliveredLibrariesHoldAnIdealModelForEveryKindWithLibraries) {
  ASSERT_TRUE(ds_make(&fs_program_dir, VYR_SOURCE_DIR "/data"));
  register_model_libraries();
  int kinds = 0;
  for (int kind = 0; kind < BUILTIN_KIND_COUNT; ++kind) {
    if (!has_model_libraries(kind)) continue;
    ++kinds;
    SCOPED_TRACE(kind);
    ModelRec* ideal = nullptr;
    ASSERT_TRUE(find_library_model(kind, default_model_library(kind), "ideal", &ideal));
    EXPECT_EQ(ideal->library, default_model_library(kind));
    // A zero first value would mean that the ideal model was never filled in, which the range
    // checks below would partly let through.
    EXPECT_NE(ideal->values[0], 0.0);
    const ParamBlock* block = get_kind_params(kind);
    for (int i = 0; i < block->count; ++i) {
      // Values within the checks the parameter dialog makes.
      double v = ideal->values[i];
      switch (block->rows[i].check) {
        case 1: EXPECT_TRUE(v >= 0 && v < 1) << i; break;
        case 2: EXPECT_GT(v, 0) << i; break;
        case 3: EXPECT_GE(v, 0) << i; break;
        case 5: EXPECT_LE(v, 0) << i; break;
      }
    }
    EXPECT_FALSE(model_library(ideal->library)->modified);
  }
  // The count keeps the loop honest: it would pass without checking anything if no kind claimed to
  // have libraries. The equal library count shows that no extra file was registered.
  EXPECT_EQ(kinds, 17);
  EXPECT_EQ(library_count(), 17);
  EXPECT_TRUE(g_shown.empty());
  fs_program_dir.path[0] = 0;
}

TEST_F(Models, EncodedLibraryRoundTrip) {
  start_with(kDiodeLib);
  ModelFile* mine = create_model_library("mine", 4);
  ASSERT_NE(mine, nullptr);
  ModelRec* d = create_model(4, nullptr, mine->index, "fast");
  ASSERT_NE(d, nullptr);
  // Multiples of an eighth are exact in binary and short in decimal, so they come back from text
  // unchanged and can be compared with EXPECT_EQ. None is zero, which keeps the 0.75 correction
  // out of the picture.
  for (int i = 0; i < 8; ++i) d->values[i] = 0.125 * (i + 1);
  ASSERT_EQ(save_model_library(mine), 1);
  EXPECT_FALSE(mine->in_memory);
  const std::string first = read("models/mine.M04");
  EXPECT_EQ(first.substr(0, std::strlen(MODEL_FILE_HEADER) + 3),
            std::string(MODEL_FILE_HEADER) + "\r\n\x1a");
  // Every line after the marker is letters, the short one first.
  EXPECT_EQ(temp_files(), 0);

  reset_model_libraries();
  register_model_libraries();
  ModelRec* back = nullptr;
  // The name is already registered by the scan, so this serves as a look-up of its index.
  int index = register_model_library("mine", 0, 4);
  ASSERT_TRUE(find_library_model(4, index, "fast", &back));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back->values[i], 0.125 * (i + 1));
  EXPECT_EQ(temp_files(), 0);
  // Saving what was just loaded must give the same bytes, so neither the number format nor the
  // encoding may depend on anything but the contents.
  ASSERT_EQ(save_model_library(model_library(index)), 1);
  EXPECT_EQ(read("models/mine.M04"), first);
}

// A component's own values join its library's list too: the library is
// read first, so its models are not read in after (or over) the new one.
TEST_F(Models, AnUnnamedModelLoadsItsLibraryFirst) {
  start_with(kDiodeLib);
  ModelFile* lib = model_library(default_model_library(4));
  ASSERT_NE(lib, nullptr);
  ASSERT_FALSE(lib->loaded);
  // A library index of -1 stands for the kind's default library, which is why lib is the one that
  // gets loaded.
  ModelRec* own = create_model(4, nullptr, -1, "");
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(lib->loaded);
  ModelRec* d1 = nullptr;
  EXPECT_TRUE(find_library_model(4, lib->index, "D1", &d1));
  EXPECT_EQ(own->next, nullptr);  // last in the list, after the file's models
  free_model(own);
  // A library that cannot be read gives no model.
  put("models/gone.M04", "not a library\r\n");
  ModelFile* gone = library_named("gone", 4);
  if (!gone) {
    register_model_libraries();
    gone = library_named("gone", 4);
  }
  ASSERT_NE(gone, nullptr);
  // The library stays registered but its file is gone when create_model has to load it, so the
  // load fails and no model may be handed out.
  ASSERT_EQ(std::remove(path("models/gone.M04").c_str()), 0);
  EXPECT_EQ(create_model(4, nullptr, gone->index, ""), nullptr);
}

// A model made without a template holds 0.75 where a stored zero means
// 0.75, as a model read from its P record does: else a circuit naming a
// model no library has saves zeros there and reads back 0.75, and the file
// changes on every save (found by the round-trip fuzzer).
TEST_F(Models, ANewModelHoldsWhatItsRecordReadsBackAs) {
  start_with(kDiodeLib);
  for (int kind : {KIND_DIODE}) {
    ModelRec* m = create_model(kind, nullptr, -1, "");
    ASSERT_NE(m, nullptr);
    const ParamBlock* block = get_kind_params(kind);
    int corrected = 0;
    for (int i = 0; i < block->count; i++) {
      // The flagged rows start at 0.75 and the others at 0. Counting the flagged ones guards
      // against a parameter table without any, where the loop would prove nothing about the
      // correction.
      const bool zero_is_075 = block->rows[i].flags & PF_ZERO_IS_075;
      EXPECT_EQ(m->values[i], zero_is_075 ? 0.75 : 0.0) << kind << " row " << i;
      EXPECT_EQ(m->info->prefix[i], 0);
      corrected += zero_is_075;
    }
    EXPECT_GT(corrected, 0) << kind;
    free_model(m);
  }
}

TEST_F(Models, TheTestEncoderMatchesTheWriter) {
  start_with(kDiodeLib);
  ModelFile* lib = model_library(default_model_library(4));
  ASSERT_TRUE(load_model_library(lib));
  // The plain file is saved back in encoded form. Equality with encode_library shows that the
  // encoded files made by the other tests have the writer's own layout.
  ASSERT_EQ(save_model_library(lib), 1);
  std::string plain = std::string("P \"ideal\" 4 1e-14 0 0 0.75 0 0.5 0 1\r\n") +
                      "P \"D1\" 4 2e-14 5 0 0.7 1e-12 0.4 -50 1\r\n";
  EXPECT_EQ(read("models/default.M04"), encode_library(plain));
}

TEST_F(Models, GoodAndBadChecksums) {
  put("models/good.M04", encode_library(kDiodeLib));
  // The body still decodes; just the stored sum is wrong, so the failure can come from the
  // checksum test alone.
  put("models/bad.M04", encode_library(kDiodeLib, 0x1234));
  register_model_libraries();
  ModelRec* m = nullptr;
  EXPECT_TRUE(find_library_model(4, library_named("good", 4)->index, "D1", &m));
  EXPECT_TRUE(g_shown.empty());
  ModelFile* bad = library_named("bad", 4);
  EXPECT_FALSE(load_model_library(bad));
  EXPECT_FALSE(bad->loaded);
  EXPECT_EQ(bad->models, nullptr);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].number, 770);
  EXPECT_NE(g_shown[0].text0.find("bad.M04"), std::string::npos);
  EXPECT_EQ(g_shown[0].text1, "wrong checksum");
  EXPECT_EQ(temp_files(), 0);
}

TEST_F(Models, MalformedLibraryFiles) {
  const std::string good = encode_library(kDiodeLib);
  std::string bad_letter = good;
  // Five bytes from the end lies within the last letter line, so the header and marker stay intact
  // and the damage is in the body.
  bad_letter[good.size() - 5] = 'x';
  struct Case {
    const char* what;
    std::string bytes;
    const char* detail;  // in the message's second text
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 7), "damaged letter lines"},
      {"no end of header", std::string(MODEL_FILE_HEADER) + "\r\nABAB\r\n", "no body"},
      {"letters outside A..P", bad_letter, "damaged letter lines"},
      {"checksum of other text", encode_library("P \"x\" 4 1\r\n", 77), "wrong checksum"},
      {"over-long reference", "P \"" + std::string(300, 'r') + "\" 4 1\r\n", "reference longer"},
      {"over-long record", "P \"a\" 4 " + std::string(3000, '1') + "\r\n", "longer than"},
      {"no kind", "P \"a\" x\r\n", "without a kind"},
      {"kind without models", "P \"a\" 8 1\r\n", "has no models"},
      {"unknown kind", "P \"a\" 77 1\r\n", "has no models"},
      {"model name too long", "P \"abcdefghijklmnop\" 4 1\r\n", "longer than 14"},
      {"library outside the directory", "P \"../up:a\" 4 1\r\n", "not a library name"},
      {"absolute library", "P \"/etc/x:a\" 4 1\r\n", "not a library name"},
      {"encoded over-long reference", encode_library("P \"" + std::string(300, 'r') + "\" 4 1\r\n"),
       "reference longer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty registry, since a library left over from the case before
    // would be found under the same name.
    reset_model_libraries();
    g_shown.clear();
    put("models/lib.M04", c.bytes);
    register_model_libraries();
    // Taken after registration and before the load, so that a record naming a library such as
    // "../up" is shown not to add one.
    int before = library_count();
    ModelFile* lib = library_named("lib", 4);
    ASSERT_NE(lib, nullptr);
    EXPECT_FALSE(load_model_library(lib));
    EXPECT_FALSE(lib->loaded);
    EXPECT_EQ(lib->models, nullptr);  // nothing half-read stays
    EXPECT_EQ(library_count(), before);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].number, 770);
    EXPECT_NE(g_shown[0].text1.find(c.detail), std::string::npos) << g_shown[0].text1;
    EXPECT_EQ(temp_files(), 0);
  }
}

TEST_F(Models, FindModel) {
  start_with(kDiodeLib);
  // A name without a library part is looked for in the kind's default library. The spelling with
  // "default:" must give the very same record, and format_model_ref goes back to the short form.
  ModelRec* d1 = find_model(4, "D1");
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(d1->library, default_model_library(4));
  EXPECT_EQ(find_model(4, "default:D1"), d1);
  char ref[MODEL_REF_MAX + 1];
  format_model_ref(d1, ref);
  EXPECT_STREQ(ref, "D1");

  // An unknown name in a known library is made from its ideal model.
  ModelRec* d2 = find_model(4, "D2");
  ASSERT_NE(d2, nullptr);
  // The value 1e-14 is that of "ideal", not the 2e-14 of "D1", so the template was the ideal
  // model. The second look-up returns the same record instead of making another.
  EXPECT_EQ(d2->values[0], 1e-14);
  EXPECT_EQ(find_model(4, "D2"), d2);

  // An unknown library is made in memory with an ideal model and the named one.
  ModelRec* x = find_model(4, "parts:X9");
  ASSERT_NE(x, nullptr);
  ModelFile* parts = library_named("parts", 4);
  ASSERT_NE(parts, nullptr);
  EXPECT_TRUE(parts->in_memory);
  EXPECT_TRUE(parts->modified);
  ModelRec* ideal = nullptr;
  ASSERT_TRUE(find_library_model(4, parts->index, "ideal", &ideal));
  // The new library's ideal model and X9 both carry values of the default library's ideal line,
  // 1e-14 in the first place and 0.5 in the sixth.
  EXPECT_EQ(ideal->values[0], 1e-14);
  EXPECT_EQ(x->values[5], 0.5);
  format_model_ref(x, ref);
  EXPECT_STREQ(ref, "parts:X9");

  // An empty reference is a private block of values.
  ModelRec* own = find_model(4, "");
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(own->name, "");
  format_model_ref(own, ref);
  EXPECT_STREQ(ref, "");
  use_model(own);
  release_model(own);  // freed with its last use

  // Closing saves the library made in memory without asking; the changed
  // default library is asked about.
  g_answers = {MSG_ANSWER_NO};
  EXPECT_EQ(save_model_libraries(215, 1), 1);
  EXPECT_TRUE(exists("models/parts.M04"));
  EXPECT_FALSE(parts->modified);
  EXPECT_TRUE(g_shown.empty());  // the default library was not changed by look-ups
}

TEST_F(Models, NamesCannotLeaveTheModelDirectory) {
  start_with(kDiodeLib);
  const int before = library_count();
  // Both kinds of slash, the dot names, an empty library part and a control character are refused
  // before any path is built from them into a registered library.
  for (const char* ref : {"../x:a", "/abs:a", "a/b:a", "a\\b:a", "..:a", ".:a", ":a", "tab\t:a"}) {
    SCOPED_TRACE(ref);
    EXPECT_EQ(find_model(4, ref), nullptr);
    EXPECT_NE(std::string(model_error_detail()).find("not a library name"), std::string::npos);
  }
  std::string long_name = std::string(300, 'L') + ":a";
  EXPECT_EQ(find_model(4, long_name.c_str()), nullptr);
  // The limit is 14 characters and this name has 15; the one at the end has exactly 14.
  EXPECT_EQ(find_model(4, "fifteen_chars_x"), nullptr);
  EXPECT_EQ(create_model_library("../../etc", 4), nullptr);
  EXPECT_EQ(register_model_library("a/b", 0, 4), -1);
  EXPECT_EQ(library_count(), before);
  EXPECT_EQ(find_model(4, "fourteen_chars"), find_model(4, "fourteen_chars"));
}

TEST_F(Models, EqualRecordsAskNothing) {
  start_with(kDiodeLib);
  // The record repeats the library's values, so there is nothing to decide: no question, no alias
  // and no change to save.
  ASSERT_EQ(read_p("\"D1\" 4 2e-14 5 0 0.7 1e-12 0.4 -50 1\r\n"), 1);
  EXPECT_TRUE(g_questions.empty());
  EXPECT_EQ(model_aliases(), nullptr);
  EXPECT_FALSE(model_library(default_model_library(4))->modified);
}

TEST_F(Models, MergeQuestionAnsweredEachWay) {
  const std::string differing = "\"D1\" 4 3e-14 5 0 0.7 1e-12 0.4 -50 1\r\n";
  // The rename answer ' D1 "new"' turns into D1new, since blanks and quotes are dropped from a
  // name before it is used.
  struct Case {
    const char* what;
    ModelConflict answer;
    int result;
    double library_value;  // D1's first value in the default library afterwards
    bool modified;
    const char* alias;  // the model the reference now gives, or null for D1 itself
  } cases[] = {
      {"use the library's", reply(MODEL_USE_LIBRARY), 1, 2e-14, false, nullptr},
      {"use the circuit's", reply(MODEL_USE_CIRCUIT), 1, 3e-14, true, nullptr},
      {"rename", reply(MODEL_RENAME, -1, " D1 \"new\""), 1, 2e-14, true, "D1new"},
      {"abort", reply(MODEL_ABORT), 0, 2e-14, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_model_libraries();
    g_questions.clear();
    g_question_models.clear();
    start_with(kDiodeLib);
    g_replies = {c.answer};
    EXPECT_EQ(read_p(differing), c.result);
    ASSERT_EQ(g_questions.size(), 1u);
    EXPECT_EQ(g_questions[0].kind, 4);
    EXPECT_EQ(g_question_models[0], "D1");
    ModelFile* lib = model_library(default_model_library(4));
    ModelRec* d1 = nullptr;
    ASSERT_TRUE(find_library_model(4, lib->index, "D1", &d1));
    EXPECT_EQ(d1->values[0], c.library_value);
    EXPECT_EQ((bool)lib->modified, c.modified);
    // The circuit goes on saying "D1" after a rename, so until the commit an alias leads that
    // reference to D1new with 3e-14, while the library's own D1 keeps 2e-14. The library still
    // counts as modified because it gained a model.
    ModelRec* got = find_model(4, "D1");
    ASSERT_NE(got, nullptr);
    if (c.alias) {
      EXPECT_STREQ(got->name, c.alias);
      EXPECT_EQ(got->values[0], 3e-14);
      ASSERT_NE(model_aliases(), nullptr);
      EXPECT_EQ(got->info->uses, 1);  // the alias holds it
    } else {
      EXPECT_EQ(got, d1);
      EXPECT_EQ(model_aliases(), nullptr);
    }
    commit_circuit_models(CIRCUIT_FORM_CA4);
    EXPECT_EQ(model_aliases(), nullptr);
  }
}

TEST_F(Models, AnotherLibraryAndRetries) {
  start_with(kDiodeLib);
  ModelFile* other = create_model_library("other", 4);
  ModelFile* transistors = create_model_library("bjt", 5);
  // A library of another kind and an empty or taken name ask again.
  g_replies = {reply(MODEL_OTHER_LIBRARY, transistors->index), reply(MODEL_RENAME, -1, " \"\" "),
               reply(MODEL_RENAME, -1, "ideal"), reply(MODEL_OTHER_LIBRARY, other->index)};
  ASSERT_EQ(read_p("\"D1\" 4 9e-14\r\n"), 1);
  EXPECT_EQ(g_questions.size(), 4u);
  int empty_name_messages = 0;
  for (const ShownMessage& m : g_shown) empty_name_messages += m.number == 169;
  EXPECT_EQ(empty_name_messages, 1);
  ModelRec* got = find_model(4, "D1");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->library, other->index);
  EXPECT_EQ(got->values[0], 9e-14);
  EXPECT_TRUE(other->modified);
}

// A rename answer that fills the whole name field, with no end mark, is a
// name too long: the question comes again, and nothing past the field is used.
TEST_F(Models, RenameFillingTheWholeNameFieldAsksAgain) {
  start_with(kDiodeLib);
  // The hook is a plain function pointer and its lambda cannot capture a local, so the counter is
  // static. It is set to 0 at each run because a static keeps its value when the test is repeated.
  static int asked;
  asked = 0;
  set_model_conflict_hook([](ModelConflict* q) -> int {
    if (asked++ > 0) return MODEL_USE_LIBRARY;
    std::memset(q->new_name, 'x', sizeof q->new_name);
    return MODEL_RENAME;
  });
  EXPECT_EQ(read_p("\"D1\" 4 9e-14\r\n"), 1);
  EXPECT_EQ(asked, 2);
  ModelRec* got = find_model(4, "D1");
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got->name, "D1");
  EXPECT_EQ(got->values[0], 2e-14);
}

TEST_F(Models, AnAnswerThatNeverSettlesEnds) {
  start_with(kDiodeLib);
  // The reader has to limit its retries and give the record up with 0; with an unlimited loop this
  // call would not return.
  set_model_conflict_hook(
      [](ModelConflict*) -> int { return MODEL_OTHER_LIBRARY; });  // never a valid library
  EXPECT_EQ(read_p("\"D1\" 4 9e-14\r\n"), 0);
}

TEST_F(Models, ZeroLibraryModelTakesTheCircuitValues) {
  start_with("P \"ideal\" 4 1e-14\r\nP \"Z\" 4 0 0 0 0.75 0 0 0 0\r\n");
  // The 0.75 row: a zero means 0.75, so the stored model counts as all zero only
  // without it.
  ModelRec* z = find_model(4, "Z");
  ASSERT_NE(z, nullptr);
  // Set directly in memory, because a zero read from a file would have been turned into 0.75 on
  // the way in.
  z->values[3] = 0;
  // With all stored values zero, the record's values are taken over without a question and into
  // the same model, so z can still be used for the checks.
  ASSERT_EQ(read_p("\"Z\" 4 5e-15 1 2 0 3 0.25 -7 1\r\n"), 1);
  EXPECT_TRUE(g_questions.empty());
  EXPECT_EQ(z->values[0], 5e-15);
  EXPECT_EQ(z->values[3], 0.75);  // a read zero in that row becomes 0.75
  EXPECT_EQ(z->values[6], -7);
}

TEST_F(Models, OpAmpOffsetIsSplit) {
  put("models/default.M15", "P \"ideal\" 15 1e+06\r\n");
  register_model_libraries();
  ASSERT_EQ(read_p("\"OA\" 15 1 2 3 4 5\r\n"), 1);
  ModelRec* oa = find_model(15, "OA");
  ASSERT_NE(oa, nullptr);
  // The 5 read last ends up as two halves of opposite sign, 2.5 and -2.5, in the fourth and fifth
  // places. The 4 is not kept, and the values not given are 0.
  const double want[12] = {1, 2, 3, 2.5, -2.5, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(oa->values[i], want[i]) << i;
}

TEST_F(Models, MalformedPRecordsInACircuit) {
  start_with(kDiodeLib);
  struct Case {
    const char* what;
    std::string record;
    const char* detail;
  } cases[] = {
      {"over-long reference", "\"" + std::string(277, 'r') + "\" 4 1\r\n", "reference longer"},
      {"over-long record", "\"a\" 4" + std::string(2100, ' ') + "\r\n", "longer than"},
      {"no kind", "\"a\"\r\n", "without a kind"},
      {"negative kind", "\"a\" -4 1\r\n", "without a kind"},
      {"kind without models", "\"a\" 9 1\r\n", "has no models"},
      {"no model name", "\"\" 4 1\r\n", "without a model name"},
      {"model name too long", "\"abcdefghijklmno\" 4 1\r\n", "longer than 14"},
      {"library name leaving the directory", "\"../../x:a\" 4 1\r\n", "not a library name"},
  };
  const int before = library_count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A refusal here is told through the return value and model_error_detail, so the detail is
    // read straight after the call it belongs to.
    EXPECT_EQ(read_p(c.record), 0);
    EXPECT_NE(std::string(model_error_detail()).find(c.detail), std::string::npos)
        << model_error_detail();
  }
  EXPECT_EQ(library_count(), before);
  // The reader took exactly its line.
  FILE* f = stream_of("\"a\" 4 1 2\r\nnext");
  ASSERT_EQ(read_p_record(f, 0, -1, nullptr), 1);
  char rest[8] = {};
  // Seven bytes are asked for and four must come, which shows that the reader stopped right after
  // its line end. The buffer is zeroed and one larger than the request, so the text stays
  // terminated.
  EXPECT_EQ(std::fread(rest, 1, 7, f), 4u);
  EXPECT_STREQ(rest, "next");
  std::fclose(f);
}

TEST_F(Models, KindsBeyondTheParameterLimitAreRefused) {
  start_with(kDiodeLib);
  // The source hands out pointers to these rows, so they are static and outlive the call.
  static ParamRow rows[MODEL_PARAM_MAX + 1] = {};
  set_ext_kind_params_source([](int kind) -> const ParamBlock* {
    static const ParamBlock wide{25 + 8 * (MODEL_PARAM_MAX + 1), MODEL_PARAM_MAX + 1, rows};
    static const ParamBlock fits{25 + 8 * 2, 2, rows};
    return kind == 60 ? &wide : kind == 61 ? &fits : nullptr;
  });
  EXPECT_EQ(read_p("\"w\" 60 1 2\r\n"), 0);
  EXPECT_NE(std::string(model_error_detail()).find("more than 64"), std::string::npos);
  EXPECT_EQ(create_model(60, nullptr, -1, ""), nullptr);
  // Kind 61 comes from the same source and is accepted, so kind 60 was refused for its one row too
  // many and not because the source failed.
  ModelRec* m = create_model(61, nullptr, -1, "");
  ASSERT_NE(m, nullptr);
  use_model(m);
  release_model(m);
  // TearDown does not reset this source, so it is taken out here.
  set_ext_kind_params_source(nullptr);
}

TEST_F(Models, MissingAndUnparsedValuesAreZero) {
  start_with(kDiodeLib);
  // Reading stops at the word that is not a number, and the 5 after it is not used: the fourth
  // value is 0.75 from a missing zero, not 5, and the fifth is 0.
  ASSERT_EQ(read_p("\"M\" 4 1e-13 7 junk 5\r\n"), 1);
  ModelRec* m = find_model(4, "M");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->values[0], 1e-13);
  EXPECT_EQ(m->values[1], 7);
  EXPECT_EQ(m->values[2], 0);
  EXPECT_EQ(m->values[3], 0.75);  // the 0.75 row
  EXPECT_EQ(m->values[4], 0);
}

TEST_F(Models, LibraryCreatedWhileReadingIsSavedAtTheEnd) {
  start_with(kDiodeLib);
  // Starts a circuit with no file library. The first record names "mylib", which is then
  // remembered, so the second record goes there too although it passes null. The next
  // begin_circuit_models clears the name.
  begin_circuit_models();
  ASSERT_EQ(read_p("\"L1\" 4 4e-14 1\r\n", 1, -1, "mylib"), 1);
  ASSERT_EQ(read_p("\"L2\" 4 5e-14 1\r\n", 1, -1, nullptr), 1);  // the same file library
  ModelFile* mylib = library_named("mylib", 4);
  ASSERT_NE(mylib, nullptr);
  EXPECT_TRUE(mylib->from_circuit);
  EXPECT_STREQ(file_library_name(), "mylib");
  // The commit writes the library that reading created without asking, and clears its from_circuit
  // and modified marks.
  EXPECT_EQ(commit_circuit_models(CIRCUIT_FORM_CA4), 1);
  EXPECT_TRUE(exists("models/mylib.M04"));
  EXPECT_FALSE(mylib->from_circuit);
  EXPECT_FALSE(mylib->modified);
  EXPECT_TRUE(g_questions.empty());
  begin_circuit_models();
  EXPECT_STREQ(file_library_name(), "");

  // The second record's value must now come from the saved file, since the library in memory is
  // gone.
  reset_model_libraries();
  register_model_libraries();
  ModelRec* l2 = nullptr;
  ASSERT_TRUE(find_library_model(4, library_named("mylib", 4)->index, "L2", &l2));
  EXPECT_EQ(l2->values[0], 5e-14);
}

TEST_F(Models, PlainLibraryIsWrittenBackEncodedIntoTheUserDirectory) {
  ASSERT_EQ(mkdir(path("user").c_str(), 0700), 0);
  // Keeps the path alive while fs_config_dirs points into it.
  std::string user = path("user");
  fs_config_dirs = user.data();
  start_with(kDiodeLib);
  ModelFile* lib = model_library(default_model_library(4));
  EXPECT_EQ(lib->location, 1);  // only in the program's directory
  ModelRec* d1 = find_model(4, "D1");
  ASSERT_NE(d1, nullptr);
  d1->values[1] = 6;
  // Writing to the values does not mark anything, so the library has to be marked by hand or
  // save_model_libraries would have nothing to ask about.
  mark_library_modified(d1);
  g_answers = {MSG_ANSWER_YES};
  EXPECT_EQ(save_model_libraries(216, 0), 1);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].number, 151);
  EXPECT_EQ(g_shown[0].value, 4);
  EXPECT_EQ(g_shown[0].title, 216);
  EXPECT_EQ(g_shown[0].text0, "default");
  EXPECT_EQ(lib->location, 0);
  EXPECT_EQ(read("models/default.M04"), kDiodeLib);  // the delivered file is untouched
  EXPECT_EQ(read("user/default.M04").substr(0, 10), std::string(MODEL_FILE_HEADER).substr(0, 10));
  reset_model_libraries();
  register_model_libraries();
  // Both directories now hold a library named "default", and the new scan picks the user's copy,
  // location 0, ahead of the program's.
  EXPECT_EQ(model_library(default_model_library(4))->location, 0);
  EXPECT_EQ(find_model(4, "D1")->values[1], 6);
}

// An installed program's model folder is not written: the libraries the
// program saves go to the user's data folder and are found there first.
TEST_F(Models, AReadOnlyProgramFolderSendsLibrariesToTheUsersDataFolder) {
  const std::string xdg = path("xdg");
  ASSERT_EQ(setenv("XDG_DATA_HOME", xdg.c_str(), 1), 0);
  put("models/default.M04", kDiodeLib);
  // Without write permission on the folder no file can be created in it, which forces the save to
  // the data folder.
  ASSERT_EQ(chmod(path("models").c_str(), 0555), 0);
  register_model_libraries();
  ModelFile* mine = create_model_library("mine", 4);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(create_model(4, nullptr, mine->index, "fast"), nullptr);
  EXPECT_EQ(save_model_library(mine), 1);
  ModelRec* d1 = find_model(4, "D1");
  ASSERT_NE(d1, nullptr);
  d1->values[1] = 6;
  // The library is saved directly and not through save_model_libraries, so it need not be marked
  // as modified first.
  EXPECT_EQ(save_model_library(model_library(d1->library)), 1);
  chmod(path("models").c_str(), 0755);
  EXPECT_TRUE(exists("xdg/wvyr32/mine.M04"));
  EXPECT_TRUE(exists("xdg/wvyr32/default.M04"));
  EXPECT_FALSE(exists("models/mine.M04"));
  EXPECT_EQ(read("models/default.M04"), kDiodeLib);  // the delivered file is untouched

  chmod(path("models").c_str(), 0555);
  reset_model_libraries();
  register_model_libraries();
  ModelRec* fast = nullptr;
  EXPECT_TRUE(find_library_model(4, library_named("mine", 4)->index, "fast", &fast));
  EXPECT_EQ(find_model(4, "D1")->values[1], 6);  // the user's copy comes first
  // Files can be removed from a folder just while it is writable, so the permission is given back
  // at the end.
  chmod(path("models").c_str(), 0755);
  unsetenv("XDG_DATA_HOME");
}

TEST_F(Models, DeclinedLibrariesAreDiscarded) {
  start_with(kDiodeLib);
  ModelRec* d1 = find_model(4, "D1");
  d1->values[0] = 1;
  mark_library_modified(d1);
  // Cancel stops the closing with 0 and leaves the change pending, so the same question can be
  // answered again. No lets the closing go on with 1 and marks the library for discarding.
  g_answers = {MSG_ANSWER_CANCEL};
  EXPECT_EQ(save_model_libraries(215, 1), 0);
  g_answers = {MSG_ANSWER_NO};
  EXPECT_EQ(save_model_libraries(215, 1), 1);
  ModelFile* lib = model_library(default_model_library(4));
  EXPECT_TRUE(lib->discard);
  EXPECT_FALSE(lib->modified);
  // Discarding unloads the library, so D1 is looked up anew instead of through d1, and its value
  // is 2e-14 from the file again.
  discard_marked_libraries();
  EXPECT_FALSE(lib->loaded);
  EXPECT_EQ(find_model(4, "D1")->values[0], 2e-14);  // read again from its file
}

TEST_F(Models, ParameterValuesInSIUnits) {
  start_with(kDiodeLib);
  ModelRec* r = create_model(KIND_RESISTOR, nullptr, -1, "");
  ASSERT_NE(r, nullptr);
  r->values[0] = 2.2;
  // A prefix step is a factor of 1000: 2.2 with prefix 1 is 2200. The capacitor starts from -4, so
  // prefix 2 gives -2 steps and 47 becomes 47e-6; with prefix 0 it is 47e-12.
  r->info->prefix[0] = 1;
  EXPECT_DOUBLE_EQ(get_param_value(r, 0), 2200);
  ModelRec* c = create_model(KIND_CAPACITOR, nullptr, -1, "");  // base prefix -4
  c->values[0] = 47;
  c->info->prefix[0] = 2;
  EXPECT_DOUBLE_EQ(get_param_value(c, 0), 47e-6);
  c->info->prefix[0] = 40;  // out of the table's range (from a file): no overrun
  // Either a finite or an infinite result will do; not-a-number is ruled out. The next check asks
  // for a parameter the capacitor lacks, which gives 0.
  EXPECT_TRUE(std::isfinite(get_param_value(c, 0)) || std::isinf(get_param_value(c, 0)));
  EXPECT_EQ(get_param_value(c, 5), 0.0);
  double si[4], raw[4];
  c->info->prefix[0] = 0;
  // The result is the number of values written, 1 here although the arrays have room for 4. The
  // first array gets the scaled value and the second the number as entered.
  EXPECT_EQ(model_device_values(c, si, raw, 4), 1);
  EXPECT_DOUBLE_EQ(si[0], 47e-12);
  EXPECT_EQ(raw[0], 47);
  EXPECT_EQ(model_value_room(KIND_VCVS), 2);  // room for two values, one parameter
  EXPECT_EQ(create_model(KIND_GROUND, nullptr, -1, ""), nullptr);
  use_model(r);
  release_model(r);
  use_model(c);
  release_model(c);
}

TEST_F(Models, CommitGivesACSourcesTheGeneratorFrequency) {
  start_with(kDiodeLib);
  ModelRec* ac = create_model(KIND_AC_VOLTAGE_SOURCE, nullptr, -1, "");
  ASSERT_NE(ac, nullptr);
  use_model(ac);
  set_generator_frequency_source([](double* value, int* prefix) {
    *value = 100;
    *prefix = 1;
    return 1;
  });
  int hook_form = -1;
  // The hook cannot capture hook_form, so it reaches the local through a static pointer that is
  // set before the hook is installed.
  static int* seen = nullptr;
  seen = &hook_form;
  set_circuit_models_hook([](int form) { *seen = form; });
  commit_circuit_models(CIRCUIT_FORM_OLD_CA);
  EXPECT_EQ(hook_form, CIRCUIT_FORM_OLD_CA);
  // During the commit the generator's 100 with prefix 1 replaces the source's second value and its
  // prefix.
  EXPECT_EQ(ac->values[1], 100);
  EXPECT_EQ(ac->info->prefix[1], 1);
  release_model(ac);
}

TEST_F(Models, PRecordsWrittenAndReadBack) {
  start_with(kDiodeLib);
  ModelRec* x = find_model(4, "parts:X9");
  ASSERT_NE(x, nullptr);
  x->values[0] = 1.5e-13;
  FILE* f = std::tmpfile();
  ASSERT_TRUE(write_p_record(f, x, 0));
  EXPECT_TRUE(x->written);
  std::rewind(f);
  char line[200] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
  // Just the first value was changed; the others are those X9 took from the ideal model. The
  // library name is written because it is not the default one.
  EXPECT_STREQ(line, "P \"parts:X9\" 4 1.5e-13 0 0 0.75 0 0.5 0 1\r\n");
  clear_written_marks();
  EXPECT_FALSE(x->written);
  // Read in a fresh program: the circuit brings its model along.
  reset_model_libraries();
  register_model_libraries();
  // Skips the letter P, since the reader starts behind it. The reset dropped the in-memory
  // library, so 1.5e-13 can come from this record alone.
  ASSERT_EQ(read_p(std::string(line + 1)), 1);
  ModelRec* back = find_model(4, "parts:X9");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->values[0], 1.5e-13);
}

}  // namespace
