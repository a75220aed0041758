// The multimeter and the meter readouts: readings between two terminals
// from the result store, the readout texts, and the VM and Vm records. The
// settings are the run's meter settings (app/simulate/meter_settings.h).
#pragma once
#include <string>

#include "app/simulate/meter_settings.h"

struct Element;
struct Terminal;

// Readout statuses.
enum MeterStatus : int {
  METER_VALUE = 0,
  METER_BLANK = 1,
  METER_OVER = 2,
  METER_ERROR = 3,
  METER_UNCONNECTED = 4
};

// Rows of {prefix text, factor}, ended by a factor of 0.
struct ReadoutUnit {
  const char* prefix;
  double factor;
};
extern const ReadoutUnit ammeter_readout[], voltmeter_readout[], ohmmeter_readout[],
    decibel_readout[], meter_part_readout[], frequency_readout[], degree_readout[];

// The engine's over-range mark.
constexpr double METER_OVER_RANGE = 9.999e99;

// Formats a reading; 0, or 2 for over range (out then holds what was made).
// lead 2 for the multimeter, 0 for meter parts; the unit at most unit_width
// characters; three_decimals else two. decibels: 20 log10 of the value.
int format_reading(std::string* out, double value, const ReadoutUnit* table, int lead,
                   int unit_width, int three_decimals, int decibels = 0);

// The reading of an element's terminals 0 and 1 (kind: mode 1..4 of the
// multimeter): the far ends of their wires give the nodes, read from the
// result store with node_offset added. Status as above; *value in the
// unit of the kind (divided by divisor; absolute for ohms and decibels).
int meter_reading(Element* element, int kind, int node_offset, double divisor, int dc,
                  double* value);

// The multimeter's readout (ten characters) for its current settings.
std::string multimeter_readout(Element* multimeter);
// The readout of a meter part (seven characters) for a status and reading.
std::string meter_part_readout_text(int status, double reading);

// 0 mode, 1 coupling, 2..5 the four settings in SI; other indexes leave
// *value unchanged (0 returned).
int meter_get_param(int index, double* value);

// "VM %d %d" and "Vm %g %d %g %d %g %d %g %d", each + CR LF.
std::string meter_format_records();
// After "VM": mode and coupling, the four settings back to their defaults.
// 0 when fewer than two numbers.
int meter_parse_mode(const char* text, MeterSettings* settings);
// After "Vm": the four pairs. 0 when fewer than eight items. A resistance
// of 0 cannot be used (an ammeter shorting nothing, a voltmeter shorting
// the circuit): it reads as the default, and *zero_setting names the first
// setting so reset (-1 when none).
int meter_parse_settings(const char* text, MeterSettings* settings, int* zero_setting);
