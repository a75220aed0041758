// A message file (quoted strings in the OEM set): every entry the table
// says it has must be readable, and converting it must stay inside it.
#include <cstring>

#include "gprim/core/messages.h"
#include "tests/fuzz/stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* in = fuzz::open_bytes(data, size);
  if (!in) return 0;
  MsgTable table = load_messages(in);
  std::fclose(in);
  if (!table) return 0;
  int n = m_count(table);
  size_t total = 0;
  for (int i = -1; i <= n; i++) {
    if (const char* text = m_text(table, i)) {
      total += std::strlen(text);
      m_format_ok(text, "sdc");
    }
  }
  (void)total;
  m_free(table);
  return 0;
}
