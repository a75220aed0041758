// The table of the seven instruments: index, class, component number, the
// type code of their I records, face, title message and help context.
#pragma once

constexpr int INSTRUMENT_COUNT = 7;

struct InstrumentRow {
  int index;
  const char* class_name;
  int comp_num;  // the extension interface's component number
  int type_code;  // in I records
  const char* face;  // face description file (without ".ctr")
  int title_message;  // program message of the face title
  int help_context;
  int terminals;  // terminal count as the instrument devices take them
  char face_letter;  // the letter of its O record
};

// The row of an index; null outside 0..6.
const InstrumentRow* instrument_row(int index);
// The type code of an index (-1 outside 0..6).
int instrument_type_code(int index);
// The index of a type code: 2 -> 1, 3 -> 0, otherwise code - 2; -1 when the
// result is outside 0..6.
int instrument_index_of_code(int code);
// The index of an O record's letter (M F S A W L T); -1 for any other.
int instrument_index_of_letter(int letter);
