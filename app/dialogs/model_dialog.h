// The model selection dialog: the libraries of a component kind and the
// models of the chosen library, with New library, Edit, Copy, Paste,
// Delete and Rename, and the in-dialog model clipboard.
#pragma once
#include <string>

struct ModelRec;

// 1 on OK with a choice. Without library_out the title is message 269 with
// the kind's name and *chosen the chosen model; with it, the title is
// message 270 with title and *library_out the chosen library index.
int select_model(ModelRec* current, int kind, ModelRec** chosen, int* library_out,
                 const char* title);

// Control values: the two lists; the buttons are their messages' numbers.
constexpr int MDLG_LIBRARY_LIST = 1, MDLG_MODEL_LIST = 2;
constexpr int MDLG_NEW_LIBRARY = 206, MDLG_EDIT = 207, MDLG_COPY = 241, MDLG_PASTE = 248,
              MDLG_DELETE = 249, MDLG_RENAME = 251;

// ---- The dialog's rules, by themselves --------------------------------------
constexpr int LIBRARY_NAME_CHARS = 8;

// A typed name with double quotes (and, for renames, spaces) removed, cut
// to max characters.
std::string clean_model_name(const char* text, bool drop_spaces, int max);
// 0 when name may be a new library of the kind; else the program message:
// 255 a character other than a letter, digit or "_", 169 empty, 256 a
// library of that name exists. The name is taken cut to 8 characters.
int library_name_problem(const char* name, int kind);
// 0 when name may name a model of the library (self: the model being
// renamed, which may keep its name in another case); else 169 empty or 250
// another model has that name.
int model_name_problem(int library, int kind, const char* name, const ModelRec* self);

// The model clipboard: Copy puts a copy there (the old one goes).
void copy_model_to_clipboard(const ModelRec* model);
// The kind of the clipboard's model (-1 when empty) and its name.
int clipboard_model_kind();
const char* clipboard_model_name();
void clear_model_clipboard();
// A new model of the clipboard's values under name in the library (its
// library marked modified); NULL when the clipboard holds no model of the
// kind, the name is refused or the model cannot be made.
ModelRec* paste_model(int library, int kind, const char* name);
// Renames a named model: 0 done (its library marked modified and the
// texts of the components that use it redrawn), else the refusal message.
int rename_model(ModelRec* model, const char* name);
// Whether Delete is offered for a model: unnamed, or used by no component.
bool model_deletable(const ModelRec* model);
