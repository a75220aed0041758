// The built-in component kinds: their numbers, what each part is, the kind
// flags and the parameter rows of their models. This is the table data that
// the model records and model libraries need; the component module builds on
// the same table (pictures, terminals and names from the message table are
// its own).
#pragma once
#include <cstdint>

// Kind numbers of the built-in parts (CompNum 0..38).
enum CompNum : int32_t {
  KIND_NONE = -1,
  KIND_AC_VOLTAGE_SOURCE = 0,
  KIND_RESISTOR = 1,
  KIND_DC_VOLTAGE_SOURCE = 2,  // battery
  KIND_CAPACITOR = 3,
  KIND_DIODE = 4,
  KIND_BIPOLAR_TRANSISTOR = 5,  // one polarity
  KIND_INDUCTOR = 6,
  KIND_AC_CURRENT_SOURCE = 7,
  KIND_GROUND = 8,
  KIND_CONNECTOR = 9,  // wire junction, four sides
  KIND_DC_CURRENT_SOURCE = 10,
  KIND_BIPOLAR_TRANSISTOR_REVERSED = 11,  // the other polarity
  KIND_AMMETER = 12,
  KIND_VOLTMETER = 13,
  KIND_TRANSFORMER = 14,
  KIND_OPAMP = 15,  // three terminals
  KIND_ZENER_DIODE = 16,
  KIND_LED = 17,
  KIND_LAMP = 18,
  KIND_FUSE = 19,
  KIND_RELAY = 20,
  KIND_TIME_DELAY_SWITCH = 21,
  KIND_JFET = 22,  // two polarities: 22 and 23
  KIND_JFET_REVERSED = 23,
  KIND_MOSFET_FIRST = 24,  // eight variants 24..31; 24..27 have a first parameter <= 0
  KIND_MOSFET_LAST = 31,   // 28..31 a first parameter >= 0
  KIND_VCVS = 32,          // voltage-controlled voltage source
  KIND_CCCS = 33,          // current-controlled current source
  KIND_VCCS = 34,          // voltage-controlled current source
  KIND_CCVS = 35,          // current-controlled voltage source
  KIND_VOLTAGE_CONTROLLED_SWITCH = 36,
  KIND_CURRENT_CONTROLLED_SWITCH = 37,
  KIND_KEY_SWITCH = 38,  // toggled by a key
  BUILTIN_KIND_COUNT = 39,
  KIND_EXT_FIRST = 50,      // extension types
  KIND_EXT_DIGITAL = 99,    // digital extension types
  KIND_INSTRUMENT = 1000,   // + the instrument's index
  KIND_SUBCIRCUIT = 2000,
  KIND_SUBCIRCUIT_CONNECTOR = 2001,
};

// Kind flags.
constexpr int32_t KF_VALUE = 0x01;          // one main value; the model is always private
constexpr int32_t KF_MODEL_LIBRARY = 0x02;  // the kind has model libraries ("default" at least)
constexpr int32_t KF_LINEAR = 0x04;
constexpr int32_t KF_TIME_VARYING = 0x08;
constexpr int32_t KF_METER = 0x10;
constexpr int32_t KF_SWITCHING = 0x20;
constexpr int32_t KF_TIME_DOMAIN = 0x40;

// Parameter-row flags.
constexpr uint8_t PF_CHOICE = 0x01;         // a choice between two values
constexpr uint8_t PF_ZERO_IS_075 = 0x02;    // a stored 0 means 0.75
constexpr uint8_t PF_HIDDEN = 0x04;         // shown only with ParamShowHidden, never in the value text
constexpr uint8_t PF_KEY = 0x08;            // one character (a key)
constexpr uint8_t PF_GLOBAL = 0x10;         // mirrored in a global setting
constexpr uint8_t PF_NOT_IN_TEXT = 0x20;    // never in the value text
constexpr uint8_t PF_ALSO_IN_TEXT = 0x40;   // also in the value text after the first value
constexpr uint8_t PF_PERCENT = 0x80;        // integer 0..100 shown as a percentage

// One parameter of a kind's model (messages by number).
struct ParamRow {
  int32_t label;        // label message
  int32_t unit_name;    // unit-name message
  int32_t unit_symbol;  // unit-symbol message; 0 = no unit and no prefix
  int32_t base;         // added to the stored prefix index to give the shown prefix
  int32_t lowest;       // lowest and highest prefix the user may choose (equal: no choice)
  int32_t highest;
  uint8_t check;  // 1: 0 <= x < 1; 2: x > 0; 3: x >= 0; 5: x <= 0; 6: 0 < x < previous row; 0 none
  uint8_t flags;  // PF_...
};

