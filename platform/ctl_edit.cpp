// The "Edit" class: single-line (scrolling sideways) and multi-line text
// fields (lines broken at "\r\n" and, without ES_AUTOHSCROLL, at blanks to
// the width), with caret, selection by mouse and keyboard, one level of
// undo (a run of typing is one step), a text limit, read-only mode, the
// clipboard commands and the EM_ messages. Changes made by the user or by
// the program send EN_UPDATE before the field is redrawn, then EN_CHANGE.
#include "platform/ctl_clip.h"
#include "platform/ctl_common.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/user_caret.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMarginX = 2, kMarginY = 1;
constexpr int kMaxLimit = 0x7FFFFFFE;

struct Line {
  int start, len, next;  // len leaves out the line break; next = start of the next line
};

enum class Run { None, Typing, Deleting };

struct Edit {
  std::string text;
  int anchor = 0, caret = 0;  // the selection runs between them; the caret is its moving end
  int limit = 30000;
  HFONT font = nullptr;
  std::array<int, 256> widths{};
  int line_height = 1;
  std::vector<Line> lines;
  int top_line = 0, scroll_x = 0;
  int wanted_x = -1;  // kept while moving up and down
  bool modified = false, focused = false, selecting = false;
  // One level of undo: the text and selection before the last change.
  bool can_undo = false;
  std::string undo_text;
  int undo_anchor = 0, undo_caret = 0;
  Run run = Run::None;
  int run_end = 0;
};

DWORD style_of(HWND h) { return ctl_style(h); }
bool multi(HWND h) { return style_of(h) & ES_MULTILINE; }
bool read_only(HWND h) { return style_of(h) & ES_READONLY; }
bool wraps(HWND h) { return multi(h) && !(style_of(h) & ES_AUTOHSCROLL); }
int sel_start(const Edit* e) { return std::min(e->anchor, e->caret); }
int sel_end(const Edit* e) { return std::max(e->anchor, e->caret); }

void measure_font(Edit* e) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ctl_font_or_default(e->font));
  GetCharWidthA(dc, 0, 255, e->widths.data());
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  e->line_height = ctl_line_height(e->font);
}

int char_width(const Edit* e, char c) { return e->widths[(uint8_t)c]; }

int width_of(const Edit* e, int from, int to) {
  int w = 0;
  for (int i = from; i < to; i++) w += char_width(e, e->text[(size_t)i]);
  return w;
}

