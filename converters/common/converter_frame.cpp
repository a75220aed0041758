/*
 * Connects a converter library to the host and collects its messages. DLLInit stores the message
 * table and registers _VYRExtEntry, which runs converter_command. During the command add_error
 * fills one global list, and show_errors presents it in a list box that calls _ErrorMessageAction
 * to select the component behind an entry. The list is static state without locking, emptied by
 * clear_errors.
 */
#include "converters/common/converter_frame.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

VyrMsgTable g_messages = nullptr;

struct ErrorList {
  // One slot more than the list can fill, so the array handed to the list box always ends in null.
  char* text[kErrorListSize + 1] = {};  // null-terminated
  void* part[kErrorListSize + 1] = {};
  uint32_t count = 0;
  char buffer[2048] = {};
};
ErrorList g_error;
void* g_remembered = nullptr;  // the component selected through the list

void free_texts() {
  for (char*& t : g_error.text) {
    std::free(t);
    t = nullptr;
  }
}

}  // namespace

// The system loader's notifications need nothing of the library.
extern "C" int DLLEntry(void*, unsigned, void*) { return 1; }

extern "C" VYR_EXPORT void DLLInit(ExtInitBlock* block) {
  if (!block) return;
  // glibc raises no signal on floating-point errors, and a handler that
  // returned from an integer division fault would run it again forever:
  // no signal hook is installed.
  g_messages = block->messages ? *block->messages : nullptr;
  block->entry = _VYRExtEntry;
}

extern "C" VYR_EXPORT void DLLExit(void) {}

extern "C" VYR_EXPORT int32_t _VYRExtEntry(void) {
  converter_command();
  return 0;
}

// Moves the selection from the last chosen component to that of the entry. An index outside the
// list, such as -1, only forgets the remembered component and leaves it selected.
extern "C" VYR_EXPORT int32_t _ErrorMessageAction(int32_t index) {
  const bool inside = index >= 0 && uint32_t(index) < g_error.count;
  if (inside && g_remembered) VyrUnSelect(g_remembered);
  if (inside && g_error.part[index]) {
    g_remembered = g_error.part[index];
    VyrSelect(g_remembered);
  } else {
    g_remembered = nullptr;
  }
  return 0;
}

// Also gives "" before DLLInit has stored a table, so callers never get null.
const char* ext_msg(int n) {
  if (!g_messages || n < 0 || n >= converter_messages.count) return "";
  const char* t = g_messages[n];
  return t ? t : "";
}

void clear_errors() {
  free_texts();
  std::memset(g_error.part, 0, sizeof g_error.part);
  g_error.count = 0;
}

int add_error(void* component, const char* format, ...) {
  // Entries 0 to 97 hold messages. The next call puts the closing note in entry 98 and raises the
  // count to 99; from then on calls change nothing.
  if (g_error.count >= kErrorListSize - 1) {
    if (g_error.count == kErrorListSize - 1) {
      g_error.text[g_error.count] = strdup(ext_msg(converter_messages.more_errors));
      g_error.part[g_error.count] = nullptr;
      g_error.count++;
    }
    return -1;
  }
  va_list args;
  va_start(args, format);
  const size_t limit = std::min(converter_messages.text_limit, sizeof g_error.buffer - 2);
  // n is the length of the full text, even when the buffer received only limit characters.
  int n = std::vsnprintf(g_error.buffer, limit + 1, format, args);
  va_end(args);
  if (n < 0) g_error.buffer[0] = 0;
  static constexpr char kCut[] = " . . .";
  const size_t shown = converter_messages.shown_limit;
  // kCut is 7 bytes with its null. With shown = 20 the mark is written from position 14, and the
  // text ends up exactly 20 characters long.
  if (shown >= sizeof kCut && std::strlen(g_error.buffer) > shown)
    std::strcpy(g_error.buffer + shown - (sizeof kCut - 1), kCut);
  g_error.part[g_error.count] = component;
  g_error.text[g_error.count] = strdup(g_error.buffer);
  g_error.count++;
  return n;
}

int error_count() { return int(g_error.count); }
const char* error_text(int i) {
  return i >= 0 && uint32_t(i) < g_error.count ? g_error.text[i] : nullptr;
}
void* error_part(int i) {
  return i >= 0 && uint32_t(i) < g_error.count ? g_error.part[i] : nullptr;
}

// Only the texts are freed at the end. Until clear_errors runs, error_count still gives the old
// number while error_text gives null.
void show_errors() {
  if (g_error.count == 0) return;
  _ErrorMessageAction(-1);
  VyrListBoxSelectExt(
      ext_msg(converter_messages.list_title), ext_msg(converter_messages.list_prompt), nullptr,
      nullptr, reinterpret_cast<void**>(g_error.text), -1, nullptr, 70, 6, _ErrorMessageAction);
  _ErrorMessageAction(-1);
  free_texts();
}

bool read_resource(const char* name, std::string* out) {
  VyrStream* s = VyrOpenInRes(name);
  if (!s) return false;
  out->clear();
  // c is an int so that EOF stays distinct from every character value.
  for (int c; (c = VyrResGetc(s)) != EOF;) out->push_back(char(c));
  VyrCloseInRes(s);
  return true;
}
