// Model records: allocation, use counts, values and references.
#include "app/models/model_record.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "app/models/model_library.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"

namespace {

ExtKindParamsSource g_ext_params = nullptr;
char g_detail[400];

constexpr double kPrefixScale[9] = {1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e6, 1e9, 1e12};

// p is a stored prefix plus the row's base, so two indexes that each fit the table can leave it
// together: 3 + 2 = 5 gives 1e15 from pow. Inside the table, p = -2 picks entry 2, 1e-6.
double prefix_scale(int p) {
  if (p >= -4 && p <= 4) return kPrefixScale[p + 4];
  // A prefix index from a file outside the table's range.
  return std::pow(1000.0, p);
}

}  // namespace

// Cuts the text at 399 characters and replaces the previous one. model_error_detail() returns this
// same buffer, so its result must not be passed back in as an argument.
void set_model_error_detail(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(g_detail, sizeof g_detail, format, ap);
  va_end(ap);
}

const char* model_error_detail() { return g_detail; }

void set_ext_kind_params_source(ExtKindParamsSource source) { g_ext_params = source; }

const ParamBlock* get_kind_params(int kind) {
  const ParamBlock* block = nullptr;
  if (const PartKindInfo* k = builtin_kind(kind)) block = &k->params;
  else if (kind >= KIND_EXT_FIRST && g_ext_params) block = g_ext_params(kind);
  if (!block || block->size <= 0 || block->count < 0) return nullptr;
  return block;
}

// Returns the larger of the two counts, so a parameter row's index stays inside the arrays: size
// 105 gives (105 - 25) / 8 = 10 entries for 8 parameters, while size 57 gives 4 and is raised to a
// count of 6.
int model_value_room(int kind) {
  const ParamBlock* block = get_kind_params(kind);
  if (!block) return 0;
  // The record size counts a 25-byte header and 8 bytes per stored value;
  // some kinds keep room for more values than they have parameters.
  int room = (block->size - 25) / 8;
  return room > block->count ? room : block->count;
}

ModelRec* create_model(int kind, const ModelRec* templ, int library, const char* name) {
  const ParamBlock* block = get_kind_params(kind);
  if (!block) {
    set_model_error_detail("kind %d has no model", kind);
    return nullptr;
  }
  if (block->count > MODEL_PARAM_MAX) {
    set_model_error_detail("kind %d has more than %d parameters", kind, MODEL_PARAM_MAX);
    return nullptr;
  }
  if (!name) name = "";
  // A library prefix in the name overrides the library argument. "bip:Q1" looks for library "bip"
  // of this kind, creates it when the list has none, and goes on with "Q1"; the length limit below
  // then applies to the bare name.
  if (const char* colon = std::strchr(name, ':')) {
    // The library named on the name itself.
    char lib[262];
    size_t n = (size_t)(colon - name);
    if (n >= sizeof lib) {
      set_model_error_detail("library name too long");
      return nullptr;
    }
    std::memcpy(lib, name, n);
    lib[n] = 0;
    library = -1;
    for (ModelFile* f = model_libraries(); f; f = static_cast<ModelFile*>(f->next))
      if (f->kind == kind && std::strcmp(f->name, lib) == 0) library = f->index;
    if (library < 0) {
      ModelFile* f = create_model_library(lib, kind);
      if (!f) return nullptr;
      f->modified = 1;
      library = f->index;
    }
    name = colon + 1;
  }
  if (std::strlen(name) > (size_t)MODEL_NAME_MAX) {
    set_model_error_detail("model name \"%.40s\" longer than %d characters", name, MODEL_NAME_MAX);
    return nullptr;
  }
  if (library < 0) library = default_model_library(kind);
  ModelFile* lib = library >= 0 ? model_library(library) : nullptr;
  // An unnamed model with an unknown index raises no error here. Like a model of a kind without a
  // default library, it ends with library -1 and in no list.
  if (library >= 0 && !lib && name[0]) internal_error("", "model", __LINE__);
  // Every model of a library, named or not, joins a loaded list: one
  // appended before the load would be read in among the file's models.
  if (lib && !load_model_library(lib)) {
    set_model_error_detail("model library %s cannot be read", lib->name);
    return nullptr;
  }
  int room = model_value_room(kind);
  // The values sit directly behind the record, and the prefixes behind the info, so free_model
  // releases each pair with one mem_free and the arrays cannot be resized on their own.
  auto* m = static_cast<ModelRec*>(
      mem_alloc((unsigned)(sizeof(ModelRec) + sizeof(double) * room), "ModelRec"));
  auto* info = static_cast<ModelInfo*>(
      mem_alloc((unsigned)(sizeof(ModelInfo) + sizeof(int32_t) * room), "ModelInfo"));
  char* text = static_cast<char*>(mem_alloc(MODEL_NAME_MAX + 1, "ModelName"));
  if (!m || !info || !text) {
    mem_free(m);
    mem_free(info);
    mem_free(text);
    set_model_error_detail("out of memory");
    return nullptr;
  }
  m->cls = nullptr;
  m->next = nullptr;
  m->kind = kind;
  m->name = text;
  std::strcpy(m->name, name);
  m->written = 0;
  m->library = lib ? library : -1;
  m->info = info;
  m->values = reinterpret_cast<double*>(m + 1);
  // The count starts at zero, so whoever keeps the model calls use_model; until then
  // delete_model_if_unused would free it.
  info->uses = 0;
  info->prefix = reinterpret_cast<int32_t*>(info + 1);
  if (templ) {
    copy_model_values(m, templ, kind);
  } else {
    // A model without a template starts at zero, with the rows where a
    // stored zero means 0.75 holding 0.75, as a read model holds them; else
    // its first save writes zeros that read back as 0.75.
    for (int i = 0; i < room; i++) {
      m->values[i] = 0.0;
      info->prefix[i] = 0;
    }
    for (int i = 0; i < block->count && i < room; i++)
      if (block->rows[i].flags & PF_ZERO_IS_075) m->values[i] = 0.75;
  }
  if (lib) lib->models = static_cast<ModelRec*>(l_append(lib->models, m));
  return m;
}

