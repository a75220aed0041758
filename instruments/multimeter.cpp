/*
 * Turns voltages from the result store into meter readings and fixed-layout readout texts, and
 * writes and reads the settings records. meter_reading follows the wires from an element's two
 * terminals to their far ends, fetches the reading between those nodes and divides it by what the
 * mode needs. format_reading then picks a unit row and builds the text. The two readout functions
 * join these steps and replace any status other than a value with a fixed pattern. The mode and
 * settings come from the shared meter settings.
 */
#include "instruments/multimeter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "app/circuit/param_text.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "engine/results/results.h"
#include "messages/wvyr_msg.h"

// The ohm sign is code 0x81 of the program's font; the micro prefix is
// written as the text of its message.
const ReadoutUnit ammeter_readout[] = {{"\xb5"
                                        "A",
                                        1e-6},
                                       {"mA", 1e-3},
                                       {"A", 1},
                                       {"kA", 1e3},
                                       {"", 0}};
const ReadoutUnit voltmeter_readout[] = {{"\xb5"
                                          "V",
                                          1e-6},
                                         {"mV", 1e-3},
                                         {"V", 1},
                                         {"kV", 1e3},
                                         {"", 0}};
const ReadoutUnit ohmmeter_readout[] = {{"\x81", 1}, {"k\x81", 1e3}, {"M\x81", 1e6}, {"", 0}};
const ReadoutUnit decibel_readout[] = {{"dB", 1}, {"", 0}};
const ReadoutUnit meter_part_readout[] = {
    {"\xb5", 1e-6}, {"m", 1e-3}, {" ", 1}, {"k", 1e3}, {"", 0}};
const ReadoutUnit frequency_readout[] = {{"mHz", 1e-3}, {"Hz", 1},    {"kHz", 1e3},
                                         {"MHz", 1e6},  {"GHz", 1e9}, {"", 0}};
const ReadoutUnit degree_readout[] = {{"\xb0", 1}, {"", 0}};

namespace {

const char* message_or(int number, const char* fallback) {
  const char* t = program_text(number);
  return t ? t : fallback;
}

void append_unit(std::string* out, const char* prefix, int unit_width) {
  // Plain char may be signed, and 0xb5 would then compare as a negative number and never match.
  const unsigned char first = static_cast<unsigned char>(prefix[0]);
  if (first == 0xb5) {
    *out += message_or(MSG_MICRO, "\xe6");
    out->append(prefix + 1, std::min<size_t>(std::strlen(prefix + 1),
                                             size_t(unit_width > 0 ? unit_width - 1 : 0)));
  } else if (first == 0xb0) {
    *out += message_or(MSG_DEGREE, "\xf8");
  } else {
    out->append(prefix, std::min<size_t>(std::strlen(prefix), size_t(unit_width)));
  }
}

int terminal_store_node(Terminal* t, int offset) {
  return t ? result_node_of_terminal(t->global_number + offset) : -1;
}

}  // namespace

int format_reading(std::string* out, double value, const ReadoutUnit* table, int lead,
                   int unit_width, int three_decimals, int decibels) {
  *out = " ";
  if (value == METER_OVER_RANGE) return 2;
  // Zero has no logarithm and counts as over range. A ratio of 10 gives 20 dB.
  if (decibels) {
    if (value == 0.0) return 2;
    value = 20 * std::log10(value);
    if (value >= 999.5) return 2;
  }
  // The sign replaces the blank already in the text, so negative readings take no extra column.
  if (value < 0) {
    (*out)[0] = '-';
    value = -value;
  }
  char number[64];
  if (table) {
    const ReadoutUnit* row = table;
    for (; row->factor != 0.0; ++row) {
      const double v = value / row->factor;
      std::snprintf(number, sizeof number, three_decimals ? "%.3f" : "%.2f", v);
      // The unit is chosen by the rounded text, not by v: with three decimals 0.9996 V is 999.600
      // in mV, which reaches 999.5, so the V row shows it as 1.000. The lower limits drop decimals
      // in the same way: 9.96 becomes 10.0 and 99.96 becomes 100.
      const double shown = std::atof(number);
      if (shown >= 999.5) continue;
      if (shown >= 99.95) std::snprintf(number, sizeof number, "%.0f", v);
      else if (shown >= 9.95) std::snprintf(number, sizeof number, "%.1f", v);
      break;
    }
    // Reaching the end row means that even the largest unit was too small: 2e6 V is still 2000 kV.
    if (row->factor == 0.0) return 2;
    // Short numbers are padded so that the unit keeps its column. With lead 2 and three decimals,
    // 12.34 mA gives two blanks, 12.3 and two more blanks, eight characters before the unit.
    const size_t width = three_decimals ? 5 : 4;
    if (lead) *out += ' ';
    out->append(number, std::min(std::strlen(number), width));
    while (out->size() <= size_t(lead) + width) *out += ' ';
    append_unit(out, row->prefix, unit_width);
  } else {
    std::snprintf(number, sizeof number, three_decimals ? "%7.3g" : "%7.2g", value);
    *out += number;
  }
  // The decimal sign is localised last, because atof above has to read the number as snprintf
  // wrote it. The conversion works in place on a terminated char buffer, hence the vector.
  std::string local = *out;
  std::vector<char> buf(local.begin(), local.end());
  buf.push_back('\0');
  to_local_decimal(buf.data());
  *out = buf.data();
  return 0;
}

