// The configuration files' executor: the checked calls of the parser run
// against the extension host.
#include "ext/config/config_interp.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "ext/config/config_parser.h"
#include "ext/host/ext_message.h"
#include "ext/host/ext_search.h"
#include "ext/host/ext_state.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_menu.h"
#include "gprim/files/resource.h"
#include "gprim/startup/startup.h"

namespace {

// Spreads the array of seven texts over the seven parameters, so this fits the table below.
int define_comp(const char* const t[7]) {
  return VyrDefineComp(t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
}
int define_chip(const char* const t[7]) {
  return VyrDefineChip(t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
}

}  // namespace

// The table can be changed at run time, so run_call tests an entry for NULL before calling it.
ExtConfigRoutines ext_config_routines = {VyrLoadExtension, define_comp,    define_chip,
                                         VyrSetPartsBin,   VyrSetChipsBin, add_ext_menu_item};

namespace {

// The number of configuration texts being run at this moment, shared by all the entry points
// below.
int nesting = 0;

void show_report(void*, const char* text) { ext_info_box(text); }

// A display name given as a message number takes that message of the
// current extension, when it has one; otherwise the digits stand.
std::string display_name(const ConfigToken& arg) {
  // A number without a message falls through to its own digits, which the lexer kept as text.
  if (arg.type == CFG_INTEGER) {
    if (const char* text = m_text(ext_current_messages(), arg.value)) return text;
  }
  return arg.text;
}

int define(int (*routine)(const char* const[7]), const ConfigCall& call) {
  if (!routine) return 0;
  // Holds the display name for as long as the routine runs, because texts[0] points into it. The
  // other six point straight into the call's arguments.
  std::string first = display_name(call.args[0]);
  const char* texts[7] = {first.c_str()};
  for (int i = 1; i < 7; ++i) texts[i] = call.args[i].text;
  routine(texts);
  // The routine's result is dropped, so a failed definition does not end the file.
  return 0;
}

int run_call(void*, const ConfigCall& call) {
  const ExtConfigRoutines& r = ext_config_routines;
  const char* a0 = call.args[0].text;
  switch (call.routine) {
    // The one call that can stop the file: -1 when the loader returns 0. Without a loader the
    // statement does nothing.
    case CFG_LOAD_EXTENSION: return r.load_extension && r.load_extension(a0) == 0 ? -1 : 0;
    case CFG_EVALUATE:
      // A missing file is skipped; an error inside ends only that file.
      interpret_config_file(a0);
      return 0;
    case CFG_DEFINE_COMP: return define(r.define_comp, call);
    case CFG_DEFINE_CHIP: return define(r.define_chip, call);
    case CFG_SET_PARTS_BIN:
      if (r.set_parts_bin) r.set_parts_bin(a0);
      return 0;
    case CFG_SET_CHIPS_BIN:
      if (r.set_chips_bin) r.set_chips_bin(a0);
      return 0;
    case CFG_ADD_MENU:
      if (r.add_menu_item) r.add_menu_item(a0, call.args[1].text);
      return 0;
  }
  return 0;
}

// Reads count bytes (fewer when the stream ends first).
std::string read_bytes(FILE* stream, long count) {
  std::string data;
  char block[4096];
  while (count > 0) {
    // Reads go block by block: 5000 bytes come as 4096 and then 904.
    size_t want = count < (long)sizeof block ? (size_t)count : sizeof block;
    size_t got = fread(block, 1, want, stream);
    // A stream that ends early would otherwise keep the loop running, as count would no longer
    // fall.
    if (got == 0) break;
    data.append(block, got);
    count -= (long)got;
  }
  return data;
}

// Opens a configuration file: the stream, its size and its directory.
FILE* open_config(const char* name, long* size, char dir[FS_PATH_SIZE]) {
  char path[FS_PATH_SIZE], file[FS_PATH_SIZE];
  dir[0] = 0;
  FILE* stream = nullptr;
  // A loaded archive comes first; the disk is searched when the entry is missing or cannot be
  // opened. dir is filled only on success, and size is set only when there is a stream.
  if (res_find(name, path, nullptr, nullptr) && (stream = res_open_entry(name))) {
    fs_split_path(path, dir, file);
  } else if (ext_find_file(name, path) && (stream = fopen(path, "rb"))) {
    fs_split_path(path, dir, file);
  }
  if (stream) *size = res_size(stream);
  return stream;
}

}  // namespace

void config_message(const char* format, ...) {
  char text[CFG_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  // Longer text is cut to fit, with its terminator, in CFG_TEXT_SIZE bytes.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ext_info_box(text);
}

int interpret_config_text(const char* data, size_t size, const char* dir) {
  // Tested before the directory or the count changes, so this return has nothing to restore.
  if (nesting >= CFG_MAX_NESTING) {
    // A file that includes itself would otherwise recurse without end.
    config_message("VyrEvaluate: files nested too deeply");
    return -1;
  }
  // Kept as a copy, because the directory is replaced on the next line. It is put back after the
  // run, so the including file finds its own relative names again.
  std::string outer = ext_config_dir();
  ext_set_config_dir(dir);
  ++nesting;
  ConfigSink sink{run_call, show_report, nullptr};
  int r = config_run(data, size, g_dbcs_resources(), sink);
  --nesting;
  ext_set_config_dir(outer.c_str());
  return r;
}

int interpret_config(FILE* stream, long count, const char* dir) {
  // The stream is left open for the caller to close; a null one is run as empty text.
  std::string data = stream ? read_bytes(stream, count) : std::string();
  return interpret_config_text(data.data(), data.size(), dir);
}

int interpret_config_file(const char* name) {
  long size = 0;
  char dir[FS_PATH_SIZE];
  FILE* stream = open_config(name, &size, dir);
  if (!stream) return -1;
  std::string data = read_bytes(stream, size);
  // Closed before the text runs, so nested files do not each hold a stream open.
  res_close(stream);
  return interpret_config_text(data.data(), data.size(), dir);
}

void read_extension_config() {
  long size = 0;
  char dir[FS_PATH_SIZE];
  FILE* stream = open_config("vyrext.cnf", &size, dir);
  if (!stream) {
    // Unlike a nested file, a missing start-up file is reported to the user.
    ext_info_box("could not open vyrext.cnf");
    return;
  }
  std::string data = read_bytes(stream, size);
  res_close(stream);
  // The result is ignored, so an error in the file does not stop the start-up.
  interpret_config_text(data.data(), data.size(), dir);
}
