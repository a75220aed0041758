// Windows-1252 <-> UTF-8 and the two line-end conventions.
#include "platform/text_cp1252.h"
#include <cstdint>
#include "platform/fonts.h"

namespace {

// Converts strings between the two encodings and the two line-end styles, building a new string
// each time. Encoding passes each byte through byte_to_unicode and put_utf8; decoding reverses
// this with decode_utf8 and unicode_to_byte, which searches the same mapping, so the two
// directions cannot drift apart.
uint32_t byte_to_unicode(unsigned char b) {
  uint32_t u = font_cp1252_to_unicode(b);
  return u ? u : b;  // undefined bytes: the C1 control of the same number
}

void put_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

char unicode_to_byte(uint32_t c) {
  // Outside 0x80..0x9F the byte and the character have the same number. That block needs the
  // search: U+20AC, the euro sign, is found at byte 0x80.
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return char(c);
  for (int b = 0x80; b < 0xA0; ++b)
    if (byte_to_unicode((unsigned char)b) == c) return char(b);
  return '?';
}

// One UTF-8 sequence at text[i]: its character and length, or length 0 when
// the bytes there are not a valid, shortest-form sequence.
uint32_t decode_utf8(std::string_view text, size_t i, size_t* len) {
  unsigned char b = (unsigned char)text[i];
  int n = b < 0x80             ? 1
          : (b & 0xE0) == 0xC0 ? 2
          : (b & 0xF0) == 0xE0 ? 3
          : (b & 0xF8) == 0xF0 ? 4
                               : 0;
  *len = 0;
  // A stray continuation byte gives n = 0, and a sequence cut off by the end of the text is
  // refused before its missing bytes are read.
  if (!n || i + n > text.size()) return 0;
  uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n; ++k) {
    unsigned char cb = (unsigned char)text[i + k];
    if ((cb & 0xC0) != 0x80) return 0;
    c = (c << 6) | (cb & 0x3F);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is the smallest character that needs n bytes: C0 80 decodes to 0, below 0x80, and is
  // rejected as overlong. Surrogates are refused too.
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  *len = size_t(n);
  return c;
}

}  // namespace

std::string cp1252_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) put_utf8(out, byte_to_unicode((unsigned char)ch));
  return out;
}

std::string utf8_to_cp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t len = 0;
    uint32_t c = decode_utf8(text, i, &len);
    if (len == 0) {
      // Only one byte is consumed, so a valid sequence starting right after the bad byte is still
      // decoded.
      out += text[i++];
      continue;
    }
    out += unicode_to_byte(c);
    i += len;
  }
  return out;
}

std::string crlf_to_lf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::string lf_to_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // The test looks at the input, not at out, so an existing CR LF passes through unchanged.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}
