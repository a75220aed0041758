// Model libraries: one per library name and component kind, each a file
// "<name>.M<kind>" in the user's model directory (location 0) or in the
// program's "models" directory (location 1), plain P records or in the
// encoded form. Circuits carry copies of the named models they use as P
// records; when a copy disagrees with the library, the user decides.
//
// Library names come from files and name files: only plain names are
// taken (no '/', '\', ':' or control characters, not "." or "..", at most
// MODEL_LIBRARY_NAME_MAX characters), so a library is always a file inside
// its model directory.
#pragma once
#include <cstdint>
#include <cstdio>

#include "app/models/model_record.h"
#include "gprim/files/filespec.h"

constexpr int MODEL_LIBRARY_NAME_MAX = 250;
constexpr char MODEL_FILE_HEADER[] = "Corvalin Circuit Desk Model File V4.01";
constexpr int MODEL_FILE_HEADER_MATCH = 35;  // characters that identify the encoded form

struct ModelFile : ListNode {
  char name[261];
  ModelRec* models;  // its model list
  int32_t modified;  // the library differs from its file
  int32_t index;  // its position in the library list
  int32_t loaded;  // its file has been read
  int32_t list_open;  // a model list of it is being shown
  int32_t location;  // 0 the user model directory, 1 the program's "models" directory
  int32_t in_memory;  // no file exists yet
  int32_t from_circuit;  // created while reading a circuit: saved at the end of that read
  int32_t kind;
  int32_t discard;  // the user declined to save it: its unused models are dropped
};

// A reference of the circuit redirected to another model (newest first).
struct ModelAlias : ListNode {
  char library[261];
  char model[15];
  int32_t kind;
  ModelRec* target;  // holds one use
};

// The library list and the default library of each built-in kind.
ModelFile* model_libraries();
ModelFile* model_library(int index);  // NULL when none has that index
int default_model_library(int kind);  // -1 when the kind has none
int valid_library_name(const char* name);
// The directory of a location: 1 the program's "models"; 0 the user's: the
// Config directory, else the program's "models" when it may be written,
// else $XDG_DATA_HOME (or ~/.local/share) /wvyr32.
int model_directory(int location, DirSpec* out);
// The file of a library in the directory of its location (or location 0).
int model_library_spec(const ModelFile* library, int location, FileSpec* out);

// Resolves a component's reference ("library:name", "name" or "").
ModelRec* find_model(int kind, const char* reference);
int find_library_model(int kind, int library, const char* name, ModelRec** out);
void mark_library_modified(ModelRec* model);

// NULL-terminated arrays (tag "mlist"); free_model_list frees either and
// clears the library's list-open flag.
ModelRec** list_library_models(ModelRec* current, int kind, int library, int* position);
ModelFile** list_kind_libraries(ModelRec* model, int kind, int* position, int* library);
void free_model_list(void* list, int library);

ModelFile* create_model_library(const char* name, int kind);
int register_model_library(const char* name, int location, int kind);
void register_model_libraries();

// The answer to a P record that differs from the library's model of the
// same name. The hook fills library (answer 3) or new_name (answer 4).
enum ModelConflictAnswer {
  MODEL_USE_LIBRARY = 1,  // use the library's model
  MODEL_USE_CIRCUIT = 2,  // replace the library's values with the circuit's
  MODEL_OTHER_LIBRARY = 3,  // look in another library of the kind
  MODEL_RENAME = 4,  // keep the circuit's values under a new name
  MODEL_ABORT = 5,  // abandon the read
};
struct ModelConflict {
  int kind;
  const char* model;  // the model's name
  const char* library;  // the library's name
  int new_library;  // out, answer 3: the chosen library (-1: none chosen)
  char new_name[64];  // out, answer 4: the name entered ("" : cancelled)
};
typedef int (*ModelConflictHook)(ModelConflict* question);
// Without a hook the library's model is used (the question's default).
ModelConflictHook set_model_conflict_hook(ModelConflictHook hook);

// A P record, the stream standing after the letter P: 1 read, 0 when the
// record is malformed (model_error_detail() says why) or the user aborted.
int read_p_record(FILE* stream, int ask, int library, const char* file_library);
// One model as a P record (marks it written); the whole circuit's P records
// are written by the record layer, which walks its components.
int write_p_record(FILE* stream, ModelRec* model, int bare_name);
void clear_written_marks();

int load_model_library(ModelFile* library);
int save_model_library(ModelFile* library);
int save_model_libraries(int title, int discard);
void discard_marked_libraries();

// Around a circuit read. commit_circuit_models releases the aliases, lets
// the circuit's own hook turn the named models of value kinds into private
// copies (the component walk), gives AC source models without a frequency
// the function generator's, frees the named models of value kinds and saves
// the libraries created while reading.
void begin_circuit_models();
int commit_circuit_models(int form);
typedef void (*CircuitModelsHook)(int form);
void set_circuit_models_hook(CircuitModelsHook hook);
// The function generator's frequency: stored mantissa x 0.1 and prefix; 0
// when there is no generator.
typedef int (*GeneratorFrequencySource)(double* value, int* prefix);
void set_generator_frequency_source(GeneratorFrequencySource source);

// The alias list and the current file-library name (for the record layer
// and tests).
ModelAlias* model_aliases();
const char* file_library_name();
// Frees every library, model and alias (end of the program and tests).
void reset_model_libraries();