// The parameter block of a kind: the model-record size (header and stored
// values as the kind's file records count it), the parameter count and rows.
struct ParamBlock {
  int32_t size;
  int32_t count;
  const ParamRow* rows;
};

inline constexpr ParamRow kind_rows_0[] = {
    {342, 343, 344, -2, -2, 1, 0, 0x0},
    {277, 0, 278, 0, 0, 2, 2, 0x40},
    {279, 0, 335, 0, 0, 0, 3, 0x40},
};
inline constexpr ParamRow kind_rows_1[] = {
    {339, 340, 341, 0, 0, 2, 2, 0x0},
};
inline constexpr ParamRow kind_rows_2[] = {
    {342, 343, 344, -2, -2, 1, 3, 0x0},
};
inline constexpr ParamRow kind_rows_3[] = {
    {324, 325, 326, -4, -4, 0, 3, 0x0},
};
inline constexpr ParamRow kind_rows_4[] = {
    {347, 348, 338, 0, -4, 4, 2, 0x0},
    {349, 350, 341, 0, -4, 4, 3, 0x0},
    {351, 352, 326, 0, -4, 4, 3, 0x0},
    {353, 354, 344, 0, -4, 4, 2, 0x2},
    {355, 356, 346, 0, -4, 4, 3, 0x0},
    {357, 358, 0, 0, -4, 4, 1, 0x0},
    {638, 639, 344, 0, -4, 4, 5, 0x0},
    {690, 691, 0, 0, -4, 4, 2, 0x4},
};
inline constexpr ParamRow kind_rows_5_11[] = {
    {347, 348, 338, 0, -4, 4, 2, 0x0},
    {359, 360, 0, 0, -4, 4, 3, 0x0},
    {361, 362, 0, 0, -4, 4, 3, 0x0},
    {363, 364, 341, 0, -4, 4, 3, 0x0},
    {365, 366, 341, 0, -4, 4, 3, 0x0},
    {367, 368, 341, 0, -4, 4, 3, 0x0},
    {369, 370, 326, 0, -4, 4, 3, 0x0},
    {371, 372, 326, 0, -4, 4, 3, 0x0},
    {373, 374, 326, 0, -4, 4, 3, 0x0},
    {375, 376, 344, 0, -4, 4, 2, 0x2},
    {377, 378, 344, 0, -4, 4, 2, 0x2},
    {379, 380, 346, 0, -4, 4, 3, 0x0},
    {381, 382, 346, 0, -4, 4, 3, 0x0},
    {383, 384, 0, 0, -4, 4, 1, 0x0},
    {385, 386, 0, 0, -4, 4, 1, 0x0},
    {387, 388, 344, 0, -4, 4, 2, 0x0},
    {640, 641, 338, 0, -4, 4, 3, 0x0},
    {642, 643, 338, 0, -4, 4, 3, 0x0},
    {644, 645, 0, 0, -4, 4, 3, 0x0},
};
inline constexpr ParamRow kind_rows_6[] = {
    {327, 328, 329, -2, -2, 0, 3, 0x0},
};
inline constexpr ParamRow kind_rows_7[] = {
    {336, 337, 338, -2, -2, 1, 0, 0x0},
    {277, 0, 278, 0, 0, 2, 2, 0x40},
    {279, 0, 335, 0, 0, 0, 3, 0x40},
};
inline constexpr ParamRow kind_rows_10[] = {
    {336, 337, 338, -2, -2, 1, 0, 0x0},
};
inline constexpr ParamRow kind_rows_12[] = {
    {339, 340, 341, -4, -4, 0, 2, 0x0},
    {280, 0, 0, 0, 1, 0, 0, 0x1},
};
inline constexpr ParamRow kind_rows_13[] = {
    {339, 340, 341, 0, 0, 2, 2, 0x0},
    {280, 0, 0, 0, 1, 0, 0, 0x1},
};
inline constexpr ParamRow kind_rows_14[] = {
    {421, 422, 0, 0, -4, 4, 2, 0x0},
    {423, 424, 329, 0, -4, 4, 3, 0x20},
    {425, 426, 329, 0, -4, 4, 3, 0x20},
    {427, 428, 341, 0, -4, 4, 3, 0x20},
    {429, 430, 341, 0, -4, 4, 3, 0x20},
};
inline constexpr ParamRow kind_rows_15[] = {
    {431, 432, 0, 0, -4, 4, 0, 0x0},
    {433, 434, 341, 0, -4, 4, 0, 0x0},
    {435, 436, 341, 0, -4, 4, 2, 0x0},
    {437, 438, 344, 0, -4, 4, 3, 0x0},
    {439, 440, 344, 0, -4, 4, 5, 0x0},
    {441, 442, 344, 0, -4, 4, 0, 0x0},
    {443, 444, 338, 0, -4, 4, 0, 0x0},
    {445, 446, 338, 0, -4, 4, 0, 0x0},
    {447, 448, 449, 0, -4, 4, 0, 0x0},
    {450, 451, 452, 0, -4, 4, 0, 0x0},
    {453, 454, 452, 0, -4, 4, 0, 0x0},
    {455, 456, 326, 0, -4, 4, 0, 0x0},
};
inline constexpr ParamRow kind_rows_16[] = {
    {347, 348, 338, 0, -4, 4, 2, 0x0},
    {349, 350, 341, 0, -4, 4, 3, 0x0},
    {351, 352, 326, 0, -4, 4, 3, 0x0},
    {353, 354, 344, 0, -4, 4, 2, 0x2},
    {355, 356, 346, 0, -4, 4, 3, 0x0},
    {357, 358, 0, 0, -4, 4, 1, 0x0},
    {457, 458, 344, 0, -4, 4, 0, 0x0},
    {459, 460, 338, 0, -4, 4, 0, 0x0},
};
inline constexpr ParamRow kind_rows_17[] = {
    {347, 348, 338, 0, -4, 4, 2, 0x0},
    {349, 350, 341, 0, -4, 4, 3, 0x0},
    {351, 352, 326, 0, -4, 4, 3, 0x0},
    {353, 354, 344, 0, -4, 4, 2, 0x2},
    {355, 356, 346, 0, -4, 4, 3, 0x0},
    {357, 358, 0, 0, -4, 4, 1, 0x0},
    {461, 462, 338, 0, -4, 4, 2, 0x0},
};
inline constexpr ParamRow kind_rows_18[] = {
    {463, 464, 332, 0, -1, 1, 2, 0x0},
    {465, 466, 344, 0, -1, 1, 2, 0x40},
};
inline constexpr ParamRow kind_rows_19[] = {
    {467, 468, 338, 0, -1, 1, 0, 0x0},
};
inline constexpr ParamRow kind_rows_20[] = {
    {477, 478, 329, 0, -3, 0, 2, 0x20},
    {461, 462, 338, 0, -3, 1, 2, 0x0},
    {479, 480, 338, 0, -3, 1, 6, 0x0},
};
inline constexpr ParamRow kind_rows_21[] = {
    {469, 470, 341, 0, -1, 4, 0, 0x4},
    {471, 472, 341, 0, -4, 1, 0, 0x4},
    {473, 474, 346, 0, -4, 0, 0, 0x0},
    {475, 476, 346, 0, -4, 0, 0, 0x0},
};
inline constexpr ParamRow kind_rows_22_23[] = {
    {389, 390, 344, 0, -4, 4, 5, 0x0},
    {391, 392, 393, 0, -4, 4, 0, 0x0},
    {394, 395, 396, 0, -4, 4, 0, 0x0},
    {397, 398, 341, 0, -4, 4, 3, 0x0},
    {399, 400, 341, 0, -4, 4, 3, 0x0},
    {401, 348, 338, 0, -4, 4, 2, 0x0},
    {402, 403, 326, 0, -4, 4, 3, 0x0},
    {404, 405, 326, 0, -4, 4, 3, 0x0},
    {406, 407, 344, 0, -4, 4, 2, 0x0},
};
inline constexpr ParamRow kind_rows_24_25_26_27[] = {
    {389, 390, 344, 0, -4, 4, 5, 0x0},
    {391, 392, 393, 0, -4, 4, 0, 0x0},
    {394, 395, 396, 0, -4, 4, 0, 0x0},
    {408, 409, 344, 0, -4, 4, 2, 0x0},
    {410, 411, 412, 0, -4, 4, 0, 0x0},
    {397, 398, 341, 0, -4, 4, 3, 0x0},
    {399, 400, 341, 0, -4, 4, 3, 0x0},
    {413, 348, 338, 0, -4, 4, 2, 0x0},
    {414, 415, 326, 0, -4, 4, 3, 0x0},
    {402, 403, 326, 0, -4, 4, 3, 0x0},
    {404, 405, 326, 0, -4, 4, 3, 0x0},
    {416, 417, 326, 0, -4, 4, 3, 0x0},
    {418, 419, 326, 0, -4, 4, 3, 0x0},
    {420, 407, 344, 0, -4, 4, 2, 0x0},
};
inline constexpr ParamRow kind_rows_28_29_30_31[] = {
    {389, 390, 344, 0, -4, 4, 3, 0x0},
    {391, 392, 393, 0, -4, 4, 0, 0x0},
    {394, 395, 396, 0, -4, 4, 0, 0x0},
    {408, 409, 344, 0, -4, 4, 2, 0x0},
    {410, 411, 412, 0, -4, 4, 0, 0x0},
    {397, 398, 341, 0, -4, 4, 3, 0x0},
    {399, 400, 341, 0, -4, 4, 3, 0x0},
    {413, 348, 338, 0, -4, 4, 2, 0x0},
    {414, 415, 326, 0, -4, 4, 3, 0x0},
    {402, 403, 326, 0, -4, 4, 3, 0x0},
    {404, 405, 326, 0, -4, 4, 3, 0x0},
    {416, 417, 326, 0, -4, 4, 3, 0x0},
    {418, 419, 326, 0, -4, 4, 3, 0x0},
    {420, 407, 344, 0, -4, 4, 2, 0x0},
};
inline constexpr ParamRow kind_rows_32[] = {
    {481, 482, 483, 0, -1, 1, 0, 0x0},
};
inline constexpr ParamRow kind_rows_33[] = {
    {484, 485, 486, 0, -1, 1, 0, 0x0},
};
inline constexpr ParamRow kind_rows_34[] = {
    {487, 488, 489, 0, -1, 1, 0, 0x0},
};
inline constexpr ParamRow kind_rows_35[] = {
    {490, 491, 341, 0, -1, 1, 0, 0x0},
};
inline constexpr ParamRow kind_rows_36[] = {
    {492, 493, 344, 0, -1, 1, 0, 0x0},
    {494, 495, 344, 0, -1, 1, 0, 0x0},
};
inline constexpr ParamRow kind_rows_37[] = {
    {461, 462, 338, 0, -1, 1, 0, 0x0},
    {496, 497, 338, 0, -1, 1, 0, 0x0},
};
inline constexpr ParamRow kind_rows_38[] = {
    {230, 0, 0, 0, 1, 0, 0, 0x8},
};