RECT text_rect(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  InflateRect(&c, -kMarginX, -kMarginY);
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

int visible_lines(HWND h, const Edit* e) {
  RECT r = text_rect(h);
  return std::max(1, (int)(r.bottom - r.top) / e->line_height);
}

void layout(HWND h, Edit* e) {
  e->lines.clear();
  const std::string& t = e->text;
  int size = (int)t.size();
  if (!multi(h)) {
    e->lines.push_back({0, size, size});
    return;
  }
  bool wrap = wraps(h);
  RECT tr = text_rect(h);
  int width = std::max(1, (int)(tr.right - tr.left));
  int pos = 0;
  for (;;) {
    size_t nl = t.find('\n', (size_t)pos);
    int eol = nl == std::string::npos ? size : (int)nl;
    int content_end = (eol > pos && eol < size && t[(size_t)eol - 1] == '\r') ? eol - 1 : eol;
    int after = eol < size ? eol + 1 : size;
    int p = pos;
    for (;;) {
      if (!wrap) {
        e->lines.push_back({p, content_end - p, after});
        break;
      }
      int x = 0, q = p, last_blank = -1;
      while (q < content_end && x + char_width(e, t[(size_t)q]) <= width) {
        if (t[(size_t)q] == ' ') last_blank = q;
        x += char_width(e, t[(size_t)q]);
        q++;
      }
      if (q >= content_end) {
        e->lines.push_back({p, content_end - p, after});
        break;
      }
      int brk = last_blank >= p ? last_blank + 1 : std::max(q, p + 1);
      e->lines.push_back({p, brk - p, brk});
      p = brk;
    }
    if (eol >= size) break;
    pos = eol + 1;
  }
}

int line_of(const Edit* e, int pos) {
  for (size_t i = 0; i + 1 < e->lines.size(); i++)
    if (pos < e->lines[i + 1].start) return (int)i;
  return (int)e->lines.size() - 1;
}

// A position never lies inside a line break.
int settle(const Edit* e, int pos) {
  pos = std::clamp(pos, 0, (int)e->text.size());
  const Line& l = e->lines[(size_t)line_of(e, pos)];
  return std::min(pos, l.start + l.len);
}

POINT caret_point(HWND h, const Edit* e) {
  RECT tr = text_rect(h);
  int ln = line_of(e, e->caret);
  const Line& l = e->lines[(size_t)ln];
  int x = tr.left + width_of(e, l.start, e->caret) - e->scroll_x;
  int y = tr.top + (ln - e->top_line) * e->line_height;
  return {x, y};
}

void update_bar(HWND h, const Edit* e) {
  if (!multi(h) || !(style_of(h) & WS_VSCROLL)) return;
  SCROLLINFO si{sizeof si,
                SIF_RANGE | SIF_PAGE | SIF_POS,
                0,
                (int)e->lines.size() - 1,
                (UINT)visible_lines(h, e),
                e->top_line,
                0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

void place_caret(HWND h, const Edit* e) {
  if (!e->focused) return;
  POINT p = caret_point(h, e);
  SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret is in view.
void scroll_caret(HWND h, Edit* e) {
  RECT tr = text_rect(h);
  int width = tr.right - tr.left;
  int ln = line_of(e, e->caret);
  const Line& l = e->lines[(size_t)ln];
  int cx = width_of(e, l.start, e->caret);
  if (!wraps(h)) {
    if (cx < e->scroll_x) e->scroll_x = std::max(0, cx - width / 3);
    else if (cx >= e->scroll_x + width) e->scroll_x = cx - width * 2 / 3;
  } else {
    e->scroll_x = 0;
  }
  if (multi(h)) {
    int vis = visible_lines(h, e);
    if (ln < e->top_line) e->top_line = ln;
    else if (ln >= e->top_line + vis) e->top_line = ln - vis + 1;
  }
  update_bar(h, e);
  InvalidateRect(h, nullptr, TRUE);
  place_caret(h, e);
}

void repaint(HWND h, Edit* e) {
  InvalidateRect(h, nullptr, TRUE);
  place_caret(h, e);
}

void relayout(HWND h, Edit* e) {
  layout(h, e);
  int last = (int)e->lines.size() - 1;
  e->top_line = std::clamp(e->top_line, 0, std::max(0, last));
  e->anchor = settle(e, e->anchor);
  e->caret = settle(e, e->caret);
  update_bar(h, e);
}

void changed(HWND h) {
  ctl_notify(h, EN_UPDATE);
  if (Edit* e = ctl_record<Edit>(h)) repaint(h, e);
  ctl_notify(h, EN_CHANGE);
}

// Replaces the selection by `ins`. Single-line fields take the text up to
// its first line break; the limit cuts what does not fit (EN_MAXTEXT).
// `join`: the change continues the run of typing or deleting before it,
// so it shares that run's undo step.
bool joins_run(const Edit* e, Run kind) {
  return kind != Run::None && e->run == kind && e->anchor == e->caret && e->caret == e->run_end;
}

bool replace_selection(HWND h, Edit* e, std::string_view ins, bool undoable, Run kind, bool join) {
  if (!multi(h)) {
    size_t cut = ins.find_first_of("\r\n");
    if (cut != std::string_view::npos) ins = ins.substr(0, cut);
  }
  int s = sel_start(e), t = sel_end(e);
  long long room = (long long)e->limit - ((long long)e->text.size() - (t - s));
  bool maxed = false;
  if ((long long)ins.size() > room) {
    size_t keep = (size_t)std::max(0LL, room);
    if (keep > 0 && ins[keep - 1] == '\r') keep--;  // never half a line break
    ins = ins.substr(0, keep);
    maxed = true;
  }
  if (ins.empty() && s == t) {
    if (maxed) ctl_notify(h, EN_MAXTEXT);
    return false;
  }
  try {
    if (undoable && !join) {
      e->undo_text = e->text;
      e->undo_anchor = e->anchor;
      e->undo_caret = e->caret;
      e->can_undo = true;
    }
    e->text.replace((size_t)s, (size_t)(t - s), ins);
  } catch (const std::bad_alloc&) {
    ctl_notify(h, EN_ERRSPACE);
    return false;
  }
  if (!undoable) e->can_undo = false;
  e->anchor = e->caret = s + (int)ins.size();
  e->run = kind;
  e->run_end = e->caret;
  e->modified = true;
  relayout(h, e);
  scroll_caret(h, e);
  changed(h);
  if (maxed) ctl_notify(h, EN_MAXTEXT);
  return true;
}

void set_selection(HWND h, Edit* e, int anchor, int caret) {
  e->anchor = settle(e, anchor);
  e->caret = settle(e, caret);
  e->run = Run::None;
  repaint(h, e);
}

// Moves the caret; with `extend` the anchor stays (Shift).
void move_to(HWND h, Edit* e, int pos, bool extend) {
  pos = settle(e, pos);
  e->caret = pos;
  if (!extend) e->anchor = pos;
  e->run = Run::None;
  scroll_caret(h, e);
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int word_left(const Edit* e, int pos) {
  const std::string& t = e->text;
  while (pos > 0 && blank(t[(size_t)pos - 1])) pos--;
  while (pos > 0 && !blank(t[(size_t)pos - 1])) pos--;
  return pos;
}

int word_right(const Edit* e, int pos) {
  const std::string& t = e->text;
  int n = (int)t.size();
  while (pos < n && !blank(t[(size_t)pos])) pos++;
  while (pos < n && blank(t[(size_t)pos])) pos++;
  return pos;
}

// The position on a line nearest to x (pixels from the line's start).
int position_on_line(const Edit* e, int ln, int x) {
  const Line& l = e->lines[(size_t)ln];
  int acc = 0;
  for (int i = l.start; i < l.start + l.len; i++) {
    int w = char_width(e, e->text[(size_t)i]);
    if (x < acc + w / 2) return i;
    acc += w;
  }
  return l.start + l.len;
}

// The position nearest to a client point.
int position_at(HWND h, const Edit* e, POINT p) {
  RECT tr = text_rect(h);
  int ln = e->top_line + (int)std::floor((double)(p.y - tr.top) / e->line_height);
  ln = std::clamp(ln, 0, (int)e->lines.size() - 1);
  return position_on_line(e, ln, p.x - tr.left + e->scroll_x);
}

std::string selected_text(const Edit* e) {
  return e->text.substr((size_t)sel_start(e), (size_t)(sel_end(e) - sel_start(e)));
}

void copy(HWND h, const Edit* e) {
  if (sel_start(e) == sel_end(e)) return;
  ctl_clip_put_text(h, selected_text(e).c_str());
}

void paste(HWND h, Edit* e) {
  if (read_only(h)) return;
  std::unique_ptr<char[]> t(ctl_clip_get_text(h));
  if (t) replace_selection(h, e, t.get(), true, Run::None, false);
}

void clear(HWND h, Edit* e) {
  if (read_only(h) || sel_start(e) == sel_end(e)) return;
  replace_selection(h, e, "", true, Run::None, false);
}

void undo(HWND h, Edit* e) {
  if (!e->can_undo) return;
  std::swap(e->text, e->undo_text);
  std::swap(e->anchor, e->undo_anchor);
  std::swap(e->caret, e->undo_caret);
  e->run = Run::None;
  e->modified = true;
  relayout(h, e);
  scroll_caret(h, e);
  changed(h);
}

// Backspace and Delete: the selection, or the character (a whole line
// break) before or after the caret. A run of them is one undo step.
void delete_char(HWND h, Edit* e, bool before) {
  if (read_only(h)) return;
  if (sel_start(e) != sel_end(e)) {
    replace_selection(h, e, "", true, Run::None, false);
    return;
  }
  int ln = line_of(e, e->caret);
  const Line& l = e->lines[(size_t)ln];
  int from, to;
  if (before) {
    if (e->caret == 0) return;
    to = e->caret;
    from = e->caret - 1;
    if (e->caret == l.start && ln > 0) {
      const Line& prev = e->lines[(size_t)ln - 1];
      from = prev.start + prev.len;
      if (from == to) from = to - 1;  // a wrapped line: the character before
    }
  } else {
    if (e->caret >= (int)e->text.size()) return;
    from = e->caret;
    to = (e->caret == l.start + l.len && l.next > e->caret) ? l.next : e->caret + 1;
  }
  bool join = joins_run(e, Run::Deleting);
  e->anchor = from;
  e->caret = to;
  replace_selection(h, e, "", true, Run::Deleting, join);
}

void key_down(HWND h, Edit* e, WPARAM vk) {
  bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
  int ln = line_of(e, e->caret);
  const Line& l = e->lines[(size_t)ln];
  auto vertical = [&](int lines) {
    if (e->wanted_x < 0) e->wanted_x = width_of(e, l.start, e->caret);
    int target = std::clamp(ln + lines, 0, (int)e->lines.size() - 1);
    int x = e->wanted_x;
    move_to(h, e, position_on_line(e, target, x), shift);
    e->wanted_x = x;
  };
  switch (vk) {
    case VK_LEFT:
      if (!shift && sel_start(e) != sel_end(e) && !ctrl) {
        move_to(h, e, sel_start(e), false);
      } else if (ctrl) {
        move_to(h, e, word_left(e, e->caret), shift);
      } else if (e->caret == l.start && ln > 0) {
        const Line& prev = e->lines[(size_t)ln - 1];
        move_to(h, e, prev.start + prev.len == e->caret ? e->caret - 1 : prev.start + prev.len,
                shift);
      } else {
        move_to(h, e, e->caret - 1, shift);
      }
      break;
    case VK_RIGHT:
      if (!shift && sel_start(e) != sel_end(e) && !ctrl) move_to(h, e, sel_end(e), false);
      else if (ctrl) move_to(h, e, word_right(e, e->caret), shift);
      else if (e->caret == l.start + l.len && l.next > e->caret) move_to(h, e, l.next, shift);
      else move_to(h, e, e->caret + 1, shift);
      break;
    case VK_HOME: move_to(h, e, ctrl ? 0 : l.start, shift); break;
    case VK_END: move_to(h, e, ctrl ? (int)e->text.size() : l.start + l.len, shift); break;
    case VK_UP:
      if (multi(h)) {
        vertical(-1);
        return;
      }
      move_to(h, e, e->caret - 1, shift);
      break;
    case VK_DOWN:
      if (multi(h)) {
        vertical(1);
        return;
      }
      move_to(h, e, e->caret + 1, shift);
      break;
    case VK_PRIOR:
      if (multi(h)) {
        vertical(-visible_lines(h, e));
        return;
      }
      break;
    case VK_NEXT:
      if (multi(h)) {
        vertical(visible_lines(h, e));
        return;
      }
      break;
    case VK_DELETE:
      if (shift) {  // Shift+Delete cuts
        copy(h, e);
        clear(h, e);
      } else {
        delete_char(h, e, false);
      }
      break;
    case VK_INSERT:
      if (ctrl) copy(h, e);
      else if (shift) paste(h, e);
      break;
    default: return;
  }
  e->wanted_x = -1;
}

void char_typed(HWND h, Edit* e, WPARAM ch) {
  switch (ch) {
    case 3: copy(h, e); return;  // Ctrl+C
    case 0x16: paste(h, e); return;  // Ctrl+V
    case 0x18:
      copy(h, e);
      clear(h, e);
      return;  // Ctrl+X
    case 0x1A: undo(h, e); return;  // Ctrl+Z
    case '\b': delete_char(h, e, true); return;
    default: break;
  }
  if (read_only(h)) return;
  if (ch == '\r' || ch == '\n') {
    if (multi(h)) replace_selection(h, e, "\r\n", true, Run::Typing, joins_run(e, Run::Typing));
    return;
  }
  if (ch == '\t') {
    if (multi(h)) replace_selection(h, e, "\t", true, Run::Typing, joins_run(e, Run::Typing));
    return;
  }
  if (ch < 32 || ch == 0x7F) return;
  char c = (char)ch;
  replace_selection(h, e, std::string_view(&c, 1), true, Run::Typing, joins_run(e, Run::Typing));
}

void select_word(HWND h, Edit* e, int pos) {
  const std::string& t = e->text;
  int n = (int)t.size(), s = pos, x = pos;
  bool b = pos < n ? blank(t[(size_t)pos]) : (pos > 0 && blank(t[(size_t)pos - 1]));
  while (s > 0 && blank(t[(size_t)s - 1]) == b && t[(size_t)s - 1] != '\n') s--;
  while (x < n && blank(t[(size_t)x]) == b && t[(size_t)x] != '\r' && t[(size_t)x] != '\n') x++;
  set_selection(h, e, s, x);
  scroll_caret(h, e);
}

void paint(HWND h, Edit* e) {
  bool ro = read_only(h);
  CtlPaint p(h, e->font, ro ? COLOR_BTNFACE : COLOR_WINDOW);
  if (!p.dc) return;
  HDC dc = p.dc;
  FillRect(dc, &p.client, p.background);
  RECT tr = text_rect(h);
  IntersectClipRect(dc, tr.left, tr.top, tr.right, tr.bottom);
  int s = sel_start(e), t = sel_end(e);
  bool show_sel = (e->focused || (style_of(h) & ES_NOHIDESEL)) && s != t;
  int vis = visible_lines(h, e) + 1;
  for (int i = e->top_line; i < (int)e->lines.size() && i < e->top_line + vis; i++) {
    const Line& l = e->lines[(size_t)i];
    int y = tr.top + (i - e->top_line) * e->line_height;
    int x = tr.left - e->scroll_x;
    ctl_text_colour(dc, p.enabled);
    TextOutA(dc, x, y, e->text.data() + l.start, l.len);
    if (!show_sel) continue;
    int a = std::max(s, l.start), b = std::min(t, l.start + l.len);
    if (a >= b) continue;
    int xa = x + width_of(e, l.start, a);
    RECT sel{xa, y, xa + width_of(e, a, b), y + e->line_height};
    FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutA(dc, xa, y, e->text.data() + a, b - a);
  }
}

void vscroll(HWND h, Edit* e, WPARAM wp) {
  int vis = visible_lines(h, e);
  int top = ctl_scroll_target(wp, e->top_line, vis, (int)e->lines.size() - vis);
  if (top < 0 || top == e->top_line) return;
  e->top_line = top;
  update_bar(h, e);
  repaint(h, e);
}

LRESULT dlg_code(HWND h, LPARAM lp) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  const MSG* m = (const MSG*)lp;
  if (multi(h) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
      (style_of(h) & ES_WANTRETURN))
    code |= DLGC_WANTMESSAGE;
  return code;
}

LRESULT get_line(const Edit* e, bool is_multi, WPARAM line, LPARAM buffer) {
  if (!buffer) return 0;
  WORD size;
  memcpy(&size, (const void*)buffer, sizeof size);
  int ln = is_multi ? (int)line : 0;
  if (ln < 0 || ln >= (int)e->lines.size()) return 0;
  const Line& l = e->lines[(size_t)ln];
  int n = std::min<int>(l.len, size);
  memcpy((char*)buffer, e->text.data() + l.start, (size_t)n);
  // Room left after the line gets an end mark, which callers are used to.
  if (n < size) ((char*)buffer)[n] = 0;
  return n;
}

LRESULT CALLBACK edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT done = 0;
  Edit* e = ctl_lifecycle<Edit>(h, msg, wp, lp, &done);
  if (!e) return done;
  switch (msg) {
    case WM_NCCREATE: {
      measure_font(e);
      auto* cs = (CREATESTRUCTA*)lp;
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->text = cs->lpszName;
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      layout(h, e);
      return r;
    }
    case WM_SIZE:
      relayout(h, e);
      repaint(h, e);
      return 0;
    case WM_PAINT: paint(h, e); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      e->font = (HFONT)wp;
      measure_font(e);
      relayout(h, e);
      if (e->focused) {
        CreateCaret(h, nullptr, 1, e->line_height);
        ShowCaret(h);
      }
      if (LOWORD(lp)) repaint(h, e);
      return 0;
    case WM_GETFONT: return (LRESULT)e->font;
    case WM_SETTEXT: {
      const char* t = lp ? (const char*)lp : "";
      try {
        e->text = t;
      } catch (const std::bad_alloc&) {
        ctl_notify(h, EN_ERRSPACE);
        return FALSE;
      }
      e->anchor = e->caret = 0;
      e->scroll_x = e->top_line = 0;
      e->can_undo = false;
      e->modified = false;
      e->run = Run::None;
      relayout(h, e);
      update_bar(h, e);
      changed(h);
      return TRUE;
    }
    case WM_GETTEXT: return ctl_copy_text(e->text, wp, lp);
    case WM_GETTEXTLENGTH: return (LRESULT)e->text.size();
    case WM_ENABLE: repaint(h, e); return 0;
    case WM_GETDLGCODE: return dlg_code(h, lp);
    case WM_SETFOCUS:
      e->focused = true;
      CreateCaret(h, nullptr, 1, e->line_height);
      place_caret(h, e);
      ShowCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      ctl_notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      e->run = Run::None;
      DestroyCaret();
      InvalidateRect(h, nullptr, TRUE);
      ctl_notify(h, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != h) SetFocus(h);
      if (!(e = ctl_record<Edit>(h))) return 0;
      int pos = position_at(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      move_to(h, e, pos, (wp & MK_SHIFT) != 0);
      e->selecting = true;
      SetCapture(h);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != h) SetFocus(h);
      if (!(e = ctl_record<Edit>(h))) return 0;
      select_word(h, e, position_at(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
      return 0;
    case WM_MOUSEMOVE:
      if (e->selecting && GetCapture() == h)
        move_to(h, e, position_at(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}), true);
      return 0;
    case WM_LBUTTONUP:
      if (e->selecting) {
        e->selecting = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if ((HWND)lp != h) e->selecting = false;
      return 0;
    case WM_KEYDOWN: key_down(h, e, wp); return 0;
    case WM_CHAR: char_typed(h, e, wp); return 0;
    case WM_VSCROLL: vscroll(h, e, wp); return 0;
    case WM_COPY: copy(h, e); return 0;
    case WM_CUT:
      copy(h, e);
      clear(h, e);
      return 0;
    case WM_PASTE: paste(h, e); return 0;
    case WM_CLEAR: clear(h, e); return 0;
    case WM_UNDO:
    case EM_UNDO: undo(h, e); return TRUE;
    case EM_CANUNDO: return e->can_undo;
    case EM_EMPTYUNDOBUFFER:
      e->can_undo = false;
      e->run = Run::None;
      return 0;
    case EM_GETSEL: {
      DWORD s = (DWORD)sel_start(e), t = (DWORD)sel_end(e);
      if (wp) *(DWORD*)wp = s;
      if (lp) *(DWORD*)lp = t;
      return MAKELONG(std::min<DWORD>(s, 0xFFFF), std::min<DWORD>(t, 0xFFFF));
    }
    case EM_SETSEL: {
      int s = (int)(intptr_t)wp, t = (int)lp;
      int n = (int)e->text.size();
      if (s < 0) {  // no selection: the caret stays where it is
        set_selection(h, e, e->caret, e->caret);
        return 0;
      }
      if (t < 0 || t > n) t = n;
      set_selection(h, e, std::min(s, n), t);
      return 0;
    }
    case EM_REPLACESEL:
      replace_selection(h, e, lp ? (const char*)lp : "", wp != 0, Run::None, false);
      return 0;
    case EM_SCROLLCARET: scroll_caret(h, e); return TRUE;
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY: e->modified = wp != 0; return 0;
    case EM_GETLINECOUNT: return (LRESULT)e->lines.size();
    case EM_LINEINDEX: {
      int ln = (int)(intptr_t)wp < 0 ? line_of(e, e->caret) : (int)wp;
      return ln < (int)e->lines.size() ? e->lines[(size_t)ln].start : -1;
    }
    case EM_LINELENGTH: {
      int pos = (int)(intptr_t)wp;
      if (pos < 0) {
        // The unselected part of the lines the selection touches.
        int a = line_of(e, sel_start(e)), b = line_of(e, sel_end(e));
        const Line& la = e->lines[(size_t)a];
        const Line& lb = e->lines[(size_t)b];
        return (sel_start(e) - la.start) + (lb.start + lb.len - sel_end(e));
      }
      if (pos > (int)e->text.size()) return 0;
      return e->lines[(size_t)line_of(e, pos)].len;
    }
    case EM_LINEFROMCHAR:
      return line_of(e,
                     (int)(intptr_t)wp < 0 ? sel_start(e) : std::min((int)wp, (int)e->text.size()));
    case EM_GETFIRSTVISIBLELINE: return e->top_line;
    case EM_GETLINE: return get_line(e, multi(h), wp, lp);
    case EM_LIMITTEXT:
      e->limit = (wp == 0 || wp > (WPARAM)kMaxLimit) ? kMaxLimit : (int)wp;
      return 0;
    case EM_GETLIMITTEXT: return e->limit;
    case EM_SETREADONLY: {
      DWORD s = style_of(h);
      SetWindowLongA(h, GWL_STYLE, (LONG)(wp ? (s | ES_READONLY) : (s & ~ES_READONLY)));
      repaint(h, e);
      return TRUE;
    }
    case EM_GETRECT:
      if (lp) *(RECT*)lp = text_rect(h);
      return 0;
    case EM_LINESCROLL:
      if (!multi(h)) return FALSE;
      e->top_line = std::clamp(e->top_line + (int)lp, 0, std::max(0, (int)e->lines.size() - 1));
      if (!wraps(h))
        e->scroll_x = std::max(0, e->scroll_x + (int)(intptr_t)wp * char_width(e, ' '));
      update_bar(h, e);
      repaint(h, e);
      return TRUE;
    case EM_SCROLL:
      if (!multi(h)) return FALSE;
      vscroll(h, e, wp);
      return TRUE;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void ctl_register_edit() { ctl_register_class("Edit", edit_proc, CS_DBLCLKS, IDC_IBEAM); }
