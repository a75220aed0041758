// Extension component types: the kinds of part that extension libraries
// add, with their symbols, parameters, attached subcircuits and definition
// records; chips bins, whose packed definitions become types when first
// named; and the look-ups by name and number.
#pragma once
#include <cstdint>

#include "app/circuit/part_kinds.h"
#include "ext/include/vyrext.h"
#include "gprim/core/messages.h"

struct Area;
struct Bitmap;
struct Element;

constexpr int EXT_OVERLAYS = 16;
constexpr int EXT_TYPE_NAME_SIZE = 261;
constexpr int32_t EXT_FIRST_NUMBER = 1000;

// Type flags.
constexpr int32_t EXT_INSTRUMENT = 0x01;
constexpr int32_t EXT_DIGITAL = 0x02;
constexpr int32_t EXT_COMPONENT = 0x04;
constexpr int32_t EXT_HIDDEN = 0x10;

struct ExtCompType {  // tag "ExtCompType"
  ExtCompType* next;
  PartKind kind;  // name = the display name, kind = the type number
  ParamBlock params;  // size 0 when the type has none
  char* reserved;
  char* type_name;
  ExtCompDef* def;  // NULL when no record of its name was registered
  Bitmap* overlays[EXT_OVERLAYS];
  char ext_name[EXT_TYPE_NAME_SIZE];  // "" when no extension's files defined it
  int32_t flags;
  int32_t shelf_x;
  Area* parts_bin;
  char* default_data;
  Element* subcircuit;  // the ".mac" instance, or NULL
  MsgTable messages;
  char* default_model;
  double* default_values;  // params.count values, or NULL
  bool owns_params;  // digital types share the first one's
};

// Defines a type (duplicate_check 0: a name already known is defined
// again, as chips are). NULL when refused or when its files fail.
ExtCompType* define_ext_type(const char* display_name, const char* type_name,
                             const char* symbol_file, const char* reserved, const char* definition,
                             int32_t flags, const char* data, const char* letters,
                             int duplicate_check);
// "prefix:type" compares the prefix with the extension names ("ext:" and
// "chip:" are any); the type name in its own case first, then in any case;
// an unknown name is tried as a chip. NULL when none.
ExtCompType* find_ext_type(const char* name);
ExtCompType* ext_type_by_number(int number);
// The first type (in order of definition).
ExtCompType* ext_types();
// An internal error (module "extcomp") for an unknown number.
PartKind* ext_type_part_row(int number);
const char* ext_type_name(int number);
const ParamBlock* ext_type_param_row(int number);
// The saved name of a component's type ("extname:type" or "type"); 0 when
// out (size bytes) cannot hold it.
int ext_type_label(char* out, int size, const ExtCompType* type);

// Reads "%s.mod" of the type name into the type; 1, or 0 (with a box).
int read_mod_file(ExtCompType* type, const char* name);

// The packed chip definitions of the chips bin with that title.
struct ChipBin {  // tag "ChipBin"
  ChipBin* next;
  char* title;
  Area* parts_bin;
  MsgTable messages;
  char* ext_name;
  int32_t count, capacity;
  char** table;  // NULL-terminated
};
ChipBin* ext_chip_bins();

// Forgets every type and chips bin (the libraries that defined them are
// gone); components of the types must be gone first.
void ext_forget_types();
