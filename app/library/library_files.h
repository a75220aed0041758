// Reading library records into the bins: the inline library of a circuit
// (B "$"), the part library file of the bins ("default.l", "defaultd.l")
// and library files (".la") named by a B record; writing them back.
#pragma once
#include <cstdio>

#include "gprim/files/filespec.h"

struct Library;

constexpr char PART_LIBRARY_ANSI[] = "default.l";
constexpr char PART_LIBRARY_DIN[] = "defaultd.l";
constexpr char PARTS_BIN_PICTURES[] = "partbin.b";
constexpr char DEFAULT_LIBRARY_NAME[] = "vyra";

// Reads the models of the current level (P records, entered under the
// library index and name) and, with reset, the elements up to "$" or the
// end into the bins: every element into the first library when all_in_first
// is set, else each component into the bin of its kind's group. The bins
// change only when the whole text was read: 0 (detail set, see
// read_error_detail) leaves them as they were.
int read_library_records(FILE* stream, int library, int reset, int place, const char* library_name,
                         int all_in_first);
// The same without reset: models and every element into the first library.
int read_library_elements(FILE* stream, int library, int place, const char* library_name);

// Opens a library file for reading: the named file's own directory, the program's,
// then the last library directory, else (when the dialog is allowed) the
// Open dialog. NULL when it is found nowhere and not chosen; *found is the
// file opened.
FILE* open_library_file(const FileSpec* circuit, const char* name, FileSpec* found);
// The B record's file case: models of "<name>.la" ("vyra" when empty).
int load_library_file(const FileSpec* circuit, const char* name, int form);
// The directory a library file was last found or chosen in (may be empty).
const DirSpec* last_library_directory();
void set_last_library_directory(const DirSpec* dir);

// The part library file of the bins, found through the resource lookup:
// 1 read, 0 missing or bad (message 34 shown for a bad one; the bins are
// then unchanged).
int load_part_library(const char* name);
// Every bin's elements as library records, then "$"; 0 when a write failed.
int write_library_records(FILE* stream, int all_bins);
// Writes the bins to a library file through the safe path; 1 written.
int save_library_file(const FileSpec* spec, int all_bins);
// Reads a library file into the bins (each part to the bin of its kind);
// 1 read, 0 with message 34 and nothing changed.
int read_library_file(const FileSpec* spec);

// The scratch window a library text is being read into (NULL: none).
Library* library_reading_window();

// The record layer's owner of B "$" while no other is installed: the
// inline reader and the first library's writer.
struct LibraryRecordOwner;
extern const LibraryRecordOwner library_inline_owner;

// Installs the owner of the B record (once the first library exists).
void library_files_fill_services();
