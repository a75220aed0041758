// Text on the page: word wrap, the four alignments, page breaks, the Symbol
// characters, rules and underlined headings; and the preview lines.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gprim/print/print.h"
#include "gprim/print/print_state.h"
#include "gprim/startup/startup.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"

namespace {
// A line is started on a new page when fewer lines than this are left.
constexpr int LINES_NEEDED = 4;
// print_advance starts a new page when fewer than n + this many are left.
constexpr int ADVANCE_RESERVE = 12;
constexpr int SYMBOL_DROP = 2;  // Symbol characters sit this much lower

// Bytes of single-byte text drawn from the Symbol set, and what they become.
char symbol_for(unsigned char c) {
  switch (c) {
    case 185: return 'W';
    case 186: return 'l';
    case 187: return 't';
    case 188: return 'g';
    case 248: return 'j';
    default: return 0;
  }
}

bool uses_symbol(unsigned char c) { return !g_dbcs_resources() && symbol_for(c) != 0; }

// Calls fn(run, symbol) for each run of plain text and of Symbol characters.
template <typename Fn>
void for_runs(std::string_view text, Fn fn) {
  size_t at = 0;
  while (at < text.size()) {
    bool sym = uses_symbol((unsigned char)text[at]);
    size_t end = at;
    while (end < text.size() && uses_symbol((unsigned char)text[end]) == sym) end++;
    fn(text.substr(at, end - at), sym);
    at = end;
  }
}

std::string symbol_text(std::string_view run) {
  std::string out;
  for (char c : run) out += symbol_for((unsigned char)c);
  return out;
}

int width_of(std::string_view text) {
  PrintState& s = ps();
  int w = 0;
  for_runs(text, [&](std::string_view run, bool sym) {
    SIZE size{};
    std::string t = sym ? symbol_text(run) : std::string(run);
    SelectObject(s.dc, sym && s.symbol ? s.symbol : s.font);
    GetTextExtentPoint32A(s.dc, t.c_str(), int(t.size()), &size);
    w += int(size.cx);
  });
  SelectObject(s.dc, s.font);
  return w;
}

void draw_at(int x, int y, std::string_view text) {
  PrintState& s = ps();
  for_runs(text, [&](std::string_view run, bool sym) {
    std::string t = sym ? symbol_text(run) : std::string(run);
    SelectObject(s.dc, sym && s.symbol ? s.symbol : s.font);
    TextOutA(s.dc, x, sym ? y - SYMBOL_DROP : y, t.c_str(), int(t.size()));
    SIZE size{};
    GetTextExtentPoint32A(s.dc, t.c_str(), int(t.size()), &size);
    x += int(size.cx);
  });
  SelectObject(s.dc, s.font);
}

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') at++;
    size_t end = at;
    while (end < line.size() && line[end] != ' ') end++;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// One laid-out line: its words (between the first and last, the text as it
// stands, inner spaces kept), and whether it ends its paragraph.
struct Line {
  std::string_view text;
  bool last;
};

// Cuts a paragraph into lines narrower than the limit, at spaces; a word
// wider than the limit stands alone.
std::vector<Line> wrap(std::string_view para, int limit) {
  std::vector<Line> lines;
  size_t at = 0;
  while (at < para.size() && para[at] == ' ') at++;
  while (at < para.size()) {
    size_t end = para.find(' ', at);
    if (end == std::string_view::npos) end = para.size();
    size_t best = end;  // at least one word
    while (end < para.size()) {
      size_t next = end;
      while (next < para.size() && para[next] == ' ') next++;
      if (next >= para.size()) break;
      size_t word_end = para.find(' ', next);
      if (word_end == std::string_view::npos) word_end = para.size();
      if (width_of(para.substr(at, word_end - at)) >= limit) break;
      best = end = word_end;
    }
    lines.push_back({para.substr(at, best - at), false});
    at = best;
    while (at < para.size() && para[at] == ' ') at++;
  }
  if (lines.empty()) lines.push_back({std::string_view(), false});
  lines.back().last = true;
  return lines;
}

void draw_justified(int x, int y, std::string_view line, int limit) {
  auto words = words_of(line);
  int gaps = int(words.size()) - 1;
  if (gaps <= 0) {
    draw_at(x, y, line);
    return;
  }
  int total = 0;
  for (auto w : words) total += width_of(w);
  int space = limit - x - total;
  for (int i = 0; i <= gaps; i++) {
    draw_at(x, y, words[size_t(i)]);
    x += width_of(words[size_t(i)]);
    if (i < gaps) x += space / gaps + (i < space % gaps ? 1 : 0);
  }
}

// A new page when fewer than `lines` line heights are left; false when
// output is refused.
bool room_for(int lines) {
  PrintState& s = ps();
  if (!print_live()) return false;
  if (print_space_left() < lines * s.line_h && !s.at_top) return print_new_page() != 0;
  return true;
}

void preview_line(int a, int b, const char* text) {
  std::string flat = text ? text : "";
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  fprintf(ps().preview, "%4d %4d %s\n", a, b, flat.c_str());
}
}  // namespace

