// Component faults as the fault string stores them: a leakage resistance
// ("Rl%g", left out at 100 ohms) and one fault: open terminals ("O%d"
// each), shorted terminals ("S%d,%d" for each consecutive pair) or a
// leakage between two terminals ("L%d,%d"). Terminal numbers are indexes
// into the kind's terminal table.
#pragma once
#include <string>

struct PartKind;

enum FaultKind : int { FAULT_NONE = 0, FAULT_LEAKAGE = 1, FAULT_SHORT = 2, FAULT_OPEN = 3 };

constexpr double FAULT_DEFAULT_LEAKAGE = 100.0;  // ohms
constexpr int FAULT_TERMINALS_MAX = 60;  // terminals the dialog offers

struct FaultSpec {
  int kind = FAULT_NONE;
  double resistance = FAULT_DEFAULT_LEAKAGE;
  int count = 0;  // terminals in terms
  int terms[FAULT_TERMINALS_MAX] = {};  // table indexes, in the order given
};

// Reads a fault string of a part with term_count terminals: 1 with *out
// set (an empty or NULL text is no fault); 0 when the text is not a valid
// fault (several fault kinds, a terminal outside the table, too few or too
// many terminals for the kind, text that is not a fault).
int parse_fault_string(const char* text, int term_count, FaultSpec* out);
// The fault string of a fault ("" for none).
std::string format_fault_string(const FaultSpec& fault);
// 0 when the fault has the terminals its kind needs; else the program
// message that says what is missing (753 open, 754 short, 755 leakage).
int fault_terminals_problem(const FaultSpec& fault);

// The order the faults dialog numbers a part's terminals in (order[i] is
// the table index of display number i + 1): the table's order, except that
// for parts of 14 terminals or more that all lie on the left and right
// sides the numbers run around the part, down the left side and up the
// right. Returns the count (at most max).
int terminal_display_order(const PartKind* kind, int rotation, int* order, int max);
