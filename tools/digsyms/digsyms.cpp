// The digital types' symbols, drawn pixel by pixel. Gates have their
// inputs on the left, 10 apart, and the output on the right at the middle
// row (an even count leaves the middle row free); boxes list inputs and
// outputs from the top; the indicators carry their lit parts as overlays.
#include "tools/digsyms/digsyms.h"

#include <algorithm>
#include <cmath>

#include "tools/instpics/tool_picture.h"
#include "tools/partpics/partpics.h"

namespace {

// The width and the length of a lead at either side, shared by the gates, the boxes and the
// display, so their bodies begin at x 8.
constexpr int kWidth = 48, kLead = 8;

// Steps one pixel at a time along the longer axis, so the line has no gaps, and sets both end
// points. When the two points coincide, n is 0 and t stays 0, which avoids the division and sets
// one pixel.
void line(ToolPicture* p, int x0, int y0, int x1, int y1) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) {
    const double t = n ? double(i) / n : 0.0;
    p->set(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), 1);
  }
}

void circle(ToolPicture* p, int cx, int cy, int r, bool filled) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      const int d = x * x + y * y;
      // The ring takes squared distances within r of r * r, which makes it about one pixel thick.
      // With r = 2 it accepts 2 to 6: (2,0) gives 4 and (1,1) gives 2, but (1,0) gives 1 and (2,2)
      // gives 8, so both stay blank.
      if (filled ? d <= r * r : d <= r * r + r && d >= r * r - r) p->set(cx + x, cy + y, 1);
    }
}

void rect(ToolPicture* p, int x0, int y0, int x1, int y1, bool filled) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (filled || y == y0 || y == y1 || x == x0 || x == x1) p->set(x, y, 1);
}

// A quadratic curve through its control point, as short lines.
void curve(ToolPicture* p, double x0, double y0, double cx, double cy, double x1, double y1) {
  // The last point is kept unrounded, and both pieces that meet there round it to the same pixel,
  // so the sixteen pieces join without gaps.
  double px = x0, py = y0;
  for (int i = 1; i <= 16; ++i) {
    const double t = i / 16.0, u = 1 - t;
    const double x = u * u * x0 + 2 * u * t * cx + t * t * x1;
    const double y = u * u * y0 + 2 * u * t * cy + t * t * y1;
    line(p, int(std::lround(px)), int(std::lround(py)), int(std::lround(x)), int(std::lround(y)));
    px = x;
    py = y;
  }
}

// Glyphs of 3 x 5 pixels, rows from the top; 'g' is "greater or equal".
struct Glyph {
  char c;
  const char* rows[5];
};
// A character used in a label or pin name needs an entry here; text() leaves a blank cell for one
// it does not find.
constexpr Glyph kGlyphs[] = {
    {'&', {".#.", "#.#", ".#.", "#.#", ".##"}}, {'g', {"#..", ".#.", "#..", "...", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}}, {'=', {"...", "###", "...", "###", "..."}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}}, {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'Q', {".#.", "#.#", "#.#", "#.#", ".##"}}, {'>', {"#..", ".#.", "..#", ".#.", "#.."}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}}};

// Text whose top left pixel is (x, top).
void text(ToolPicture* p, int x, int top, const std::string& s) {
  // Rows count upwards in these pictures, so a glyph's later rows go to lower y. Each character
  // advances 4 pixels, 3 for the glyph and 1 for the gap.
  for (char c : s) {
    for (const Glyph& g : kGlyphs)
      if (g.c == c)
        for (int r = 0; r < 5; ++r)
          for (int k = 0; k < 3; ++k)
            if (g.rows[r][k] == '#') p->set(x + k, top - r, 1);
    x += 4;
  }
}

struct Symbol {
  ToolPicture pic;
  std::vector<PartTerm> terms;
  std::vector<ToolPicture> overlays;
};

