// Circuits of the older generations:
// - "cd" and "cd3" files hold plain records of an older record set; they
//   are converted record by record into current records (read afterwards as
//   plain records). Old digital parts become digital types, old instruments
//   get their current codes, wires follow the new terminal numbers.
// - old "ca" files are read as records directly; their components of kinds
//   0..20 stood at other offsets, given per kind and rotation by the data
//   file "patcha.dat" (21 kinds x 4 rotations, one "dx dy" line each).
#pragma once
#include <cstdio>

constexpr int OLD_PATCH_KINDS = 21;
constexpr int OLD_ELEMENTS_MAX = 512;  // element records of one level
constexpr int OLD_PATTERN_WORDS = 16;  // word-generator words
constexpr int OLD_WORD_BITS = 8;

// The offset of an old "ca" component of that kind and rotation (the file
// is read once per run; all 0 when it is missing or damaged). 1 when the
// kind and rotation are in the table.
int old_position_offset(int kind, int rotation, int* dx, int* dy);
// Forgets the table (read again at the next use).
void reset_old_position_offsets();

// Converts a whole "cd"/"cd3" file: pre-scan for the word-generator
// pattern, rewind, convert. 1 on success; on failure message 34 is shown
// with the reason and 0 returned.
int convert_cd_file(FILE* in, FILE* out);
// Converts the records of one level up to its "$" (copied) or the end.
// The number of records, or -1 on failure (old_conversion_error says why).
int convert_records(FILE* in, FILE* out, char pattern[OLD_PATTERN_WORDS][OLD_WORD_BITS + 1],
                    int library_depth, int definition_depth);
const char* old_conversion_error();

// Installs the conversion into the circuit-file container.
void install_old_circuit_converter();

// The digital type and pin map that replace an old digital kind (0..21);
// NULL name when the kind stays a built-in part.
struct OldDigitalKind {
  const char* name;
  const char* pins;  // new terminal id = digit at the old id's position; NULL keeps the ids
};
OldDigitalKind old_digital_kind(int kind);