int print_space_left() {
  PrintState& s = ps();
  return s.page_h + s.y;
}

void print_get_pos(int* x, int* y) {
  if (x) *x = ps().x;
  if (y) *y = ps().y;
}

void print_set_pos(int x, int y) {
  ps().x = x;
  ps().y = y;
}

int print_advance(int lines) {
  PrintState& s = ps();
  if (s.preview) {
    preview_line(0, lines, "");
    return 1;
  }
  if (!print_live()) return 0;
  if (lines > 0 && print_space_left() < (lines + ADVANCE_RESERVE) * s.line_h) {
    if (!print_new_page()) return 0;
  } else {
    s.y -= lines * s.line_h;
  }
  return print_pump() ? 1 : 0;
}

int print_text(const char* text, int alignment, int spacing, int indent) {
  PrintState& s = ps();
  if (s.preview) {
    preview_line(alignment, spacing, text);
    return 1;
  }
  if (!print_live() || !text) return 0;
  print_page_begins();
  int limit = s.right - PRINT_RIGHT_MARGIN;
  std::string_view all(text);
  size_t at = 0;
  for (;;) {
    size_t lf = all.find('\n', at);
    std::string_view para =
        all.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
    for (const Line& line : wrap(para, limit - s.left - indent)) {
      if (!room_for(LINES_NEEDED)) return 0;
      std::string_view t = line.text;
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
      int w = width_of(t);
      switch (alignment) {
        case PRINT_RIGHT: draw_at(s.right - w, s.y, t); break;
        case PRINT_CENTRE: draw_at((s.left + s.right - w) / 2, s.y, t); break;
        case PRINT_JUSTIFY:
          if (line.last) draw_at(s.left + indent, s.y, t);
          else draw_justified(s.left + indent, s.y, t, limit);
          break;
        default: draw_at(s.left + indent, s.y, t); break;
      }
      s.at_top = false;
      s.y -= spacing * std::max(s.text_h, s.line_h);
      if (!print_pump()) return 0;
    }
    if (lf == std::string_view::npos) break;
    at = lf + 1;
  }
  return 1;
}

void print_rule() {
  PrintState& s = ps();
  if (!print_live()) return;
  print_page_begins();
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ old = pen ? SelectObject(s.dc, pen) : nullptr;
  MoveToEx(s.dc, s.left, s.y, nullptr);
  LineTo(s.dc, s.right - PRINT_RIGHT_MARGIN, s.y);
  if (pen) {
    SelectObject(s.dc, old);
    DeleteObject(pen);
  }
  s.at_top = false;
}

int print_underlined(const char* text) {
  PrintState& s = ps();
  if (s.preview) {
    preview_line(PRINT_LEFT, 1, text);
    return 1;
  }
  if (!text || !room_for(LINES_NEEDED)) return 0;
  print_page_begins();
  s.y -= s.line_h;
  draw_at(s.left, s.y, text);
  int under = s.y - s.text_h;
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ old = pen ? SelectObject(s.dc, pen) : nullptr;
  MoveToEx(s.dc, s.left, under, nullptr);
  LineTo(s.dc, s.left + width_of(text), under);
  if (pen) {
    SelectObject(s.dc, old);
    DeleteObject(pen);
  }
  s.at_top = false;
  s.y -= s.line_h;
  return print_pump() ? 1 : 0;
}
