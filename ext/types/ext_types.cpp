// The registry of extension component types: defining a type from its
// symbol, ".mod" and ".mac" files, and the look-ups.
#include "ext/types/ext_types.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/element.h"
#include "app/circuit/part_pictures.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "ext/host/ext_message.h"
#include "ext/host/ext_state.h"
#include "ext/loader/ext_definitions.h"
#include "ext/types/ext_bins.h"
#include "ext/types/ext_comp.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/bitmap.h"
#include "gprim/files/resource.h"
#include "gprim/misc/strings.h"

namespace {

// Keeps the extension component types in one linked list, in order of definition, and gives each
// new one a number. define_ext_type builds a zeroed record, fills it from the symbol file and, as
// its letters ask, from a ".mac" and a ".mod" file, and links it in only once it is complete. The
// look-ups walk that list, and a name they miss goes on to resolve_chip. Digital types borrow one
// set of parameters from the first of them, so the records are freed together, in
// ext_forget_types, which also restarts the numbering.
constexpr const char* MOD = "extcomp";

ExtCompType* g_types = nullptr;
int32_t g_next_number = EXT_FIRST_NUMBER;
// The first digital type's parameters, which every digital type shares.
ExtCompType* g_digital = nullptr;

// A copy of a text (NULL as ""), freed with mem_free; NULL without memory.
char* copy_text(const char* text) { return strdup(text ? text : ""); }

void free_params(ExtCompType* t) {
  // Borrowed digital rows are dropped without being freed; the pointers are cleared either way.
  if (t->owns_params) {
    mem_free(const_cast<ParamRow*>(t->params.rows));
    mem_free(t->default_values);
    mem_free(t->default_model);
  }
  t->params = no_params;
  t->default_values = nullptr;
  t->default_model = nullptr;
  t->owns_params = false;
}

void free_type(ExtCompType* t) {
  // Also used on a half-built record: define_ext_type zeroes it first, so members not yet filled
  // are NULL here.
  free_part_icons(&t->kind);
  for (Bitmap*& b : t->overlays) {
    b_free(b);
    b = nullptr;
  }
  free_params(t);
  if (t->subcircuit) o_free(t->subcircuit);
  mem_free(t->kind.name);
  mem_free(t->reserved);
  mem_free(t->type_name);
  mem_free(t->default_data);
  mem_free(t);
}

// The class of the letters: "D" digital (32), else 8; then the first of
// L, N, R, X, U found sets it.
int32_t letter_class(const char* letters, bool* digital) {
  *digital = strchr(letters, 'D') != nullptr;
  // The class from "D" is only a default: "D" gives 32, "DL" gives 4 with digital still set, and
  // no letters give 8.
  int32_t cls = *digital ? 32 : 8;
  static const struct {
    char letter;
    int32_t cls;
  } order[] = {{'L', 4}, {'N', 8}, {'R', 16}, {'X', 32}, {'U', 64}};
  for (const auto& o : order)
    if (strchr(letters, o.letter)) return o.cls;
  return cls;
}

// The kind's pictures and terminals, then up to 16 overlays while the file
// has data left. 0 when the file is missing or damaged.
bool read_symbol(ExtCompType* t, const char* file) {
  FILE* s = res_open(file);
  if (!s) return false;
  bool ok = read_part_icons(s, &t->kind) == PA_OK;
  long size = res_size(s);
  for (int i = 0; ok && i < EXT_OVERLAYS; ++i) {
    long here = ftell(s);
    // Reaching the end of the file here is normal, as overlays are optional; ok stays true and the
    // unused slots stay NULL.
    if (here < 0 || here >= size) break;
    if (!(t->overlays[i] = b_load(s))) break;  // a damaged tail: no more overlays
  }
  res_close(s);
  return ok;
}

// The subcircuit of "%s.mac": its first record must be a subcircuit
// definition.
Element* read_mac_file(const char* type_name) {
  std::string name = std::string(type_name) + ".mac";
  FILE* s = res_open(name.c_str());
  if (!s) return nullptr;
  Element* e = nullptr;
  // The record letter is consumed by this read, so it is passed on to read_element_record as 'F'.
  if (read_record_letter(s) == 'F') {
    Area* library =
        app_services.first_library_window ? app_services.first_library_window() : nullptr;
    if (!read_element_record(library, s, 'F', &e, 1, CIRCUIT_FORM_PLAIN)) e = nullptr;
  }
  res_close(s);
  return e;
}

void share_digital(ExtCompType* t) {
  if (!g_digital) {
    // The first digital type loads "Digital.mod" and becomes the lender. Later ones copy its
    // pointers only, so its rows must live as long as the borrowers.
    read_mod_file(t, "Digital");
    g_digital = t;
  } else if (g_digital != t) {
    t->params = g_digital->params;
    t->default_model = g_digital->default_model;
    t->default_values = g_digital->default_values;
  }
  // Set last, because read_mod_file may have stored a kind number from the file.
  t->kind.kind = KIND_EXT_DIGITAL;
}

}  // namespace