int meter_reading(Element* element, int kind, int offset, double divisor, int dc, double* value) {
  *value = 0.0;
  if (!results_present()) return METER_BLANK;
  Terminal* t0 = find_terminal(element, 0);
  Terminal* t1 = find_terminal(element, 1);
  if (!t0 || !t1 || !t0->wire || !t1->wire)
    return kind == METER_AMMETER ? METER_UNCONNECTED : METER_BLANK;
  // The far ends are looked up, not the meter's own terminals. A missing end gives -1 and so the
  // unconnected status.
  const int na = terminal_store_node(other_wire_end(t1->wire, t1), offset);
  const int nb = terminal_store_node(other_wire_end(t0->wire, t0), offset);
  if (na < 0 || nb < 0) return METER_UNCONNECTED;
  if (kind == METER_AMMETER) {
    const int own0 = terminal_store_node(t0, offset), own1 = terminal_store_node(t1, offset);
    // An ammeter reading counts only when its own two terminals have the same nodes as the far
    // ends, straight or crossed.
    if (!((own1 == na && own0 == nb) || (own1 == nb && own0 == na))) return METER_UNCONNECTED;
  }
  // A divisor of 0 would make a reading of nothing: take the plain voltage.
  *value = result_meter_reading(na, nb, dc) / (divisor != 0.0 ? divisor : 1.0);
  // This also keeps negative values away from the log10 in format_reading.
  if (kind == METER_OHMMETER || kind == METER_DECIBELS) *value = std::fabs(*value);
  return METER_VALUE;
}

std::string multimeter_readout(Element* multimeter) {
  const MeterSettings& s = meter_settings();
  const ReadoutUnit* table = voltmeter_readout;
  double divisor = 1.0;
  // The divisor turns a voltage into the mode's quantity: 0.002 V across an ammeter resistance of
  // 0.5 ohm reads 0.004 A. The voltmeter keeps the divisor 1.
  switch (s.mode) {
    case METER_AMMETER:
      table = ammeter_readout;
      divisor = meter_ammeter_resistance();
      break;
    case METER_OHMMETER:
      table = ohmmeter_readout;
      divisor = meter_ohmmeter_current();
      break;
    case METER_DECIBELS:
      table = decibel_readout;
      divisor = meter_db_reference();
      break;
    default: break;
  }
  double value = 0.0;
  const int status =
      multimeter ? meter_reading(multimeter, s.mode, 0, divisor, s.coupling == METER_DC, &value)
                 : METER_BLANK;
  std::string text;
  if (status == METER_VALUE &&
      format_reading(&text, value, table, 2, 2, 1, s.mode == METER_DECIBELS) == 0)
    return text;
  // Coming here with METER_VALUE means that format_reading refused the number, so it is shown as
  // over range.
  switch (status == METER_VALUE ? METER_OVER : status) {
    case METER_OVER: return "-----r----";
    case METER_ERROR: return "-----e----";
    case METER_UNCONNECTED: return "-----E----";
    default: return "          ";
  }
}

std::string meter_part_readout_text(int status, double reading) {
  std::string text;
  if (status == METER_VALUE && format_reading(&text, reading, meter_part_readout, 0, 2, 0) == 0)
    return text;
  switch (status == METER_VALUE ? METER_OVER : status) {
    case METER_OVER: return "  -r-  ";
    case METER_ERROR: return "  -e-  ";
    case METER_UNCONNECTED: return "  -E-  ";
    default: return "       ";
  }
}

int meter_get_param(int index, double* value) {
  const MeterSettings& s = meter_settings();
  // Setting values come back scaled to SI, unlike the records below, which keep each value with
  // its unit index.
  if (index == 0) *value = s.mode;
  else if (index == 1) *value = s.coupling;
  else if (index >= 2 && index <= 5) *value = meter_setting_si(index - 2);
  else return 0;
  return 1;
}

std::string meter_format_records() {
  const MeterSettings& s = meter_settings();
  char line[300];
  std::snprintf(line, sizeof line, "VM %d %d\r\nVm %g %d %g %d %g %d %g %d\r\n", s.mode, s.coupling,
                s.values[0], s.units[0], s.values[1], s.units[1], s.values[2], s.units[2],
                s.values[3], s.units[3]);
  return line;
}

int meter_parse_mode(const char* text, MeterSettings* out) {
  int mode, coupling;
  if (std::sscanf(text, "%d %d", &mode, &coupling) != 2) return 0;
  // All settings are reset here, not just the mode, so the Vm record has to be parsed after VM or
  // its values are lost. That is the order in which meter_format_records writes them.
  const MeterSettings defaults;
  *out = defaults;
  out->mode = mode;
  out->coupling = coupling;
  return 1;
}

int meter_parse_settings(const char* text, MeterSettings* out, int* zero_setting) {
  double v[4];
  int u[4];
  *zero_setting = -1;
  // With fewer than eight items *out stays untouched, but *zero_setting has already become -1.
  if (std::sscanf(text, "%lf %d %lf %d %lf %d %lf %d", &v[0], &u[0], &v[1], &u[1], &v[2], &u[2],
                  &v[3], &u[3]) != 8)
    return 0;
  const MeterSettings defaults;
  for (int i = 0; i < 4; ++i) {
    out->values[i] = v[i];
    out->units[i] = u[i];
  }
  // A negative unit index for the test current replaces the pair by value 1 with unit index 1.
  if (u[METER_OHM_CURRENT] < 0) {
    out->values[METER_OHM_CURRENT] = 1.0;
    out->units[METER_OHM_CURRENT] = 1;
  }
  for (int i : {METER_AMMETER_R, METER_VOLTMETER_R}) {
    // Value and unit are reset together, since the default number is only right in its own unit.
    // If both resistances are 0, both are reset but the ammeter's is the one reported.
    if (out->values[i] != 0.0) continue;
    out->values[i] = defaults.values[i];
    out->units[i] = defaults.units[i];
    if (*zero_setting < 0) *zero_setting = i;
  }
  return 1;
}
