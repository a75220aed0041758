/*
 * Runs the dialog that picks a model or a library, and holds the rules for naming, copying,
 * renaming and deleting models. Selecting a library lists its models again, and each refill ends
 * by enabling the buttons that suit the new selection. The button and list handlers find the
 * dialog's state through g_dialog, which select_model sets and restores. The name rules and model
 * operations take no dialog state, and the handlers call them after asking for a name. The
 * clipboard is shared by the whole program, so a model copied in one dialog can be pasted in a
 * later one for the same kind.
 */
#include "app/dialogs/model_dialog.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "app/dialogs/param_dialog.h"
#include "app/files/app_message.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "gprim/core/memory.h"
#include "gprim/core/messages.h"
#include "gprim/core/no_memory.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/std_box.h"
#include "platform/user_message.h"

namespace {

constexpr int kListChars = 14, kListRows = 15;
constexpr int kLibraryLabel = 151, kModelLabel = 165;
constexpr int kNewLibrary = MDLG_NEW_LIBRARY, kEdit = MDLG_EDIT, kCopy = MDLG_COPY,
              kPaste = MDLG_PASTE, kDelete = MDLG_DELETE, kRename = MDLG_RENAME;
constexpr int kLibraryList = MDLG_LIBRARY_LIST, kModelList = MDLG_MODEL_LIST;
constexpr int kNewLibraryTitle = 210, kPasteTitle = 315, kRenameTitle = 258;
constexpr int kModelTitle = 269, kLibraryTitle = 270;
constexpr int kBadLibraryName = 255, kEmptyName = 169, kLibraryExists = 256, kModelExists = 250;
constexpr int kConfirmDelete = 795, kModelInUse = 314;

// Holds copies of the numbers and no pointer to the model, so editing or deleting the source later
// leaves the clipboard as it was. Kind -1 marks it empty.
struct ModelClip {
  int kind = -1;
  std::string name;
  std::vector<double> values;
  std::vector<int32_t> prefixes;
};
ModelClip g_clip;

struct ModelDialog {
  int kind;
  // Null-terminated arrays owned by this state. Each is given back with free_model_list: libs with
  // -1, models with the library it was listed for, which is why library must change together with
  // models.
  ModelFile** libs = nullptr;
  ModelRec** models = nullptr;
  int library = -1;  // index of the library whose models are listed
  CList* lib_list = nullptr;
  CList* model_list = nullptr;
};
ModelDialog* g_dialog = nullptr;

const char* library_text(void* item) { return static_cast<ModelFile*>(item)->name; }
const char* model_text(void* item) { return static_cast<ModelRec*>(item)->name; }

std::string formatted(int message, const char* arg) {
  const char* args[1] = {arg ? arg : ""};
  return app_message_format(program_string(message), args, 1);
}

// The list box is asked directly while it has a window; before that the control's own field is
// used. LB_GETCURSEL answers -1 when nothing is selected, so callers must test for a negative
// index.
int list_selection(CList* l) {
  if (HWND h = ctrl_hwnd(l)) return (int)SendMessageA(h, LB_GETCURSEL, 0, 0);
  return l->selection;
}

ModelRec* selected_model(ModelDialog* d) {
  int i = list_selection(d->model_list);
  return d->models && i >= 0 ? d->models[i] : nullptr;
}

ModelFile* selected_library(ModelDialog* d) {
  int i = list_selection(d->lib_list);
  return d->libs && i >= 0 ? d->libs[i] : nullptr;
}

// To be called after any change of the selection, the clipboard or the listed library, since the
// buttons follow all three. Paste needs no selected model, only a clipboard of this kind and a
// listed library.
void update_buttons(ModelDialog* d) {
  Dlog* dlog = ctrl_dialog(d->model_list);
  ModelRec* m = selected_model(d);
  auto enable = [&](int value, bool on) {
    if (Ctrl* c = dlog ? dlg_find(dlog, value) : nullptr) ctrl_enable(c, on);
  };
  enable(kEdit, m);
  enable(kCopy, m);
  enable(kRename, m);
  enable(kPaste, g_clip.kind == d->kind && d->library >= 0);
  enable(kDelete, m && model_deletable(m));
}

// The models of the library, the given one selected.
void fill_models(ModelDialog* d, int library, ModelRec* select) {
  ModelRec** old = d->models;
  int old_library = d->library;
  int position = -1;
  ModelRec** list = list_library_models(select, d->kind, library, &position);
  // No list for a library that exists means memory ran out; no list for a missing library just
  // means nothing to show. Raising here, before d is touched, leaves the old list in place for the
  // cleanup in select_model.
  if (!list && model_library(library)) raise_no_memory();
  d->models = list;
  d->library = list ? library : -1;
  // Static, so that the empty list handed to the control stays valid after this call.
  static void* none[1] = {nullptr};
  clist_set_items(d->model_list, position, list ? reinterpret_cast<void**>(list) : none);
  // Freed only now that the control has been switched to the new items, and with the library
  // number it was listed for.
  if (old) free_model_list(old, old_library);
  update_buttons(d);
}

// Lists the libraries again and then the models of the selected one. A select_library of 0 or more
// overrides the position chosen for current; -1 keeps it.
void fill_libraries(ModelDialog* d, ModelRec* current, int select_library) {
  int position = 0, library = -1;
  ModelFile** libs = list_kind_libraries(current, d->kind, &position, &library);
  if (!libs) raise_no_memory();
  if (select_library >= 0)
    for (int i = 0; libs[i]; ++i)
      if (libs[i]->index == select_library) position = i, library = select_library;
  // The array is not null even when the kind has no libraries, but then there is no row to select,
  // and fill_models is given library -1.
  if (!libs[0]) position = -1;
  ModelFile** old = d->libs;
  d->libs = libs;
  clist_set_items(d->lib_list, position, reinterpret_cast<void**>(libs));
  if (old) free_model_list(old, -1);
  fill_models(d, position >= 0 ? libs[position]->index : -1, current);
}

int library_notify(Ctrl*, int) {
  ModelDialog* d = g_dialog;
  // Passing no model to select leaves the choice of position to list_library_models. The 0
  // returned keeps the dialog open.
  if (ModelFile* f = selected_library(d)) fill_models(d, f->index, nullptr);
  return 0;
}

int model_notify(Ctrl*, int twice) {
  ModelDialog* d = g_dialog;
  update_buttons(d);
  // A double click on a model ends the dialog just as the OK button does.
  return twice && selected_model(d) ? DLG_OK : 0;
}

// Asks a name until it is accepted or the question is cancelled: the
// accepted name, or "" when cancelled.
template <typename Problem>
std::string ask_name(int title, const char* initial, int chars, Problem problem) {
  std::string text = initial ? initial : "";
  for (;;) {
    char* answer = nullptr;
    if (!std_input(program_string(title), "", text.c_str(), chars, &answer)) return "";
    // The next round starts from what was typed, so the user can correct it. The answer belongs to
    // this function and is freed once copied.
    text = answer;
    mem_free(answer);
    std::string name;
    int message = problem(text, &name);
    if (!message) return name;
    app_message(MSGT_PROGRAM, message, MSGS_ERROR, name.c_str());
  }
}

int new_library_press(Ctrl*) {
  ModelDialog* d = g_dialog;
  std::string name = ask_name(kNewLibraryTitle, "", LIBRARY_NAME_CHARS,
                              [d](const std::string& text, std::string* name) {
                                *name = text.substr(0, LIBRARY_NAME_CHARS);
                                // The full text is checked while the name kept is cut to 8
                                // characters, so "filters01!" is refused for its last character
                                // even though the cut name would be "filters0".
                                return library_name_problem(text.c_str(), d->kind);
                              });
  if (name.empty()) return 0;
  ModelFile* f = create_model_library(name.c_str(), d->kind);
  if (!f) return 0;
  // Written with the other libraries, so that an empty new one is kept too.
  f->modified = 1;
  fill_libraries(d, nullptr, f->index);
  return 0;
}

int edit_press(Ctrl*) {
  ModelDialog* d = g_dialog;
  // The name cannot change here, so the list need not be filled again.
  if (ModelRec* m = selected_model(d)) edit_named_model(m, d->kind);
  return 0;
}

int copy_press(Ctrl*) {
  ModelDialog* d = g_dialog;
  if (ModelRec* m = selected_model(d)) copy_model_to_clipboard(m);
  // Paste may have just become possible.
  update_buttons(d);
  return 0;
}

int paste_press(Ctrl*) {
  ModelDialog* d = g_dialog;
  // A paste needs a clipboard of this kind and a library to go into.
  if (g_clip.kind != d->kind || d->library < 0) return 0;
  int library = d->library;
  std::string name = ask_name(kPasteTitle, g_clip.name.c_str(), MODEL_NAME_MAX,
                              [d, library](const std::string& text, std::string* name) {
                                *name = clean_model_name(text.c_str(), false, MODEL_NAME_MAX);
                                // Spaces are kept in a pasted name, unlike in a renamed one. With
                                // no self given, even the name of the copied model counts as taken
                                // in its own library.
                                return model_name_problem(library, d->kind, name->c_str(), nullptr);
                              });
  if (name.empty()) return 0;
  if (ModelRec* m = paste_model(library, d->kind, name.c_str())) fill_models(d, library, m);
  return 0;
}

int delete_press(Ctrl*) {
  ModelDialog* d = g_dialog;
  ModelRec* m = selected_model(d);
  if (!m || app_message(MSGT_PROGRAM, kConfirmDelete, MSGS_YES_NO, m->name) != MSG_ANSWER_YES)
    return 0;
  // model_deletable also accepts unnamed models, so the name is tested separately to keep those
  // from being deleted here.
  if (m->name[0] && model_deletable(m)) {
    // The model's list entry goes with it: the list is made again at once.
    int library = d->library;
    // m must not be used after this call.
    delete_model_if_unused(m);
    fill_models(d, library, nullptr);
  } else {
    app_message(MSGT_PROGRAM, kModelInUse, MSGS_ERROR, m->name);
  }
  return 0;
}

int rename_press(Ctrl*) {
  ModelDialog* d = g_dialog;
  ModelRec* m = selected_model(d);
  if (!m) return 0;
  std::string name = ask_name(kRenameTitle, m->name, MODEL_NAME_MAX,
                              [d, m](const std::string& text, std::string* name) {
                                *name = clean_model_name(text.c_str(), true, MODEL_NAME_MAX);
                                // Passing m as self lets the model keep its name or change only
                                // its case.
                                return model_name_problem(d->library, d->kind, name->c_str(), m);
                              });
  if (name.empty()) return 0;
  // Filling the list again shows the new name and keeps the renamed model selected.
  if (!rename_model(m, name.c_str())) fill_models(d, d->library, m);
  return 0;
}

// The components of the circuit that use a model have their texts redrawn
// around a change of it.
void toggle_users(const ModelRec* model) {
  Area* ws = app_services.current_workspace ? app_services.current_workspace() : nullptr;
  for (Area* a = ws ? ws->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (is_component(a) && static_cast<Component*>(a)->model == model)
      toggle_component_texts(static_cast<Component*>(a));
}

}  // namespace

// Characters are removed before the cut, so they do not count towards max: with max 5, ab"cdef
// becomes abcde. Null text gives an empty name.
std::string clean_model_name(const char* text, bool drop_spaces, int max) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p)
    if (*p != '"' && !(drop_spaces && *p == ' ')) out += *p;
  if ((int)out.size() > max) out.resize((size_t)max);
  return out;
}

