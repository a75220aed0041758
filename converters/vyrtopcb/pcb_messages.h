// The PCB export's message numbers (its own message file).
#pragma once

namespace pcb {

enum PcbMessage : int {
  MSG_TEXT = -1,  // a plain text, shown as it is
  MSG_NO_MEMORY = 1,
  MSG_MORE_ERRORS = 2,
  MSG_BAD_PATTERN = 3,
  MSG_NET_NAME = 4,
  MSG_NO_DATABASE = 5,
  MSG_EXPORT_FAILED = 7,
  MSG_NOT_IN_TABLE = 8,
  MSG_BAD_TERMINAL = 9,
  MSG_GATE_LIST = 10,
  MSG_VALUE_TEMPLATE = 11,
  MSG_BODY_LINE = 12,
  MSG_TOO_MANY_PINS = 13,
  MSG_POWER_PIN = 14,
  MSG_FOOTPRINT = 15,
  MSG_LABEL_BLANKS = 16,
  MSG_LABEL_TWICE = 17,
  MSG_NO_PACKAGE = 18,
  MSG_BAD_WRITER = 19,
  MSG_DATABASE_NAME = 20,
  MSG_NOT_WRITTEN = 21,
  MSG_SAVE_TITLE = 49,
  MSG_SAVE_PROMPT = 51,
  MSG_LIST_TITLE = 53,
  MSG_LIST_PROMPT = 54,
  MSG_COUNT = 55,
};

}  // namespace pcb
