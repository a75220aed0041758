// What every converter library shares: its entry points for the program
// (initialiser, finaliser, menu command, the error list's selection
// callback), its message table, the error list shown at the end of the
// command and the reading of its data file through the resource streams.
// Each library defines the converter_* items below.
#pragma once

#include <cstdint>
#include <string>

#include "ext/include/vyrext.h"

// The library's part: its command, and the messages of its error list.
struct ConverterMessages {
  int count;  // messages in the library's table
  int more_errors;  // "further messages were left out"
  int list_title;
  int list_prompt;
  // What add_error keeps of a formatted text: at most text_limit
  // characters, and a text longer than shown_limit is shortened to it with
  // " . . ." at its end (0: shown whole).
  size_t text_limit;
  size_t shown_limit;
};
extern const ConverterMessages converter_messages;
void converter_command();

extern "C" {
VYR_EXPORT void DLLInit(ExtInitBlock* block);
VYR_EXPORT void DLLExit(void);
VYR_EXPORT int32_t _VYRExtEntry(void);
VYR_EXPORT int32_t _ErrorMessageAction(int32_t index);
}

// Message n of the library's table ("" when it has none).
const char* ext_msg(int n);

// The error list: at most 98 messages and one that says the rest were
// left out. Each entry may name the component it concerns.
constexpr int kErrorListSize = 99;
void clear_errors();
// Formats and appends a message; its length, or -1 when it was dropped.
int add_error(void* component, const char* format, ...) __attribute__((format(printf, 2, 3)));
int error_count();
const char* error_text(int i);
void* error_part(int i);
// Shows the list when it holds messages; the texts are freed afterwards.
void show_errors();

// The whole text of a data file through the resource streams (an entry of
// a loaded archive, else the file). false when it does not open.
bool read_resource(const char* name, std::string* out);
