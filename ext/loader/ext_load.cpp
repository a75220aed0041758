// VyrLoadExtension: the files of one extension in their order.
#include "ext/loader/ext_load.h"

#include <cstring>
#include <string>

#include "ext/config/config_interp.h"
#include "ext/host/ext_search.h"
#include "ext/host/ext_state.h"
#include "ext/loader/ext_library.h"
#include "gprim/core/memory.h"
#include "gprim/core/messages.h"
#include "gprim/files/resource.h"

// Each load reads the message table first, then the symbol archive, the library and last the
// configuration file, so the later steps run with the messages current. A list node is kept for
// every load, because the library is given the address of the node's messages field. That node
// must therefore stay in place until ext_forget_loaded frees it, after the libraries are unloaded.
const char* const ext_file_suffixes[] = {".so", ".RES", ".VYX", "D.VYX", ".INI", ".MSG", nullptr};

namespace {

// One per extension loaded: the variable that holds its message table,
// whose address the library receives.
struct ExtLoaded {  // tag "ext"
  ExtLoaded* next;
  MsgTable messages;
};
ExtLoaded* g_loaded = nullptr;

MsgTable read_message_file(const std::string& base) {
  std::string res = base + ".RES";
  bool archive = res_load(res.c_str());
  MsgTable table = nullptr;
  if (FILE* f = res_open((base + ".MSG").c_str())) {
    table = load_messages(f);
    res_close(f);
  }
  if (archive) res_unload(res.c_str());
  return table;
}

bool load_symbols(const std::string& base) {
  // With ext_din_symbols set, D.VYX is tried first; when it cannot be loaded, .VYX serves instead.
  if (ext_din_symbols && res_load((base + "D.VYX").c_str())) return true;
  return res_load((base + ".VYX").c_str());
}

}  // namespace

extern "C" VYR_EXPORT int32_t VyrLoadExtension(const char* base) {
  if (!base || strlen(base) + 4 > 260) return 0;
  char path[FS_PATH_SIZE];
  // Six leaves room for the longest suffix, the five characters of D.VYX, and the terminator.
  if (!ext_resolve_base(base, ext_file_suffixes, path) || strlen(path) + 6 >= (size_t)FS_PATH_SIZE)
    return 0;
  const std::string full = path;
  auto* loaded = static_cast<ExtLoaded*>(mem_alloc(sizeof(ExtLoaded), "ext"));
  if (!loaded) return 1;
  loaded->messages = read_message_file(full);
  loaded->next = g_loaded;
  g_loaded = loaded;
  ext_set_current_messages(loaded->messages);

  bool symbols = load_symbols(full);
  load_extension_dll((full + ".so").c_str(), &loaded->messages);
  if (symbols) {
    char dir[FS_PATH_SIZE], name[FS_PATH_SIZE];
    fs_split_path(path, dir, name);
    ext_set_current_name(name);
    interpret_config_file((full + ".INI").c_str());
    ext_set_current_name("");
  }
  ext_set_current_messages(nullptr);
  // Also returned when the library failed to load, so the menu code checks for an entry as well.
  return 1;
}

void ext_forget_loaded() {
  while (ExtLoaded* l = g_loaded) {
    g_loaded = l->next;
    if (l->messages) m_free(l->messages);
    mem_free(l);
  }
}