// One row of the built-in kind table.
struct PartKindInfo {
  int32_t number;     // CompNum
  const char* part;   // what the part is (the shown name comes from message 107 + number)
  int32_t flags;      // KF_...
  int32_t bin;        // parts-bin group 1..6
  ParamBlock params;
};

inline constexpr PartKindInfo part_kind_table[BUILTIN_KIND_COUNT] = {
    {0, "AC voltage source", 0x5, 1, {49, 3, kind_rows_0}},
    {1, "resistor", 0x5, 1, {33, 1, kind_rows_1}},
    {2, "DC voltage source", 0x5, 1, {33, 1, kind_rows_2}},
    {3, "capacitor", 0x5, 1, {33, 1, kind_rows_3}},
    {4, "diode", 0x2, 2, {89, 8, kind_rows_4}},
    {5, "bipolar transistor", 0x2, 2, {177, 19, kind_rows_5_11}},
    {6, "inductor", 0x5, 1, {33, 1, kind_rows_6}},
    {7, "AC current source", 0x5, 1, {49, 3, kind_rows_7}},
    {8, "ground", 0x4, 1, {0, 0, nullptr}},
    {9, "connector", 0x4, 1, {0, 0, nullptr}},
    {10, "DC current source", 0x5, 1, {33, 1, kind_rows_10}},
    {11, "bipolar transistor (other polarity)", 0x2, 2, {177, 19, kind_rows_5_11}},
    {12, "ammeter", 0x15, 6, {41, 2, kind_rows_12}},
    {13, "voltmeter", 0x15, 6, {41, 2, kind_rows_13}},
    {14, "transformer", 0x6, 1, {65, 5, kind_rows_14}},
    {15, "op-amp", 0x2, 2, {121, 12, kind_rows_15}},
    {16, "Zener diode", 0x2, 2, {89, 8, kind_rows_16}},
    {17, "light-emitting diode", 0x2, 2, {81, 7, kind_rows_17}},
    {18, "lamp", 0x29, 6, {41, 2, kind_rows_18}},
    {19, "fuse", 0x29, 1, {33, 1, kind_rows_19}},
    {20, "relay", 0x29, 4, {49, 3, kind_rows_20}},
    {21, "time-delay switch", 0x29, 4, {57, 4, kind_rows_21}},
    {22, "junction FET", 0x2, 3, {97, 9, kind_rows_22_23}},
    {23, "junction FET (other polarity)", 0x2, 3, {97, 9, kind_rows_22_23}},
    {24, "MOSFET", 0x2, 3, {137, 14, kind_rows_24_25_26_27}},
    {25, "MOSFET", 0x2, 3, {137, 14, kind_rows_24_25_26_27}},
    {26, "MOSFET", 0x2, 3, {137, 14, kind_rows_24_25_26_27}},
    {27, "MOSFET", 0x2, 3, {137, 14, kind_rows_24_25_26_27}},
    {28, "MOSFET", 0x2, 3, {137, 14, kind_rows_28_29_30_31}},
    {29, "MOSFET", 0x2, 3, {137, 14, kind_rows_28_29_30_31}},
    {30, "MOSFET", 0x2, 3, {137, 14, kind_rows_28_29_30_31}},
    {31, "MOSFET", 0x2, 3, {137, 14, kind_rows_28_29_30_31}},
    {32, "voltage-controlled voltage source", 0x5, 4, {41, 1, kind_rows_32}},
    {33, "current-controlled current source", 0x5, 4, {41, 1, kind_rows_33}},
    {34, "voltage-controlled current source", 0x5, 4, {41, 1, kind_rows_34}},
    {35, "current-controlled voltage source", 0x5, 4, {41, 1, kind_rows_35}},
    {36, "voltage-controlled switch", 0x29, 4, {41, 2, kind_rows_36}},
    {37, "current-controlled switch", 0x29, 4, {41, 2, kind_rows_37}},
    {38, "key switch", 0x29, 4, {41, 1, kind_rows_38}},
};

