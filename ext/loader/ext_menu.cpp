// Extension menu items and their three states.
#include "ext/loader/ext_menu.h"

#include <cstdio>
#include <cstring>

#include "ext/host/ext_message.h"
#include "ext/host/ext_search.h"
#include "ext/loader/ext_load.h"
#include "gprim/core/memory.h"

namespace {

// Keeps the menu items in a linked list and runs each through its handler pointer, which is also
// its state. The first choice loads the extension; during that load the library loader passes the
// entry to attach_ext_menu_entry, which finds the item by path. The handler then changes to the
// direct call or to the not-loaded report. An entry that matches no item at that moment is
// dropped.
ExtMenuItem* g_items = nullptr;

int32_t call_entry(ExtMenuItem* item) { return item->entry ? item->entry() : 0; }

int32_t report_not_loaded(ExtMenuItem* item) {
  ext_info_boxf("Extension DLL %s not loaded", item->path);
  return 0;
}

int32_t load_on_first_use(ExtMenuItem* item) {
  // The entry is tested after the load because it is set during it. The new handler runs at once,
  // so the first choice already does its work.
  if (VyrLoadExtension(item->path) != 0 && item->entry) item->handler = call_entry;
  else item->handler = report_not_loaded;
  return item->handler(item);
}

}  // namespace

void add_ext_menu_item(const char* text, const char* base) {
  char path[FS_PATH_SIZE];
  if (!ext_resolve_base(base, ext_file_suffixes, path)) {
    // A configuration file's name must not stop the program.
    ext_info_boxf("VyrAddMenuExtension: path too long: %.60s", base ? base : "");
    return;
  }
  auto* item = static_cast<ExtMenuItem*>(mem_alloc(sizeof(ExtMenuItem), ""));
  if (!item) return;
  memset(item, 0, sizeof *item);
  snprintf(item->text, sizeof item->text, "%s", text ? text : "");
  strcpy(item->path, path);
  item->handler = load_on_first_use;
  ExtMenuItem** link = &g_items;
  while (*link) link = &(*link)->next;
  *link = item;
}

void attach_ext_menu_entry(const char* dll, ExtMenuEntryFn entry) {
  if (!dll) return;
  for (ExtMenuItem* item = g_items; item; item = item->next) {
    // The item holds a base name without suffix, so only its length is compared: /ext/foo matches
    // /ext/foo.so.
    if (strncmp(item->path, dll, strlen(item->path)) == 0) {
      item->entry = entry;
      return;
    }
  }
}

ExtMenuItem* ext_menu_first() { return g_items; }
ExtMenuItem* ext_menu_next(const ExtMenuItem* item) { return item ? item->next : nullptr; }

int32_t ext_menu_run(ExtMenuItem* item) { return item && item->handler ? item->handler(item) : 0; }

ExtMenuState ext_menu_state(const ExtMenuItem* item) {
  if (item->handler == call_entry) return EXT_MENU_CALLS_ENTRY;
  if (item->handler == report_not_loaded) return EXT_MENU_NOT_LOADED;
  return EXT_MENU_LOAD_ON_USE;
}

void ext_menu_forget_all() {
  while (ExtMenuItem* item = g_items) {
    g_items = item->next;
    mem_free(item);
  }
}
