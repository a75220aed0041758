/*
 * Turns text sources for instrument faces and icons into bitmaps and packed bytes, and checks the
 * control descriptions that belong to the faces. A face source paints into one bitmap in the order
 * of its lines and ends with its description, which is checked against that bitmap's size. The
 * icon table looks up finished faces by name, so the faces must be compiled before it; the icon
 * archive needs none. The sources are walked through a line counter that supplies the number in
 * error messages, and the public functions return 1 on success and 0 with a message.
 */
#include "tools/instpics/instpics.h"

#include <cstdio>
#include <sstream>

// The position in this table is the icon index. The first seven names have icons; "scope2" has a
// face name here but no place in the icon table.
const char* const instpics_face_names[INSTPICS_FACES] = {"meter", "fgen",  "scope", "bode",
                                                         "wgen",  "logic", "truth", "scope2"};
// Terminal counts by the same index, so "wgen" at index 4 must have exactly 10.
const int instpics_terminals[7] = {2, 3, 4, 4, 10, 9, 9};

namespace {

constexpr int ICON_MAX = 255;
constexpr int FACE_MAX = 2000;

// The source's lines with their numbers; blank lines and '#' comments
// outside pictures are left out by the callers.
struct Lines {
  // The counter n holds the number of the line read last, so fail() names the line just taken.
  // Code that reads ahead must set n back before it reports an earlier one.
  std::istringstream in;
  int n = 0;
  explicit Lines(const std::string& s) : in(s) {}
  bool next(std::string* line) {
    if (!std::getline(in, *line)) return false;
    n++;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }
  // Returns false so that a caller can report and leave in one statement; in the functions that
  // return int this becomes 0. The error pointer is written without a test and must not be null.
  bool fail(std::string* error, const std::string& what) const {
    *error = "line " + std::to_string(n) + ": " + what;
    return false;
  }
};

// A line of spaces counts as blank, but one that holds a tab does not.
bool comment(const std::string& line) {
  return line.empty() || line[0] == '#' || line.find_first_not_of(' ') == std::string::npos;
}

// The rows after a "picture" word, up to "end".
bool read_picture(Lines* lines, ToolPicture* out, std::string* error) {
  std::vector<std::string> rows;
  std::string line;
  while (lines->next(&line)) {
    // The word must fill the whole line. Anything else up to it, even a blank line or one that
    // starts with '#', is a row of the picture.
    if (line == "end") {
      std::string why;
      int row = -1;
      if (!tool_picture_rows(rows, ICON_MAX, out, &why, &row)) {
        if (row >= 0) lines->n -= int(rows.size()) - row;
        return lines->fail(error, why);
      }
      return true;
    }
    rows.push_back(line);
  }
  return lines->fail(error, "picture without its end");
}

// The far edge may touch the face's edge: x 90 with width 10 fits a face 100 wide, and x 91 does
// not. An empty or negative size is refused.
bool inside(int x, int y, int w, int h, int face_w, int face_h) {
  return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= face_w && y + h <= face_h;
}

}  // namespace

