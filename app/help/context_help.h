// Context help: the program's help file "wvyr.hlp" in the program's
// directory, opened through the help engine at a context number or at a
// keyword. The Help menu, the toolkit's help hook (F1 in dialogs), the keys
// F1 and Shift+F1 and every element's context_help slot lead here.
#pragma once
#include <cstddef>

#include "gprim/area/event.h"

struct Area;
struct Element;

constexpr const char* HELP_FILE_NAME = "wvyr.hlp";
// Context numbers the program asks for itself (instruments ask their own).
constexpr int HELP_TOPIC_CONTENTS = 1;
constexpr int HELP_TOPIC_INDEX = 2;
constexpr int HELP_TOPIC_SUBCIRCUIT = 417;
// Shift+F1: the help index.
constexpr KeyCode KEY_SHIFT_F1 = KeyCode(KEY_F1 + 0x200);

// The help file's path in the program's directory, whatever the current
// directory is; 0 when the program's directory is not known.
int help_file_path(char* out, size_t size);
// The help engine on the main window with the help file, the command and
// its data; the engine's result (0 when there is no help file path).
int help_call(unsigned command, unsigned long data);
// The topic of a context number (HELP_CONTEXT).
int help_context(int context);
// The topic of a keyword (HELP_KEY); a component asks by its kind's name.
int help_keyword(const char* keyword);

// The Help command: the context_help slot of every selected element of the
// window (the circuit workspace when NULL); the contents when none of them
// has help of its own. 1 when help was shown.
int help_selection(Area* window);
// The menus' and the toolkit's entry: context 0 is the Help command on the
// circuit workspace, any other number that topic.
int context_help(int context);
// F1 (the Help command) and Shift+F1 (the index) on the window; 1 when the
// key was one of them.
int help_key(Area* window, KeyCode key);

// Makes context_help the toolkit's help hook (start-up).
void install_context_help();
