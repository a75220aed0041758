// Running configuration files: the start-up's "vyrext.cnf", the ".INI"
// files of extensions and the files they include with
// Evaluate(FileGetText(...)).
#pragma once
#include <cstddef>
#include <cstdio>

// The routines the statements call. Definitions of types, chips and bins
// belong to the component types; NULL entries are calls that do nothing.
struct ExtConfigRoutines {
  // 0 ends the file that called it (without a message).
  int (*load_extension)(const char* base);
  // The seven texts: display name, type name, symbol file, reserved,
  // definition name, default component data, letters.
  int (*define_comp)(const char* const texts[7]);
  int (*define_chip)(const char* const texts[7]);
  void* (*set_parts_bin)(const char* title);
  void* (*set_chips_bin)(const char* title);
  void (*add_menu_item)(const char* text, const char* base);
};
extern ExtConfigRoutines ext_config_routines;

// Opens "vyrext.cnf" and interprets it; "could not open vyrext.cnf" when
// there is none. Start-up goes on either way.
void read_extension_config();
// Interprets count bytes of the stream (its position onwards): 0 at the
// end of the data, -1 after an error that ended it. dir is the directory
// the file came from (relative names in it are looked up there first).
int interpret_config(FILE* stream, long count, const char* dir);
// The same over bytes in memory.
int interpret_config_text(const char* data, size_t size, const char* dir);
// Opens a configuration file through the resource lookup (an entry of a
// loaded archive, else the file found by ext_find_file) and interprets it
// as a nested file: -1 when it could not be opened.
int interpret_config_file(const char* name);

// A diagnostic, formatted into at most 79 characters, in an information box.
void config_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How deeply files may include each other.
constexpr int CFG_MAX_NESTING = 16;
