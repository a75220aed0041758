// The ".mod" file of a type: its parameter count, optionally its kind
// number and default model, then one row per parameter.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "ext/host/ext_message.h"
#include "ext/types/ext_types.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/files/resource.h"
#include "gprim/misc/strings.h"

namespace {

// The unit-symbol message of a unit letter (0 for none) and the row flags
// it brings.
int32_t unit_symbol(char letter, uint8_t* flags) {
  static const struct {
    char letter;
    int32_t message;
  } units[] = {{'I', 338}, {'V', 344}, {'R', 341}, {'C', 326}, {'L', 329},
               {'W', 332}, {'F', 278}, {'T', 346}, {'P', 616}, {'K', 0},
               {'X', 0},   {'A', 335}, {'S', 635}, {'D', 636}, {'G', 489}};
  // The flags are set apart from the table: 'K' sets PF_KEY yet returns 0, the same result as an
  // unknown letter.
  if (letter == 'K') *flags |= PF_KEY;
  if (letter == 'P') *flags |= PF_PERCENT;
  for (const auto& u : units)
    if (u.letter == letter) return u.message;
  return 0;
}

uint8_t check_kind(const char* word, uint8_t* flags) {
  // One leading mark is stripped before the exact comparison: "+>0" sets PF_ALSO_IN_TEXT and gives
  // CHECK_POSITIVE. A word not in the table gives CHECK_NONE, not an error.
  if (*word == '+') {
    *flags |= PF_ALSO_IN_TEXT;
    ++word;
  } else if (*word == '#') {
    *flags |= PF_HIDDEN;
    ++word;
  }
  static const struct {
    const char* text;
    uint8_t check;
  } checks[] = {{"<1", CHECK_FRACTION},
                {">0", CHECK_POSITIVE},
                {">=0", CHECK_NON_NEGATIVE},
                {"<=0", CHECK_NON_POSITIVE}};
  for (const auto& c : checks)
    if (strcmp(word, c.text) == 0) return c.check;
  return CHECK_NONE;
}

// Registers the kind's model libraries from both model directories; an
// empty "default" library when there are none.
void register_kind_libraries(int kind) {
  char pattern[16];
  // Two digits are the minimum: kind 7 gives "*.M07", kind 123 gives "*.M123".
  snprintf(pattern, sizeof pattern, "*.M%02d", kind);
  for (int location = 0; location < 2; ++location) {
    DirSpec dir;
    if (!model_directory(location, &dir)) continue;
    ds_file* files = fs_list_files(&dir, pattern);
    for (ds_file* d = files; d; d = static_cast<ds_file*>(d->next)) {
      char name[FS_PATH_SIZE];
      snprintf(name, sizeof name, "%s", d->name);
      // Cuts at the first dot, so "a.b.M07" is registered as "a".
      if (char* dot = strchr(name, '.')) *dot = 0;
      if (valid_library_name(name)) register_model_library(name, location, kind);
    }
    l_free(files);
  }
  // Looks through all registered libraries, so one registered earlier for this kind also prevents
  // the empty default.
  for (ModelFile* f = model_libraries(); f; f = static_cast<ModelFile*>(f->next))
    if (f->kind == kind) return;
  create_model_library("default", kind);
}

struct ModHead {
  int count = 0;
  bool has_kind = false;
  int kind = 0;
  char model[64] = "";
};

bool read_head(FILE* s, ModHead* h) {
  if (fscanf(s, "%d", &h->count) != 1) return false;
  // Remembers the place after the count, because only trying to read a number tells "3 7 NAME"
  // from a "3" followed directly by rows.
  long here = ftell(s);
  int kind;
  if (fscanf(s, "%d", &kind) == 1) {
    if (fscanf(s, "%63s", h->model) != 1) return false;  // a kind without a model name
    h->has_kind = true;
    h->kind = kind;
    // A head with a kind needs at least one row; without a kind a count of 0 is accepted below.
    return h->count > 0 && kind >= 0;
  }
  // The first row's unit letter ends the attempt: read it again.
  clearerr(s);
  if (here < 0 || fseek(s, here, SEEK_SET) != 0) return false;
  return h->count >= 0;
}

}  // namespace

int read_mod_file(ExtCompType* type, const char* name) {
  std::string file = std::string(name) + ".mod";
  FILE* s = res_open(file.c_str());
  // A missing file returns 0 without a box. The type is written to only after every row has been
  // read, so a failure leaves it as it was.
  if (!s) return 0;
  ModHead head;
  if (!read_head(s, &head) || head.count > MODEL_PARAM_MAX) {
    res_close(s);
    ext_info_boxf("<error: line 1 of `%s'>", name);
    return 0;
  }
  const int n = head.count;
  // Asks for at least one element, so that NULL can only mean lack of memory.
  auto* values = static_cast<double*>(mem_alloc(unsigned(sizeof(double) * (n ? n : 1)), "def"));
  auto* rows = static_cast<ParamRow*>(mem_alloc(unsigned(sizeof(ParamRow) * (n ? n : 1)), "Param"));
  char* model = nullptr;
  if (head.has_kind) {
    size_t len = strlen(head.model) + 1;
    if ((model = static_cast<char*>(mem_alloc(unsigned(len), "def"))))
      memcpy(model, head.model, len);
  }
  if (!values || !rows || (head.has_kind && !model)) {
    mem_free(values);
    mem_free(rows);
    mem_free(model);
    res_close(s);
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    char unit[2], check[9];
    int offset, lowest, highest, unit_name, label;
    double value;
    // The widths 1 and 8 match unit[2] and check[9] with their terminators; all eight fields must
    // convert.
    if (fscanf(s, "%1s %d %d %d %8s %d %d %lf", unit, &offset, &lowest, &highest, check, &unit_name,
               &label, &value) != 8) {
      mem_free(values);
      mem_free(rows);
      mem_free(model);
      res_close(s);
      ext_info_boxf("<error: line %d in `%s'>", i + 2, file.c_str());
      return 0;
    }
    ParamRow& r = rows[i];
    // Clears the row first, since unit_symbol and check_kind only add bits to its flags.
    r = ParamRow{};
    r.unit_symbol = unit_symbol(unit[0], &r.flags);
    r.base = offset;
    r.lowest = lowest;
    r.highest = highest;
    r.check = check_kind(check, &r.flags);
    r.unit_name = unit_name;
    r.label = label;
    values[i] = value;
  }
  res_close(s);
  // model is NULL here, because read_head refuses a kind with no rows.
  if (n == 0) {
    // No rows: no parameters (and no model).
    mem_free(rows);
    mem_free(values);
    rows = nullptr;
    values = nullptr;
  }
  type->owns_params = true;
  // The size grows by 8 per parameter: three rows give 25 + 24 = 49.
  type->params = n > 0 ? ParamBlock{25 + 8 * n, n, rows} : no_params;
  type->default_values = values;
  if (head.has_kind) {
    // Replaces the number define_ext_type gave, so types whose files name the same kind share it
    // and its model libraries.
    type->kind.kind = head.kind;
    type->default_model = model;
    register_kind_libraries(head.kind);
  }
  return 1;
}