void use_model(ModelRec* model) {
  if (model) ++model->info->uses;
}

// A named model stays in its library at zero uses. An unnamed one may be gone after this call, so
// the caller must drop its pointer.
void release_model(ModelRec* model) {
  if (!model) return;
  if (model->info->uses > 0) --model->info->uses;
  if (model->info->uses == 0 && !model->name[0]) free_model(model);
}

// Does not look at the use count: components or aliases still holding the model would be left with
// a dangling pointer.
void free_model(ModelRec* model) {
  if (!model) return;
  if (ModelFile* lib = model_library(model->library)) {
    for (ListNode* n = lib->models; n; n = n->next)
      if (n == model) {
        lib->models = static_cast<ModelRec*>(l_delete(lib->models, model));
        break;
      }
  }
  mem_free(model->name);
  mem_free(model->info);
  mem_free(model);
}

int delete_model_if_unused(ModelRec* model) {
  if (!model || model->info->uses != 0) return 0;
  // Marked before the free, since the library index is read from the model.
  if (ModelFile* lib = model_library(model->library)) lib->modified = 1;
  free_model(model);
  return 1;
}

// kind must be the destination's, because its room bounds the writes. With room for 6 and a source
// of 10 entries the first 6 are copied; with 10 and 6 the last 4 keep what they held.
void copy_model_values(ModelRec* destination, const ModelRec* source, int kind) {
  int room = model_value_room(kind);
  int have = model_value_room(source->kind);
  int n = room < have ? room : have;
  for (int i = 0; i < n; ++i) {
    destination->values[i] = source->values[i];
    destination->info->prefix[i] = source->info->prefix[i];
  }
}

// A stored 4.7 with prefix 1 on a row of base -2 gives 4.7 x 1000^-1 = 0.0047. A null model or an
// index outside the rows gives 0.0, which looks the same as a stored zero.
double get_param_value(const ModelRec* model, int i) {
  const ParamBlock* block = model ? get_kind_params(model->kind) : nullptr;
  if (!block || i < 0 || i >= block->count) return 0.0;
  return model->values[i] * prefix_scale(model->info->prefix[i] + block->rows[i].base);
}

int model_device_values(const ModelRec* model, double* si, double* raw, int max) {
  const ParamBlock* block = model ? get_kind_params(model->kind) : nullptr;
  if (!block) return 0;
  int n = block->count < max ? block->count : max;
  for (int i = 0; i < n; ++i) {
    if (si) si[i] = get_param_value(model, i);
    if (raw) raw[i] = model->values[i];
  }
  return n;
}

// A kind without a parameter block counts as zero, and entries beyond the parameter count are
// ignored.
int model_values_zero(const ModelRec* model) {
  const ParamBlock* block = get_kind_params(model->kind);
  for (int i = 0; block && i < block->count; ++i)
    if (model->values[i] != 0.0) return 0;
  return 1;
}

void format_model_ref(const ModelRec* model, char* out) {
  out[0] = 0;
  if (!model || !model->name[0]) return;
  const ModelFile* lib = model_library(model->library);
  // The longest text, 260 characters of library name, a colon and 14 of model name, is 275 and
  // fits.
  if (lib && model->library != default_model_library(model->kind))
    std::snprintf(out, MODEL_REF_MAX + 1, "%s:%s", lib->name, model->name);
  else std::snprintf(out, MODEL_REF_MAX + 1, "%s", model->name);
}

int write_model_ref(FILE* stream, const ModelRec* model) {
  char ref[MODEL_REF_MAX + 1];
  format_model_ref(model, ref);
  return std::fprintf(stream, "\"%s\"", ref) > 0;
}
