// Device models: the block of parameter values a component gives the
// simulator. A model is either a component's own unnamed block of values or
// a named model of a model library (app/model_library.h), shared by every
// component that names it.
#pragma once
#include <cstdint>
#include <cstdio>

#include "app/circuit/part_kinds.h"
#include "gprim/core/object.h"

constexpr int MODEL_NAME_MAX = 14;  // characters of a model name
constexpr int MODEL_PARAM_MAX = 64;  // parameters of a kind at most
constexpr int MODEL_REF_MAX = 276;  // characters of a reference "library:name"

// Use count and one unit-prefix index per parameter (-4..4: 1000^index).
struct ModelInfo {
  int32_t uses;  // components (and alias records) holding the model
  int32_t* prefix;  // the kind's parameter count entries, in the same block
};

// A plain record (class word 0): the list node links the models of one
// library.
struct ModelRec : ListNode {
  int32_t kind;  // CompNum
  char* name;  // own text of at most 14 characters; "" = a component's private values
  uint8_t written;  // written in the current save
  int32_t library;  // index of its ModelFile, -1 for none
  ModelInfo* info;
  double* values;  // one per parameter row, in the same block
};

// The parameter block of a kind: built-in kinds from the kind table,
// extension kinds from the source the extension host installs. NULL when the
// kind has no parameters.
const ParamBlock* get_kind_params(int kind);
typedef const ParamBlock* (*ExtKindParamsSource)(int kind);
void set_ext_kind_params_source(ExtKindParamsSource source);
// Stored values a kind's model holds (at least its parameter count).
int model_value_room(int kind);

// A new model of the kind with values and prefixes copied from template
// (all zero without one). A name "library:model" names its library; a
// library index of -1 means the kind's default library. The model is put
// at the end of its library's list, which is loaded first. NULL (nothing left
// behind) when the kind has no parameters, the name is too long, memory runs
// out or the library cannot be loaded; model_error_detail() says why.
ModelRec* create_model(int kind, const ModelRec* templ, int library, const char* name);
void use_model(ModelRec* model);
// Takes one use away (never below 0); an unnamed model is freed at 0.
void release_model(ModelRec* model);
// Unlinks the model from its library and frees it.
void free_model(ModelRec* model);
// 0 while the model is used; else marks its library modified, frees it, 1.
int delete_model_if_unused(ModelRec* model);

// The kind's stored values and prefix indexes from source to destination.
void copy_model_values(ModelRec* destination, const ModelRec* source, int kind);
// The SI value of parameter i: value x 1000^(prefix + the row's base).
double get_param_value(const ModelRec* model, int i);
// The values the device builder hands to the engine: SI values and stored
// values of every parameter. Returns the count (at most max).
int model_device_values(const ModelRec* model, double* si, double* raw, int max);
// 1 when every stored value of the kind is 0.
int model_values_zero(const ModelRec* model);

// "library:name", or the bare name for a model of its kind's default
// library; "" for NULL or an unnamed model. out holds MODEL_REF_MAX + 1.
void format_model_ref(const ModelRec* model, char* out);
// The reference between double quotes.
int write_model_ref(FILE* stream, const ModelRec* model);

// Why the last model operation failed (a file's damage, a bad name).
const char* model_error_detail();
void set_model_error_detail(const char* format, ...) __attribute__((format(printf, 1, 2)));
