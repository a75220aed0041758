// The row functions of menus: localisation of tables from message tables,
// the enable helper, the update call, labels, and the command-id pool.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/menu/menu.h"
#include "gprim/startup/startup.h"
#include "gprim/window/keynames.h"
#include "platform/user_resource.h"

// Rows are edited in place: localising replaces the message numbers of a table by text and key
// codes, and the update call sets a row's state bits anew before it is shown or run. Labels are
// formed from whatever those two left in the row. Command ids come from one shared bitmap, and an
// id stays taken until it is released.
MsgTable program_msgs = nullptr;

namespace {

// One bit per identifier, 1000 + 32 x word + bit.
uint32_t id_pool[MENU_ID_COUNT / 32];

bool is_resource_number(const char* text) { return text && (uintptr_t)text < 0x10000; }

}  // namespace

// Takes the lowest free id: with word 0 full and bit 3 the first free one in word 1, the result is
// MENU_ID_FIRST + 35. A full pool gives 0, which menu_id_release ignores.
int menu_id_alloc() {
  for (int w = 0; w < MENU_ID_COUNT / 32; ++w) {
    if (id_pool[w] == 0xFFFFFFFFu) continue;
    for (int b = 0; b < 32; ++b) {
      if (id_pool[w] & (1u << b)) continue;
      id_pool[w] |= 1u << b;
      return MENU_ID_FIRST + 32 * w + b;
    }
  }
  return 0;
}

void menu_id_release(int id) {
  if (id == 0) return;
  if (id < MENU_ID_FIRST) internal_error("", "menubar", 49);
  int n = id - MENU_ID_FIRST;
  if (n >= MENU_ID_COUNT || !(id_pool[n / 32] & (1u << (n % 32))))
    internal_error("", "menubar", 55);
  id_pool[n / 32] &= ~(1u << (n % 32));
}

int menu_ids_in_use() {
  int n = 0;
  for (uint32_t w : id_pool) n += __builtin_popcount(w);
  return n;
}

void menu_localise(MenuSpec* table, int which) {
  if (!table) return;
  MsgTable messages = which ? program_msgs : toolkit_msgs;
  for (MenuSpec* row = table; menu_kind(row) != MK_END; ++row) {
    int kind = menu_kind(row);
    if (kind != MK_COMMAND && kind != MK_SUBMENU) continue;
    // A row with text is skipped whole, because its key may already be a key code rather than a
    // message number; its submenu is not entered either.
    if (row->text) continue;
    if (row->msg) row->text = m_text(messages, row->msg);
    if (row->key) {
      // An unknown or over-long key name leaves the row without a shortcut.
      const char* name = m_text(messages, row->key);
      row->key = name ? ip_key_code(name) : 0;
    }
    if (kind == MK_SUBMENU) menu_localise(row->sub.table, which);
  }
}

MenuSpec* menu_item_enable(MenuSpec* row, int on) {
  if (!row) internal_error("", "menu", __LINE__);
  if (on) row->flags &= (uint16_t)~MF_ROW_DISABLED;
  else row->flags |= MF_ROW_DISABLED;
  return row;
}

void menu_row_update(MenuSpec* row, void* context, MenuItem* item) {
  if (row->flags & MF_ROW_STATIC) return;
  row->flags &= MF_ROW_STATE_CLEAR;
  if (row->update) row->update(row, context, item);
}

void menu_label(const MenuSpec* row, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = '\0';
  if (!row->text) return;
  char resource[256];
  const char* text = row->text;
  // Text below 0x10000 is a string resource number, not an address, and must be loaded before
  // strlen reads it.
  if (is_resource_number(text)) {
    if (LoadStringA(g_instance(), (UINT)(uintptr_t)text, resource, sizeof resource) <= 0)
      resource[0] = '\0';
    text = resource;
  }
  size_t len = std::strlen(text);
  const char* dots = menu_kind(row) == MK_COLOUR && !(len && text[len - 1] == '.') ? "..." : "";
  if (row->key) std::snprintf(out, size, "%s%s\t%s", text, dots, ip_key_name(row->key));
  else std::snprintf(out, size, "%s%s", text, dots);
}