// The overlays follow the picture and terminals in list order, and that position is what tells one
// overlay from another.
std::vector<uint8_t> bytes_of(const Symbol& s) {
  const bool rotations[4] = {true, true, true, true};
  std::vector<uint8_t> out;
  partpics_write_kind(&out, s.pic, s.terms, rotations);
  for (const ToolPicture& o : s.overlays) tool_picture_write(&out, &o, 1);
  return out;
}

enum class Shape { And, Or, Xor, Not };

// A gate of n inputs; inverted adds the output's circle.
Symbol gate(Shape shape, bool inverted, int n, bool din) {
  // The row count is made odd so that the output has a middle row. Two inputs give 3 rows and a
  // height of 30, with inputs at y 25 and 5 and the output at 15; three inputs fill the same
  // height at 25, 15 and 5.
  const int rows = n == 1 ? 3 : n % 2 ? n : n + 1;
  const int h = rows * 10, mid = rows / 2, ym = h - 5 - 10 * mid;
  Symbol s;
  s.pic = tool_picture(kWidth, h, 0);
  ToolPicture* p = &s.pic;
  for (int r = 0; r < rows; ++r) {
    // A single input sits on the middle row itself, while an even count skips that row.
    if (n == 1 ? r != mid : n % 2 == 0 && r == mid) continue;
    s.terms.push_back(PartTerm{0, h - 5 - 10 * r, 4});
  }
  // The output terminal comes after the inputs, which were added from the top down.
  s.terms.push_back(PartTerm{kWidth - 1, ym, 1});
  // An inverted gate gives up 4 pixels of its body for the circle. Its tip moves from x 39 to 35,
  // the circle spans 35 to 39, and the output lead starts at 39 in both cases.
  const int x0 = kLead, x1 = kWidth - 1 - kLead, xe = inverted ? x1 - 4 : x1;
  if (inverted) circle(p, xe + 2, ym, 2, false);
  line(p, inverted ? x1 : xe, ym, kWidth - 1, ym);
  // The curved body keeps a fixed height of 26 around the middle row, however many inputs there
  // are. With nine inputs the picture is 90 high but the body spans only y 32 to 58.
  const int R = 13, yb = ym - R, yt = ym + R;
  // Many inputs: the back reaches every lead.
  const int top = std::max(yt, h - 3), bottom = std::min(yb, 2);
  // Gives the x at which an input lead meets the back. The back of Or and Xor bends inwards by up
  // to 3 pixels at the middle, and the leads must follow it to touch the outline. Outside the
  // body's height, and in the DIN style, the back is straight at x0.
  auto back_x = [&](int y) {
    if (din || y < yb || y > yt) return x0;
    if (shape == Shape::Or || shape == Shape::Xor)
      return x0 + int(std::lround(3 * std::sin(M_PI * (y - yb) / double(yt - yb))));
    return x0;
  };
  for (const PartTerm& t : s.terms)
    if (t.side == 4) line(p, 0, t.y, back_x(t.y), t.y);
  // Terminals, leads and the circle are common to both styles; from here the DIN style needs only
  // a rectangle and a label.
  if (din) {
    rect(p, x0, 1, xe, h - 2, false);
    const char* label = shape == Shape::And   ? "&"
                        : shape == Shape::Or  ? "g1"
                        : shape == Shape::Xor ? "=1"
                                              : "1";
    // The gap after the last glyph is left out of the width so that the label is centred: "g1" is
    // 7 pixels wide, not 8.
    const int width = int(std::string(label).size()) * 4 - 1;
    text(p, (x0 + xe - width) / 2 + 1, h - 4, label);
    return s;
  }
  switch (shape) {
    case Shape::And: {
      // The half circle is centred one radius left of the tip, so it ends exactly at xe.
      const int xc = xe - R;
      line(p, x0, bottom, x0, top);
      line(p, x0, yt, xc, yt);
      line(p, x0, yb, xc, yb);
      // Neighbouring chords compute their shared angle alike and round to the same pixel, so the
      // arc stays closed.
      for (int i = 0; i < 32; ++i) {
        const double a0 = -M_PI / 2 + M_PI * i / 32, a1 = -M_PI / 2 + M_PI * (i + 1) / 32;
        line(p, xc + int(std::lround(R * std::cos(a0))), ym + int(std::lround(R * std::sin(a0))),
             xc + int(std::lround(R * std::cos(a1))), ym + int(std::lround(R * std::sin(a1))));
      }
      break;
    }
    case Shape::Or:
    case Shape::Xor:
      // The bend is 0 at both yb and yt, so the back ends at x0, where the straight extensions and
      // the two sides begin.
      for (int y = yb; y < yt; ++y) line(p, back_x(y), y, back_x(y + 1), y + 1);
      if (top > yt) line(p, x0, yt, x0, top);
      if (bottom < yb) line(p, x0, bottom, x0, yb);
      if (shape == Shape::Xor)
        for (int y = yb; y < yt; ++y) line(p, back_x(y) - 3, y, back_x(y + 1) - 3, y + 1);
      // The control point has the height of the starting corner, so each side leaves the back
      // horizontally before it bends to the tip.
      curve(p, x0, yt, x0 + (xe - x0) * 0.55, yt, xe, ym);
      curve(p, x0, yb, x0 + (xe - x0) * 0.55, yb, xe, ym);
      break;
    case Shape::Not:
      line(p, x0, yb + 3, x0, yt - 3);
      line(p, x0, yt - 3, xe, ym);
      line(p, x0, yb + 3, xe, ym);
      break;
  }
  return s;
}

