// The built-in component kinds: their numbers, what each part is, the kind
// flags and the parameter rows of their models. This is the table data that
// the model records and model libraries need; the component module builds on
// the same table (pictures, terminals and names from the message table are
// its own).
#pragma once
#include <array>
#include <cstddef>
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
  KIND_MOSFET_LAST = 31,  // 28..31 a first parameter >= 0
  KIND_VCVS = 32,  // voltage-controlled voltage source
  KIND_CCCS = 33,  // current-controlled current source
  KIND_VCCS = 34,  // voltage-controlled current source
  KIND_CCVS = 35,  // current-controlled voltage source
  KIND_VOLTAGE_CONTROLLED_SWITCH = 36,
  KIND_CURRENT_CONTROLLED_SWITCH = 37,
  KIND_KEY_SWITCH = 38,  // toggled by a key
  BUILTIN_KIND_COUNT = 39,
  KIND_EXT_FIRST = 50,  // extension types
  KIND_EXT_DIGITAL = 99,  // digital extension types
  KIND_INSTRUMENT = 1000,  // + the instrument's index
  KIND_SUBCIRCUIT = 2000,
  KIND_SUBCIRCUIT_CONNECTOR = 2001,
};

// Kind flags.
constexpr int32_t KF_VALUE = 0x01;  // one main value; the model is always private
constexpr int32_t KF_MODEL_LIBRARY = 0x02;  // the kind has model libraries ("default" at least)
constexpr int32_t KF_LINEAR = 0x04;
constexpr int32_t KF_TIME_VARYING = 0x08;
constexpr int32_t KF_METER = 0x10;
constexpr int32_t KF_SWITCHING = 0x20;
constexpr int32_t KF_TIME_DOMAIN = 0x40;

// Parameter-row flags.
constexpr uint8_t PF_CHOICE = 0x01;  // a choice between two values
constexpr uint8_t PF_ZERO_IS_075 = 0x02;  // a stored 0 means 0.75
constexpr uint8_t PF_HIDDEN = 0x04;  // shown only with ParamShowHidden, never in the value text
constexpr uint8_t PF_KEY = 0x08;  // one character (a key)
constexpr uint8_t PF_GLOBAL = 0x10;  // mirrored in a global setting
constexpr uint8_t PF_NOT_IN_TEXT = 0x20;  // never in the value text
constexpr uint8_t PF_ALSO_IN_TEXT = 0x40;  // also in the value text after the first value
constexpr uint8_t PF_PERCENT = 0x80;  // integer 0..100 shown as a percentage

