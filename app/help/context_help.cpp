// Context help through the help engine (the platform's help viewer).
#include "app/help/context_help.h"

#include <cstring>

#include "app/circuit/element.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "gprim/core/object.h"
#include "gprim/files/filespec.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "platform/help_viewer.h"

// The path is built in a local buffer and copied only when it fits with its zero byte, so a caller
// gets the whole path or an empty string, never a cut one.
int help_file_path(char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  FileSpec spec;
  char path[FS_PATH_SIZE];
  if (!program_file_spec(&spec, HELP_FILE_NAME) || !fs_spec_path(&spec, path)) return 0;
  if (std::strlen(path) >= size) return 0;
  std::strcpy(out, path);
  return 1;
}

int help_call(unsigned command, unsigned long data) {
  char path[FS_PATH_SIZE];
  if (!help_file_path(path, sizeof path)) return 0;
  return WinHelpA(main_window(), path, command, ULONG_PTR(data));
}

int help_context(int context) { return help_call(HELP_CONTEXT, (unsigned long)context); }

// Without a keyword there is nothing to look up, so the contents open instead.
int help_keyword(const char* keyword) {
  if (!keyword || !keyword[0]) return help_context(HELP_TOPIC_CONTENTS);
  return help_call(HELP_KEY, reinterpret_cast<unsigned long>(keyword));
}

int help_selection(Area* window) {
  if (!window) window = get_circuit_workspace();
  // The class must be set up before its slot is read, since that slot is what the loop compares
  // against.
  cl_init(&Element_class);
  auto* none = Element_class.context_help;  // the slot of elements without help
  int asked = 0;
  for (Area* a = window ? window->children : nullptr; a; a = static_cast<Area*>(a->next)) {
    if (!(a->flags & E_SELECTED) || !is_element(a)) continue;
    Element* e = static_cast<Element*>(a);
    ElementClass* c = e_class(e);
    // A class that only inherited the base slot has no help of its own and is passed over, so it
    // does not keep the contents from opening.
    if (!c->context_help || c->context_help == none) continue;
    c->context_help(e);
    asked = 1;
  }
  return asked ? 1 : help_context(HELP_TOPIC_CONTENTS);
}

int context_help(int context) { return context ? help_context(context) : help_selection(nullptr); }

// The result says that the key was used, not that the viewer opened.
int help_key(Area* window, KeyCode key) {
  if (key == KEY_F1) {
    help_selection(window);
    return 1;
  }
  if (key == KEY_SHIFT_F1) {
    help_context(HELP_TOPIC_INDEX);
    return 1;
  }
  return 0;
}

void install_context_help() { g_set_help_context(context_help); }
