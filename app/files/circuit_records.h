// The record layer of circuit, library and subcircuit texts: one upper-case
// letter per record, fields separated by spaces, CR LF at the end. This
// module reads a text record by record and hands each letter to its owner,
// writes a window's records in their fixed order, and owns the records that
// belong to no single element: E (version), B (library reference), R
// (analysis options), S (restrictions), Z (window geometry), O (instrument
// faces) and $ (end of a window).
//
// Records whose owner is not installed (the simulation driver and the tools
// install only the owners they need) are kept as read and written back
// unchanged in their places (app/files/kept_records.h), so that no file
// loses data. Element records of such owners (I, M, N) stand in the window
// as hidden placeholders, so that the wires of the file keep joining the
// parts they name. The program installs an owner for every record.
#pragma once
#include <string>
#include <cstdint>
#include <cstdio>

#include "app/files/circuit_file.h"
#include "gprim/files/filespec.h"

struct Area;
struct Element;

// Limits on what a text may hold.
constexpr int RECORD_LINE_MAX = 65536;  // characters of one record line
constexpr int RECORD_BLOCK_MAX = 16 << 20;  // bytes of a kept block (an F body, the library block)
constexpr int RECORD_NESTING_MAX = 64;  // definitions inside definitions
constexpr int RECORD_ELEMENTS_MAX = 100000;  // element records of one window
constexpr int RECORD_DETAIL_MAX = 512;  // characters of a read-error detail

// The version the program writes, and the highest it reads (a x 100 + b x 10 + c).
constexpr char CIRCUIT_VERSION_RECORD[] = "E 3 0 0 A";
constexpr int CIRCUIT_VERSION_MAX = 300;

// ---- The circuit workspace ----------------------------------------------------
// The window whose records are the circuit's (options, restrictions,
// instruments, description, geometry and faces are written and read only
// for it). Set by whoever owns the circuit window; NULL: none.
void set_circuit_workspace(Area* window);
Area* get_circuit_workspace();
// The workspace the commands act on: the editor's current one, else the
// circuit workspace.
Area* current_circuit_area();

// ---- Lexical layer -----------------------------------------------------------
// The next record letter ('A'..'Z' or '$'); everything else before it is
// skipped. 0 at the end of the stream.
int read_record_letter(FILE* stream);
// Skips up to and including the next CR or LF (a CR LF pair as one).
void skip_line(FILE* stream);

// ---- Reading -----------------------------------------------------------------
// Tells the model layer that a circuit read begins, reads the records,
// then commits the circuit's models. 1 on success.
int ReadCircuitBody(Area* window, FILE* stream, const FileSpec* spec, int form);
// The record loop up to "$" or the end of the stream. On failure, when the
// window is the circuit workspace, message 34 is shown with the detail line.
int read_records(Area* window, FILE* stream, const FileSpec* spec, int form);
// One element record (C, X, I, M, N, F; the letter already read). With
// place 0 a C or X record is skipped (result 1, no element). 1 with the
// element in *out (NULL when the record makes none), 0 when the record is bad.
int read_element_record(Area* window, FILE* stream, int letter, Element** out, int place, int form);
// Reads ahead the P records of the current level (not those inside a B
// block or an F body) and returns to where it started; 0 when a P record
// fails (the stream is back at the start all the same).
int prescan_models(FILE* stream, int ask, int library, const char* library_name);
// A detail line shown under message 34 (copied; NULL clears it).
void set_read_error_detail(const char* text);
const char* read_error_detail();

// The CircuitBodyReader and CircuitBodyWriter of the container
// (app/circuit_file.h); ctx is the window.
int circuit_body_reader(FILE* stream, const FileSpec* spec, int form, void* window);
int circuit_body_writer(FILE* stream, void* window);

// ---- Writing -----------------------------------------------------------------
// "E 3 0 0 A", B "$" and the first library's records up to its "$".
int WriteCircuitHead(FILE* stream);
// WriteWindowRecords with the busy cursor shown.
int write_window(Area* window, FILE* stream);
// R and S (circuit workspace), the element records in child-list order,
// their wires, the instrument settings, L, Z and O (circuit workspace), the
// P records of the models in use (circuit workspace), then "$".
int WriteWindowRecords(Area* window, FILE* stream);
// The element's save slot, when it has one; 1 when written.
int save_element(Element* element, FILE* stream);

// ---- Owners ------------------------------------------------------------------
// Records of the circuit workspace that belong to one owner each, in the
// order they are written.
enum RecordGroup {
  RG_OPTIONS,  // R
  RG_RESTRICTIONS,  // S
  RG_MULTIMETER,  // VM, Vm
  RG_FUNCTION_GENERATOR,  // VF, and the older T (read only)
  RG_OSCILLOSCOPE,  // VS
  RG_BODE_PLOTTER,  // VB, and the older VA
  RG_WORD_GENERATOR,  // Q (16 words), VW
  RG_LOGIC_ANALYZER,  // Vl, and the older VL
  RG_DESCRIPTION,  // L
  RG_GEOMETRY,  // Z
  RG_FACES,  // O
  RG_COUNT,
};
// The group of a letter (and the second letter of a V record); -1 when the
// letter is none of them.
int record_group(int letter, int second);

