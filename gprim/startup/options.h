// Program options: option tables, their parsers and the reading of the four
// sources (the environment variable named after the application, the options
// file, the [Options] section of the INI file and the command line), each
// later source overriding the earlier ones.
#pragma once

#include <cstdint>
#include <string>

#include "gprim/files/filespec.h"

// Sets the target from a value (NULL: the option was given without one);
// 0 when the value cannot be taken (the option is then reported like an
// unknown one).
typedef int (*OptionParser)(void* target, char* value);

// One row of an option table; a table ends with a row whose name is NULL.
struct Option {
  const char* name;  // matched without regard to case
  const char* text;  // not used
  OptionParser parser;  // NULL: the option is accepted and ignored
  void* target;
};

// int32 = 1 when the value is absent or "on" (any case), else 0.
int opt_flag(void* target, char* value);
// char* = a new copy of the value (an earlier copy is not freed).
int opt_string(void* target, char* value);
// int16 / int32 = the value's decimal number (leading blanks, a sign, digits
// up to the first other character; 0 without digits), kept inside the range
// of the type; nothing without a value.
int opt_int16(void* target, char* value);
int opt_int32(void* target, char* value);
// DirSpec from the value; nothing without a value; 0 when it is too long.
int opt_directory(void* target, char* value);
// The "Config" option: char* list of ';'-separated directories, kept only
// when its first entry is an existing directory (which then also becomes the
// configuration directory); else cleared.
int opt_config(void* target, char* value);

// The reading of a number as opt_int32 does it.
int32_t opt_read_number(const char* text, int32_t lo, int32_t hi);

// The configuration directory (the program's directory until "Config" names
// another).
extern DirSpec g_config_dir;

// The toolkit's own table ("Tmp", "Config"), searched before the application's.
extern Option g_toolkit_options[];

// Applies one option text "name=value", "name:value" or "name"; an unknown
// name (or a value its parser refuses) shows string resource 2002 with the
// name. 1 when applied.
int opt_apply(const char* option, Option* app_table);
// Splits a source into words at white space (leading '-' and '/' skipped,
// '!' inside a word standing for a blank) and applies each.
void opt_apply_text(const char* text, Option* app_table);
// The command line: every argument after argv[0] that begins with '-' or
// '/', up to the first that does not, is applied and its text cleared.
void opt_apply_args(int argc, char** argv, Option* app_table);

// The joined text of an INI file's [Options] section: "key:value " for each
// key (each value at most 256 characters).
std::string opt_ini_text(const char* ini_file);
// The options file's whole text through res_open; "" when it cannot be read.
std::string opt_file_text(const char* name);

// The options file the application names before g_start (NULL: "%s.opt" of
// the short name). The name is copied.
void g_set_options_file(const char* name);
const char* g_options_file();

// Reads the options (the start-up's g_parse): program directory, the
// temporary directory, the toolkit message file, then the four sources.
void g_parse(int argc, char** argv, Option* app_table);
