/*
 * Looks up rows of a constant table by index, type code or face letter, answering null or -1 when
 * nothing matches.
 */
#include "instruments/instrument_table.h"

namespace {

// A row's position must equal its first number, because instrument_row uses the index as the
// subscript.
constexpr InstrumentRow kRows[INSTRUMENT_COUNT] = {
    {0, "MultiMeter", 1000, 3, "meter", 100, 321, 2, 'M'},
    {1, "FunctionGenerator", 1001, 2, "fgen", 104, 332, 3, 'F'},
    {2, "Oscilloscope", 1002, 4, "scope", 105, 342, 4, 'S'},
    {3, "BodePlotter", 1003, 5, "bode", 106, 353, 4, 'A'},
    {4, "WordGenerator", 1004, 6, "wgen", 101, 360, 10, 'W'},
    {5, "LogicAnalyzer", 1005, 7, "logic", 102, 368, 9, 'L'},
    {6, "TruthTable", 1006, 8, "truth", 103, 371, 9, 'T'},
};

}  // namespace

const InstrumentRow* instrument_row(int index) {
  return index >= 0 && index < INSTRUMENT_COUNT ? &kRows[index] : nullptr;
}

int instrument_type_code(int index) {
  const InstrumentRow* r = instrument_row(index);
  return r ? r->type_code : -1;
}

int instrument_index_of_code(int code) {
  // Codes 2 and 3 are crossed: 6 gives index 4, while 1 gives -1 and is refused.
  const int index = code == 2 ? 1 : code == 3 ? 0 : code - 2;
  return index >= 0 && index < INSTRUMENT_COUNT ? index : -1;
}

int instrument_index_of_letter(int letter) {
  for (const InstrumentRow& r : kRows)
    if (r.face_letter == letter) return r.index;
  return -1;
}
