// The settings that decide how components show in a circuit: the display
// options, the restriction flags that hide values and faults, the colour
// options of component drawing, the part font and the lookup of program
// message texts. Start-up, the options dialogs and the S and R records set
// them; until then they hold their defaults.
#pragma once
#include <cstdint>

struct Font;

// Display options (defaults: the three texts shown).
extern int32_t show_labels;
extern int32_t show_models;
extern int32_t show_values;
// Restriction flags of the circuit (0 by default).
extern int32_t restriction_flags;
constexpr int32_t RESTRICT_HIDE_VALUES = 0x1;
constexpr int32_t RESTRICT_HIDE_FAULTS = 0x20;
// Option ParamShowHidden.
extern int32_t param_show_hidden;

// Colour options; -1 means unset (the built-in colour / the inverting pen).
extern int32_t C_CompSelect, C_CompFault, C_Label, C_Value, C_InstSelect;
extern int32_t C_Fg, C_Ws, C_InstFace;

// The font of part texts (labels and values); NULL: texts have no size.
extern Font* part_font;

// The text of a program message by number (app_services.program_message);
// NULL when there is none (no table loaded yet, or the number is unset).
const char* program_text(int number);
// The same, "" when there is none.
const char* program_string(int number);

// Fault colouring applies: C_CompFault set, C_CompSelect unset and the
// restrictions do not hide faults.
int fault_colouring_allowed();