// The character test runs over the whole text, the other two over the cut name. Thus "amplifier2"
// clashes with an existing library "amplifie" of the same kind. Names are compared with case, and
// a library of another kind may share the name.
int library_name_problem(const char* name, int kind) {
  for (const char* p = name ? name : ""; *p; ++p)
    if (!std::isalnum((unsigned char)*p) && *p != '_') return kBadLibraryName;
  std::string cut = std::string(name ? name : "").substr(0, LIBRARY_NAME_CHARS);
  if (cut.empty()) return kEmptyName;
  for (ModelFile* f = model_libraries(); f; f = static_cast<ModelFile*>(f->next))
    if (f->kind == kind && std::strcmp(f->name, cut.c_str()) == 0) return kLibraryExists;
  return 0;
}

int model_name_problem(int library, int kind, const char* name, const ModelRec* self) {
  if (!name || !name[0]) return kEmptyName;
  // Comes before the search so that a change of case alone, such as abc to ABC, is accepted at
  // once.
  if (self && strcasecmp(self->name, name) == 0) return 0;
  ModelFile* lib = model_library(library);
  // A library number without a library gives no models to compare, so the name passes.
  for (ModelRec* m = lib ? lib->models : nullptr; m; m = static_cast<ModelRec*>(m->next))
    if (m != self && m->kind == kind && std::strcmp(m->name, name) == 0) return kModelExists;
  return 0;
}