int instpics_face(const std::string& source, FaceSource* out, std::string* error) {
  Lines lines(source);
  std::string line;
  bool sized = false;
  while (lines.next(&line)) {
    if (comment(line)) continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "ctr") {
      // The description is checked against the size of the face, so the size must be known by now.
      if (!sized) return lines.fail(error, "ctr before size");
      out->ctr.clear();
      bool ended = false;
      while (lines.next(&line)) {
        // The line ends were removed while reading; each line gets CR LF here whatever the source
        // had.
        out->ctr += line + "\r\n";
        // The '$' line is kept as part of the description and ends the face source; what follows
        // it is not read.
        if (!line.empty() && line[0] == '$') {
          ended = true;
          break;
        }
      }
      if (!ended) return lines.fail(error, "the description has no '$' line");
      std::string why;
      // The check numbers its lines from the start of the description, so the message holds two
      // numbers: the outer one is the source line of '$', the inner one the line within the
      // description.
      if (!instpics_check_ctr(out->ctr, out->bitmap.w, out->bitmap.h, &why))
        return lines.fail(error, "description: " + why);
      return 1;
    }
    int x = 0, y = 0, w = 0, h = 0, c = 0;
    if (word == "size") {
      if (!(words >> w >> h >> c) || w <= 0 || h <= 0 || w > FACE_MAX || h > FACE_MAX || c < 0 ||
          c > 15)
        return lines.fail(error, "size needs width, height and a colour 0..15");
      // A second size line starts a new bitmap and discards what was drawn before it.
      out->bitmap = tool_picture(w, h, c);
      sized = true;
      continue;
    }
    if (!sized) return lines.fail(error, "'" + word + "' before size");
    if (word == "fill" || word == "frame") {
      if (!(words >> x >> y >> w >> h >> c) || c < 0 || c > 15)
        return lines.fail(error, word + " needs x, y, width, height and a colour 0..15");
      if (!inside(x, y, w, h, out->bitmap.w, out->bitmap.h))
        return lines.fail(error, word + " lies outside the face");
      // Both words share this loop: fill sets each pixel of the rectangle, frame just its
      // outermost rows and columns. Later statements paint over earlier ones.
      for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
          if (word == "fill" || i == x || j == y || i == x + w - 1 || j == y + h - 1)
            out->bitmap.set(i, j, c);
    } else if (word == "grid") {
      // Steps count from the grid's own corner, not from the face's. A line on the far edge needs
      // a size of one more than a multiple of the step: with dx 10, width 101 draws columns 0, 10
      // and so on to 100, while width 100 stops at 90.
      int dx = 0, dy = 0;
      if (!(words >> x >> y >> w >> h >> dx >> dy >> c) || dx <= 0 || dy <= 0 || c < 0 || c > 15)
        return lines.fail(error, "grid needs x, y, width, height, steps and a colour 0..15");
      if (!inside(x, y, w, h, out->bitmap.w, out->bitmap.h))
        return lines.fail(error, "grid lies outside the face");
      // Dotted lines every step, every other pixel set.
      for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
          if ((((i - x) % dx == 0) && (j - y) % 2 == 0) ||
              (((j - y) % dy == 0) && (i - x) % 2 == 0))
            out->bitmap.set(i, j, c);
    } else {
      return lines.fail(error, "unknown word '" + word + "'");
    }
  }
  return lines.fail(error, "the face has no ctr block");
}

