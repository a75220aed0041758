/*
 * Builds an instrument face from a text file, one item per line, the first letter giving its kind.
 * ReadFaceFile opens the file and a port on the face bitmap and runs a FaceReader over them.
 * Buttons gather in a run until its ~ line turns them into one panel; spin fields become controls
 * at once, labels are drawn into the bitmap, and displays only fill rectangles in the caller's
 * table. Names absent from the caller's tables are passed over, while failures leave their reason
 * in g_error.
 */
#include "instruments/face_file.h"

#include <cstdio>
#include <cstring>

#include "gprim/core/messages.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/files/resource.h"
#include "instruments/inst_face.h"

namespace {

std::string g_error;

// Only the first three characters count, so "clear" and "cle" match and table names must differ
// within them. An empty first name matches nothing.
bool same_name(const char* a, const char* b) { return std::strncmp(a, b, 3) == 0 && a[0]; }

const FaceButtonGroup* find_group(const FaceButtonGroup* table, const char* name) {
  for (; table && table->count; ++table)
    if (same_name(table->name, name)) return table;
  return nullptr;
}

const FaceSpin* find_spin(const FaceSpin* table, const char* name) {
  for (; table && table->name[0]; ++table)
    if (same_name(table->name, name)) return table;
  return nullptr;
}

// One run of button lines of a group, up to its '~' line.
struct ButtonRun {
  bool open = false;  // inside a run
  const FaceButtonGroup* group = nullptr;  // null: the run is ignored
  char name[130] = "";
  ButtonDef defs[FACE_GROUP_MAX] = {};
  int count = 0;
};

class FaceReader {
 public:
  FaceReader(InstFace* face, const FaceSpin* spins, const FaceButtonGroup* groups,
             FaceDisplay* displays, SpinChangeFn change, const std::string& file)
      : m_face(face),
        m_spins(spins),
        m_groups(groups),
        m_displays(displays),
        m_change(change),
        m_file(file) {}

  int run(FILE* in, GPort* port) {
    m_port = port;
    char line[FACE_LINE_MAX + 2];
    while (std::fgets(line, sizeof line, in)) {
      const size_t len = std::strlen(line);
      if (len > 0 && line[len - 1] != '\n' && !std::feof(in)) {
        // Longer than a line may be: the rest is skipped with it.
        int c;
        while ((c = std::fgetc(in)) != EOF && c != '\n') {}
        continue;
      }
      line[std::strcspn(line, "\r\n")] = 0;
      if (line[0] == '$') break;
      int ok = 1;
      switch (line[0]) {
        case 'b': ok = button_line(line); break;
        case 'd': display_line(line); break;
        case 'l': label_line(line); break;
        case 's': ok = spin_line(line); break;
        default: break;
      }
      if (!ok) return 0;
    }
    return 1;
  }

 private:
  int fail(const std::string& why) {
    g_error = "The face file \"" + m_file + "\" is damaged: " + why + ".";
    return 0;
  }

  int button_line(const char* line) {
    char group[130], button[130];
    int x, y, w, h;
    if (std::strlen(line) < 3 ||
        std::sscanf(line + 2, "%129s %129s %d %d %d %d", group, button, &x, &y, &w, &h) != 6)
      return 1;
    // The first line after a ~ line opens a new run and fixes its group. An unknown group opens
    // one too, so its lines are consumed up to the ~.
    if (!m_run.open) {
      m_run = ButtonRun{};
      m_run.open = true;
      std::strcpy(m_run.name, group);
      m_run.group = find_group(m_groups, group);
    }
    if (button[0] == '~') return close_run(x, y, w, h);
    if (!m_run.group) return 1;
    const FaceButton* found = nullptr;
    for (int i = 0; i < m_run.group->count; ++i)
      if (same_name(m_run.group->buttons[i].name, button)) found = &m_run.group->buttons[i];
    if (!found) return 1;
    if (m_run.count == FACE_GROUP_MAX)
      return fail("the group \"" + std::string(group) + "\" holds more than 16 buttons");
    ButtonDef& d = m_run.defs[m_run.count++];
    // Positions in the file are one higher than on the face: 15 becomes 14. They stay relative to
    // the face until close_run knows the panel.
    d = ButtonDef{x - 1, y - 1, w, h, found->press, found->draw, inst_button_on_look};
    if (button[0] == '_' && m_port) {
      Rect frame{x - 2, y - 2, w + 2, h + 2};
      gp_frame_rect(m_port, &frame, pen_colour(face_colours.line));
    }
    return 1;
  }