// The built-in kind's row, or null for a number outside 0..38.
constexpr const PartKindInfo* builtin_kind(int kind) {
  return kind >= 0 && kind < BUILTIN_KIND_COUNT ? &part_kind_table[kind] : nullptr;
}

// Value kinds and model-library kinds (0 for unknown numbers).
constexpr bool is_value_kind(int kind) {
  const PartKindInfo* k = builtin_kind(kind);
  return k && (k->flags & KF_VALUE);
}
constexpr bool has_model_libraries(int kind) {
  const PartKindInfo* k = builtin_kind(kind);
  return k && (k->flags & KF_MODEL_LIBRARY);
}

// ---- The kind records the editor works with -------------------------------
// Pictures and terminal tables come from the part terminal file at start-up
// (app/part_pictures.h), names from the program's messages.
struct Bitmap;
struct Component;

// One terminal of a kind's terminal table: the connection point in the
// component's frame and the side a wire leaves it by (1 +x, 2 +y, 4 -x,
// 8 -y); side 0 makes no terminal.
struct TermEntry {
  int32_t x, y;
  uint8_t side;
};

constexpr uint8_t SIDE_RIGHT = 1;
constexpr uint8_t SIDE_TOP = 2;
constexpr uint8_t SIDE_LEFT = 4;
constexpr uint8_t SIDE_BOTTOM = 8;

