// The built-in kind records: flags, numbers and bins from the kind table;
// pictures, terminal tables and names are filled at start-up.
#include "app/circuit/part_kinds.h"

#include "app/circuit/app_services.h"
#include "gprim/core/memory.h"
#include "gprim/misc/strings.h"

// Keeps one writable record for each built-in kind, starting with the flags, number and bin of
// part_kind_table and with null pictures, terminals and names. get_kind_record picks a record by
// index or asks the extension host's hook for numbers from 50 up; numbers between the two ranges
// give null. Names arrive later through set_kind_names, so get_kind_name can return null for a
// valid kind. The empty function here fills live_hook, so callers need no null check.
void live_state_none(Component*) {}

namespace {

constexpr PartKind make_kind(int k) {
  return PartKind{{nullptr, nullptr, nullptr, nullptr},
                  {nullptr, nullptr, nullptr, nullptr},
                  0,
                  {nullptr, nullptr, nullptr, nullptr},
                  nullptr,
                  live_state_none,
                  part_kind_table[k].flags,
                  part_kind_table[k].number,
                  part_kind_table[k].bin};
}

}  // namespace

#define K4(n) make_kind(n), make_kind(n + 1), make_kind(n + 2), make_kind(n + 3)
PartKind part_kinds[BUILTIN_KIND_COUNT] = {
    K4(0),  K4(4),  K4(8),  K4(12),        K4(16),        K4(20),
    K4(24), K4(28), K4(32), make_kind(36), make_kind(37), make_kind(38),
};
#undef K4

PartKind* get_kind_record(int kind) {
  if (kind >= 0 && kind < BUILTIN_KIND_COUNT) return &part_kinds[kind];
  // Extension types (50 and above) live in the extension host's registry.
  if (kind >= KIND_EXT_FIRST && app_services.ext_kind_record)
    return app_services.ext_kind_record(kind);
  return nullptr;
}

const char* get_kind_name(int kind) {
  PartKind* k = get_kind_record(kind);
  return k ? k->name : nullptr;
}

int set_kind_names(const char* (*message)(int number)) {
  int ok = 1;
  for (int k = 0; k < BUILTIN_KIND_COUNT; k++) {
    const char* text = message ? message(107 + k) : nullptr;
    if (!text) continue;
    // The copy is made before the old name is freed, so a failed strdup keeps the old name and the
    // loop still serves the remaining kinds.
    char* copy = strdup(text);
    if (!copy) {
      ok = 0;
      continue;
    }
    mem_free(part_kinds[k].name);
    part_kinds[k].name = copy;
  }
  return ok;
}
