/*
 * Moves a circuit's options and restrictions between its file records and the running program.
 * circuit_options_install takes a settings struct that stays the caller's, resets it and registers
 * a reader and a writer for each record. Reading parses one line, falls back to defaults when it
 * is damaged, and pushes the values into the settings, the grid and the display switches; writing
 * gathers them from the same places. Restrictions go through apply_restrictions, which hides or
 * shows windows and passes the flags on to apply_display, where restriction_flags is stored. The
 * password is kept here between reading and writing.
 */
#include "app/options/circuit_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "app/files/app_message.h"
#include "app/files/circuit_records.h"
#include "app/workspace/grid.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"

namespace {

constexpr int MSG_OPTIONS_DAMAGED = 725;
constexpr int MSG_RESTRICTIONS_DAMAGED = 726;

SimSettings* g_settings = nullptr;
int32_t g_spare = 0;  // the R record's spare word, written back as read
char g_password[RESTRICTION_PASSWORD_MAX + 1] = {};

void wipe_password() {
  // volatile: the wipe is not optimised away.
  volatile char* p = g_password;
  for (size_t i = 0; i < sizeof g_password; i++) p[i] = 0;
}

int read_options(Area*, FILE* stream, int letter, int, int) {
  std::string rest;
  if (!read_record_line(stream, letter, &rest)) return 0;
  OptionsRecord record;
  CircuitOptions o;
  if (parse_options_record(rest.c_str(), &record)) {
    options_from_record(&record, &o);
  } else {
    // A damaged record costs the options, not the circuit.
    default_circuit_options(&o);
    app_message(MSGT_PROGRAM, MSG_OPTIONS_DAMAGED, MSGS_INFO);
  }
  g_spare = o.spare;
  if (g_settings) {
    g_settings->analysis_type = o.analysis_type;
    g_settings->steady_state_check = o.steady_state_check;
    g_settings->phasor_option = o.phasor_option;
    g_settings->pause_after_screen = o.pause_after_screen;
    // o.tolerance is not copied: the number is derived again from the choice, so the two fields
    // agree.
    set_tolerance_choice(g_settings, o.tolerance_choice);
    g_settings->time_points = o.time_points;
    g_settings->result_memory = o.result_memory;
  }
  set_grid(o.grid_step, o.grid_visible);
  apply_display(o.show_values, o.show_models, o.show_labels, restriction_flags);
  return 1;
}

int write_options(Area*, FILE* stream) {
  CircuitOptions o;
  // Defaults stand in for the fields g_settings would supply, so a record can still be written
  // when no settings are installed.
  default_circuit_options(&o);
  o.spare = g_spare;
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
  o.grid_step = grid_step();
  o.grid_visible = grid_shown();
  o.show_labels = show_labels;
  o.show_models = show_models;
  o.show_values = show_values;
  char line[200];
  if (!format_options_record(&o, line, sizeof line)) return 0;
  return std::fputs(line, stream) >= 0;
}

int read_restrictions(Area*, FILE* stream, int letter, int, int) {
  std::string rest;
  if (!read_record_line(stream, letter, &rest)) return 0;
  int32_t flags = 0;
  char password[RESTRICTION_PASSWORD_MAX + 1] = {};
  // Cleared before parsing, so a damaged record cannot leave the previous circuit's password in
  // place; the flags become 0 on that path and lift its restrictions as well.
  wipe_password();
  if (parse_restrictions_record(rest.c_str(), &flags, password, sizeof password)) {
    std::memcpy(g_password, password, sizeof g_password);
    flags = restriction_flags_from_file(flags);
  } else {
    flags = 0;
    app_message(MSGT_PROGRAM, MSG_RESTRICTIONS_DAMAGED, MSGS_INFO);
  }
  volatile char* p = password;
  for (size_t i = 0; i < sizeof password; i++) p[i] = 0;
  apply_restrictions(flags);
  return 1;
}

int write_restrictions(Area*, FILE* stream) {
  int32_t flags = restriction_flags;
  if (!flags && !g_password[0]) return 1;
  // Older readers know both bin bits only as 0x4.
  if ((flags & RESTRICT_FIRST_LIBRARY) && (flags & RESTRICT_OTHER_BINS)) flags |= RESTRICT_OLD_BINS;
  char line[80];
  int ok = format_restrictions_record(flags, g_password, line, sizeof line);
  if (ok) ok = std::fputs(line, stream) >= 0;
  // The line was built from the password, so it is cleared whether or not the write succeeded.
  volatile char* p = line;
  for (size_t i = 0; i < sizeof line; i++) p[i] = 0;
  return ok;
}

const RecordOwner options_owner = {read_options, write_options};
const RecordOwner restrictions_owner = {read_restrictions, write_restrictions};

Area* main_area() { return get_circuit_workspace(); }

// Visits the workspace's direct children. next is read after fn returns, so fn must not free or
// relink its component.
void each_component(void (*fn)(Component*)) {
  Area* ws = main_area();
  for (Area* a = ws ? ws->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (is_component(a)) fn(static_cast<Component*>(a));
}

bool shown(Area* a) { return a && !(a->flags & A_HIDDEN); }

// Without the bins module's own rule: the bin windows are hidden or shown.
void hide_bin_windows(bool first_hidden, bool others_hidden) {
  const int count = app_services.parts_bin_count && app_services.parts_bin_window
                        ? app_services.parts_bin_count()
                        : 0;
  for (int i = 0; i < count; i++) {
    Area* w = app_services.parts_bin_window(i);
    if (!w) continue;
    // Bin 0 is the first library. With first_hidden alone, bin 0 is hidden and bins 1 and up are
    // shown if they were hidden.
    if (i == 0 ? first_hidden : others_hidden) a_hide(w);
    else if (!shown(w)) a_show(w);
  }
  if (!count) {
    // Without the bins module the first library is all there is.
    Area* first = app_services.first_library_window ? app_services.first_library_window() : nullptr;
    if (first && first_hidden) a_hide(first);
    else if (first && !shown(first)) a_show(first);
  }
}

}  // namespace

const int time_point_choices[TIME_POINT_CHOICES] = {50,  100, 200, 300,  400,  500,  600,
                                                    700, 800, 900, 1000, 2000, 5000, 10000};

// Choice 3 gives 0.001 and choice -2 gives 100. The cap of 400 steps lies beyond the range of a
// double, so an extreme choice ends at 0 or infinity without a long loop.
double tolerance_of_choice(int choice) {
  double t = 1.0;
  for (int i = 0; i < choice && i < 400; i++) t /= 10.0;
  for (int i = 0; i > choice && i > -400; i--) t *= 10.0;
  return t;
}

void set_tolerance_choice(SimSettings* s, int choice) {
  s->tolerance_choice = choice;
  s->tolerance = tolerance_of_choice(choice);
}

void default_analysis_settings(SimSettings* s) {
  *s = SimSettings{};
  s->steady_state_check = 1;
  set_tolerance_choice(s, DEFAULT_TOLERANCE_CHOICE);
}

// A value missing from the table gives 0, the position of 50, so 250 and 50 look alike to the
// caller.
int time_points_position(int value) {
  for (int i = 0; i < TIME_POINT_CHOICES; i++)
    if (time_point_choices[i] == value) return i;
  return 0;
}

int time_points_at(int position) {
  return position >= 0 && position < TIME_POINT_CHOICES ? time_point_choices[position] : 50;
}

int bode_points_at(int position) { return position >= 1 && position <= 10 ? position * 100 : 50; }

void circuit_options_install(SimSettings* settings) {
  g_settings = settings;
  if (settings) default_analysis_settings(settings);
  g_spare = 0;
  set_record_owner(RG_OPTIONS, &options_owner);
  set_record_owner(RG_RESTRICTIONS, &restrictions_owner);
  app_services.restriction_allows = restriction_allows;
  app_services.restrictions_cleared = clear_restrictions;
}

void circuit_options_remove() {
  set_record_owner(RG_OPTIONS, nullptr);
  set_record_owner(RG_RESTRICTIONS, nullptr);
  // The hooks are taken back only if they are still the ones installed here, so another owner's
  // stay in place.
  if (app_services.restriction_allows == restriction_allows)
    app_services.restriction_allows = nullptr;
  if (app_services.restrictions_cleared == clear_restrictions)
    app_services.restrictions_cleared = nullptr;
  g_settings = nullptr;
  wipe_password();
}

SimSettings* circuit_settings() { return g_settings; }

// True when either the flag bit or the password text is present; restriction_password_set looks at
// the text alone.
int restriction_password_pending() {
  return (restriction_flags & RESTRICT_PASSWORD) || g_password[0];
}

int restriction_password_set() { return g_password[0] != 0; }

void clear_restrictions() {
  wipe_password();
  apply_restrictions(0);
}

// A mask with several bits is allowed only when none of them is set.
int restriction_allows(int bit) { return !(restriction_flags & bit); }

void apply_display(int values, int models, int labels, int32_t flags) {
  const int32_t seen = RESTRICT_HIDE_VALUES | RESTRICT_HIDE_FAULTS;
  if (values == show_values && models == show_models && labels == show_labels &&
      (flags & seen) == (restriction_flags & seen)) {
    restriction_flags = flags;
    return;
  }
  const bool faults_change = (flags ^ restriction_flags) & RESTRICT_HIDE_FAULTS;
  const bool texts_were_on = show_values || show_models || show_labels;
  // Texts are drawn in exclusive-or: drawing them once more takes them off.
  if (texts_were_on) {
    // When fault hiding changes, whole components are hidden and shown again instead of toggling
    // their texts.
    if (faults_change)
      each_component([](Component* c) {
        if (shown(c)) a_hide(c);
      });
    else
      each_component([](Component* c) {
        if (shown(c)) toggle_component_texts(c);
      });
  }
  // The switches change between the two passes: the first must take the texts off as the old
  // values drew them, and the second draws them under the new ones. Set earlier, they would make
  // the first pass toggle the wrong texts and leave stale ones on screen.
  show_values = values;
  show_models = models;
  show_labels = labels;
  restriction_flags = flags;
  if (texts_were_on && faults_change) {
    each_component([](Component* c) {
      update_element_bounds(c);
      a_show(c);
    });
  } else {
    each_component([](Component* c) {
      update_element_bounds(c);
      if (shown(c)) toggle_component_texts(c);
    });
  }
}

void apply_restrictions(int32_t flags) {
  const bool first_hidden = flags & RESTRICT_FIRST_LIBRARY;
  const bool others_hidden = flags & RESTRICT_OTHER_BINS;
  if (app_services.restrict_parts_bins) {
    app_services.restrict_parts_bins(first_hidden, others_hidden);
  } else {
    hide_bin_windows(first_hidden, others_hidden);
  }
  a_flush_damage();
  // restriction_flags must still hold the old value here: apply_display compares it with flags to
  // find out whether value or fault hiding changed, and then stores the new one.
  apply_display(show_values, show_models, show_labels, flags);
  Area* shelf = app_services.instrument_shelf ? app_services.instrument_shelf() : nullptr;
  if (shelf) {
    if (flags & RESTRICT_HIDE_SHELF) a_hide(shelf);
    else if (!shown(shelf)) a_show(shelf);
  }
}
