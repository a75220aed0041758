// The circuit-file container: a short readable header, then the plain
// record text in letter lines (see app/scramble.h), seeded with the file's
// size. The record layer hands the container a body writer when saving and
// receives the plain text as a stream when opening; this module knows
// nothing of records.
//
// Header: "VYR Circuit File", CR LF, the separator "/", the version "4.10"
// (23 bytes). Files of an older form have byte 26 as the separator and the
// body in raw scrambled blocks of 512 bytes; they are read, never written.
#pragma once
#include <cstdint>
#include <cstdio>

#include "gprim/files/filespec.h"

constexpr char CIRCUIT_FILE_TITLE[] = "VYR Circuit File";
constexpr char CIRCUIT_FILE_VERSION[] = "4.10";
constexpr char CIRCUIT_FILE_EXT[] = "ca4";
constexpr int CIRCUIT_FILE_HEADER_SIZE = 23;
constexpr int CIRCUIT_BLOCK_SIZE = 512;  // blocks of the older scrambled form

// Record forms the reader is told which body it reads.
enum CircuitRecordForm {
  CIRCUIT_FORM_SUBCIRCUIT = 0,  // a subcircuit body
  CIRCUIT_FORM_OLD_CA = 2,  // an old "ca" file
  CIRCUIT_FORM_PLAIN = 3,  // plain records
  CIRCUIT_FORM_CA4 = 4,  // a current circuit file
};

// Writes the plain record text of the circuit at the stream's position;
// 1 when everything was written.
typedef int (*CircuitBodyWriter)(FILE* out, void* ctx);
// Reads plain record text in the given form from the stream's start; spec
// is the circuit file's (its directory is where a library it names is
// looked for first). 1 when the body was read.
typedef int (*CircuitBodyReader)(FILE* in, const FileSpec* spec, int form, void* ctx);

// Saves a circuit: a name with another extension is given ".ca4" (message
// 681 when it had an extension), the header and the body are written
// through the safe save and encoded in place. 1 on success; on any failure
// message 500 (the file's directory) or the file error is shown and the old
// file is as it was. Making the file spec the current circuit file is the
// caller's part.
int write_circuit_file(FileSpec* spec, CircuitBodyWriter writer, void* ctx);

// Reads a scrambled circuit file from its start into a new temporary file
// (spec in temp) and returns that, opened "r+b" at its start, holding the
// plain text. NULL on failure, with message 235 (newer version), 500 ("TMP
// DIR") or 34 (not a circuit file, damaged body) shown; nothing is shown
// after a write error on the temporary file. The input is always closed.
FILE* decode_circuit_file(FILE* in, FileSpec* temp);

// Converts an older circuit file ("cd", "cd3") into a new temporary file
// named after the circuit and returns it opened "rb", or NULL. The input is
// always closed. The conversion itself is installed by the older-files
// module (set_old_circuit_converter): it reads in and writes plain records
// to out, 1 on success.
typedef int (*OldCircuitConverter)(FILE* in, FILE* out, const char* name);
void set_old_circuit_converter(OldCircuitConverter convert);
FILE* convert_old_circuit(FILE* in, FileSpec* temp, const char* name);

// A spec for a file of that name in the program's directory.
int program_file_spec(FileSpec* spec, const char* name);

// Opens a circuit file by its extension and hands its bodies to reader:
// "ca4" decoded (form 4); "cd" and "cd3" converted (form 3); "ca" is read
// after "default.ca4" of the program directory (that one form 3, then the
// file form 2); any other extension as plain records (form 3). Temporary
// files are wiped and deleted before the return. 1 when every body was read.
int read_circuit_file(FileSpec* spec, CircuitBodyReader reader, void* ctx);