// One component kind (extension types embed one).
struct PartKind {
  Bitmap* bitmaps[4];         // per rotation; NULL where the kind has no such rotation
  Bitmap* select_bitmaps[4];  // the selection mark per rotation
  int32_t term_count;
  TermEntry* terms[4];        // per rotation, term_count entries (tag "partTerm")
  char* name;                 // message 107 + kind number; also the context-help key
  void (*live_hook)(Component* component);  // draws the live state; never NULL
  int32_t flags;              // KF_...
  int32_t kind;               // CompNum
  int32_t bin;                // parts-bin group 1..6
};

// The rows of the built-in kinds 0..38.
extern PartKind part_kinds[BUILTIN_KIND_COUNT];

// The live-state hook of kinds without a live display.
void live_state_none(Component* component);

// Kind accessors: numbers below 50 from the built-in table, larger ones from
// the extension-type registry (none is registered yet: NULL). Out-of-range
// numbers give NULL. (The parameter block of a kind: get_kind_params in
// app/model_record.h.)
PartKind* get_kind_record(int kind);
// The kind's name; NULL when the kind is unknown or its name is not set.
const char* get_kind_name(int kind);
// Sets the names of the built-in kinds from message 107 + kind (NULL entries
// are left unset); 0 when memory runs out.
int set_kind_names(const char* (*message)(int number));