// A box with its label, input names on the left and output names on the
// right (a trailing apostrophe draws a bar over the name).
Symbol box(const std::string& label, const std::vector<std::string>& ins,
           const std::vector<std::string>& outs) {
  // The longer list sets the height, with 10 more pixels at the top for the label. Five inputs
  // give a height of 60 and leads from y 45 down to 5.
  const int rows = int(std::max(ins.size(), outs.size()));
  const int h = rows * 10 + 10, x0 = kLead, x1 = kWidth - 1 - kLead;
  Symbol s;
  s.pic = tool_picture(kWidth, h, 0);
  ToolPicture* p = &s.pic;
  rect(p, x0, 1, x1, h - 2, false);
  text(p, (x0 + x1 - int(label.size()) * 4) / 2 + 1, h - 4, label);
  // Draws one name and its lead and records the terminal. The name must not be empty, because its
  // last character is read.
  auto pin = [&](const std::string& name, int row, bool input) {
    const int y = h - 15 - 10 * row;
    const std::string shown = name.back() == '\'' ? name.substr(0, name.size() - 1) : name;
    const int x = input ? x0 + 2 : x1 - 1 - int(shown.size()) * 4;
    text(p, x, y + 2, shown);
    // The bar is 3 pixels wide, enough for a name of one letter, and leaves one blank row above
    // the glyph.
    if (shown.size() < name.size()) line(p, x, y + 4, x + 2, y + 4);
    if (input) line(p, 0, y, x0, y);
    else line(p, x1, y, kWidth - 1, y);
    s.terms.push_back(PartTerm{input ? 0 : kWidth - 1, y, input ? 4 : 1});
  };
  // Inputs are added before outputs, which fixes the terminal order.
  for (size_t i = 0; i < ins.size(); ++i) pin(ins[i], int(i), true);
  for (size_t k = 0; k < outs.size(); ++k) pin(outs[k], int(k), false);
  return s;
}

Symbol volt() {
  Symbol s;
  s.pic = tool_picture(11, 28, 0);
  line(&s.pic, 5, 0, 5, 16);
  line(&s.pic, 0, 16, 10, 16);
  text(&s.pic, 4, 26, "1");
  s.terms.push_back(PartTerm{5, 0, 8});
  return s;
}

