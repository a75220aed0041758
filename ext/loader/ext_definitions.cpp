// The list of registered definition records.
#include "ext/loader/ext_definitions.h"

#include <cstring>

#include "gprim/core/memory.h"

// Links the records that libraries register into a list, newest first, so that of two records with
// one name the later is found. Nodes point into the library's own table, which must therefore
// outlast them.
static_assert(sizeof(ExtCompDef) == 28 * sizeof(void*),
              "a definition record is a name and 27 slots");

namespace {
ExtDefNode* g_defs = nullptr;
}

extern "C" VYR_EXPORT void loadVYRExtensions(ExtDefTable* table) {
  if (!table || table->count == 0 || !table->defs) return;
  for (uint32_t i = 0; i < table->count; ++i) {
    auto* node = static_cast<ExtDefNode*>(mem_alloc(sizeof(ExtDefNode), "def"));
    if (!node) return;  // out of memory: the rest stay unregistered
    node->def = &table->defs[i];
    node->next = g_defs;
    g_defs = node;
  }
}

ExtDefNode* ext_definitions() { return g_defs; }

ExtCompDef* find_ext_definition(const char* name) {
  if (!name) return nullptr;
  for (ExtDefNode* n = g_defs; n; n = n->next)
    if (n->def->name && strcmp(n->def->name, name) == 0) return n->def;
  return nullptr;
}

void ext_forget_definitions() {
  while (ExtDefNode* n = g_defs) {
    // The head moves on before the node is freed; the record itself stays with the library.
    g_defs = n->next;
    mem_free(n);
  }
}
