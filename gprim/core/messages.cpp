// Message files and message tables.
//
// A table is one block of N + 1 pointers: the first holds N, the caller gets
// the address of the second, so that lookups by number can be checked.
#include "gprim/core/messages.h"

#include "gprim/core/memory.h"
#include "gprim/misc/strings.h"
#include "gprim/files/resource.h"

#include <cstdint>
#include <cstring>

int m_dbcs_mode = 0;
MsgTable toolkit_msgs = nullptr;

namespace {

// Code page 437, bytes 0x80..0xFF, in Windows-1252. Characters the ANSI set
// lacks get their nearest look-alike: box drawing as '+', '-', '|', '=',
// shades and blocks as '#', Greek and mathematical signs as letters.
// One row of the table per line of the code page.
// clang-format off
constexpr unsigned char oem_high[128] = {
    // 0x80: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    // 0x90: É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ Pt ƒ
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 'P', 0x83,
    // 0xA0: á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAC, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    // 0xB0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    '#', '#', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',
    // 0xC0: └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '=', '+', '+',
    // 0xD0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',
    // 0xE0: α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    'a', 0xDF, 'G', 'p', 'S', 's', 0xB5, 't', 'F', 'T', 'O', 'd', '8', 'f', 'e', 'n',
    // 0xF0: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
    '=', 0xB1, '>', '<', '(', ')', 0xF7, '~', 0xB0, 0xB7, 0xB7, 'v', 'n', 0xB2, '#', 0xA0,
};
// clang-format on

// The degree sign and the box-drawing and shade characters that the program's
// own font shows at their OEM places.
bool kept_byte(unsigned char c) {
  switch (c) {
    case 0xF8:
    case 0xBB:
    case 0xDF:
    case 0xB2:
    case 0xBA:
    case 0xB4:
    case 0xB9:
    case 0xBC:
    case 0xB0:
    case 0xB5: return true;
    default: return false;
  }
}

char** slots_of(MsgTable table) { return table - 1; }

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The longest table whose pointer block fits in one heap block.
constexpr int MAX_MESSAGES = (int)(MEM_MAX_BLOCK / sizeof(char*)) - 1;

}  // namespace

unsigned char m_oem_to_ansi_byte(unsigned char c) {
  if (c < 0x80 || kept_byte(c)) return c;
  return oem_high[c - 0x80];
}

void m_oem_to_ansi(char* text) {
  if (!text) return;
  auto* p = reinterpret_cast<unsigned char*>(text);
  while (*p) {
    if (m_dbcs_mode && *p >= 0x80) {
      // A two-byte character is stepped over (never past the terminator).
      p += p[1] ? 2 : 1;
      continue;
    }
    *p = m_oem_to_ansi_byte(*p);
    p++;
  }
}

int m_count(MsgTable table) {
  if (!table) return 0;
  return (int)(intptr_t)slots_of(table)[0];
}

const char* m_text(MsgTable table, int n) {
  if (!table || n < 0 || n >= m_count(table)) return nullptr;
  return table[n];
}

void m_free(MsgTable table) {
  if (!table) return;
  int n = m_count(table);
  for (int i = 0; i < n; i++) mem_free(table[i]);
  mem_free(slots_of(table));
}

const char* tk_msg(int n) { return m_text(toolkit_msgs, n); }

int m_format_ok(const char* fmt, const char* kinds) {
  if (!fmt || !kinds) return 0;
  size_t k = 0;
  for (const char* p = fmt; *p; p++) {
    if (*p != '%') continue;
    p++;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) p++;
    while (*p >= '0' && *p <= '9') p++;
    if (*p == '.') {
      p++;
      while (*p >= '0' && *p <= '9') p++;
    }
    char want = kinds[k];
    if (!want) return 0;
    bool ok = false;
    switch (*p) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': ok = want == 'd'; break;
      case 's': ok = want == 's'; break;
      case 'c': ok = want == 'c'; break;
      default: ok = false;
    }
    if (!ok) return 0;
    k++;
  }
  return kinds[k] == 0;
}

MsgTable load_messages(FILE* stream) {
  if (!stream) return nullptr;
  int count = 0, scratch_size = 0;
  if (std::fscanf(stream, "%d %d", &count, &scratch_size) != 2) return nullptr;
  if (count < 0 || count > MAX_MESSAGES || scratch_size < 1) return nullptr;
  // The scratch buffer bounds each message; a longer message is cut.
  unsigned cap = scratch_size > (int)MEM_MAX_BLOCK ? MEM_MAX_BLOCK : (unsigned)scratch_size;
  auto** slots =
      static_cast<char**>(mem_alloc((unsigned)((count + 1) * sizeof(char*)), "message pointers"));
  if (!slots) return nullptr;
  slots[0] = reinterpret_cast<char*>((intptr_t)count);
  MsgTable table = slots + 1;
  auto* buf = static_cast<char*>(mem_alloc(cap, "load_messages"));
  if (!buf) {
    mem_free(slots);
    return nullptr;
  }
  for (int i = 0; i < count; i++) {
    int c;
    while ((c = std::getc(stream)) != EOF && c != '"') {}
    if (c == EOF) break;
    unsigned len = 0;
    auto put = [&](int ch) {
      if (len + 1 < cap) buf[len++] = (char)ch;
    };
    while ((c = std::getc(stream)) != EOF && c != '"') {
      if (c == '_') {
        put(' ');
      } else if (c == '\\') {
        int e = std::getc(stream);
        if (e == EOF) break;
        if (e == 'x' || e == 'X') {
          int h1 = std::getc(stream);
          int h2 = h1 == EOF ? EOF : std::getc(stream);
          if (h2 == EOF) break;
          int v1 = hex_value(h1), v2 = hex_value(h2);
          if (v1 >= 0 && v2 >= 0) put(v1 * 16 + v2);
          else if (v1 >= 0) put(v1);  // one digit, as the "%02x" reading takes it
        } else if (e == 'n') {
          put('\n');
        } else {
          put(e);
        }
      } else if (m_dbcs_mode && c >= 0x80) {
        put(c);
        int t = std::getc(stream);
        if (t == EOF) break;
        put(t);
      } else {
        put(c);
      }
    }
    buf[len] = 0;
    char* copy = strndup(buf, (int)len);
    if (!copy) {
      m_free(table);
      mem_free(buf);
      return nullptr;
    }
    m_oem_to_ansi(copy);
    table[i] = copy;
    if (c == EOF) break;
  }
  mem_free(buf);
  return table;
}

MsgTable m_load_file(const char* name) {
  if (!name) return nullptr;
  FILE* stream = res_open(name);
  if (!stream) return nullptr;
  MsgTable table = load_messages(stream);
  res_close(stream);
  return table;
}

MsgTable m_load_spec(FileSpec* spec) {
  if (!spec) return nullptr;
  FILE* stream = res_open_spec(spec);
  if (!stream) return nullptr;
  MsgTable table = load_messages(stream);
  res_close(stream);
  return table;
}