Symbol probe() {
  Symbol s;
  s.pic = tool_picture(30, 30, 0);
  line(&s.pic, 0, 15, 11, 15);
  circle(&s.pic, 20, 15, 8, false);
  s.terms.push_back(PartTerm{0, 15, 4});
  // The overlay has the picture's full size, so the two line up without an offset. Its disc of
  // radius 6 stays clear of the outline of radius 8.
  ToolPicture lit = tool_picture(30, 30, 0);
  circle(&lit, 20, 15, 6, true);
  s.overlays.push_back(lit);
  return s;
}

// A seven-segment display of the given inputs: each segment's outline in
// the picture, its inside as overlay i (segment a first).
Symbol seven_segments(int inputs) {
  const int h = 70, x0 = kLead, x1 = kWidth - 1;
  Symbol s;
  s.pic = tool_picture(kWidth, h, 0);
  rect(&s.pic, x0, 1, x1, h - 2, false);
  // The inputs start at the top row. The height stays at 70 for four inputs too, which leaves the
  // lower rows without leads.
  for (int i = 0; i < inputs; ++i) {
    const int y = h - 5 - 10 * i;
    line(&s.pic, 0, y, x0, y);
    s.terms.push_back(PartTerm{0, y, 4});
  }
  // Segments a-g: left, bottom, right, top.
  const int L = 22, Rt = 40, B = 10, M = 35, T = 60;
  // Corner pairs in the order a to g: top, upper right, lower right, bottom, lower left, upper
  // left, middle.
  const int seg[7][4] = {{L + 3, T - 3, Rt - 3, T},    {Rt - 3, M + 2, Rt, T - 3},
                         {Rt - 3, B + 3, Rt, M - 2},   {L + 3, B, Rt - 3, B + 3},
                         {L, B + 3, L + 3, M - 2},     {L, M + 2, L + 3, T - 3},
                         {L + 3, M - 1, Rt - 3, M + 1}};
  // The inset of one pixel keeps a lit segment inside its outline. The middle segment is 3 rows
  // high, so its inside is a single row. Seven overlays are made for either input count.
  for (const auto& g : seg) {
    rect(&s.pic, g[0], g[1], g[2], g[3], false);
    ToolPicture lit = tool_picture(kWidth, h, 0);
    rect(&lit, g[0] + 1, g[1] + 1, g[2] - 1, g[3] - 1, true);
    s.overlays.push_back(lit);
  }
  return s;
}

}  // namespace

// The style changes only the gates; the boxes, source, probe and displays come out the same for
// both values of din.
std::vector<DigitalSymbol> digital_symbols(bool din) {
  std::vector<DigitalSymbol> out;
  const struct {
    const char* name;
    Shape shape;
    bool inverted;
  } families[] = {{"And", Shape::And, false},
                  {"Or", Shape::Or, false},
                  {"Nand", Shape::And, true},
                  {"Nor", Shape::Or, true}};
  // Four families of eight sizes make 32 entries, named from And2 to Nor9.
  for (const auto& f : families)
    for (int n = 2; n <= 9; ++n)
      out.push_back({f.name + std::to_string(n), bytes_of(gate(f.shape, f.inverted, n, din))});
  out.push_back({"Not", bytes_of(gate(Shape::Not, true, 1, din))});
  out.push_back({"XOR2", bytes_of(gate(Shape::Xor, false, 2, din))});
  out.push_back({"HA", bytes_of(box("HA", {"A", "B"}, {"S", "C"}))});
  out.push_back({"RS", bytes_of(box("RS", {"S", "R"}, {"Q", "Q'"}))});
  out.push_back({"JK3", bytes_of(box("JK", {"J", ">", "K", "S", "R"}, {"Q", "Q'"}))});
  out.push_back({"D", bytes_of(box("D", {"D", ">"}, {"Q", "Q'"}))});
  out.push_back({"Volt", bytes_of(volt())});
  out.push_back({"Probe", bytes_of(probe())});
  out.push_back({"Seg7", bytes_of(seven_segments(7))});
  out.push_back({"Seg7D", bytes_of(seven_segments(4))});
  return out;
}
