// The print dialog of a circuit: sixteen sections to choose, each enabled
// by what the circuit holds, starting with the choices the last Print left
// (kept for the run).
#pragma once

struct Area;
struct Dlog;

enum PrintSection {
  PS_CIRCUIT,
  PS_DESCRIPTION,
  PS_PARTS,
  PS_LABELS,
  PS_MODELS,
  PS_SUBCIRCUITS,
  PS_OPTIONS,
  PS_MULTIMETER,  // the instruments by index, in the order of their sections
  PS_FUNCTION_GENERATOR,
  PS_OSCILLOSCOPE,
  PS_BODE_PLOTTER,
  PS_WORD_GENERATOR,
  PS_LOGIC_ANALYZER,
  PS_CONVERTER_FIRST,
  PS_CONVERTER_SECOND,
  PS_SCOPE_DATA,
  PRINT_SECTION_COUNT,
};

// Restriction bits that take sections away: the lists, the subcircuits.
constexpr int RESTRICT_PRINT_LISTS = 0x1;
constexpr int RESTRICT_PRINT_SUBCIRCUITS = 0x2;

// The message of a section's check box (also its control's value).
int print_section_message(int section);
// The instrument print section (app_services.instrument_print) of a dialog
// section; -1 for the editor's own sections.
int instrument_print_section(int section);

// The remembered choices (the circuit picture at first).
extern int print_choices[PRINT_SECTION_COUNT];

// Which sections the circuit in the window offers.
void print_sections_enabled(Area* window, const char* description, int enabled[]);

// The dialog: the sections as check boxes in two groups, disabled ones
// greyed; NULL without memory.
Dlog* make_print_dialog(const int enabled[]);
// Runs the dialog for the print support (its PrintDialogRunner): the
// buttons Print, Cancel and Printer set-up; the answer PRINT_DLG_PRINT or
// PRINT_DLG_CANCEL.
int run_print_dialog(void* dialog);
// Keeps the dialog's choices as the remembered ones; *chosen gets those
// that are also enabled.
void take_print_choices(Dlog* dialog, const int enabled[], int chosen[]);
