// Defaults of the component display settings.
#include "app/circuit/display_settings.h"
#include "app/circuit/app_services.h"

// Holds the display options, restriction flags and colours that component drawing reads, at their
// starting values, and fetches program messages through the app_services hook, which may be
// absent.
int32_t show_labels = 1;
int32_t show_models = 1;
int32_t show_values = 1;
int32_t restriction_flags = 0;
int32_t param_show_hidden = 0;

int32_t C_CompSelect = -1, C_CompFault = -1, C_Label = -1, C_Value = -1, C_InstSelect = -1;
int32_t C_Fg = 0, C_Ws = 0, C_InstFace = 0;

Font* part_font = nullptr;

const char* program_text(int number) {
  return app_services.program_message ? app_services.program_message(number) : nullptr;
}

const char* program_string(int number) {
  const char* t = program_text(number);
  // Spares callers the null test that program_text requires.
  return t ? t : "";
}

int fault_colouring_allowed() {
  return C_CompFault != -1 && C_CompSelect == -1 && !(restriction_flags & RESTRICT_HIDE_FAULTS);
}
