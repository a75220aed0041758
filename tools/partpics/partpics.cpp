// The part-picture compiler. Each kind's picture is given for rotation 0; the
// other rotations are quarter turns anticlockwise (a point (x, y) of a W x H
// picture goes to (H - 1 - y, x), a side bit to the next one: right, top,
// left, bottom). The selection mark is the ring of pixels around the
// picture's set pixels.
#include "tools/partpics/partpics.h"

#include <sstream>

#include "tools/instpics/tool_picture.h"

namespace {

// Turns the text source into a byte stream in two passes. The parser first reads the text into one
// entry per kind and checks order, terminal positions and the number of kinds; the writer then
// derives the rotations and appends each entry's bytes. Nothing is written before the whole source
// has parsed. The entries follow each other with no header or index, so a kind is found by walking
// past those before it.
constexpr int MAX_SIZE = 256;

namespace {
struct Entry {
  int kind = -1;
  bool rotations[4] = {false, false, false, false};
  std::vector<PartTerm> terms;
  ToolPicture pic;
};
}  // namespace

// p is the picture before the turn, as its height enters the sum. In a picture 6 high, (9, 2) with
// side 1 becomes (6 - 1 - 2, 9) = (3, 9) with side 2; side 8 wraps to 1 and side 0 stays 0.
PartTerm turn(const PartTerm& t, const ToolPicture& p) {
  int side = t.side == 8 ? 1 : t.side << 1;
  return PartTerm{p.h - 1 - t.y, t.x, t.side ? side : 0};
}

bool fail(std::string* error, int line, const std::string& what) {
  *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

bool parse(const std::string& source, std::vector<Entry>* entries, std::string* error) {
  std::istringstream in(source);
  std::string line;
  int n = 0;
  // Points into the vector, so an entry may be added only while this is null. Null also means that
  // the last kind has its picture.
  Entry* cur = nullptr;
  bool in_picture = false;
  std::vector<std::string> rows;
  while (std::getline(in, line)) {
    n++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Inside a picture a line is taken raw: blank lines and lines starting with '#' are rows, not
    // comments.
    if (in_picture) {
      if (line == "end") {
        in_picture = false;
        if (rows.empty()) return fail(error, n, "empty picture");
        ToolPicture& p = cur->pic;
        std::string why;
        int row = -1;
        if (!tool_picture_rows(rows, MAX_SIZE, &p, &why, &row))
          return fail(error, row < 0 ? n : n - int(rows.size()) + row, why);
        // The terminals come before the picture, so their bounds can be checked only now that its
        // size is known.
        for (const PartTerm& t : cur->terms)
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
      PartTerm t;
      std::string side;
      if (!(words >> t.x >> t.y >> side)) return fail(error, n, "terminal needs x, y and a side");
      t.side = tool_side_code(side);
      if (t.side < 0) return fail(error, n, "unknown side '" + side + "'");
      cur->terms.push_back(t);
      // The count is stored in one byte.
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

void partpics_write_kind(std::vector<uint8_t>* out, const ToolPicture& pic,
                         const std::vector<PartTerm>& terminals, const bool rotations[4]) {
  ToolPicture pics[4];
  std::vector<PartTerm> terms[4];
  pics[0] = pic;
  terms[0] = terminals;
  // Each turn starts from the previous one, so rotations the kind lacks are computed too.
  for (int r = 1; r < 4; r++) {
    pics[r] = tool_picture_turn(pics[r - 1]);
    for (const PartTerm& t : terms[r - 1]) terms[r].push_back(turn(t, pics[r - 1]));
  }
  for (int r = 0; r < 4; r++) tool_picture_write(out, rotations[r] ? &pics[r] : nullptr, 1);
  for (int r = 0; r < 4; r++) {
    ToolPicture mark = tool_picture_halo(pics[r]);
    tool_picture_write(out, rotations[r] ? &mark : nullptr, 1);
  }
  out->push_back(uint8_t(terminals.size()));
  // There are four tables of equal length: a missing rotation repeats rotation 0's. Two terminals
  // take 1 + 4 * 2 * 3 = 25 bytes with the count.
  for (int r = 0; r < 4; r++)
    for (const PartTerm& t : terms[rotations[r] ? r : 0]) {
      // Stored as the connection point minus 2: the picture sits at (2, 2)
      // in the component, so that is the picture coordinate.
      out->push_back(uint8_t(t.x & 0xFF));
      out->push_back(uint8_t(t.y & 0xFF));
      out->push_back(uint8_t(t.side));
    }
}

int partpics_compile(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
  std::vector<Entry> entries;
  if (!parse(source, &entries, error)) return 0;
  out->clear();
  for (const Entry& e : entries) partpics_write_kind(out, e.pic, e.terms, e.rotations);
  return 1;
}