ExtCompType* ext_types() { return g_types; }

ExtCompType* define_ext_type(const char* display_name, const char* type_name,
                             const char* symbol_file, const char* reserved, const char* definition,
                             int32_t flags, const char* data, const char* letters,
                             int duplicate_check) {
  if (!type_name || !type_name[0]) return nullptr;
  // The look-up ignores case and also tries chips, so "and2" is refused when "AND2" exists.
  if (duplicate_check && find_ext_type(type_name)) return nullptr;
  if (reserved && reserved[0]) {
    // Bad configuration text must not stop the program: the type is refused.
    ext_info_boxf("%s: the reserved text must be empty", type_name);
    return nullptr;
  }
  if (!letters) letters = "";
  auto* t = static_cast<ExtCompType*>(mem_alloc(sizeof(ExtCompType), "ExtCompType"));
  if (!t) return nullptr;
  // Must come before the first exit through free_type, which reads the pointers.
  memset(static_cast<void*>(t), 0, sizeof *t);
  t->params = no_params;
  bool digital = false;
  t->kind.flags = letter_class(letters, &digital);
  t->kind.live_hook = ext_comp_live_state;
  t->kind.bin = 0;
  t->kind.name = copy_text(display_name);
  t->type_name = copy_text(type_name);
  t->reserved = copy_text("");
  t->default_data = copy_text(data);
  if (!t->kind.name || !t->type_name || !t->reserved || !t->default_data ||
      !read_symbol(t, symbol_file ? symbol_file : "")) {
    free_type(t);
    return nullptr;
  }
  // Taken only after the symbol has loaded, so a refused type uses up no number: the first success
  // gets 1000, the next 1001. A ".mod" file read below may replace it.
  t->kind.kind = g_next_number++;
  const char* def_name = definition && definition[0] ? definition : type_name;
  t->def = find_ext_definition(def_name);
  t->messages = ext_current_messages();
  snprintf(t->ext_name, sizeof t->ext_name, "%s", ext_current_name());
  // A ".mac" file that is absent or unreadable leaves subcircuit NULL, and the type is still
  // defined.
  if (strchr(letters, 'S')) t->subcircuit = read_mac_file(type_name);
  if ((flags & EXT_INSTRUMENT) || strchr(letters, 'H')) flags |= EXT_HIDDEN;
  // The result is not checked: without a usable ".mod" file the type keeps its number and has no
  // parameters from it.
  if (strchr(letters, 'M')) read_mod_file(t, type_name);
  if (digital) {
    flags |= EXT_DIGITAL;
    share_digital(t);
  }
  t->flags = flags;
  // Appended in order of definition.
  ExtCompType** end = &g_types;
  while (*end) end = &(*end)->next;
  *end = t;
  t->parts_bin = ext_current_parts_bin();
  place_type_sample(t);
  return t;
}

