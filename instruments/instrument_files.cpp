/*
 * Loads the pictures and terminal positions the instruments need at start-up and hands them out by
 * index. Each load function opens its file and passes the stream to the matching read function,
 * which frees what an earlier read left, takes the items strictly in file order, and keeps either
 * all of them or none. A failure leaves its message in g_error, which the next read clears.
 * Loading the archive also installs the hook that paints live-state pictures, and freeing the
 * files removes it. The getters give null until their file has been read.
 */
#include "instruments/instrument_files.h"

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/port.h"
#include "gprim/files/resource.h"
#include "instruments/instrument_table.h"
#include "instruments/power_switch_pictures.h"

namespace {

Bitmap* g_power[2] = {};  // 0 running, 1 idle, in file order
Bitmap* g_stored[2] = {};
Bitmap* g_states[STATE_PICTURE_GROUPS][4] = {};
Bitmap* g_converter = nullptr;
InstrumentKind g_kinds[INSTRUMENT_COUNT];
// Set only after the whole icon file has been read, so instrument_kind() does not give out a
// half-filled row.
bool g_kinds_read = false;
std::string g_error;

// Returns 0 so that a caller can store it in its ok flag or return it as its own failure.
int fail(const char* file, const std::string& why) {
  g_error = std::string("The file \"") + file + "\" is missing or damaged: " + why + ".";
  return 0;
}

void free_archive() {
  for (Bitmap*& b : g_power) b_free(b), b = nullptr;
  for (Bitmap*& b : g_stored) b_free(b), b = nullptr;
  for (auto& group : g_states)
    for (Bitmap*& b : group) b_free(b), b = nullptr;
  b_free(g_converter);
  g_converter = nullptr;
}

// Frees whatever face bitmap a row still points to, so a face that keeps the bitmap needs the
// row's pointer cleared before this runs.
void free_kinds() {
  for (InstrumentKind& k : g_kinds) {
    b_free(k.icon);
    b_free(k.highlight);
    b_free(k.face);
    k = InstrumentKind{};
  }
  g_kinds_read = false;
}

// Once *ok is false nothing more is read, so calls can be chained without testing each one, and
// g_error keeps naming the first picture that failed.
Bitmap* picture(FILE* stream, const char* file, const std::string& what, bool* ok) {
  if (!*ok) return nullptr;
  Bitmap* b = b_load(stream);
  if (!b) *ok = fail(file, what + " is missing");
  return b;
}

}  // namespace

int read_icon_archive(FILE* stream) {
  free_archive();
  g_error.clear();
  bool ok = stream != nullptr;
  if (!ok) return fail(ICON_ARCHIVE_FILE, "it cannot be opened");
  g_power[0] = picture(stream, ICON_ARCHIVE_FILE, "the power switch's running picture", &ok);
  g_power[1] = picture(stream, ICON_ARCHIVE_FILE, "the power switch's idle picture", &ok);
  for (int i = 0; i < 2; ++i)
    g_stored[i] =
        picture(stream, ICON_ARCHIVE_FILE, "stored picture " + std::to_string(i + 1), &ok);
  for (int g = 0; g < STATE_PICTURE_GROUPS; ++g)
    for (int r = 0; r < 4; ++r)
      g_states[g][r] = picture(
          stream, ICON_ARCHIVE_FILE,
          "live-state picture " + std::to_string(g) + " rotation " + std::to_string(r), &ok);
  g_converter = picture(stream, ICON_ARCHIVE_FILE, "the converter's picture", &ok);
  if (!ok) free_archive();
  return ok;
}

int load_icon_archive() {
  FILE* in = res_open(ICON_ARCHIVE_FILE);
  if (!in) return fail(ICON_ARCHIVE_FILE, "it cannot be opened");
  const int ok = read_icon_archive(in);
  res_close(in);
  if (ok) app_services.state_picture = paint_state_picture;
  return ok;
}

