// The model selection dialog on a model directory of its own: the name
// rules, copy, paste, rename, delete and a new library worked through the
// dialog, the buttons' enabling, and the library file written and read back.
#include "app/dialogs/model_dialog.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "app/dialogs/param_dialog.h"
#include "tests/app/dialogs_fixture.h"

namespace {

// The two models differ in their values, so a test can tell which one it got. The lines end in CR
// LF, and SetUp writes them in binary mode so that these bytes reach the disk unchanged.
constexpr char kDiodes[] =
    "P \"ideal\" 4 1e-14 0 0 0.75 0 0.5 0 1\r\n"
    "P \"D1\" 4 2e-14 5 0 0.7 1e-12 0.4 -50 1\r\n";

class ModelDialogTest : public DialogTest {
 protected:
  // The base comes first because it provides dir. The library file has to be on disk before
  // register_model_libraries runs, and the reset before that keeps libraries of an earlier test
  // out of the new registration.
  void SetUp() override {
    DialogTest::SetUp();
    // The model clipboard is program state and outlives a fixture. A diode left in it would have
    // Paste enabled as soon as the dialog opens, which the round-trip test expects not to be so.
    clear_model_clipboard();
    std::ofstream(dir + "/models/default.M04", std::ios::binary) << kDiodes;
    reset_model_libraries();
    register_model_libraries();
  }
  void TearDown() override {
    clear_model_clipboard();
    DialogTest::TearDown();
  }
  // The row of the running dialog's model list that shows name.
  static int row_of(const char* name) {
    auto* list = static_cast<CList*>(control(MDLG_MODEL_LIST));
    // The list's items are ModelRec pointers ended by a null, not strings, so the name is compared
    // through the record. A missing list, an empty one and an unknown name give -1.
    for (int i = 0; list && list->items && list->items[i]; ++i)
      if (std::strcmp(static_cast<ModelRec*>(list->items[i])->name, name) == 0) return i;
    return -1;
  }
  static void pick(const char* name) {
    int row = row_of(name);
    // A failed assertion returns from pick alone. The script step that called it goes on with
    // whatever row was selected before.
    ASSERT_GE(row, 0) << name;
    select_row(MDLG_MODEL_LIST, row);
  }
  // Walks the records held in memory and does not read the library file. A library that is
  // registered but not yet read therefore gives an empty vector, as does an index without a
  // library.
  static std::vector<std::string> names_in(int library) {
    std::vector<std::string> out;
    ModelFile* f = model_library(library);
    for (ModelRec* m = f ? f->models : nullptr; m; m = static_cast<ModelRec*>(m->next))
      if (m->name[0]) out.push_back(m->name);
    return out;
  }
};

TEST_F(ModelDialogTest, LibraryAndModelNamesFollowTheRules) {
  struct Case {
    const char* name;
    int message;
  } cases[] = {
      {"Mine_1", 0}, {"my lib", 255}, {"a-b", 255},     {"../up", 255},
      {"a/b", 255},  {"", 169},       {"default", 256},
  };
  // The result is the number of the message to show, or 0 for an acceptable name. "default" gives
  // 256 because SetUp registered a diode library of that name.
  for (const Case& c : cases) {
    EXPECT_EQ(library_name_problem(c.name, KIND_DIODE), c.message) << c.name;
  }
  // The name is taken cut to 8 characters.
  EXPECT_EQ(library_name_problem("default1234", KIND_DIODE), 0);
  // The name has exactly 8 characters, so "longnameXYZ" is cut down to it and collides.
  // "default1234" above becomes "default1", which still differs from "default" and is accepted.
  ASSERT_NE(create_model_library("longname", KIND_DIODE), nullptr);
  EXPECT_EQ(library_name_problem("longnameXYZ", KIND_DIODE), 256);
  // Another kind's library of that name does not count.
  EXPECT_EQ(library_name_problem("longname", KIND_LED), 0);

  int library = default_model_library(KIND_DIODE);
  ModelRec* d1 = nullptr;
  ASSERT_TRUE(find_library_model(KIND_DIODE, library, "D1", &d1));
  EXPECT_EQ(model_name_problem(library, KIND_DIODE, "", nullptr), 169);
  // The last argument is the model being renamed. Null stands for a new model, which may take no
  // name in use. With d1 given, its own name is allowed but "ideal" still belongs to another
  // record.
  EXPECT_EQ(model_name_problem(library, KIND_DIODE, "ideal", nullptr), 250);
  EXPECT_EQ(model_name_problem(library, KIND_DIODE, "ideal", d1), 250);
  EXPECT_EQ(model_name_problem(library, KIND_DIODE, "d1", d1), 0);  // its own, another case
  // With the flag set, the two quotes and both spaces go. The next case has 17 characters and is
  // cut to the limit of 14.
  EXPECT_EQ(clean_model_name("\"a b\" c", true, 14), "abc");
  EXPECT_EQ(clean_model_name("0123456789abcdefg", false, 14), "0123456789abcd");
}

TEST_F(ModelDialogTest, CopyPasteRenameDeleteRoundTripThroughTheLibraryFile) {
  int library = default_model_library(KIND_DIODE);
  ModelRec* d1 = find_model(KIND_DIODE, "D1");
  ASSERT_NE(d1, nullptr);
  Component* diode = part(KIND_DIODE);
  ASSERT_NE(diode, nullptr);
  // Gives D1 a user, which is what disables Delete while it is selected. It also accounts for the
  // use count of 1 expected after the dialog has closed.
  set_component_model(diode, d1);
  // Each flag starts as the opposite of what is expected below, so a script step that does not run
  // makes the test fail.
  bool delete_in_use = true, delete_unused = false, paste_before = true, paste_after = false;
  // The single Yes answers the question 795 that deleting "ideal" asks. Message 250, about the
  // taken name, needs no entry here.
  g_dialog_answers = {MSG_ANSWER_YES};
  // Each step works the dialog that is running at that moment. press_later is used for the buttons
  // that open a name input, so that the next step can answer it. The copy of D1 is named D2, then
  // D3 from "D 3", then d3.
  script({[&] {
            delete_in_use = enabled(MDLG_DELETE);
            paste_before = enabled(MDLG_PASTE);
            press(MDLG_COPY);
            paste_after = enabled(MDLG_PASTE);
          },
          [&] { press_later(MDLG_PASTE); },
          [&] { answer_input("D1"); },  // taken: said, and asked again
          [&] { answer_input("\"D2\""); }, [&] { press_later(MDLG_RENAME); },
          [&] { answer_input("D 3"); }, [&] { press_later(MDLG_RENAME); },
          [&] { answer_input("d3"); },  // only the case changes
          [&] {
            pick("ideal");
            delete_unused = enabled(MDLG_DELETE);
            press(MDLG_DELETE);
          },
          [&] {
            // The row is picked again so that the result of OK does not depend on what the
            // deletion left selected.
            pick("d3");
            press(DLG_OK);
          }});
  ModelRec* chosen = nullptr;
  ASSERT_EQ(select_model(d1, KIND_DIODE, &chosen, nullptr, nullptr), 1);
  EXPECT_FALSE(delete_in_use);
  EXPECT_TRUE(delete_unused);
  EXPECT_FALSE(paste_before);
  EXPECT_TRUE(paste_after);
  EXPECT_EQ(message_numbers(), (std::vector<int>{250, 795}));
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(chosen->name, "d3");
  EXPECT_EQ(d1->info->uses, 1);  // the dialog's own hold is given back
  EXPECT_EQ(names_in(library), (std::vector<std::string>{"D1", "d3"}));
  ASSERT_TRUE(model_library(library)->modified);

  ASSERT_TRUE(save_model_library(model_library(library)));
  // The diode lets go of its model before the reset drops the libraries. Pointers from the old
  // registration, d1 and chosen among them, are not used after this.
  set_component_model(diode, nullptr);
  reset_model_libraries();
  register_model_libraries();
  library = default_model_library(KIND_DIODE);
  EXPECT_EQ(names_in(library).size(), 0u);  // not read yet
  ModelRec* again = nullptr;
  // Looking up a model is what reads the library file, so the names are there from here on.
  ASSERT_TRUE(find_library_model(KIND_DIODE, library, "d3", &again));
  EXPECT_EQ(names_in(library), (std::vector<std::string>{"D1", "d3"}));
  ModelRec* original = nullptr;
  ASSERT_TRUE(find_library_model(KIND_DIODE, library, "D1", &original));
  // Both records were written and read in the same text form, so exact equality holds even if
  // writing rounds a value.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(again->values[i], original->values[i]) << i;
}

TEST_F(ModelDialogTest, PasteIsOfferedOnlyForAModelOfTheDialogsKind) {
  ModelFile* zeners = create_model_library("zeners", KIND_ZENER_DIODE);
  ASSERT_NE(zeners, nullptr);
  ModelRec* zener = create_model(KIND_ZENER_DIODE, nullptr, zeners->index, "Z1");
  ASSERT_NE(zener, nullptr);
  // The clipboard is filled, but with a Zener diode, so a disabled Paste below comes from the kind
  // and not from an empty clipboard.
  copy_model_to_clipboard(zener);
  bool paste = true;
  script({[&] {
    paste = enabled(MDLG_PASTE);
    press(DLG_CANCEL);
  }});
  EXPECT_EQ(select_model(nullptr, KIND_DIODE, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(paste);
  // paste_model refuses the wrong kind by itself, so the rule does not rest on the button being
  // disabled.
  EXPECT_EQ(paste_model(default_model_library(KIND_DIODE), KIND_DIODE, "X"), nullptr);
}

TEST_F(ModelDialogTest, ANewLibraryIsAskedUntilItsNameIsAcceptedAndIsChosen) {
  // New library is pressed once. After each refused name the input comes back for the next step,
  // giving 255 for the space, 255 for the hyphen and 256 for the taken name before Mine_1 passes.
  script({[&] { press_later(MDLG_NEW_LIBRARY); }, [&] { answer_input("my lib"); },
          [&] { answer_input("a-b"); }, [&] { answer_input("default"); },
          [&] { answer_input("Mine_1"); }, [&] { press(DLG_OK); }});
  int library = -1;
  // No step picks the new library: creating it makes it the chosen one, and OK hands back its
  // index.
  ASSERT_EQ(select_model(nullptr, KIND_DIODE, nullptr, &library, "D1"), 1);
  EXPECT_EQ(message_numbers(), (std::vector<int>{255, 255, 256}));
  ModelFile* f = model_library(library);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->name, "Mine_1");
  EXPECT_EQ(f->kind, KIND_DIODE);
  // The new library counts as modified although no model has been put into it.
  EXPECT_TRUE(f->modified);
}

TEST_F(ModelDialogTest, EditOffersTheModelsSIValuesWithoutPrefixes) {
  int library = default_model_library(KIND_DIODE);
  bool spinner = true;
  std::string title;
  script({[&] { pick("D1"); }, [&] { press_later(MDLG_EDIT); },
          [&] {
            // Edit runs the parameter dialog on top of the model dialog, and control() looks in
            // the running one. The title, too, has to be taken here, before OK closes that dialog.
            Ctrl* unit = control(PARAM_SPINNER + 0);
            spinner = unit && o_is_a(unit, &CSpin_class);
            title = dlog_running()->title;
            set_text(PARAM_FIELD + 0, "3e-14");
            press(DLG_OK);
          },
          [&] { press(DLG_CANCEL); }});
  // The model dialog itself is cancelled, yet the edited 3e-14 stays. OK in the parameter dialog
  // writes to the model at once, and the outer Cancel does not undo it.
  EXPECT_EQ(select_model(nullptr, KIND_DIODE, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(spinner);
  EXPECT_EQ(title, std::string(get_kind_name(KIND_DIODE)) + " " + program_string(165) + " 'D1'");
  ModelRec* d1 = nullptr;
  ASSERT_TRUE(find_library_model(KIND_DIODE, library, "D1", &d1));
  EXPECT_EQ(d1->values[0], 3e-14);
  EXPECT_TRUE(model_library(library)->modified);
}

}  // namespace
