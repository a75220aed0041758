// Windows-1252 to and from UTF-16 by the font module's 1252 table.
#include "platform/kernel_codepage.h"
#include "platform/fonts.h"
#include "platform/kernel_misc.h"

namespace {
bool known(UINT cp) { return cp == CP_ACP || cp == CP_1252; }
}  // namespace

char cp1252_from_unicode(uint32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return (char)u;
  if (u < 0xA0 && font_cp1252_to_unicode((uint8_t)u) == 0) return (char)u;
  for (int c = 0x80; c < 0xA0; c++)
    if (font_cp1252_to_unicode((uint8_t)c) == u && u != 0) return (char)c;
  return '?';
}

int MultiByteToWideChar(UINT cp, DWORD, LPCSTR in, int n, WCHAR* out, int out_count) {
  if (!known(cp) || !in || out_count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (n < 0) {
    n = 0;
    while (in[n]) n++;
    n++;
  }
  if (out_count == 0) return n;
  if (out_count < n) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < n; i++) {
    uint8_t c = (uint8_t)in[i];
    uint32_t u = c < 0x80 ? c : font_cp1252_to_unicode(c);
    out[i] = (WCHAR)(u ? u : c);  // the five unused places stand for themselves
  }
  return n;
}

int WideCharToMultiByte(UINT cp, DWORD, const WCHAR* in, int n, LPSTR out, int out_count, LPCSTR,
                        BOOL* used_default) {
  if (!known(cp) || !in || out_count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (n < 0) {
    n = 0;
    while (in[n]) n++;
    n++;
  }
  if (used_default) *used_default = FALSE;
  if (out_count == 0) return n;
  if (out_count < n) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < n; i++) {
    char c = cp1252_from_unicode(in[i]);
    if (c == '?' && in[i] != '?' && used_default) *used_default = TRUE;
    out[i] = c;
  }
  return n;
}
