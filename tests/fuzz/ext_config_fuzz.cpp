// The extension configuration language: any bytes are parsed to their end
// (or to an error that ends the file); every call handed on is checked —
// at most 16 arguments, names and texts ended within their 80 bytes — and
// every diagnostic fits its 79 characters.
#include <cstdlib>
#include <cstring>

#include "ext/config/config_parser.h"

namespace {

bool ended(const char* text) { return std::memchr(text, 0, CFG_TEXT_SIZE) != nullptr; }

int on_call(void*, const ConfigCall& call) {
  if (call.count < 0 || call.count > CFG_MAX_ARGS || !ended(call.name)) std::abort();
  for (int i = 0; i < call.count; i++)
    if (!ended(call.args[i].text)) std::abort();
  if (config_routine_of(call.name) != call.routine) std::abort();
  return 0;
}

void on_report(void*, const char* text) {
  if (!text || std::strlen(text) > 79) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the character set: single-byte or double-byte.
  const int dbcs = data[0] & 1;
  ConfigSink sink{on_call, on_report, nullptr};
  config_run(reinterpret_cast<const char*>(data + 1), size - 1, dbcs, sink);
  return 0;
}
