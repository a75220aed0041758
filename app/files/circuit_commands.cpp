// New, Open, Save and Save As, and the current circuit file.
#include "app/files/circuit_commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/files/file_dialog.h"
#include "app/files/window_geometry_record.h"
#include "app/program/sim_control.h"
#include "app/topline/circuit_title.h"
#include "app/wires/wire.h"
#include "gprim/area/cursor.h"
#include "gprim/dialog/std_box.h"
#include "messages/wvyr_msg.h"

namespace {

constexpr char DEFAULT_CIRCUIT[] = "default.ca4";
constexpr char SAMPLES_DIR[] = "samples";

FileSpec g_current{};  // name empty: no file
DirSpec g_open_dir{};  // the Open dialog's directory; empty before its first use

Area* workspace() { return current_circuit_area(); }

int clear_workspace(const char* title) {
  return app_services.clear_circuit ? app_services.clear_circuit(title) : 1;
}

// The reader of the container, noting the lowest record form it was given.
struct ReadContext {
  Area* window;
  int lowest_form;
};

int tracking_reader(FILE* in, const FileSpec* spec, int form, void* ctx) {
  auto* c = static_cast<ReadContext*>(ctx);
  if (form < c->lowest_form) c->lowest_form = form;
  return circuit_body_reader(in, spec, form, c->window);
}

// Circuits of the older forms were drawn without the grid: every element
// is snapped to it, then every wire is routed afresh.
void snap_and_reroute(Area* ws) {
  if (app_services.snap_element)
    for (Area* a = ws->children; a; a = static_cast<Area*>(a->next))
      if (is_element(a)) app_services.snap_element(static_cast<Element*>(a), ws);
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a)) reroute_element_wires(static_cast<Element*>(a), 1);
}

void current_directory(DirSpec* out) {
  char cwd[FS_PATH_SIZE];
  if (!getcwd(cwd, sizeof cwd) || !ds_make(out, cwd)) out->path[0] = 0;
}

// The directory a chosen file lies in becomes the current directory.
void enter_directory(const DirSpec* dir) {
  if (dir->path[0] && chdir(dir->path) != 0) {
    // The file was chosen all the same; later dialogs start where they were.
  }
}

struct BusyCursor {
  BusyCursor() { t_shape_push(T_SHAPE_WAIT); }
  ~BusyCursor() { t_shape_pop(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

const FileSpec* current_circuit_file() { return &g_current; }

int circuit_has_file() { return g_current.name[0] != 0; }

void set_current_circuit_file(const FileSpec* spec) {
  if (spec) {
    std::snprintf(g_current.name, sizeof g_current.name, "%s", spec->name);
    g_current.dir = spec->dir;
  } else {
    clear_file_name();
  }
}

void clear_file_name() {
  g_current.name[0] = 0;
  g_current.dir.path[0] = 0;
}

int open_circuit(FileSpec* spec, const char* title) {
  const bool titled = title && *title;
  if (!clear_workspace(title ? title : "")) return COMMAND_CANCELLED;
  clear_file_name();
  forget_window_geometry();
  Area* ws = workspace();
  ReadContext ctx{ws, CIRCUIT_FORM_CA4};
  const int ok = ws && spec && read_circuit_file(spec, tracking_reader, &ctx);
  if (ok) {
    if (titled) set_current_circuit_file(spec);
    set_circuit_title(titled ? title : "");
    if (ctx.lowest_form < CIRCUIT_FORM_CA4) snap_and_reroute(ws);
    set_circuit_modified(0);
    return COMMAND_DONE;
  }
  // The reader has shown why; the circuit that stands in the failed one's
  // place is a new one, or an empty one when a new one was what failed.
  set_circuit_modified(0);
  if (titled) new_circuit();
  else if (clear_workspace("")) set_circuit_title("");
  return COMMAND_FAILED;
}

int new_circuit() {
  FileSpec spec;
  if (!program_file_spec(&spec, DEFAULT_CIRCUIT)) {
    if (clear_workspace("")) {
      clear_file_name();
      set_circuit_title("");
      set_circuit_modified(0);
    }
    return COMMAND_FAILED;
  }
  return open_circuit(&spec, "");
}

int open_circuit_dialog() {
  if (!g_open_dir.path[0]) {
    DirSpec samples;
    if (fs_program_dir.path[0] && fs_sub_dir(&fs_program_dir, SAMPLES_DIR, &samples) &&
        fs_is_dir(samples.path))
      g_open_dir = samples;
    else current_directory(&g_open_dir);
  }
  FileSpec chosen;
  if (!run_file_dialog(FILE_DIALOG_OPEN, MSG_OPEN_TITLE, MSG_OPEN_FILTER, MSG_CIRCUIT_EXT,
                       &g_open_dir, nullptr, &chosen))
    return COMMAND_CANCELLED;
  BusyCursor busy;
  g_open_dir = chosen.dir;
  enter_directory(&chosen.dir);
  return open_circuit(&chosen, chosen.name);
}

int save_circuit_to(FileSpec* spec) {
  Area* ws = workspace();
  if (!ws || !write_circuit_file(spec, circuit_body_writer, ws)) return COMMAND_FAILED;
  set_current_circuit_file(spec);
  set_circuit_title(spec->name);
  set_circuit_modified(0);
  return COMMAND_DONE;
}

int save_circuit_as() {
  DirSpec dir;
  char name[FS_PATH_SIZE];
  if (circuit_has_file()) {
    FileSpec f = g_current;
    fs_set_ext(&f, CIRCUIT_FILE_EXT);
    dir = f.dir;
    std::snprintf(name, sizeof name, "%s", f.name);
  } else {
    current_directory(&dir);
    std::snprintf(name, sizeof name, "%s.%s", program_string(MSG_UNTITLED),
                  program_string(MSG_CIRCUIT_EXT));
  }
  FileSpec chosen;
  if (!run_file_dialog(FILE_DIALOG_SAVE, MSG_SAVE_AS_TITLE, MSG_SAVE_FILTER, MSG_CIRCUIT_EXT, &dir,
                       name, &chosen))
    return COMMAND_CANCELLED;
  enter_directory(&chosen.dir);
  return save_circuit_to(&chosen);
}

int save_circuit_command() {
  if (!circuit_has_file()) return save_circuit_as();
  FileSpec f = g_current;
  return save_circuit_to(&f);
}

int save_circuit() { return save_circuit_command() == COMMAND_DONE ? 1 : 0; }

int open_circuit_path(const char* path) {
  FileSpec spec{};
  if (!path || !fs_parse_spec(&spec, path)) return 0;
  return open_circuit(&spec, path) != COMMAND_FAILED;
}

int current_circuit_path(char* out) {
  if (!out || !circuit_has_file()) return 0;
  return fs_spec_path(current_circuit_file(), out);
}

void circuit_commands_install() { install_geometry_record(); }
