// The circuit's settings: the analysis settings (kept in the engine's
// settings record the program hands over), the display settings (the grid
// and the component texts) and the restriction flags with the circuit's
// password. They are saved in the circuit's R and S records, edited in the
// analysis and display options dialogs, and the restriction flags decide
// what the editor offers.
#pragma once
#include <cstdint>

struct SimSettings;

// Restriction bits (the others are in display_settings.h).
constexpr int32_t RESTRICT_NO_SUBCIRCUIT_WINDOWS = 0x2;
constexpr int32_t RESTRICT_OLD_BINS = 0x4;  // older form of 0x40 | 0x80
constexpr int32_t RESTRICT_HIDE_SHELF = 0x8;
constexpr int32_t RESTRICT_PASSWORD = 0x10;
constexpr int32_t RESTRICT_FIRST_LIBRARY = 0x40;
constexpr int32_t RESTRICT_OTHER_BINS = 0x80;

// The tolerance list "10 %" .. "1e-9 %": 11 choices.
constexpr int TOLERANCE_CHOICES = 11;
constexpr int DEFAULT_TOLERANCE_CHOICE = 3;
// 10 to the power of minus the choice.
double tolerance_of_choice(int choice);
// Sets the choice and the tolerance that goes with it.
void set_tolerance_choice(SimSettings* settings, int choice);
// The settings before any circuit is read.
void default_analysis_settings(SimSettings* settings);

// The oscilloscope's time points per screen, in the dialog's order.
constexpr int TIME_POINT_CHOICES = 14;
extern const int time_point_choices[TIME_POINT_CHOICES];
// The position of a value in that list; 0 when it is not there.
int time_points_position(int value);
// The dialog's readings of its lists: a position outside gives 50.
int time_points_at(int position);
int bode_points_at(int position);

// Makes the R and S records read into and written from *settings (kept
// alive by the caller) and installs the restriction rule of the services
// record. The settings take their defaults.
void circuit_options_install(SimSettings* settings);
void circuit_options_remove();
// The settings the options dialogs and the records use (NULL before install).
SimSettings* circuit_settings();

// The restriction password: pending while the circuit has one (flag 0x10 or
// a password in its S record). It is never shown, asked for or logged;
// only the S record writes it back.
int restriction_password_pending();
// A circuit closed: the password is wiped and the flags become 0.
void clear_restrictions();
// For the S record's writer and the tests: whether a password is held.
int restriction_password_set();

// 1 when the restriction bit allows the action (app_services.restriction_allows).
int restriction_allows(int bit);

// Stores the three text settings and the flags; component texts are redrawn
// (or components hidden and shown when the faults bit changes) where they
// change.
void apply_display(int values, int models, int labels, int32_t flags);
// Shows or hides the bins, applies the display, shows or hides the shelf.
void apply_restrictions(int32_t flags);