// Reads the description line by line, choosing the form by the first character. An empty group
// name means that no group is open; the first button line opens one, and a line with '~' as its
// button closes it.
int instpics_check_ctr(const std::string& ctr, int face_w, int face_h, std::string* error) {
  Lines lines(ctr);
  std::string line, group;
  int buttons = 0;
  while (lines.next(&line)) {
    if (int(line.size()) > INSTPICS_CTR_LINE_MAX) return lines.fail(error, "line too long");
    if (line.empty()) continue;
    // The buffers hold the 129 characters that the scan formats allow and the closing zero.
    char name[130], button[130];
    int x, y, w, h;
    switch (line[0]) {
      case '$':
        // Reaching the '$' line with a group still open is an error; otherwise the check ends here
        // and later lines are not looked at.
        if (!group.empty()) return lines.fail(error, "group " + group + " is not closed by '~'");
        return 1;
      case 'b':
        // The scan starts after the letter and the character behind it, so the length is tested
        // first to keep the start within the line.
        if (line.size() < 3 || std::sscanf(line.c_str() + 2, "%129s %129s %d %d %d %d", name,
                                           button, &x, &y, &w, &h) != 6)
          return lines.fail(error, "a button line needs group, button, x, y, w, h");
        if (group.empty()) group = name, buttons = 0;
        if (group != name) return lines.fail(error, "group " + group + " is not closed by '~'");
        // The closing line gives the group's panel. It is not counted as a button, and a group
        // that has only a panel is refused.
        if (button[0] == '~') {
          if (!inside(x - 2, y - 2, w, h, face_w, face_h))
            return lines.fail(error, "panel lies outside the face");
          if (buttons == 0) return lines.fail(error, "group " + group + " has no buttons");
          group.clear();
        } else {
          if (++buttons > INSTPICS_GROUP_MAX)
            return lines.fail(error, "group " + group + " has more than 16 buttons");
          // Button positions count from 1, so x 1 is the leftmost column of the face. The panel
          // test above takes off 2 instead, so its smallest position is 2.
          if (!inside(x - 1, y - 1, w, h, face_w, face_h))
            return lines.fail(error, "button lies outside the face");
        }
        break;
      case 'd':
        if (line.size() < 3 ||
            std::sscanf(line.c_str() + 2, "%129s %d %d %d %d", name, &x, &y, &w, &h) != 5)
          return lines.fail(error, "a display line needs name, x, y, w, h");
        if (!inside(x - 1, y - 1, w, h, face_w, face_h))
          return lines.fail(error, "display lies outside the face");
        break;
      case 'l':
        // Both quotes must be present. The second search starts behind the first quote and runs
        // only when that one was found.
        if (line.size() < 3 || std::sscanf(line.c_str() + 2, "%d %d", &x, &y) != 2 ||
            line.find('"') == std::string::npos ||
            line.find('"', line.find('"') + 1) == std::string::npos)
          return lines.fail(error, "a label line needs x, y and a quoted text");
        // Only the starting pixel is tested, counted from 0; the length of the text is not
        // considered.
        if (!inside(x, y, 1, 1, face_w, face_h))
          return lines.fail(error, "label lies outside the face");
        break;
      case 's':
        // The scan begins at the start of the line, so the first word, whatever its length, goes
        // into button and is not used further.
        if (std::sscanf(line.c_str(), "%129s %129s %d %d %d %d", button, name, &x, &y, &w, &h) != 6)
          return lines.fail(error, "a spin line needs name, x, y, w, h");
        // A spin needs one row more than its stated height: on a face 100 high, y 81 with height
        // 20 is refused, and y 80 fits.
        if (!inside(x - 1, y - 1, w, h + 1, face_w, face_h))
          return lines.fail(error, "spin lies outside the face");
        break;
      default: break;  // other lines are comments
    }
  }
  return lines.fail(error, "no '$' line");
}

int instpics_icons(const std::string& source, const std::map<std::string, FaceSource>& faces,
                   std::vector<uint8_t>* out, std::string* error) {
  Lines lines(source);
  std::string line;
  out->clear();
  int count = 0;
  while (lines.next(&line)) {
    if (comment(line)) continue;
    std::istringstream words(line);
    std::string word, face;
    int index = -1;
    words >> word;
    // The index starts at -1 and the face name is read with it, so a line that lacks either is
    // refused here.
    if (word != "icon" || !(words >> index >> face))
      return lines.fail(error, "expected 'icon <index> <face>'");
    // The index must equal the number of icons done so far. The test against 7 comes before the
    // table lookup and stops an eighth icon from reading past the names with terminal counts.
    if (index != count || index >= 7 || face != instpics_face_names[index])
      return lines.fail(error, "icons must come in table order: icon " + std::to_string(count) +
                                   " " + instpics_face_names[count < 7 ? count : 6]);
    auto found = faces.find(face);
    if (found == faces.end()) return lines.fail(error, "no face source for " + face);
    struct Term {
      int x, y, side;
    };
    std::vector<Term> terms;
    ToolPicture icon;
    bool pictured = false;
    // The picture ends an icon, so its terminals must stand before it; one placed after it would
    // be taken for the next icon line and refused.
    while (!pictured && lines.next(&line)) {
      if (comment(line)) continue;
      std::istringstream w(line);
      w >> word;
      if (word == "terminal") {
        Term t;
        std::string side;
        if (!(w >> t.x >> t.y >> side) || tool_side_code(side) < 0)
          return lines.fail(error, "terminal needs x, y and a side");
        t.side = tool_side_code(side);
        terms.push_back(t);
      } else if (word == "picture") {
        // The reader has already set the message with the right line, so it is passed on
        // unchanged.
        if (!read_picture(&lines, &icon, error)) return 0;
        pictured = true;
      } else {
        return lines.fail(error, "unknown word '" + word + "'");
      }
    }
    if (!pictured) return lines.fail(error, "icon " + face + " has no picture");
    if (int(terms.size()) != instpics_terminals[index])
      return lines.fail(error, "icon " + face + " needs " +
                                   std::to_string(instpics_terminals[index]) + " terminals");
    // The highlight is 4 pixels smaller in each direction, so 5 is the least size that leaves it
    // one pixel.
    if (icon.w < 5 || icon.h < 5) return lines.fail(error, "icon " + face + " is too small");
    // Positions can be tested only now, because the icon's size is unknown until its picture has
    // been read. The limit of 255 fits the single bytes written below.
    for (const Term& t : terms)
      if (t.x < 0 || t.y < 0 || t.x >= icon.w || t.y >= icon.h || t.x > 255 || t.y > 255)
        return lines.fail(error, "a terminal lies outside the icon");
    // The highlight fills the icon less 2 pixels on each side: stencilled
    // in exclusive-or over the icon it shows the selected icon inverted (a
    // copy of the icon's own pixels would cancel them and hide the icon).
    ToolPicture mark = tool_picture(icon.w - 4, icon.h - 4, 0);
    for (int y = 0; y < mark.h; y++)
      for (int x = 0; x < mark.w; x++) mark.set(x, y, 1);
    // The order of an icon's record: icon, highlight, face, terminal count, then three bytes for
    // each terminal.
    tool_picture_write(out, &icon, 1);
    tool_picture_write(out, &mark, 1);
    tool_picture_write(out, &found->second.bitmap, 4);
    out->push_back(uint8_t(terms.size()));
    for (const Term& t : terms) {
      out->push_back(uint8_t(t.x));
      out->push_back(uint8_t(t.y));
      out->push_back(uint8_t(t.side));
    }
    count++;
  }
  // The index test above keeps the count from passing 7, so this catches a source that ends early.
  if (count != 7) return lines.fail(error, "expected 7 icons");
  return 1;
}

