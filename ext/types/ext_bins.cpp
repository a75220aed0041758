// Parts bins and chips bins of the extension types.
#include "ext/types/ext_bins.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/circuit/app_services.h"
#include "ext/host/ext_message.h"
#include "ext/host/ext_state.h"
#include "ext/types/ext_comp.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "instruments/instrument.h"
#include "gprim/core/memory.h"
#include "gprim/misc/strings.h"

namespace {

// Chooses the parts bin that new types go to, and stores chips as packed texts until one is asked
// for by name. VyrSetPartsBin and VyrSetChipsBin set the current bins, and VyrDefineChip appends
// to the current chips bin. Later resolve_chip turns a matching record into a type, with the
// context saved in its bin made current for the definition. The chips bins own their texts until
// ext_forget_bins.
Area* g_parts_bin = nullptr;
ChipBin* g_chip_bins = nullptr;
ChipBin* g_current_chips = nullptr;

Area* first_bin() {
  return app_services.first_parts_bin ? app_services.first_parts_bin() : nullptr;
}

// A title of digits and '-' only is the number of a program message.
std::string bin_title(const char* title) {
  // A title of "-12" asks for message -12; when the program gives no text for it, the digits
  // themselves stay the title.
  if (title[0] && strspn(title, "0123456789-") == strlen(title) && app_services.program_message)
    if (const char* text = app_services.program_message(atoi(title))) return text;
  return title;
}

Area* select_bin(const char* title) {
  if (!title) title = "";
  std::string t = bin_title(title);
  // A null or empty title leaves no parts bin current, and so does a host without the lookup
  // service.
  g_parts_bin = t.empty() || !app_services.parts_bin_by_title
                    ? nullptr
                    : app_services.parts_bin_by_title(t.c_str(), 1);
  return g_parts_bin;
}

// The seven texts of a packed definition, in their packed order.
const char* packed_field(const char* packed, int index) {
  // Each step passes one text and its terminator: with "ab" as the first text, index 1 starts at
  // offset 3. The index must stay within 0 to 6.
  for (int i = 0; i < index; ++i) packed += strlen(packed) + 1;
  return packed;
}

}  // namespace

Area* ext_current_parts_bin() { return g_parts_bin; }

ChipBin* ext_chip_bins() { return g_chip_bins; }

void place_type_sample(ExtCompType* t) {
  // This holds for instruments too: one whose type has no bin, or the first bin, is not put on the
  // shelf here.
  if (!t->parts_bin || t->parts_bin == first_bin()) return;
  if (t->flags & EXT_INSTRUMENT) {
    Area* shelf = instrument_shelf();
    if (!shelf) return;
    Element* e = create_ext_comp_of(t, shelf, ext_shelf_position(), 21, 0);
    if (!e) return;
    // Set before shelve_ext_instrument, which moves the component to this position now and
    // whenever it returns to the shelf.
    t->shelf_x = e->rect.x;
    // Neighbours overlap by 2: after an icon at 100 that is 40 wide, the next one starts at 138.
    ext_advance_shelf(e->rect.w - 2);
    shelve_ext_instrument(static_cast<ExtComp*>(e));  // shown unless restricted
    t->parts_bin = nullptr;  // an instrument has no bin
    return;
  }
  if (!app_services.add_bin_sample) return;
  if (Element* e = create_ext_comp_of(t, t->parts_bin, 0, 0, 0))
    app_services.add_bin_sample(t->parts_bin, e);
}

int bin_unplaced_ext_types() {
  Area* bin = first_bin();
  if (!bin || !app_services.add_bin_sample) return 0;
  int placed = 0;
  for (ExtCompType* t = ext_types(); t; t = t->next) {
    if ((t->flags & EXT_INSTRUMENT) || t->parts_bin) continue;
    if (Element* e = create_ext_comp_of(t, bin, 0, 0, 0)) {
      // Marks the type as placed, so a later call makes no second sample; a type whose sample
      // failed stays open for another try.
      t->parts_bin = bin;
      app_services.add_bin_sample(bin, e);
      placed = 1;
    }
  }
  return placed;
}

ExtCompType* resolve_chip(const char* name) {
  const char* colon = strchr(name, ':');
  // The prefix is matched in any case, the name exactly: "CHIP:7400" looks for "7400", while
  // another prefix gives NULL.
  if (colon && strncasecmp(name, "chip:", 5) != 0) return nullptr;
  const char* bare = colon ? colon + 1 : name;
  for (ChipBin* bin = g_chip_bins; bin; bin = bin->next) {
    for (int i = 0; i < bin->count; ++i) {
      const char* p = bin->table[i];
      if (strcmp(packed_field(p, 0), bare) != 0) continue;
      // Defined with its bin's parts bin, messages and extension current.
      Area* old_bin = g_parts_bin;
      MsgTable old_messages = ext_current_messages();
      // Copied as text, not kept as a pointer, because the current name is set anew before this
      // one is restored.
      std::string old_name = ext_current_name();
      g_parts_bin = bin->parts_bin;
      ext_set_current_messages(bin->messages);
      ext_set_current_name(bin->ext_name ? bin->ext_name : "");
      // The record begins with the type name, which the search compares, so fields 1 and 0 are
      // swapped to pass the display text first.
      ExtCompType* t = define_ext_type(packed_field(p, 1), packed_field(p, 0), packed_field(p, 2),
                                       packed_field(p, 3), packed_field(p, 4), EXT_COMPONENT,
                                       packed_field(p, 5), packed_field(p, 6), 0);
      g_parts_bin = old_bin;
      ext_set_current_messages(old_messages);
      ext_set_current_name(old_name.c_str());
      return t;
    }
  }
  return nullptr;
}