ExtCompType* find_ext_type(const char* name) {
  if (!name) return nullptr;
  const char* colon = strchr(name, ':');
  const char* bare = colon ? colon + 1 : name;
  std::string prefix = colon ? std::string(name, size_t(colon - name)) : "";
  // ext_name holds at most 260 characters, so a longer prefix could match none.
  if (prefix.size() > 260) return nullptr;
  const bool any =
      !colon || strcasecmp(prefix.c_str(), "ext") == 0 || strcasecmp(prefix.c_str(), "chip") == 0;
  // The exact spelling first; then any case, as imported netlists write
  // the names ("Digital:AND2").
  for (auto same : {strcmp, strcasecmp})
    for (ExtCompType* t = g_types; t; t = t->next) {
      // The whole list is tried with strcmp before strcasecmp: with "and2" defined before "AND2",
      // the name "AND2" still finds the second.
      if (same(t->type_name, bare) != 0) continue;
      if (any || strcasecmp(prefix.c_str(), t->ext_name) == 0) return t;
    }
  return resolve_chip(name);
}

ExtCompType* ext_type_by_number(int number) {
  // Numbers need not be unique, since digital types share one and ".mod" files can name the same
  // kind; the earliest defined type wins.
  for (ExtCompType* t = g_types; t; t = t->next)
    if (t->kind.kind == number) return t;
  return nullptr;
}

PartKind* ext_type_part_row(int number) {
  ExtCompType* t = ext_type_by_number(number);
  if (!t) internal_error("unknown extension type", MOD, __LINE__);
  // Points into the type's own record, so it is valid only until ext_forget_types.
  return &t->kind;
}

const char* ext_type_name(int number) {
  // All digital types carry this number, so no single display name would fit it.
  if (number == KIND_EXT_DIGITAL) return "Digital";
  ExtCompType* t = ext_type_by_number(number);
  if (!t) internal_error("unknown extension type", MOD, __LINE__);
  return t->kind.name;
}

const ParamBlock* ext_type_param_row(int number) {
  ExtCompType* t = ext_type_by_number(number);
  if (!t) internal_error("unknown extension type", MOD, __LINE__);
  return &t->params;
}

int ext_type_label(char* out, int size, const ExtCompType* type) {
  int n = type->ext_name[0] ? snprintf(out, size_t(size), "%s:%s", type->ext_name, type->type_name)
                            : snprintf(out, size_t(size), "%s", type->type_name);
  // snprintf returns the length it needed, without the terminator: "ext:AND2" has 8 characters, so
  // size 8 gives 0 and size 9 gives 1.
  return n >= 0 && n < size;
}

void ext_forget_types() {
  while (ExtCompType* t = g_types) {
    g_types = t->next;
    if (t == g_digital) {
      // The others shared its rows: they go with it.
      t->owns_params = true;
    }
    free_type(t);
  }
  g_digital = nullptr;
  // Numbers start again at 1000, so one kept from before would name a different type.
  g_next_number = EXT_FIRST_NUMBER;
  ext_forget_bins();
}

namespace {

int32_t define_from_interface(int32_t flags, const char* display, const char* type,
                              const char* symbol, const char* reserved, const char* definition,
                              const char* data, const char* letters) {
  // The 1 turns on the duplicate check, so a library cannot define a name twice.
  return define_ext_type(display, type, symbol, reserved, definition, flags, data, letters, 1) ? 1
                                                                                               : 0;
}

}  // namespace

extern "C" VYR_EXPORT int32_t VyrDefineComp(const char* display, const char* type,
                                            const char* symbol, const char* reserved,
                                            const char* definition, const char* data,
                                            const char* letters) {
  return define_from_interface(EXT_COMPONENT, display, type, symbol, reserved, definition, data,
                               letters);
}

extern "C" VYR_EXPORT int32_t VyrDefineInst(const char* display, const char* type,
                                            const char* symbol, const char* reserved,
                                            const char* definition, const char* data,
                                            const char* letters) {
  // EXT_INSTRUMENT also makes define_ext_type add EXT_HIDDEN.
  return define_from_interface(EXT_INSTRUMENT, display, type, symbol, reserved, definition, data,
                               letters);
}
