// Layout and drawing of menus in the layer's one plain look: the bar's
// items in a band of the window frame, pop-ups as framed columns of rows
// with a check column, the label, the key text and the cascade arrow.
#include "platform/user_menu_internal.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include <algorithm>
#include <unordered_map>

namespace {

constexpr int kBorder = 2;  // frame line and the gap inside it
constexpr int kCheckColumn = 18;  // room for the check mark left of the label
constexpr int kArrowColumn = 16;  // room for the cascade arrow right of the key text
constexpr int kKeyGap = 18;  // between the label and the key text
constexpr int kSeparator = 7;
constexpr int kBarPad = 7;  // left and right of a bar label

struct Label {
  std::string text, key;  // split at the first tab
};

Label split(const std::string& s) {
  size_t tab = s.find('\t');
  if (tab == std::string::npos) return {s, ""};
  return {s.substr(0, tab), s.substr(tab + 1)};
}

// Text sizes in the menu font. Bars are laid out at every hit test and frame
// paint, so the sizes are kept (the font never changes).
struct MeasureDC {
  SIZE text(const std::string& s) const {
    static std::unordered_map<std::string, SIZE> cache;
    auto it = cache.find(s);
    if (it != cache.end()) return it->second;
    if (cache.size() > 4096) cache.clear();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, s.c_str(), (int)s.size(), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    SIZE sz{r.right - r.left, r.bottom - r.top};
    cache.emplace(s, sz);
    return sz;
  }
};

int row_height(const MeasureDC& m) { return std::max<int>(m.text("Ag").cy + 6, 16); }

void fill(HDC dc, const RECT& r, int colour) {
  if (!IsRectEmpty(&r)) FillRect(dc, &r, GetSysColorBrush(colour));
}

void check_mark(HDC dc, const RECT& row, int colour) {
  int cx = row.left + kBorder + kCheckColumn / 2 - 1, cy = (row.top + row.bottom) / 2;
  // A tick: two strokes, two pixels thick.
  for (int i = 0; i < 3; i++)
    fill(dc, RECT{cx - 3 + i, cy - 1 + i, cx - 2 + i, cy + 1 + i}, colour);
  for (int i = 0; i < 5; i++) fill(dc, RECT{cx + i, cy + 1 - i, cx + i + 1, cy + 3 - i}, colour);
}

void cascade_arrow(HDC dc, const RECT& row, int colour) {
  int x = row.right - kArrowColumn / 2 - 2, cy = (row.top + row.bottom) / 2;
  for (int i = 0; i < 4; i++) fill(dc, RECT{x + i, cy - 3 + i, x + i + 1, cy + 4 - i}, colour);
}

void text_in(HDC dc, const std::string& s, RECT r, UINT align, int colour) {
  SetTextColor(dc, GetSysColor(colour));
  DrawTextA(dc, s.c_str(), (int)s.size(), &r, align | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

MenuLayout menu_layout_popup(const MenuRec& m) {
  MeasureDC md;
  int h = row_height(md);
  int label_w = 0, key_w = 0;
  for (const MenuEntry& e : m.items) {
    if (e.flags & MF_SEPARATOR) continue;
    Label l = split(e.text);
    label_w = std::max<int>(label_w, md.text(l.text).cx);
    if (!l.key.empty()) key_w = std::max<int>(key_w, md.text(l.key).cx);
  }
  MenuLayout L;
  int inner = kCheckColumn + label_w + (key_w ? kKeyGap + key_w : 0) + kArrowColumn;
  L.width = std::max(inner + 2 * kBorder, 40);
  int y = kBorder;
  for (const MenuEntry& e : m.items) {
    int rh = (e.flags & MF_SEPARATOR) ? kSeparator : h;
    L.rows.push_back(RECT{kBorder, y, L.width - kBorder, y + rh});
    y += rh;
  }
  L.height = std::max(y + kBorder, 2 * kBorder + 4);
  return L;
}

std::vector<RECT> menu_layout_bar(const MenuRec& m, int width, int* height) {
  MeasureDC md;
  int line = GetSystemMetrics(SM_CYMENU);
  std::vector<RECT> out;
  int x = 0, y = 0;
  for (const MenuEntry& e : m.items) {
    int w = (e.flags & MF_SEPARATOR) ? kBarPad : md.text(split(e.text).text).cx + 2 * kBarPad;
    // A new line when the item does not fit (never before the first of a line).
    if (x > 0 && (x + w > width || (e.flags & (MF_MENUBREAK | MF_MENUBARBREAK)))) {
      x = 0;
      y += line;
    }
    out.push_back(RECT{x, y, x + w, y + line - 1});
    x += w;
  }
  *height = y + line;
  return out;
}

void menu_paint_popup(HDC dc, const MenuRec& m, const MenuLayout& L, int selected) {
  RECT all{0, 0, L.width, L.height};
  fill(dc, all, COLOR_MENU);
  FrameRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < m.items.size() && i < L.rows.size(); i++) {
    const MenuEntry& e = m.items[i];
    const RECT& r = L.rows[i];
    if (e.flags & MF_SEPARATOR) {
      int y = (r.top + r.bottom) / 2;
      fill(dc, RECT{r.left + 1, y - 1, r.right - 1, y}, COLOR_BTNSHADOW);
      fill(dc, RECT{r.left + 1, y, r.right - 1, y + 1}, COLOR_BTNHIGHLIGHT);
      continue;
    }
    bool sel = (int)i == selected;
    if (sel) fill(dc, r, COLOR_HIGHLIGHT);
    int colour = menu_entry_disabled(e) ? COLOR_GRAYTEXT
                 : sel                  ? COLOR_HIGHLIGHTTEXT
                                        : COLOR_MENUTEXT;
    Label l = split(e.text);
    RECT tr{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    text_in(dc, l.text, tr, DT_LEFT, colour);
    if (!l.key.empty()) text_in(dc, l.key, tr, DT_RIGHT, colour);
    if (e.flags & MF_CHECKED) check_mark(dc, r, colour);
    if (e.flags & MF_POPUP) cascade_arrow(dc, r, colour);
  }
  SelectObject(dc, old);
}

void menu_paint_bar(HDC dc, const MenuRec& m, const RECT& band, int selected) {
  fill(dc, band, COLOR_MENU);
  fill(dc, RECT{band.left, band.bottom - 1, band.right, band.bottom}, COLOR_WINDOWFRAME);
  int h = 0;
  std::vector<RECT> items = menu_layout_bar(m, band.right - band.left, &h);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < items.size(); i++) {
    const MenuEntry& e = m.items[i];
    if (e.flags & MF_SEPARATOR) continue;
    RECT r = items[i];
    OffsetRect(&r, band.left, band.top);
    r.bottom = std::min(r.bottom, band.bottom - 1);
    bool sel = (int)i == selected;
    if (sel) fill(dc, r, COLOR_HIGHLIGHT);
    int colour = menu_entry_disabled(e) ? COLOR_GRAYTEXT
                 : sel                  ? COLOR_HIGHLIGHTTEXT
                                        : COLOR_MENUTEXT;
    text_in(dc, split(e.text).text, r, DT_CENTER, colour);
  }
  SelectObject(dc, old);
}
