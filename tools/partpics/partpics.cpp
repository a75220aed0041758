// The part-picture compiler. Each kind's picture is given for rotation 0; the
// other rotations are quarter turns anticlockwise (a point (x, y) of a W x H
// picture goes to (H - 1 - y, x), a side bit to the next one: right, top,
// left, bottom). The selection mark is the ring of pixels around the
// picture's set pixels.
#include "tools/partpics/partpics.h"

#include <sstream>

namespace {

constexpr int MAX_SIZE = 256;

namespace {
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // row-major, y upward (row 0 = bottom)
  int at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? px[y * w + x] : 0; }
};
}  // namespace

namespace {
struct Term {
  int x, y, side;
};
}  // namespace

namespace {
struct Entry {
  int kind = -1;
  bool rotations[4] = {false, false, false, false};
  std::vector<Term> terms;
  Picture pic;
};
}  // namespace

Picture turn(const Picture& p) {
  Picture q;
  q.w = p.h;
  q.h = p.w;
  q.px.assign(size_t(q.w) * q.h, 0);
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) q.px[size_t(x) * q.w + (p.h - 1 - y)] = p.px[size_t(y) * p.w + x];
  return q;
}

Term turn(const Term& t, const Picture& p) {
  int side = t.side == 8 ? 1 : t.side << 1;
  return Term{p.h - 1 - t.y, t.x, t.side ? side : 0};
}

Picture halo(const Picture& p) {
  Picture q = p;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      int near = 0;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) near |= p.at(x + dx, y + dy);
      q.px[size_t(y) * p.w + x] = uint8_t(near && !p.at(x, y));
    }
  return q;
}

void put16(std::vector<uint8_t>* out, int v) {
  out->push_back(uint8_t(v & 0xFF));
  out->push_back(uint8_t((v >> 8) & 0xFF));
}

// The bitmap file form: {kind 0, 0, width, height, 0}, rows bottom first,
// leftmost pixel in the highest bit. A missing picture is a zero-size header.
void write_picture(std::vector<uint8_t>* out, const Picture* p) {
  put16(out, 0);
  put16(out, 0);
  put16(out, p ? p->w : 0);
  put16(out, p ? p->h : 0);
  put16(out, 0);
  if (!p) return;
  int row_bytes = (p->w + 7) / 8;
  for (int y = 0; y < p->h; y++) {
    std::vector<uint8_t> row(size_t(row_bytes), 0);
    for (int x = 0; x < p->w; x++)
      if (p->at(x, y)) row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    out->insert(out->end(), row.begin(), row.end());
  }
}

int side_code(const std::string& s) {
  if (s == "right") return 1;
  if (s == "top") return 2;
  if (s == "left") return 4;
  if (s == "bottom") return 8;
  if (s == "none") return 0;
  return -1;
}

bool fail(std::string* error, int line, const std::string& what) {
  *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

bool parse(const std::string& source, std::vector<Entry>* entries, std::string* error) {
  std::istringstream in(source);
  std::string line;
  int n = 0;
  Entry* cur = nullptr;
  bool in_picture = false;
  std::vector<std::string> rows;
  while (std::getline(in, line)) {
    n++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (in_picture) {
      if (line == "end") {
        in_picture = false;
        if (rows.empty()) return fail(error, n, "empty picture");
        Picture& p = cur->pic;
        p.w = int(rows[0].size());
        p.h = int(rows.size());
        if (p.w <= 0 || p.w > MAX_SIZE || p.h > MAX_SIZE)
          return fail(error, n, "picture size out of range");
        p.px.assign(size_t(p.w) * p.h, 0);
        for (int r = 0; r < p.h; r++) {
          if (int(rows[r].size()) != p.w)
            return fail(error, n - p.h + r, "picture rows of different lengths");
          for (int x = 0; x < p.w; x++) {
            char c = rows[r][x];
            if (c != '#' && c != '.')
              return fail(error, n - p.h + r, "picture holds other than '#' and '.'");
            p.px[size_t(p.h - 1 - r) * p.w + x] = c == '#';
          }
        }
        for (const Term& t : cur->terms)
          if (t.x < 0 || t.y < 0 || t.x >= p.w || t.y >= p.h)
            return fail(error, n, "a terminal lies outside the picture");
        cur = nullptr;
        continue;
      }
      rows.push_back(line);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "kind") {
      if (cur) return fail(error, n, "kind without its picture");
      entries->emplace_back();
      cur = &entries->back();
      if (!(words >> cur->kind)) return fail(error, n, "kind number missing");
      if (cur->kind != int(entries->size()) - 1)
        return fail(error, n, "kinds must come in order from 0");
    } else if (!cur) {
      return fail(error, n, "'" + word + "' outside a kind");
    } else if (word == "rotations") {
      int r;
      while (words >> r) {
        if (r < 0 || r > 3) return fail(error, n, "rotation out of range");
        cur->rotations[r] = true;
      }
      if (!cur->rotations[0]) return fail(error, n, "rotation 0 is required");
    } else if (word == "terminal") {
      Term t;
      std::string side;
      if (!(words >> t.x >> t.y >> side)) return fail(error, n, "terminal needs x, y and a side");
      t.side = side_code(side);
      if (t.side < 0) return fail(error, n, "unknown side '" + side + "'");
      cur->terms.push_back(t);
      if (cur->terms.size() > 255) return fail(error, n, "too many terminals");
    } else if (word == "picture") {
      in_picture = true;
      rows.clear();
    } else {
      return fail(error, n, "unknown word '" + word + "'");
    }
  }
  if (in_picture || cur) return fail(error, n, "the last kind is not finished");
  if (int(entries->size()) != PARTPICS_KINDS)
    return fail(error, n, "expected " + std::to_string(PARTPICS_KINDS) + " kinds");
  return true;
}

}  // namespace

int partpics_compile(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
  std::vector<Entry> entries;
  if (!parse(source, &entries, error)) return 0;
  out->clear();
  for (const Entry& e : entries) {
    Picture pics[4];
    std::vector<Term> terms[4];
    pics[0] = e.pic;
    terms[0] = e.terms;
    for (int r = 1; r < 4; r++) {
      pics[r] = turn(pics[r - 1]);
      for (const Term& t : terms[r - 1]) terms[r].push_back(turn(t, pics[r - 1]));
    }
    for (int r = 0; r < 4; r++) write_picture(out, e.rotations[r] ? &pics[r] : nullptr);
    for (int r = 0; r < 4; r++) {
      Picture mark = halo(pics[r]);
      write_picture(out, e.rotations[r] ? &mark : nullptr);
    }
    out->push_back(uint8_t(e.terms.size()));
    for (int r = 0; r < 4; r++)
      for (const Term& t : terms[e.rotations[r] ? r : 0]) {
        // Stored as the connection point minus 2: the picture sits at (2, 2)
        // in the component, so that is the picture coordinate.
        out->push_back(uint8_t(t.x & 0xFF));
        out->push_back(uint8_t(t.y & 0xFF));
        out->push_back(uint8_t(t.side));
      }
  }
  return 1;
}
