// The C and X records of circuit and library files: one line per component
// (ending CR LF) that the record reader hands here after the letter.
//
//   C kind rotation x y  V=value U=prefixes [F="fault"] M=["ref"] S=state L="label" [values]
//   X "type" rotation x y  ... (extension types; the same fields, D="data" first)
#pragma once
#include <cstdio>

#include "app/circuit/component.h"

// Longest record line read (characters after the letter).
constexpr int COMPONENT_RECORD_MAX = 2048;
// Longest token (a quoted label, fault, reference or type name).
constexpr int COMPONENT_TOKEN_MAX = 512;

// Why the last read_component_record returned no component.
enum ComponentReadStatus {
  CRS_OK,
  CRS_LINE_TOO_LONG,  // the record line is longer than COMPONENT_RECORD_MAX
  CRS_TOKEN_TOO_LONG,  // a token is longer than COMPONENT_TOKEN_MAX
  CRS_BAD_NUMBERS,  // kind, rotation or position missing or out of range
  CRS_BAD_KIND,  // a kind outside 0..38
  CRS_UNKNOWN_TYPE,  // an extension type that is not defined (detail set)
  CRS_NOT_MADE,  // the component could not be made (no picture, no memory)
  CRS_BAD_VALUE,  // a value or prefix that is not a number or out of range
  CRS_BAD_MODEL,  // the model could not be found or made
  CRS_NO_MEMORY,
};

// Writes the component's C or X record; 1, or 0 when the write failed.
int write_component_record(Component* component, FILE* stream);
// The record line (with CR LF) in out; 0 when it does not fit in size bytes.
int format_component_record(Component* component, char* out, int size);

// Reads the rest of a C or X record (the letter already read) up to and
// including its line end and makes the component in the parent; NULL when
// the record is skipped (component_read_status says why; for an unknown
// extension type component_read_detail gives the text to show).
Component* read_component_record(FILE* stream, Area* parent, int letter);
// The same from the text after the letter (one line, without its end).
Component* parse_component_record(const char* text, Area* parent, int letter);
ComponentReadStatus component_read_status();
const char* component_read_status_text(ComponentReadStatus status);
// The detail text of the last skipped record (NULL when none).
const char* component_read_detail();

// A token: spaces skipped, then up to the next space; a double quote starts
// a part running to the next double quote (quotes not kept); CR or LF ends
// it (and is left unread), as does the end of the file. Returns its length,
// 0 at the end of the line or file, or -1 when it does not fit in size bytes
// (the rest of the token is consumed, buf holds the part that fits).
int read_token(char* buf, int size, FILE* stream);
// The same over text; *p moves past the token.
int read_token_text(const char** p, char* buf, int size);

// The fault string of the older fault encoding (bits 0x100 open, 0x200
// short) for the kind's terminal pairs.
void old_fault_string(int kind, int bits, char* out, int size);

// Label texts in files are in the OEM character set.
void label_to_oem(const char* in, char* out, int size);
void label_from_oem(char* text);