void copy_model_to_clipboard(const ModelRec* model) {
  if (!model) return;
  // Both arrays are read for the full room of the kind, so values and info->prefix must each hold
  // that many entries.
  int room = model_value_room(model->kind);
  g_clip.kind = model->kind;
  g_clip.name = model->name;
  g_clip.values.assign(model->values, model->values + room);
  g_clip.prefixes.assign(model->info->prefix, model->info->prefix + room);
}

int clipboard_model_kind() { return g_clip.kind; }
// The pointer is into g_clip and goes stale at the next copy or clear.
const char* clipboard_model_name() { return g_clip.name.c_str(); }
void clear_model_clipboard() { g_clip = ModelClip{}; }

ModelRec* paste_model(int library, int kind, const char* name) {
  // The name is tested again here, so callers other than the dialog are held to the same rules. An
  // empty clipboard has kind -1 and matches no kind of 0 or above.
  if (g_clip.kind != kind || model_name_problem(library, kind, name, nullptr)) return nullptr;
  ModelRec* m = create_model(kind, nullptr, library, name);
  if (!m) return nullptr;
  for (size_t i = 0; i < g_clip.values.size() && (int)i < model_value_room(kind); ++i) {
    m->values[i] = g_clip.values[i];
    m->info->prefix[i] = g_clip.prefixes[i];
  }
  mark_library_modified(m);
  return m;
}

