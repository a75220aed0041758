// The dialog font: its metrics for the layout and its setting for templates.
#include "gprim/dialog/dialog_font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gprim/startup/startup_state.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_text.h"

namespace {
constexpr const char* DEFAULT_FONT = "Helv,8,B";

// The font is kept in the global once made. If parsing gives none, the global stays null, the next
// call tries again, and callers must cope with null.
Font* dialog_font() {
  // Before start-up made it, the first dialog makes it from the setting.
  if (!g_dialog_font) g_dialog_font = f_parse(g_opt_dialog_font ? g_opt_dialog_font : DEFAULT_FONT);
  return g_dialog_font;
}
}  // namespace

DialogMetrics dlg_metrics() {
  DialogMetrics m{};
  m.font = dialog_font();
  if (!m.font) {
    m.height = 13, m.ascent = 10, m.descent = 3, m.avg = 6, m.widest = 12;
    return m;
  }
  m.height = m.font->line_height;
  m.ascent = m.font->ascent;
  m.descent = m.height - m.ascent;
  m.leading = m.font->leading;
  // At least 1, so that sizes reckoned in average characters do not collapse to zero.
  m.avg = m.font->ave_width > 0 ? m.font->ave_width : 1;
  // Twice the average is an estimate that stays only if the platform cannot report the real widest
  // character.
  m.widest = m.avg * 2;
  if (m.font->hfont) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc) {
      HGDIOBJ old = SelectObject(dc, m.font->hfont);
      TEXTMETRICA tm{};
      if (GetTextMetricsA(dc, &tm) && tm.tmMaxCharWidth > 0) m.widest = tm.tmMaxCharWidth;
      // The old font goes back first, as a device context should not be deleted with the dialog
      // font still selected in it.
      SelectObject(dc, old);
      DeleteDC(dc);
    }
  }
  return m;
}

int dlg_label_width(const char* text) {
  if (!text || !*text) return 0;
  Font* f = dialog_font();
  if (!f) return 0;
  int w = f_text_width(f, text, (int)std::strlen(text));
  if (std::strchr(text, '&')) w -= f_char_width(f, '&');
  return w;
}

// Splits the setting at its first comma: "Helv,8,B" gives the face "Helv" and 8 points, because
// atoi stops at the second comma. Without a comma the whole setting is the face. A long face is
// cut to size - 1 characters, so size must be at least 1.
void dlg_font_face(char* face, int size, int* points) {
  const char* setting = g_opt_dialog_font ? g_opt_dialog_font : DEFAULT_FONT;
  const char* comma = std::strchr(setting, ',');
  size_t n = comma ? (size_t)(comma - setting) : std::strlen(setting);
  if (n >= (size_t)size) n = (size_t)size - 1;
  std::memcpy(face, setting, n);
  face[n] = 0;
  *points = comma ? std::atoi(comma + 1) : 8;
  if (*points <= 0) *points = 8;
}
