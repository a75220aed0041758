// The instruments' sections of a printed circuit: an instrument's face as a
// captioned picture, the logic converter's truth table and expression, and
// the oscilloscope's recorded run.
#pragma once
#include <string>
#include <vector>

// The sections: 0..6 the faces by instrument index, 7 the converter's
// table, 8 its expression, 9 the oscilloscope's data, 10 the converter's
// table and expression together. With print 0 whether the section has
// something to print; with print 1 prints it into the running job (0 when
// printing failed).
constexpr int PRINT_CONVERTER_TABLE = 7;
constexpr int PRINT_CONVERTER_EXPRESSION = 8;
constexpr int PRINT_SCOPE_DATA = 9;
constexpr int PRINT_CONVERTER_BOTH = 10;
int instrument_print(int section, int print);

// The converter's table and/or expression, as one picture when they fit on
// a page together (the table above), else the expression first. An empty
// table or expression that was asked for is refused with its message and
// nothing is printed; 1 when printed.
int truth_print(int table, int expression);

// The layout of the printed table in characters: rows in each column (32
// for exactly 64 rows, else all of them but at most 64) and the columns.
struct TruthPrintLayout {
  int rows_per_column = 0, columns = 0;
};
TruthPrintLayout truth_print_layout(int rows);
// The printed table's head and a row as text (22 characters; the rules at
// columns 4 and 15 are drawn, not written), and the expression cut into
// lines of at most width characters.
std::string truth_print_head();
std::string truth_print_row(int row);
std::vector<std::string> truth_print_lines(const std::string& expression, int width);