int rename_model(ModelRec* model, const char* name) {
  // An unnamed model cannot be given a name this way.
  if (!model || !model->name[0]) return kEmptyName;
  if (int problem = model_name_problem(model->library, model->kind, name, model)) return problem;
  toggle_users(model);
  // The copy must stand between the two toggle_users calls. The size argument leaves room for
  // MODEL_NAME_MAX characters and the ending zero.
  std::snprintf(model->name, MODEL_NAME_MAX + 1, "%s", name);
  toggle_users(model);
  mark_library_modified(model);
  return 0;
}

// An unnamed model passes whatever its use count; a null one does not.
bool model_deletable(const ModelRec* model) {
  return model && (!model->name[0] || model->info->uses == 0);
}

// library_out decides what is being chosen: when given, OK needs a selected library and chosen is
// left alone; otherwise OK needs a selected model. The outputs are written only when 1 is
// returned.
int select_model(ModelRec* current, int kind, ModelRec** chosen, int* library_out,
                 const char* title) {
  ModelDialog state{kind};
  ModelDialog* outer = g_dialog;
  g_dialog = &state;
  // Paired with release_model below, which is reached after lack of memory too.
  use_model(current);
  Dlog* d = nullptr;
  int result = DLG_CANCEL;
  ModelRec* picked = nullptr;
  int picked_library = -1;
  try {
    const char* kind_name = get_kind_name(kind);
    std::string caption = library_out ? formatted(kLibraryTitle, title)
                                      : formatted(kModelTitle, kind_name ? kind_name : "");
    d = dlog_create(caption.c_str(), 1, nullptr);
    static void* none[1] = {nullptr};
    state.lib_list = clist_add(d, kLibraryList, program_string(kLibraryLabel), kListChars,
                               kListRows, -1, none, library_text, library_notify);
    state.model_list = clist_add(d, kModelList, program_string(kModelLabel), kListChars, kListRows,
                                 -1, none, model_text, model_notify);
    dlg_right_of_top(state.model_list, state.lib_list);
    CButton* first = cbutton_add(d, kNewLibrary, program_string(kNewLibrary), 0, new_library_press);
    cbutton_add(d, kEdit, program_string(kEdit), 0, edit_press);
    cbutton_add(d, kCopy, program_string(kCopy), 0, copy_press);
    cbutton_add(d, kPaste, program_string(kPaste), 0, paste_press);
    cbutton_add(d, kDelete, program_string(kDelete), 0, delete_press);
    cbutton_add(d, kRename, program_string(kRename), 0, rename_press);
    cbutton_add(d, DLG_OK, tk_msg(1), CF_DEFAULT, cbutton_end_with_value);
    cbutton_add(d, DLG_CANCEL, tk_msg(0), CF_CANCEL, cbutton_end_with_value);
    dlg_button_column(first, 8);
    // Must follow the buttons, because filling the lists looks them up by value to enable or
    // disable them.
    fill_libraries(&state, current, -1);
    result = dlog_run(d);
    if (result == DLG_OK) {
      // Read while the dialog and its lists still exist, as both are freed below.
      picked = selected_model(&state);
      ModelFile* f = selected_library(&state);
      picked_library = f ? f->index : -1;
    }
  } catch (const NoMemory&) {
    result = DLG_CANCEL;
  }
  if (d) o_free(d);
  // The arrays go after the dialog, whose list controls were showing them.
  if (state.models) free_model_list(state.models, state.library);
  if (state.libs) free_model_list(state.libs, -1);
  g_dialog = outer;
  release_model(current);
  if (result != DLG_OK) return 0;
  if (library_out) {
    if (picked_library < 0) return 0;
    *library_out = picked_library;
    return 1;
  }
  if (!picked) return 0;
  if (chosen) *chosen = picked;
  return 1;
}
