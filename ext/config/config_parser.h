// The grammar of the extension configuration language: statements of the
// form Routine(argument, ...) and the special form
// Evaluate(FileGetText("file")). The parser checks each call against its
// routine's arguments and hands the checked call to a sink, which runs it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ext/config/config_lexer.h"

constexpr int CFG_MAX_ARGS = 16;

enum ConfigRoutine {
  CFG_LOAD_EXTENSION,  // "VyrLoadExtension" (base name)
  CFG_EVALUATE,  // "VyrEvaluate" (file name)
  CFG_DEFINE_COMP,  // "VyrDefineComp" (seven)
  CFG_DEFINE_CHIP,  // "VyrDefineChip" (seven)
  CFG_SET_PARTS_BIN,  // "VyrSetPartsBin" (title)
  CFG_SET_CHIPS_BIN,  // "VyrSetChipsBin" (title)
  CFG_ADD_MENU,  // "VyrAddMenuExtension" (text, base name)
};

struct ConfigCall {
  int routine;  // ConfigRoutine
  char name[CFG_TEXT_SIZE];
  int count;
  ConfigToken args[CFG_MAX_ARGS];
};

struct ConfigSink {
  // Runs a checked call: 0 goes on, -1 ends the file (without a message).
  int (*call)(void* context, const ConfigCall& call);
  // Shows a diagnostic (at most 79 characters).
  void (*report)(void* context, const char* text);
  void* context;
};

// Interprets the bytes to their end: 0 at the end of the data, -1 when a
// diagnostic or the sink ended it. Bytes from outside are welcome: nothing
// is read or written beyond the block and the fixed-size records.
int config_run(const char* data, size_t size, int dbcs, const ConfigSink& sink);

// The routine of a name (case-sensitive), -1 when there is none.
int config_routine_of(const char* name);