// One parameter of a kind's model (messages by number).
struct ParamRow {
  int32_t label;  // label message
  int32_t unit_name;  // unit-name message
  int32_t unit_symbol;  // unit-symbol message; 0 = no unit and no prefix
  int32_t base;  // added to the stored prefix index to give the shown prefix
  int32_t lowest;  // lowest and highest prefix the user may choose (equal: no choice)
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

// Value checks of a parameter row.
enum ParamCheck : uint8_t {
  CHECK_NONE = 0,
  CHECK_FRACTION = 1,  // 0 <= x < 1
  CHECK_POSITIVE = 2,  // x > 0
  CHECK_NON_NEGATIVE = 3,  // x >= 0
  CHECK_NON_POSITIVE = 5,  // x <= 0
  CHECK_BELOW_PREVIOUS = 6,  // 0 < x < the previous row's value
};

// The parameter rows of the built-in kinds. Labels and units are program
// messages; a row reads {label, unit name, unit symbol, base, lowest,
// highest, check, flags}. Kinds whose tables share rows are built from the
// shared parts, and a table that differs from another in one field is made
// from it with that field changed, so the difference shows.
namespace kind_rows {

template <size_t N>
using Rows = std::array<ParamRow, N>;

template <size_t A, size_t B>
constexpr Rows<A + B> join(const Rows<A>& a, const Rows<B>& b) {
  Rows<A + B> r{};
  for (size_t i = 0; i < A; i++) r[i] = a[i];
  for (size_t i = 0; i < B; i++) r[A + i] = b[i];
  return r;
}

template <size_t N>
constexpr Rows<N> with_check(Rows<N> rows, size_t row, uint8_t check) {
  rows[row].check = check;
  return rows;
}

// A source's amplitude (or value), then frequency and phase.
inline constexpr Rows<2> ac_frequency_phase = {{
    {277, 0, 278, 0, 0, 2, CHECK_POSITIVE, PF_ALSO_IN_TEXT},
    {279, 0, 335, 0, 0, 0, CHECK_NON_NEGATIVE, PF_ALSO_IN_TEXT},
}};
inline constexpr ParamRow volts = {342, 343, 344, -2, -2, 1, CHECK_NONE, 0};
inline constexpr ParamRow amperes = {336, 337, 338, -2, -2, 1, CHECK_NONE, 0};
inline constexpr Rows<3> ac_voltage_source = join(Rows<1>{{volts}}, ac_frequency_phase);
inline constexpr Rows<3> ac_current_source = join(Rows<1>{{amperes}}, ac_frequency_phase);
// The battery's voltage must not be negative; the AC amplitude has no check.
inline constexpr Rows<1> dc_voltage_source = with_check(Rows<1>{{volts}}, 0, CHECK_NON_NEGATIVE);
inline constexpr Rows<1> dc_current_source = {{amperes}};
inline constexpr Rows<1> resistor = {{{339, 340, 341, 0, 0, 2, CHECK_POSITIVE, 0}}};
inline constexpr Rows<1> capacitor = {{{324, 325, 326, -4, -4, 0, CHECK_NON_NEGATIVE, 0}}};
inline constexpr Rows<1> inductor = {{{327, 328, 329, -2, -2, 0, CHECK_NON_NEGATIVE, 0}}};

// The junction rows every diode kind starts with.
inline constexpr Rows<6> junction = {{
    {347, 348, 338, 0, -4, 4, CHECK_POSITIVE, 0},
    {349, 350, 341, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {351, 352, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {353, 354, 344, 0, -4, 4, CHECK_POSITIVE, PF_ZERO_IS_075},
    {355, 356, 346, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {357, 358, 0, 0, -4, 4, CHECK_FRACTION, 0},
}};
inline constexpr Rows<8> diode =
    join(junction, Rows<2>{{
                       {638, 639, 344, 0, -4, 4, CHECK_NON_POSITIVE, 0},
                       {690, 691, 0, 0, -4, 4, CHECK_POSITIVE, PF_HIDDEN},
                   }});
inline constexpr Rows<8> zener_diode = join(junction, Rows<2>{{
                                                          {457, 458, 344, 0, -4, 4, CHECK_NONE, 0},
                                                          {459, 460, 338, 0, -4, 4, CHECK_NONE, 0},
                                                      }});
inline constexpr Rows<7> led =
    join(junction, Rows<1>{{{461, 462, 338, 0, -4, 4, CHECK_POSITIVE, 0}}});

inline constexpr Rows<19> bipolar_transistor = {{
    {347, 348, 338, 0, -4, 4, CHECK_POSITIVE, 0},
    {359, 360, 0, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {361, 362, 0, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {363, 364, 341, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {365, 366, 341, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {367, 368, 341, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {369, 370, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {371, 372, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {373, 374, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {375, 376, 344, 0, -4, 4, CHECK_POSITIVE, PF_ZERO_IS_075},
    {377, 378, 344, 0, -4, 4, CHECK_POSITIVE, PF_ZERO_IS_075},
    {379, 380, 346, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {381, 382, 346, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {383, 384, 0, 0, -4, 4, CHECK_FRACTION, 0},
    {385, 386, 0, 0, -4, 4, CHECK_FRACTION, 0},
    {387, 388, 344, 0, -4, 4, CHECK_POSITIVE, 0},
    {640, 641, 338, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {642, 643, 338, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {644, 645, 0, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
}};

// A meter's resistance and its AC/DC choice; the ammeter's resistance is
// shown from the lowest prefix, the voltmeter's from none up to mega.
inline constexpr ParamRow ac_dc_choice = {280, 0, 0, 0, 1, 0, CHECK_NONE, PF_CHOICE};
inline constexpr Rows<2> ammeter = {{{339, 340, 341, -4, -4, 0, CHECK_POSITIVE, 0}, ac_dc_choice}};
inline constexpr Rows<2> voltmeter = {{{339, 340, 341, 0, 0, 2, CHECK_POSITIVE, 0}, ac_dc_choice}};

inline constexpr Rows<5> transformer = {{
    {421, 422, 0, 0, -4, 4, CHECK_POSITIVE, 0},
    {423, 424, 329, 0, -4, 4, CHECK_NON_NEGATIVE, PF_NOT_IN_TEXT},
    {425, 426, 329, 0, -4, 4, CHECK_NON_NEGATIVE, PF_NOT_IN_TEXT},
    {427, 428, 341, 0, -4, 4, CHECK_NON_NEGATIVE, PF_NOT_IN_TEXT},
    {429, 430, 341, 0, -4, 4, CHECK_NON_NEGATIVE, PF_NOT_IN_TEXT},
}};

inline constexpr Rows<12> opamp = {{
    {431, 432, 0, 0, -4, 4, CHECK_NONE, 0},
    {433, 434, 341, 0, -4, 4, CHECK_NONE, 0},
    {435, 436, 341, 0, -4, 4, CHECK_POSITIVE, 0},
    {437, 438, 344, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {439, 440, 344, 0, -4, 4, CHECK_NON_POSITIVE, 0},
    {441, 442, 344, 0, -4, 4, CHECK_NONE, 0},
    {443, 444, 338, 0, -4, 4, CHECK_NONE, 0},
    {445, 446, 338, 0, -4, 4, CHECK_NONE, 0},
    {447, 448, 449, 0, -4, 4, CHECK_NONE, 0},
    {450, 451, 452, 0, -4, 4, CHECK_NONE, 0},
    {453, 454, 452, 0, -4, 4, CHECK_NONE, 0},
    {455, 456, 326, 0, -4, 4, CHECK_NONE, 0},
}};

inline constexpr Rows<2> lamp = {{
    {463, 464, 332, 0, -1, 1, CHECK_POSITIVE, 0},
    {465, 466, 344, 0, -1, 1, CHECK_POSITIVE, PF_ALSO_IN_TEXT},
}};
inline constexpr Rows<1> fuse = {{{467, 468, 338, 0, -1, 1, CHECK_NONE, 0}}};
inline constexpr Rows<3> relay = {{
    {477, 478, 329, 0, -3, 0, CHECK_POSITIVE, PF_NOT_IN_TEXT},
    {461, 462, 338, 0, -3, 1, CHECK_POSITIVE, 0},
    {479, 480, 338, 0, -3, 1, CHECK_BELOW_PREVIOUS, 0},
}};
inline constexpr Rows<4> time_delay_switch = {{
    {469, 470, 341, 0, -1, 4, CHECK_NONE, PF_HIDDEN},
    {471, 472, 341, 0, -4, 1, CHECK_NONE, PF_HIDDEN},
    {473, 474, 346, 0, -4, 0, CHECK_NONE, 0},
    {475, 476, 346, 0, -4, 0, CHECK_NONE, 0},
}};

inline constexpr Rows<9> jfet = {{
    {389, 390, 344, 0, -4, 4, CHECK_NON_POSITIVE, 0},
    {391, 392, 393, 0, -4, 4, CHECK_NONE, 0},
    {394, 395, 396, 0, -4, 4, CHECK_NONE, 0},
    {397, 398, 341, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {399, 400, 341, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {401, 348, 338, 0, -4, 4, CHECK_POSITIVE, 0},
    {402, 403, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {404, 405, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {406, 407, 344, 0, -4, 4, CHECK_POSITIVE, 0},
}};
// Kinds 24..27 have a first parameter (the threshold) <= 0, 28..31 >= 0.
inline constexpr Rows<14> mosfet_non_positive_threshold = {{
    {389, 390, 344, 0, -4, 4, CHECK_NON_POSITIVE, 0},
    {391, 392, 393, 0, -4, 4, CHECK_NONE, 0},
    {394, 395, 396, 0, -4, 4, CHECK_NONE, 0},
    {408, 409, 344, 0, -4, 4, CHECK_POSITIVE, 0},
    {410, 411, 412, 0, -4, 4, CHECK_NONE, 0},
    {397, 398, 341, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {399, 400, 341, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {413, 348, 338, 0, -4, 4, CHECK_POSITIVE, 0},
    {414, 415, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {402, 403, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {404, 405, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {416, 417, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {418, 419, 326, 0, -4, 4, CHECK_NON_NEGATIVE, 0},
    {420, 407, 344, 0, -4, 4, CHECK_POSITIVE, 0},
}};
inline constexpr Rows<14> mosfet_non_negative_threshold =
    with_check(mosfet_non_positive_threshold, 0, CHECK_NON_NEGATIVE);

// Controlled sources: the gain.
inline constexpr Rows<1> vcvs = {{{481, 482, 483, 0, -1, 1, CHECK_NONE, 0}}};
inline constexpr Rows<1> cccs = {{{484, 485, 486, 0, -1, 1, CHECK_NONE, 0}}};
inline constexpr Rows<1> vccs = {{{487, 488, 489, 0, -1, 1, CHECK_NONE, 0}}};
inline constexpr Rows<1> ccvs = {{{490, 491, 341, 0, -1, 1, CHECK_NONE, 0}}};
// Controlled switches: the on and off thresholds.
inline constexpr Rows<2> voltage_controlled_switch = {{
    {492, 493, 344, 0, -1, 1, CHECK_NONE, 0},
    {494, 495, 344, 0, -1, 1, CHECK_NONE, 0},
}};
inline constexpr Rows<2> current_controlled_switch = {{
    {461, 462, 338, 0, -1, 1, CHECK_NONE, 0},
    {496, 497, 338, 0, -1, 1, CHECK_NONE, 0},
}};
inline constexpr Rows<1> key_switch = {{{230, 0, 0, 0, 1, 0, CHECK_NONE, PF_KEY}}};

}  // namespace kind_rows

// A parameter block of a kind's rows; size is the model-record size.
template <size_t N>
constexpr ParamBlock params_of(int32_t size, const kind_rows::Rows<N>& rows) {
  return ParamBlock{size, (int32_t)N, rows.data()};
}
inline constexpr ParamBlock no_params = {0, 0, nullptr};

// One row of the built-in kind table.
struct PartKindInfo {
  int32_t number;  // CompNum
  const char* part;  // what the part is (the shown name comes from message 107 + number)
  int32_t flags;  // KF_...
  int32_t bin;  // parts-bin group 1..6
  ParamBlock params;
};

// Flags shared by groups of kinds.
constexpr int32_t KF_LINEAR_VALUE = KF_VALUE | KF_LINEAR;
// A value part whose state changes during a run (lamps, fuses, switches).
constexpr int32_t KF_SWITCHING_PART = KF_VALUE | KF_TIME_VARYING | KF_SWITCHING;

inline constexpr PartKindInfo part_kind_table[BUILTIN_KIND_COUNT] = {
    {0, "AC voltage source", KF_LINEAR_VALUE, 1, params_of(49, kind_rows::ac_voltage_source)},
    {1, "resistor", KF_LINEAR_VALUE, 1, params_of(33, kind_rows::resistor)},
    {2, "DC voltage source", KF_LINEAR_VALUE, 1, params_of(33, kind_rows::dc_voltage_source)},
    {3, "capacitor", KF_LINEAR_VALUE, 1, params_of(33, kind_rows::capacitor)},
    {4, "diode", KF_MODEL_LIBRARY, 2, params_of(89, kind_rows::diode)},
    {5, "bipolar transistor", KF_MODEL_LIBRARY, 2, params_of(177, kind_rows::bipolar_transistor)},
    {6, "inductor", KF_LINEAR_VALUE, 1, params_of(33, kind_rows::inductor)},
    {7, "AC current source", KF_LINEAR_VALUE, 1, params_of(49, kind_rows::ac_current_source)},
    {8, "ground", KF_LINEAR, 1, no_params},
    {9, "connector", KF_LINEAR, 1, no_params},
    {10, "DC current source", KF_LINEAR_VALUE, 1, params_of(33, kind_rows::dc_current_source)},
    {11, "bipolar transistor (other polarity)", KF_MODEL_LIBRARY, 2,
     params_of(177, kind_rows::bipolar_transistor)},
    {12, "ammeter", KF_LINEAR_VALUE | KF_METER, 6, params_of(41, kind_rows::ammeter)},
    {13, "voltmeter", KF_LINEAR_VALUE | KF_METER, 6, params_of(41, kind_rows::voltmeter)},
    {14, "transformer", KF_MODEL_LIBRARY | KF_LINEAR, 1, params_of(65, kind_rows::transformer)},
    {15, "op-amp", KF_MODEL_LIBRARY, 2, params_of(121, kind_rows::opamp)},
    {16, "Zener diode", KF_MODEL_LIBRARY, 2, params_of(89, kind_rows::zener_diode)},
    {17, "light-emitting diode", KF_MODEL_LIBRARY, 2, params_of(81, kind_rows::led)},
    {18, "lamp", KF_SWITCHING_PART, 6, params_of(41, kind_rows::lamp)},
    {19, "fuse", KF_SWITCHING_PART, 1, params_of(33, kind_rows::fuse)},
    {20, "relay", KF_SWITCHING_PART, 4, params_of(49, kind_rows::relay)},
    {21, "time-delay switch", KF_SWITCHING_PART, 4, params_of(57, kind_rows::time_delay_switch)},
    {22, "junction FET", KF_MODEL_LIBRARY, 3, params_of(97, kind_rows::jfet)},
    {23, "junction FET (other polarity)", KF_MODEL_LIBRARY, 3, params_of(97, kind_rows::jfet)},
    {24, "MOSFET", KF_MODEL_LIBRARY, 3, params_of(137, kind_rows::mosfet_non_positive_threshold)},
    {25, "MOSFET", KF_MODEL_LIBRARY, 3, params_of(137, kind_rows::mosfet_non_positive_threshold)},
    {26, "MOSFET", KF_MODEL_LIBRARY, 3, params_of(137, kind_rows::mosfet_non_positive_threshold)},
    {27, "MOSFET", KF_MODEL_LIBRARY, 3, params_of(137, kind_rows::mosfet_non_positive_threshold)},
    {28, "MOSFET", KF_MODEL_LIBRARY, 3, params_of(137, kind_rows::mosfet_non_negative_threshold)},
    {29, "MOSFET", KF_MODEL_LIBRARY, 3, params_of(137, kind_rows::mosfet_non_negative_threshold)},
    {30, "MOSFET", KF_MODEL_LIBRARY, 3, params_of(137, kind_rows::mosfet_non_negative_threshold)},
    {31, "MOSFET", KF_MODEL_LIBRARY, 3, params_of(137, kind_rows::mosfet_non_negative_threshold)},
    {32, "voltage-controlled voltage source", KF_LINEAR_VALUE, 4, params_of(41, kind_rows::vcvs)},
    {33, "current-controlled current source", KF_LINEAR_VALUE, 4, params_of(41, kind_rows::cccs)},
    {34, "voltage-controlled current source", KF_LINEAR_VALUE, 4, params_of(41, kind_rows::vccs)},
    {35, "current-controlled voltage source", KF_LINEAR_VALUE, 4, params_of(41, kind_rows::ccvs)},
    {36, "voltage-controlled switch", KF_SWITCHING_PART, 4,
     params_of(41, kind_rows::voltage_controlled_switch)},
    {37, "current-controlled switch", KF_SWITCHING_PART, 4,
     params_of(41, kind_rows::current_controlled_switch)},
    {38, "key switch", KF_SWITCHING_PART, 4, params_of(41, kind_rows::key_switch)},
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
  Bitmap* bitmaps[4];  // per rotation; NULL where the kind has no such rotation
  Bitmap* select_bitmaps[4];  // the selection mark per rotation
  int32_t term_count;
  TermEntry* terms[4];  // per rotation, term_count entries (tag "partTerm")
  char* name;  // message 107 + kind number; also the context-help key
  void (*live_hook)(Component* component);  // draws the live state; never NULL
  int32_t flags;  // KF_...
  int32_t kind;  // CompNum
  int32_t bin;  // parts-bin group 1..6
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
