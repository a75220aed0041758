// Message numbers of the SPICE export's table (data/vyrspice.msg).
#pragma once

namespace vyrspice {

enum ExportMessage : int {
  MSG_NO_OUTPUT = 0,  // the output file cannot be written (path)
  MSG_NO_TEMPLATES = 1,  // the device template file is missing (name)
  MSG_CIRCUIT_NOT_WRITTEN = 2,
  MSG_PART_NOT_IN_TABLE = 3,
  MSG_NO_SUCH_TERMINAL = 4,
  MSG_OUT_OF_MEMORY = 5,
  MSG_MODEL_FAILED = 6,  // type, label
  MSG_SPEC_FAILED = 7,  // type, label
  MSG_SUBCIRCUITS_NOT_WRITTEN = 8,
  MSG_RECORD_FAILED = 9,  // kind
  MSG_NO_TEMPLATE = 10,  // type, label
  MSG_NO_TEMPLATE_UNLABELLED = 11,  // type, the text of 12
  MSG_NO_LABEL = 12,
  MSG_MORE_ERRORS = 13,
  MSG_LOGIC_CONVERTER = 14,  // type
  MSG_AC_AMMETER = 15,
  MSG_AC_VOLTMETER = 16,
  MSG_METER_FUNCTION_DB = 17,
  MSG_METER_FUNCTION_OHM = 18,
  MSG_SCOPE_UNCONNECTED = 20,
  MSG_METER_UNCONNECTED = 21,
  MSG_GENERATOR_UNCONNECTED = 22,
  MSG_SECOND_TRANSIENT = 23,
  MSG_NO_GROUND = 24,
  MSG_ANALYSIS_TYPE = 25,
  MSG_PRINT_TYPE_WRITTEN = 26,
  MSG_PRINT_TYPE = 27,  // the extension type written as a print statement
  MSG_CIRCUIT_HEADER = 28,
  MSG_TEMPLATE_FILE = 29,
  MSG_SAVE_TITLE = 30,
  MSG_SAVE_FILTER_NAME = 31,
  MSG_SAVE_FILTER = 32,
  MSG_SAVE_EXTENSION = 33,
  MSG_LIST_TITLE = 34,
  MSG_LIST_PROMPT = 35,
  MSG_LABEL_CLEANED = 36,  // label, the name written
  MSG_BAD_SETTING = 37,  // type, label: an instrument setting out of its range
  MSG_COUNT = 38,
};

}  // namespace vyrspice