  int close_run(int x, int y, int w, int h) {
    m_run.open = false;
    const FaceButtonGroup* g = m_run.group;
    if (!g) return 1;
    if (m_run.count != g->count)
      return fail("the group \"" + std::string(m_run.name) + "\" holds " +
                  std::to_string(m_run.count) + " buttons instead of " + std::to_string(g->count));
    // The ~ line carries the panel's own rectangle. With x 14 the panel starts at 12, and a button
    // stored at 14 ends up at 2 inside it.
    Rect panel{x - 2, y - 2, w, h};
    for (int i = 0; i < m_run.count; ++i) {
      m_run.defs[i].x -= panel.x;
      m_run.defs[i].y -= panel.y;
    }
    // The group starts on the instrument's current choice.
    const int initial = g->selection && *g->selection ? *g->selection : g->initial;
    if (!button_panel_create(&InstButtonPanel_class, &InstButton_class, m_face, &panel, 0,
                             m_run.defs, m_run.count, initial, g->selection))
      return fail("no memory for the buttons of \"" + std::string(m_run.name) + "\"");
    return 1;
  }

  void display_line(const char* line) {
    char name[130];
    int x, y, w, h;
    if (std::strlen(line) < 3 ||
        std::sscanf(line + 2, "%129s %d %d %d %d", name, &x, &y, &w, &h) != 5)
      return;
    // Every entry whose name matches is filled; one the file does not mention keeps the rectangle
    // it came with.
    for (FaceDisplay* d = m_displays; d && d->name[0]; ++d)
      if (same_name(d->name, name)) d->rect = Rect{x - 1, y - 1, w, h};
  }

  void label_line(const char* line) {
    int x, y;
    if (std::strlen(line) < 3 || std::sscanf(line + 2, "%d %d", &x, &y) != 2) return;
    // The text lies between the first two quotes of the line, so it is shorter than the line and
    // fits the buffer below.
    const char* open = std::strchr(line, '"');
    const char* close = open ? std::strchr(open + 1, '"') : nullptr;
    Font* font = face_font();
    if (!close || !m_port || !font) return;
    char text[FACE_LINE_MAX + 1];
    const size_t n = size_t(close - open - 1);
    std::memcpy(text, open + 1, n);
    text[n] = 0;
    m_oem_to_ansi(text);
    gp_text(m_port, x + 2, y + 1, font, text, int(n), pen_colour(face_colours.line));
  }

  int spin_line(const char* line) {
    char first[130], name[130];
    int x, y, w, h;
    // Read from the start of the line, since the first word carries an option: an e in it makes
    // the field editable.
    if (std::sscanf(line, "%129s %129s %d %d %d %d", first, name, &x, &y, &w, &h) != 6) return 1;
    const FaceSpin* s = find_spin(m_spins, name);
    if (!s) return 1;
    Font* font = face_spin_font();
    const int char_w = font ? f_char_width(font, '0') : 0;
    // Width in characters, at 6 pixels each without a font: 40 wide gives 6. A field narrower than
    // one character is still created with 1.
    const int chars = char_w > 0 ? w / char_w : w / 6;
    Rect r{x - 1, y - 1, w, h + 1};
    const int flags = std::strchr(first, 'e') ? 0 : SPIN_READONLY;
    const int initial = s->bound ? *s->bound : s->minimum;
    // Fields are numbered from 1 in file order; names that are not in the table take no number.
    if (!cspin_create(m_face, &r, ++m_spin_count, chars > 0 ? chars : 1, initial, s->decimals,
                      s->minimum, s->maximum, s->step, flags, nullptr, s->format, m_change,
                      s->bound, font))
      return fail("the spin field \"" + std::string(name) + "\" could not be made");
    return 1;
  }

  InstFace* m_face;
  const FaceSpin* m_spins;
  const FaceButtonGroup* m_groups;
  FaceDisplay* m_displays;
  SpinChangeFn m_change;
  std::string m_file;
  GPort* m_port = nullptr;
  ButtonRun m_run;
  int m_spin_count = 0;
};

}  // namespace

int ReadFaceFile(InstFace* face, const FaceSpin* spins, const FaceButtonGroup* groups,
                 FaceDisplay* displays, SpinChangeFn change, const char* name) {
  g_error.clear();
  const std::string file = std::string(name) + ".ctr";
  if (!face || !face->bitmap) {
    g_error = "The face \"" + file + "\" has no face picture.";
    return 0;
  }
  FILE* in = res_open(file.c_str());
  if (!in) {
    g_error = "The face file \"" + file + "\" is missing.";
    return 0;
  }
  GPort* port = gp_open_bitmap(face->bitmap, nullptr);
  int ok = 0;
  if (!port) {
    g_error = "No drawing port for the face file \"" + file + "\".";
  } else {
    FaceReader reader(face, spins, groups, displays, change, file);
    ok = reader.run(in, port);
    gp_close(port);
    // Runs after the port is closed, and after a failed read too, since the bitmap may already
    // have been drawn on.
    b_sync_bits(face->bitmap);
  }
  res_close(in);
  return ok;
}

const std::string& face_file_error() { return g_error; }

// ReadFaceFile fills in the rectangles, so look a display up after it has run; the result is null
// for a name not in the table.
const FaceDisplay* face_display(const FaceDisplay* table, const char* name) {
  for (; table && table->name[0]; ++table)
    if (same_name(table->name, name)) return table;
  return nullptr;
}