void ext_forget_bins() {
  while (ChipBin* b = g_chip_bins) {
    g_chip_bins = b->next;
    for (int i = 0; i < b->count; ++i) mem_free(b->table[i]);
    mem_free(b->table);
    mem_free(b->title);
    mem_free(b->ext_name);
    mem_free(b);
  }
  // It pointed into the list just freed; VyrDefineChip takes NULL here as having no chips bin.
  g_current_chips = nullptr;
  g_parts_bin = nullptr;
}

extern "C" VYR_EXPORT void* VyrSetPartsBin(const char* title) { return select_bin(title); }

extern "C" VYR_EXPORT void* VyrSetChipsBin(const char* title) {
  // Finds the last bin, which the new one is linked behind. It is also the result, so the first
  // call returns NULL even when it succeeds.
  ChipBin* previous = g_chip_bins;
  while (previous && previous->next) previous = previous->next;
  Area* parts = select_bin(title);
  auto* b = static_cast<ChipBin*>(mem_alloc(sizeof(ChipBin), "ChipBin"));
  if (!b) return previous;
  memset(static_cast<void*>(b), 0, sizeof *b);
  b->title = strdup(bin_title(title ? title : "").c_str());
  // An unknown title sends the chips to the first parts bin, though the current parts bin for
  // ordinary types stays NULL.
  b->parts_bin = parts ? parts : first_bin();
  // Messages and extension name are saved now because a chip is defined only on first use, when
  // another extension may be current.
  b->messages = ext_current_messages();
  if (ext_current_name()[0]) b->ext_name = strdup(ext_current_name());
  b->capacity = 16;
  b->table = static_cast<char**>(mem_alloc(sizeof(char*) * 16, "ChipBin"));
  if (!b->title || !b->table) {
    mem_free(b->title);
    mem_free(b->table);
    mem_free(b->ext_name);
    mem_free(b);
    return previous;
  }
  b->table[0] = nullptr;
  if (previous) previous->next = b;
  else g_chip_bins = b;
  g_current_chips = b;
  return previous;
}

extern "C" VYR_EXPORT int32_t VyrDefineChip(const char* display, const char* type,
                                            const char* symbol, const char* reserved,
                                            const char* definition, const char* data,
                                            const char* letters) {
  ChipBin* b = g_current_chips;
  if (!b) {
    // A configuration file can say this: it must not stop the program.
    ext_info_box("VyrDefineChip: no chips bin");
    return 0;
  }
  const char* texts[7] = {type, display, symbol, reserved, definition, data, letters};
  size_t size = 0;
  for (const char*& t : texts) {
    // The loop variable is a reference, so the copying loop below also sees "" in place of NULL.
    // Texts "7400" and "Quad" with five empty ones need 5 + 5 + 5 = 15 bytes.
    if (!t) t = "";
    size += strlen(t) + 1;
  }
  auto* packed = static_cast<char*>(mem_alloc(unsigned(size), "VyrDefineChip"));
  if (!packed) return 0;
  char* p = packed;
  for (const char* t : texts) {
    size_t n = strlen(t) + 1;
    memcpy(p, t, n);
    p += n;
  }
  // One slot stays free for the closing NULL: a table of 16 grows to 32 when the sixteenth chip
  // arrives, at count 15. A failed growth leaves the old table as it was.
  if (b->count >= b->capacity - 1) {
    auto* grown =
        static_cast<char**>(mem_alloc(sizeof(char*) * unsigned(b->capacity * 2), "ChipBin"));
    if (!grown) {
      mem_free(packed);
      return 0;
    }
    memcpy(grown, b->table, sizeof(char*) * unsigned(b->count));
    mem_free(b->table);
    b->table = grown;
    b->capacity *= 2;
  }
  b->table[b->count++] = packed;
  b->table[b->count] = nullptr;
  return 1;
}

// Gives the bin's own table, which a later VyrDefineChip may replace, so fetch it again after
// defining chips. A bin titled by message number is found by the message's text.
extern "C" VYR_EXPORT char** VyrGetChipsTable(const char* title) {
  for (ChipBin* b = g_chip_bins; b; b = b->next)
    if (title && strcmp(b->title, title) == 0) return b->table;
  return nullptr;
}
