// Digital pins of extension components: logic levels read from input pins
// and set on output pins. A pin on a digital node is a value of 5 V or 0 V;
// a pin on an analog node gets the electrical model of the component's
// digital family (its model's parameters).
#pragma once
#include <cstdint>

#include "ext/include/vyrext.h"

class CExtComp;

struct dinfo {  // tag "dinfo"
  uint8_t inputs, outputs;
  uint8_t flags;  // DIG_...
  uint8_t family;  // stored for the extension
  int32_t prop_delay;  // stored for the extension; 0 = the default
};

constexpr uint8_t DIG_OUTPUT_NODE = 0x01;  // one extra internal node per output
constexpr uint8_t DIG_NO_OUTPUT_MODEL = 0x02;
constexpr uint8_t DIG_NO_INPUT_MODEL = 0x04;

// Option bits.
constexpr int32_t DIG_OPT_DELAYS = 0x02;
constexpr int32_t DIG_OPT_HOLD_ERRORS = 0x08;
constexpr int32_t DIG_OPT_INVALID_INPUTS = 0x10;

struct DigInput {  // tag "tol"
  double invalid_since;  // -1.0: none
  int32_t last;
};
struct DigOutput {  // tag "pd"
  double event;  // -1.0: no pending event
  int8_t scheduled, current;
  int32_t hold;
};

int dinfo_outputs(const dinfo* info);
// Frees a component's digital info.
void free_dinfo(ExtComp* comp);
// Frees a device's input and output records.
void free_pin_records(CExtComp* device);
