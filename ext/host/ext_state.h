// What is in effect while an extension's files are read: its name (the
// prefix of the types it defines), its message table, and the directory of
// the configuration file being interpreted.
#pragma once
#include "gprim/core/messages.h"

constexpr int EXT_NAME_SIZE = 261;

// "" when no extension's files are being read.
const char* ext_current_name();
void ext_set_current_name(const char* name);
// NULL when none.
MsgTable ext_current_messages();
void ext_set_current_messages(MsgTable table);

// The directory of the configuration file being interpreted ("" outside).
const char* ext_config_dir();
void ext_set_config_dir(const char* dir);

// Symbol archives in the DIN form ("%sD.VYX") instead of ANSI; the
// program's start-up sets it from its "Din" option.
extern int ext_din_symbols;
