// The extension host's current extension and configuration directory.
#include "ext/host/ext_state.h"

#include <cstdio>

#include "gprim/files/filespec.h"

namespace {
// Holds one process-wide set of values for the extension being read. Name and directory are copied
// and cut to their buffers, so a pointer fetched earlier shows the new text after a set; the
// message table is kept by pointer only.
char current_name[EXT_NAME_SIZE];
MsgTable current_messages = nullptr;
char config_dir[FS_PATH_SIZE];
}  // namespace

int ext_din_symbols = 0;

const char* ext_current_name() { return current_name; }
void ext_set_current_name(const char* name) {
  snprintf(current_name, sizeof current_name, "%s", name ? name : "");
}
MsgTable ext_current_messages() { return current_messages; }
void ext_set_current_messages(MsgTable table) { current_messages = table; }

const char* ext_config_dir() { return config_dir; }
void ext_set_config_dir(const char* dir) {
  snprintf(config_dir, sizeof config_dir, "%s", dir ? dir : "");
}
