// Compiling the bin-button pictures.
#include "tools/binpics/binpics.h"

#include <sstream>

#include "tools/instpics/tool_picture.h"

namespace {

// The pressed look: the picture moved one pixel right and one down.
ToolPicture pressed_of(const ToolPicture& p) {
  ToolPicture q = tool_picture(p.w, p.h, 0);
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) q.set(x + 1, y - 1, p.at(x, y));
  return q;
}

}  // namespace

int binpics_compile(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
  std::istringstream in(source);
  std::string line;
  int number = 0, pictures = 0, entry_line = 0;
  bool in_picture = false;
  std::vector<std::string> rows;
  // Emptied first, but a later failure leaves the pictures written so far, so callers must go by
  // the return value.
  out->clear();
  auto fail = [&](int at, const std::string& what) {
    *error = "line " + std::to_string(at) + ": " + what;
    return 0;
  };
  while (std::getline(in, line)) {
    number++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Inside a picture each line up to an exact "end" is a row, taken as it stands: blank lines
    // and lines starting with '#' are not skipped there.
    if (in_picture) {
      if (line != "end") {
        rows.push_back(line);
        continue;
      }
      ToolPicture p;
      std::string why;
      int bad = -1;
      if (!tool_picture_rows(rows, BINPICS_MAX_SIDE, &p, &why, &bad))
        return fail(bad >= 0 ? entry_line + 1 + bad : entry_line, why);
      ToolPicture q = pressed_of(p);
      tool_picture_write(out, &p, 1);
      tool_picture_write(out, &q, 1);
      pictures++;
      in_picture = false;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("bin ", 0) == 0) continue;
    if (line == "picture") {
      in_picture = true;
      entry_line = number;
      rows.clear();
      continue;
    }
    return fail(number, "unknown line \"" + line + "\"");
  }
  if (in_picture) return fail(entry_line, "picture without its 'end'");
  // Too few and too many pictures both fail, reported at the last line read.
  if (pictures != BINPICS_BUTTONS)
    return fail(number, "there are " + std::to_string(pictures) + " pictures, not " +
                            std::to_string(BINPICS_BUTTONS));
  return 1;
}