int read_instrument_icons(FILE* stream) {
  free_kinds();
  g_error.clear();
  if (!stream) return fail(INSTRUMENT_ICON_FILE, "it cannot be opened");
  bool ok = true;
  for (int i = 0; i < INSTRUMENT_COUNT && ok; ++i) {
    InstrumentKind& k = g_kinds[i];
    const InstrumentRow* row = instrument_row(i);
    const std::string name = std::string("the ") + row->face;
    k.icon = picture(stream, INSTRUMENT_ICON_FILE, name + " icon", &ok);
    k.highlight = picture(stream, INSTRUMENT_ICON_FILE, name + " highlight", &ok);
    k.face = picture(stream, INSTRUMENT_ICON_FILE, name + " face picture", &ok);
    if (!ok) break;
    const int n = std::fgetc(stream);
    // The count has to equal the table's, which also bounds the writes into terminals[10] below.
    if (n != row->terminals) {
      ok = fail(INSTRUMENT_ICON_FILE, name + " icon has " +
                                          (n == EOF ? std::string("no terminal count")
                                                    : std::to_string(n) + " terminals instead of " +
                                                          std::to_string(row->terminals)));
      break;
    }
    k.terminal_count = n;
    for (int t = 0; t < n && ok; ++t) {
      // An entry is x, y, side. Positions count from 0, so an icon 32 pixels wide takes x from 0
      // to 31; side 0 passes beside the four named sides.
      unsigned char e[3];
      if (std::fread(e, 1, 3, stream) != 3) {
        ok = fail(INSTRUMENT_ICON_FILE, name + " terminals are cut short");
      } else if (e[2] != SIDE_RIGHT && e[2] != SIDE_TOP && e[2] != SIDE_LEFT &&
                 e[2] != SIDE_BOTTOM && e[2] != 0) {
        ok = fail(INSTRUMENT_ICON_FILE,
                  name + " terminal " + std::to_string(t) + " has an unknown side");
      } else if (e[0] >= k.icon->width || e[1] >= k.icon->height) {
        ok = fail(INSTRUMENT_ICON_FILE,
                  name + " terminal " + std::to_string(t) + " lies outside the icon");
      } else {
        k.terminals[t] = TermEntry{e[0], e[1], e[2]};
      }
    }
    if (ok) {
      // Without a program_message hook at load time, or when it gives null, the title is the
      // table's class name.
      const char* title =
          app_services.program_message ? app_services.program_message(row->title_message) : nullptr;
      k.title = title ? title : row->class_name;
    }
  }
  if (!ok) {
    free_kinds();
    return 0;
  }
  g_kinds_read = true;
  return 1;
}

int load_instrument_icons() {
  FILE* in = res_open(INSTRUMENT_ICON_FILE);
  if (!in) return fail(INSTRUMENT_ICON_FILE, "it cannot be opened");
  const int ok = read_instrument_icons(in);
  res_close(in);
  return ok;
}

const std::string& instrument_files_error() { return g_error; }

void free_instrument_files() {
  free_archive();
  free_kinds();
  // A different painter installed since the load stays in place.
  if (app_services.state_picture == paint_state_picture) app_services.state_picture = nullptr;
}

InstrumentKind* instrument_kind(int index) {
  return g_kinds_read && index >= 0 && index < INSTRUMENT_COUNT ? &g_kinds[index] : nullptr;
}

// The mask wraps the rotation into 0..3, so 5 picks picture 1 and -1 picks picture 3; the group is
// checked, not wrapped.
Bitmap* state_picture(int group, int rotation) {
  return group >= 0 && group < STATE_PICTURE_GROUPS ? g_states[group][rotation & 3] : nullptr;
}

Bitmap* converter_picture() { return g_converter; }

Bitmap* power_switch_picture(int running) { return g_power[running ? 0 : 1]; }

void paint_state_picture(Component* c, int set) {
  Bitmap* b = c ? state_picture(set, c->rotation) : nullptr;
  if (!b) return;
  // A selected part in the selection colour keeps it: the picture goes on in
  // that colour against the workspace colour.
  const bool coloured = (c->flags & E_SELECTED) && C_CompSelect >= 0;
  // An unselected part, or a negative C_CompSelect, gets the inverting pen; a negative C_Ws is
  // replaced by colour 15.
  const int pen = coloured ? pen_xor(C_CompSelect, C_Ws >= 0 ? C_Ws : 15) : PEN_INVERT;
  if (c->port && c->port->begin_count) gp_stencil(c->port, 2, 2, b, nullptr, pen);
  else a_stencil(c, 2, 2, b, nullptr, pen);
}
