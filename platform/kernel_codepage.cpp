// Windows-1252 to and from UTF-16 by the font module's 1252 table.
#include "platform/kernel_codepage.h"
#include "platform/fonts.h"
#include "platform/kernel_misc.h"

namespace {

// The checks and the length both conversions share: the count of units to
// convert (with the end mark for -1), or -1 when the call must fail.
template <typename C>
int units_to_convert(UINT cp, const C* in, int n, int out_count) {
  if ((cp != CP_ACP && cp != CP_1252) || !in || out_count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (n < 0) {
    n = 0;
    while (in[n]) n++;
    n++;
  }
  if (out_count && out_count < n) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -1;
  }
  return n;
}

}  // namespace

char cp1252_from_unicode(uint32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return (char)u;
  if (u < 0xA0 && font_cp1252_to_unicode((uint8_t)u) == 0) return (char)u;
  for (int c = 0x80; c < 0xA0; c++)
    if (font_cp1252_to_unicode((uint8_t)c) == u && u != 0) return (char)c;
  return '?';
}

int MultiByteToWideChar(UINT cp, DWORD, LPCSTR in, int n, WCHAR* out, int out_count) {
  n = units_to_convert(cp, in, n, out_count);
  if (n < 0) return 0;
  if (out_count == 0) return n;
  for (int i = 0; i < n; i++) {
    uint8_t c = (uint8_t)in[i];
    uint32_t u = c < 0x80 ? c : font_cp1252_to_unicode(c);
    out[i] = (WCHAR)(u ? u : c);  // the five unused places stand for themselves
  }
  return n;
}

int WideCharToMultiByte(UINT cp, DWORD, const WCHAR* in, int n, LPSTR out, int out_count, LPCSTR,
                        BOOL* used_default) {
  if (used_default) *used_default = FALSE;
  n = units_to_convert(cp, in, n, out_count);
  if (n < 0) return 0;
  if (out_count == 0) return n;
  for (int i = 0; i < n; i++) {
    char c = cp1252_from_unicode(in[i]);
    if (c == '?' && in[i] != '?' && used_default) *used_default = TRUE;
    out[i] = c;
  }
  return n;
}
