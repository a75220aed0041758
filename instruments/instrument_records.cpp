/*
 * Reads and writes the instruments' settings as lines of a circuit file.
 * install_instrument_records() registers a reader and a writer for each record group listed there.
 * The readers here share one course: take the line, parse it into a copy of the live settings,
 * give up with an error detail if that fails, swap settings outside their range for defaults with
 * a message, and store the copy last. A rejected line therefore leaves the live settings as they
 * were. The writers put out the text that their instrument formats.
 */
#include "instruments/instrument_records.h"

#include <cmath>
#include <string>

#include "app/files/app_message.h"
#include "app/files/circuit_records.h"
#include "instruments/bode_plotter.h"
#include "instruments/face_records.h"
#include "instruments/function_generator.h"
#include "instruments/instrument.h"
#include "instruments/logic_analyzer.h"
#include "instruments/multimeter.h"
#include "instruments/oscilloscope.h"
#include "instruments/word_generator.h"
#include "messages/wvyr_msg.h"

namespace {

// A setting outside its range takes its default, and the user is told
// which; the rest of the record loads.
template <class T>
void settle(T* field, T lowest, T highest, T fallback, const char* name) {
  // Both limits are valid values themselves: a duty cycle of 990 passes, 991 becomes the default.
  if (*field >= lowest && *field <= highest) return;
  *field = fallback;
  app_message(MSGT_PROGRAM, MSG_INSTRUMENT_SETTING_DEFAULT, MSGS_INFO, name);
}

// Quotes at most 60 characters of the line, which keeps the message short, and returns 0 for the
// reader to pass on.
int bad_record(const char* letters, const std::string& rest) {
  const std::string why = std::string("the instrument record \"") + letters + rest.substr(0, 60) +
                          "\" holds too few numbers";
  set_read_error_detail(why.c_str());
  return 0;
}

// The range test runs only on a line that was read; if either step fails, the reader stops before
// parsing.
int read_line(FILE* stream, int letter, int second, std::string* rest) {
  return read_record_line(stream, letter, rest) &&
         instrument_record_in_range(letter, second, *rest);
}

// ---- Multimeter ----

int read_meter(Area*, FILE* stream, int letter, int second, int) {
  std::string rest;
  if (!read_line(stream, letter, second, &rest)) return 0;
  // The mode and coupling come in a VM record, the values and units in a Vm record. Starting from
  // the live settings lets each record change its own part and keep what the other has set.
  MeterSettings s = meter_settings();
  if (second == 'M') {
    if (!meter_parse_mode(rest.c_str(), &s)) return bad_record("VM", rest);
    settle(&s.mode, 1, 4, int(METER_VOLTMETER), "multimeter's mode");
    settle(&s.coupling, 1, 2, int(METER_DC), "multimeter's coupling");
  } else {
    int zero;
    if (!meter_parse_settings(rest.c_str(), &s, &zero)) return bad_record("Vm", rest);
    // A negative zero means there is no resistance to report; otherwise it tells which of the two
    // the message names.
    if (zero >= 0)
      app_message(MSGT_PROGRAM, MSG_METER_ZERO_RESISTANCE, MSGS_INFO,
                  zero == METER_AMMETER_R ? "ammeter resistance" : "voltmeter resistance");
    const MeterSettings defaults;
    static const char* const names[4] = {
        "multimeter's ammeter resistance unit", "multimeter's voltmeter resistance unit",
        "multimeter's ohmmeter current unit", "multimeter's decibel reference unit"};
    for (int i = 0; i < 4; ++i) {
      // A unit is an index below meter_unit_count(i). Infinity is above 0, so isfinite() is needed
      // to catch it; a NaN already fails the comparison.
      if (s.units[i] >= 0 && s.units[i] < meter_unit_count(i) && s.values[i] > 0 &&
          std::isfinite(s.values[i]))
        continue;
      // Value and unit go back together, since a number kept from the file would mean a different
      // quantity in the default unit.
      s.values[i] = defaults.values[i];
      s.units[i] = defaults.units[i];
      app_message(MSGT_PROGRAM, MSG_INSTRUMENT_SETTING_DEFAULT, MSGS_INFO, names[i]);
    }
  }
  meter_settings() = s;
  return 1;
}

int write_meter(Area*, FILE* stream) {
  // fputs() gives a negative number on failure, so the writer returns 1 when the text was accepted
  // and 0 otherwise.
  return std::fputs(meter_format_records().c_str(), stream) >= 0;
}

// ---- Function generator ----

int read_generator(Area*, FILE* stream, int letter, int second, int) {
  std::string rest;
  if (!read_line(stream, letter, second, &rest)) return 0;
  GeneratorSettings s = generator_settings();
  // T and VF records have separate parsers but fill the same settings, so the limits below hold
  // for both.
  if (letter == 'T') {
    if (!fgen_parse_old_record(rest.c_str(), &s)) return bad_record("T", rest);
  } else if (!fgen_parse_record(rest.c_str(), &s)) {
    return bad_record("VF", rest);
  }
  // A freshly made object supplies the fallbacks, so a default changed in the struct takes effect
  // here too.
  const GeneratorSettings d;
  settle(&s.waveform, 1, 3, d.waveform, "function generator's waveform");
  settle(&s.duty_cycle, 1, 990, d.duty_cycle, "function generator's duty cycle");
  settle(&s.amplitude, 0, 9990, d.amplitude, "function generator's amplitude");
  settle(&s.offset, -9990, 9990, d.offset, "function generator's offset");
  settle(&s.voltage_unit, 0, 3, d.voltage_unit, "function generator's voltage unit");
  generator_settings() = s;
  return 1;
}

int write_generator(Area*, FILE* stream) {
  return std::fputs(fgen_format_record().c_str(), stream) >= 0;
}

// ---- Oscilloscope ----

int read_scope(Area*, FILE* stream, int letter, int second, int form) {
  std::string rest;
  if (!read_line(stream, letter, second, &rest)) return 0;
  Oscilloscope& scope = oscilloscope();
  ScopeSettings s = scope.settings;
  if (!scope.scope_parse_record(rest.c_str(), form, &s)) return bad_record("VS", rest);
  const ScopeSettings d;
  settle(&s.x_position, -500, 500, d.x_position, "oscilloscope's x position");
  settle(&s.trigger_edge, 1, 2, d.trigger_edge, "oscilloscope's trigger edge");
  settle(&s.trigger_source, 1, 4, d.trigger_source, "oscilloscope's trigger source");
  settle(&s.trigger_level, -500, 500, d.trigger_level, "oscilloscope's trigger level");
  settle(&s.display, 1, 3, d.display, "oscilloscope's display mode");
  // Each channel is settled by itself: a sensitivity of 27 on one becomes the default while the
  // other keeps its value.
  for (int c = 0; c < 2; ++c) {
    settle(&s.channel[c].sensitivity, 0, 26, d.channel[c].sensitivity,
           "oscilloscope's volts per division");
    settle(&s.channel[c].position, -300, 300, d.channel[c].position,
           "oscilloscope's channel position");
    settle(&s.channel[c].coupling, 1, 3, d.channel[c].coupling, "oscilloscope's coupling");
  }
  settle(&s.expanded, 0, 1, d.expanded, "oscilloscope's face");
  scope.settings = s;
  // Takes no argument, so the new settings have to be stored before the call.
  scope.scope_scales();
  return 1;
}

int write_scope(Area*, FILE* stream) {
  return std::fputs(oscilloscope().scope_format_record().c_str(), stream) >= 0;
}

// ---- Bode plotter ----

int read_bode(Area*, FILE* stream, int letter, int second, int) {
  std::string rest;
  if (!read_line(stream, letter, second, &rest)) return 0;
  BodePlotter& bode = bode_plotter();
  BodeSettings s = bode.settings;
  const int ok =
      second == 'A' ? bode_parse_old_record(rest.c_str(), &s) : bode_parse_record(rest.c_str(), &s);
  if (!ok) return bad_record(second == 'A' ? "VA" : "VB", rest);
  // The limits are not listed here: bode_settle_settings() gets a callback that reports a
  // setting's name with the same message as settle().
  bode_settle_settings(&s, [](const char* name) {
    app_message(MSGT_PROGRAM, MSG_INSTRUMENT_SETTING_DEFAULT, MSGS_INFO, name);
  });
  bode.settings = s;
  // Follows the store for the same reason as in read_scope(): nothing is passed to it.
  bode.load_active_pair();
  return 1;
}

int write_bode(Area*, FILE* stream) {
  return std::fputs(bode_plotter().bode_format_record().c_str(), stream) >= 0;
}

// ---- Word generator ----

int read_word_generator(Area*, FILE* stream, int letter, int second, int) {
  std::string rest;
  if (!read_line(stream, letter, second, &rest)) return 0;
  WordGenerator& g = word_generator();
  WordGenSettings s = g.settings;
  // A Q record goes to the word reader, which explains a failure in why; the range checks below
  // apply to the settings record only.
  if (letter == 'Q') {
    std::string why;
    if (!WordGenerator::wgen_read_word(letter, rest.c_str(), &s, &why)) {
      set_read_error_detail(("the word generator's record: " + why).c_str());
      return 0;
    }
  } else {
    if (!WordGenerator::wgen_parse_settings(rest.c_str(), &s)) return bad_record("VW", rest);
    const WordGenSettings d;
    settle(&s.mode, 1, 3, d.mode, "word generator's mode");
    settle(&s.trigger_edge, 1, 2, d.trigger_edge, "word generator's trigger edge");
    settle(&s.trigger_source, 1, 2, d.trigger_source, "word generator's trigger source");
    settle(&s.frequency, 1, 9990, d.frequency, "word generator's frequency");
    settle(&s.frequency_unit, 0, 2, d.frequency_unit, "word generator's frequency unit");
    // Only a settings record resets the current word. The line stands after the parse, so a
    // rejected record leaves the word as it was.
    g.current_word = -1;
  }
  g.settings = s;
  return 1;
}

int write_word_generator(Area*, FILE* stream) {
  return std::fputs(word_generator().wgen_format_records().c_str(), stream) >= 0;
}

// ---- Logic analyzer ----

int read_logic_analyzer(Area*, FILE* stream, int letter, int second, int) {
  std::string rest, why;
  if (!read_line(stream, letter, second, &rest)) return 0;
  LogicAnalyzer& la = logic_analyzer();
  LogicSettings s = la.settings;
  // One parser serves both kinds of record, told apart by whether the second letter is L. It
  // supplies the whole error text in why, so bad_record() is not used.
  if (!LogicAnalyzer::logic_parse_record(rest.c_str(), second == 'L', &s, &why)) {
    set_read_error_detail(why.c_str());
    return 0;
  }
  const LogicSettings d;
  settle(&s.trigger_edge, 1, 2, d.trigger_edge, "logic analyzer's trigger edge");
  settle(&s.trigger_mode, 1, 3, d.trigger_mode, "logic analyzer's trigger mode");
  settle(&s.time_base, 0, 30, d.time_base, "logic analyzer's time base");
  la.settings = s;
  return 1;
}

int write_logic_analyzer(Area*, FILE* stream) {
  return std::fputs(logic_analyzer().logic_format_record().c_str(), stream) >= 0;
}

// The addresses of these pairs are handed out at installation, so the pairs must outlive it; at
// namespace scope they last for the whole run.
const RecordOwner kMeterOwner = {read_meter, write_meter};
const RecordOwner kGeneratorOwner = {read_generator, write_generator};
const RecordOwner kScopeOwner = {read_scope, write_scope};
const RecordOwner kBodeOwner = {read_bode, write_bode};
const RecordOwner kWordGeneratorOwner = {read_word_generator, write_word_generator};
const RecordOwner kLogicAnalyzerOwner = {read_logic_analyzer, write_logic_analyzer};
const RecordOwner kFacesOwner = {read_face_record, write_face_records};

}  // namespace

// Has to run before a circuit is read or written for these readers and writers to take part.
void install_instrument_records() {
  set_record_owner(RG_MULTIMETER, &kMeterOwner);
  set_record_owner(RG_FUNCTION_GENERATOR, &kGeneratorOwner);
  set_record_owner(RG_OSCILLOSCOPE, &kScopeOwner);
  set_record_owner(RG_BODE_PLOTTER, &kBodeOwner);
  set_record_owner(RG_WORD_GENERATOR, &kWordGeneratorOwner);
  set_record_owner(RG_LOGIC_ANALYZER, &kLogicAnalyzerOwner);
  set_record_owner(RG_FACES, &kFacesOwner);
  set_element_record_owner('I', read_instrument_record);
}