struct RecordOwner {
  // Reads the rest of a record (the letter, and for V the second letter,
  // already read) up to and including its line end; 1, or 0 when the record
  // is bad (set_read_error_detail may say why).
  int (*read)(Area* window, FILE* stream, int letter, int second, int form);
  // Writes the group's records of the circuit workspace; 0 when a write failed.
  int (*write)(Area* window, FILE* stream);
};
// NULL: the group's records are kept as read.
void set_record_owner(int group, const RecordOwner* owner);
// For owners' readers: the rest of the record's line with its line end (0
// when it is longer than a record may be; the detail says so), and the
// range checks of the instrument settings that pace a run (the function
// generator's frequency in VF and T, the time base in VS, the sweep in VB;
// 0 with the detail set when a value is outside its range).
int read_record_line(FILE* stream, int letter, std::string* rest);
int instrument_record_in_range(int letter, int second, const std::string& rest);

// Element records of other owners: I (instruments), M and N (subcircuit
// instances and contacts), F (definitions). The reader reads the rest of
// the record and returns the element made in the window, or NULL when the
// record is bad. An F reader returns the instance it made; outside the
// first library that instance is destroyed and only the definition stays.
typedef Element* (*ElementRecordReader)(Area* window, FILE* stream, int letter, int form);
void set_element_record_owner(int letter, ElementRecordReader reader);

// The library reference B. The inline block belongs to the library module
// (app/library/library_files.h), which reads it into the first library and
// writes that back; without another owner a library file's models are read
// by load_library_models.
struct LibraryRecordOwner {
  // B "$": the stream stands after the record's line; reads up to the
  // block's "$". 1 on success.
  int (*read_inline)(FILE* stream);
  // B with a name ("" for the default library "vyra.la").
  int (*load_file)(const FileSpec* circuit, const char* name, int form);
  // The first library's records up to and including its "$".
  int (*write_first_library)(FILE* stream);
};
// NULL: the library module's inline reader and writer, and no load_file.
void set_library_record_owner(const LibraryRecordOwner* owner);
// The library-file reader used while no library owner is installed (the
// driver has no bins): the models of "<name>.la" (name "" is
// "vyra"), entered under the library's name. 0 when the file is not found
// or a record fails (detail set).
int load_library_models(const FileSpec* circuit, const char* name, int form);

// ---- Records of this module --------------------------------------------------
// The R record's fields as stored.
struct OptionsRecord {
  int32_t flags;  // bit 4 steady-state check, 5 analysis type, 7 phasor, 8 pause
  int32_t spare;  // read and written back unchanged
  int32_t tolerance_stored;  // the tolerance choice minus 1
  int32_t time_points;
  int32_t grid_step;
  int32_t grid_shown;
  int32_t show_labels;
  int32_t show_models;
  int32_t show_values;
  long result_memory;  // bytes
};
// The settings an R record gives, after the reading rules.
struct CircuitOptions {
  int32_t analysis_type;
  int32_t steady_state_check;
  int32_t phasor_option;
  int32_t pause_after_screen;
  int32_t spare;
  int32_t tolerance_choice;
  double tolerance;  // 10 ^ -tolerance_choice
  int32_t time_points;
  int32_t grid_step;
  int32_t grid_visible;
  int32_t show_labels;
  int32_t show_models;
  int32_t show_values;
  long result_memory;
};
constexpr long DEFAULT_RESULT_MEMORY = 10L << 20;
// The text after the letter R: nine numbers, then the result memory on the
// rest of the line (the default when absent). 0 when fewer than nine.
int parse_options_record(const char* text, OptionsRecord* out);
// The reading rules: flag word, tolerance choice + 1, steady-state check
// always on, phasor option and pause cleared unless the flag word says so.
void options_from_record(const OptionsRecord* record, CircuitOptions* out);
// The record line for the settings (CR LF at the end); 0 when it does not fit.
int format_options_record(const CircuitOptions* options, char* out, int size);
// The settings of a circuit before any R record.
void default_circuit_options(CircuitOptions* out);

// The S record: the flag word and the scrambled password. Reading applies
// the older flag form: 0x40 or 0x80 set clears 0x4; else 0x4 becomes both.
constexpr int RESTRICTION_PASSWORD_MAX = 8;
int parse_restrictions_record(const char* text, int32_t* flags, char* password, int size);
int32_t restriction_flags_from_file(int32_t flags);
// Writing gives the flag word as it is.
int format_restrictions_record(int32_t flags, const char* password, char* out, int size);
// Moves every character of '#'..'~' cyclically within that range by an
// amount that depends on its position (encode 1), or back (encode 0); other
// characters stay. The result never holds a space or a double quote that
// the text did not have.
void scramble_password(const char* text, char* out, int encode);
