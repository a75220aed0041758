/*
 * Carries the analysis options between the text line of the RG_OPTIONS record, the engine's
 * settings and the show_ display flags. The two callbacks work only between
 * install_analysis_options, which registers them and sets the settings they use, and
 * remove_analysis_options. Reading stores the whole parsed record and then copies it out; writing
 * starts from that stored record, or from the defaults when none was read, and lays the current
 * settings and flags over it.
 */
#include "app/simulate/analysis_options.h"

#include <cstdio>
#include <string>

#include "app/files/circuit_records.h"
#include "app/circuit/display_settings.h"
#include "engine/analysis/sim_host.h"

namespace {

SimSettings* g_settings = nullptr;
// The fields the engine has no use for (grid, spare word), kept from the
// record read so that they are written back as they were.
CircuitOptions g_kept;
bool g_have_kept = false;

int read_options(Area*, FILE* stream, int, int, int) {
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;) {
    if (c == '\n') break;
    // The newline is tested first, so a line of exactly RECORD_LINE_MAX characters is accepted and
    // one more refuses the record.
    if (text.size() >= RECORD_LINE_MAX) return 0;
    text.push_back(char(c));
  }
  OptionsRecord record;
  // Nothing has been changed up to here, so a refused record leaves the settings and flags as they
  // were.
  if (!parse_options_record(text.c_str(), &record)) {
    set_read_error_detail("the options record holds fewer than nine numbers");
    return 0;
  }
  CircuitOptions o;
  options_from_record(&record, &o);
  g_kept = o;
  g_have_kept = true;
  show_labels = o.show_labels;
  show_models = o.show_models;
  show_values = o.show_values;
  if (g_settings) {
    g_settings->analysis_type = o.analysis_type;
    g_settings->steady_state_check = o.steady_state_check;
    g_settings->phasor_option = o.phasor_option;
    g_settings->pause_after_screen = o.pause_after_screen;
    g_settings->tolerance_choice = o.tolerance_choice;
    g_settings->tolerance = o.tolerance;
    // A count of zero or less in the file becomes 100.
    g_settings->time_points = o.time_points > 0 ? o.time_points : 100;
    g_settings->result_memory = o.result_memory;
  }
  return 1;
}

int write_options(Area*, FILE* stream) {
  CircuitOptions o;
  if (g_have_kept) o = g_kept;
  else default_circuit_options(&o);
  if (g_settings) {
    o.analysis_type = g_settings->analysis_type;
    o.steady_state_check = g_settings->steady_state_check;
    o.phasor_option = g_settings->phasor_option;
    o.pause_after_screen = g_settings->pause_after_screen;
    o.tolerance_choice = g_settings->tolerance_choice;
    o.tolerance = g_settings->tolerance;
    o.time_points = g_settings->time_points;
    o.result_memory = long(g_settings->result_memory);
  }
  o.show_labels = show_labels;
  o.show_models = show_models;
  o.show_values = show_values;
  char line[200];
  // The line is formatted in full first, so a failure here puts nothing in the file.
  if (!format_options_record(&o, line, sizeof line)) return 0;
  return std::fputs(line, stream) >= 0;
}

const RecordOwner options_owner = {read_options, write_options};

}  // namespace

void install_analysis_options(SimSettings* settings) {
  g_settings = settings;
  // Otherwise the fields kept from an earlier installation would be written into the next circuit.
  g_have_kept = false;
  set_record_owner(RG_OPTIONS, &options_owner);
}

void remove_analysis_options() {
  set_record_owner(RG_OPTIONS, nullptr);
  g_settings = nullptr;
  g_have_kept = false;
}
