// Message numbers of the SPICE import (the library's own message table).
// Types of parts are named by messages too, so the message file holds the
// program's part names.
#pragma once

namespace spice {

enum Msg : int {
  MSG_TYPE_CONNECTOR = 12,
  MSG_TYPE_AC_VOLTAGE = 13,
  MSG_TYPE_DC_VOLTAGE = 14,
  MSG_TYPE_AC_CURRENT = 15,
  MSG_TYPE_DC_CURRENT = 16,
  MSG_TYPE_GROUND = 21,
  MSG_TYPE_VCVS = 28,
  MSG_TYPE_VCCS = 30,
  MSG_TYPE_CCVS = 31,
  MSG_TYPE_PULSE = 34,
  MSG_TYPE_PROBE_DISPLAY = 35,
  MSG_TYPE_MULTIPLIER = 36,
  MSG_TYPE_POLYNOMIAL = 37,
  MSG_NO_CLOSING_BRACE = 38,
  MSG_OUT_OF_MEMORY = 52,
  MSG_MORE_ERRORS = 53,
  MSG_FILE_NOT_FOUND = 54,
  MSG_TEMPLATE_CODE = 55,
  MSG_TEMPLATE_FILE_MISSING = 56,
  MSG_NOTHING_TO_IMPORT = 57,
  MSG_SUBCIRCUIT_NOT_FOUND = 58,
  MSG_TOP_LEVEL_EMPTY = 59,
  MSG_SUBCIRCUIT_EMPTY = 60,
  MSG_LAYOUT_ERROR = 62,
  MSG_CANNOT_CREATE = 63,
  MSG_FEWER_CIRCUITS = 64,
  MSG_INCLUDE_TOO_DEEP = 65,
  MSG_BAD_FUNC = 66,
  MSG_LABEL_CUT = 67,
  MSG_MODEL_NAME_CUT = 68,
  MSG_TOO_MANY_FUNCS = 69,
  MSG_TOO_MANY_PARAMS = 70,
  MSG_TOO_MANY_STATEMENTS = 71,
  MSG_NO_RULE = 72,
  MSG_UNSUPPORTED = 73,
  MSG_NO_CONTROL_SOURCE = 75,
  // The import's own additions: problems the reader now reports instead of
  // passing over them silently.
  MSG_LINE_CUT = 108,
  MSG_CONTROL_SKIPPED = 109,
  MSG_INCLUDE_LOOP = 110,
  MSG_SUBCIRCUIT_LOOP = 111,
  MSG_SUBCIRCUIT_NOT_MADE = 112,
};

}  // namespace spice