int instpics_icon_archive(const std::string& source, std::vector<uint8_t>* out,
                          std::string* error) {
  // The pictures in file order.
  static const char* const order[] = {"power-running", "power-idle", "stored", "stored"};
  Lines lines(source);
  std::string line;
  out->clear();
  // seen counts the pictures and states together, while states gives the number expected next. The
  // source must hold the four named pictures, then the states from 0 up, then the converter.
  int seen = 0, states = 0;
  bool converter = false;
  while (lines.next(&line)) {
    if (comment(line)) continue;
    std::istringstream words(line);
    std::string word, name;
    words >> word >> name;
    ToolPicture p;
    if (word != "picture" && word != "state")
      return lines.fail(error, "expected 'picture <name>' or 'state <n>'");
    if (converter) return lines.fail(error, "nothing may follow the converter's picture");
    if (seen < 4) {
      if (word != "picture" || name != order[seen])
        return lines.fail(error, std::string("expected 'picture ") + order[seen] + "'");
    } else if (states < INSTPICS_STATE_GROUPS) {
      // The number is compared as text, so "01" does not pass for 1.
      if (word != "state" || name != std::to_string(states))
        return lines.fail(error, "expected 'state " + std::to_string(states) + "'");
    } else if (word != "picture" || name != "converter") {
      return lines.fail(error, "expected 'picture converter'");
    }
    if (!read_picture(&lines, &p, error)) return 0;
    if (word == "state") {
      // One picture per rotation, each a quarter turn from the one before.
      for (int r = 0; r < 4; r++) {
        // The picture is written before it is turned, so the first of the four is the one drawn in
        // the source.
        tool_picture_write(out, &p, 1);
        p = tool_picture_turn(p);
      }
      states++;
    } else {
      tool_picture_write(out, &p, 1);
      // After the first four, the order checks let the word "picture" through for the converter
      // alone, so no name test is needed here.
      if (seen >= 4) converter = true;
    }
    seen++;
  }
  // The converter comes last, so its presence proves that the pictures and states before it were
  // complete.
  if (!converter) return lines.fail(error, "the archive is incomplete");
  return 1;
}
