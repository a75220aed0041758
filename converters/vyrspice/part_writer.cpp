/*
 * Turns one circuit part into SPICE text, held in two buffers of PartText: element lines that
 * place or call the part, and model lines that define what those refer to. has_own_writer tells
 * which route applies: write_own switches on the kind to a writer built in code, while expand_spec
 * fills in a template. Both read settings by position through param and format them with num;
 * problems go to the log through say, and the export carries on. Both buffers stop growing at
 * kTextMax, so text added late is what gets cut.
 */
#include "converters/vyrspice/part_writer.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "converters/vyrspice/export_messages.h"
#include "ext/include/vyrext.h"

namespace vyrspice {

namespace {

using netlist::PartEntry;

constexpr double kPi = 3.14159265358979323846;

enum Kind : int {
  GROUND = 8,
  AMMETER = 12,
  VOLTMETER = 13,
  TRANSFORMER = 14,
  OPAMP3 = 15,
  TIME_DELAY_SWITCH = 21,
  OPAMP5 = 50,
  MULTIMETER = 1000,
  FUNCTION_GENERATOR = 1001,
  OSCILLOSCOPE = 1002,
  BODE_PLOTTER = 1003,
  WORD_GENERATOR = 1004,
  LOGIC_ANALYZER = 1005,
  LOGIC_CONVERTER = 1006,
  SUBCIRCUIT = 2000,
  CONTACT = 2001,
};

std::string f(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a result beyond 1023 characters is cut. Labels and formatted
// numbers of unknown length are therefore mostly joined with + outside the call.
std::string f(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// The nodes in terminal order with a blank after each, so a subcircuit name can follow directly on
// an X line.
std::string nodes_text(const PartEntry& p) {
  std::string s;
  for (int n : p.nodes) s += f("%d ", n);
  return s;
}

// An unwired terminal has a negative node. Node 0 is ground and counts as connected.
bool connected(int node) { return node >= 0; }

// A resistor in series with a 0 V source, which SPICE uses to measure current. The name contains
// the formatted resistance, so 0.001 gives "ammeter_1mohm"; the X line must build its name with
// the same num(r), or the call finds no definition.
void ammeter_subcircuit(PartText& t, double r) {
  const std::string R = t.num(r);
  t.add_model(".SUBCKT ammeter_" + R + "ohm 1 2\n    R 1 3 " + R + "ohm\n    V 3 2 DC 0V\n.ENDS\n");
}
// .PRINT DC gives output only when a DC sweep runs, so a parameter nothing else depends on is
// swept over two values.
const char* kDcVoltmeter = ".PARAM DUMMY=0\n.DC PARAM DUMMY LIST 1 2\n";

void write_ammeter(PartText& t) {
  const PartEntry& p = t.part;
  const double r = t.param(0);
  // Setting 1 chooses the mode: 0 is DC and uses the measuring subcircuit, other values are AC and
  // leave just the meter's resistance in the circuit, with a message.
  if (t.param(1) == 0) {
    t.add(".OP\n");
    t.add(f("X_ammeter_%u %d %d ", unsigned(t.index), p.node(1), p.node(0)));
    t.add("ammeter_" + t.num(r) + "ohm; " + t.label() + "\n");
    ammeter_subcircuit(t, r);
  } else {
    t.add(f("R_am_%u %d %d ", unsigned(t.index), p.node(1), p.node(0)) + t.num(r) + "ohm; " +
          t.label() + "\n");
    t.say(MSG_AC_AMMETER);
  }
}

void write_voltmeter(PartText& t) {
  const PartEntry& p = t.part;
  if (t.param(1) == 0) {
    t.add(f(".PRINT DC V(%d, %d); ", p.node(1), p.node(0)) + t.label() + "\n");
    t.add_model(kDcVoltmeter);
  } else {
    t.say(MSG_AC_VOLTMETER);
  }
  // The input resistance is written in both modes, so the meter loads the circuit the same way
  // whether or not a .PRINT line goes with it.
  t.add(f("R_vm_%u %d %d ", unsigned(t.index), p.node(0), p.node(1)) + t.num(t.param(0)) + "ohm\n");
}

void write_transformer(PartText& t) {
  const double n = t.param(0), le = t.param(1), lm = t.param(2);
  double rp = t.param(3), rs = t.param(4);
  // SPICE does not accept a resistor of 0 ohm, so an ideal winding gets 1 uohm instead.
  if (rp == 0) rp = 1e-6;
  if (rs == 0) rs = 1e-6;
  const std::string name = t.model_name();
  t.add(f("Xtf_%u ", unsigned(t.index)));
  for (int k = 0; k < 5; k++) t.add(f("%d ", t.part.node(k)));
  t.add("tf_" + name + "; " + t.label() + "\n");
  t.add_model(".SUBCKT tf_" + name + " 1 2 3 4 5\n");
  t.add_model("    Rp   1  6 " + t.num(rp) + "ohm\n");
  t.add_model("    Rs1 10  3 " + t.num(rs) + "ohm\n");
  t.add_model("    Rs2 11  5 " + t.num(rs * 0.5) + "ohm\n");
  t.add_model("    Le   6  7 " + t.num(le) + "H\n");
  t.add_model("    Lm   7  2 " + t.num(lm) + "H\n");
  // The secondary is two halves in series, and e is the voltage gain of one half: for n = 10 it is
  // 0.05, so E1 and E2 together give a tenth of the voltage across Lm. A ratio of 0 gives gain 0
  // instead of a division by zero.
  const std::string e = n != 0 ? t.num(0.5 / n) : "0", g = n != 0 ? t.num(1 / n) : "0";
  t.add_model("    E1   9  8  7  2 " + e + "\n");
  t.add_model("    E2   8  4  7  2 " + e + "\n");
  // These 0 V sources carry the currents of the two secondary halves, which F1 and F2 sense by
  // name to load the primary.
  t.add_model("    V1   9 10 DC 0V\n    V2   8 11 DC 0V\n");
  t.add_model("    F1   7  2 V1 " + g + "\n");
  t.add_model("    F2   7  2 V2 " + g + "\n.ENDS\n");
}

void write_opamp3(PartText& t) {
  // Resistances are raised to at least 1e-9 because they are divided by below and become resistors
  // in the model.
  auto floor_at = [](double v, double low) { return v < low ? low : v; };
  // A corner frequency that is zero or nearly so means "no limit": 1e32 moves the pole far beyond
  // use without a separate form of the model.
  auto big = [](double v) { return v < 1e-9 ? 1e32 : v; };
  const double a = t.param(0), ri = floor_at(t.param(1), 1e-9), ro = floor_at(t.param(2), 1e-9);
  const double vos = t.param(5), ib = t.param(6), ios = t.param(7);
  const double fu = big(t.param(9)), f2 = big(t.param(10)), cc = t.param(11);
  // The open-loop gain is spread over three equal stages, so one stage has its cube root. For a =
  // 1e6, g is 100, and G1 = 0.1 into 1 kohm gives 100; G2 and G3 do the same into ro.
  const double g = a > 0 ? std::cbrt(a) : 0;
  // Puts the first pole at fu / a, so that the gain falls to about 1 at fu. With fu = 1 MHz and a
  // = 1e6 the pole is at 1 Hz and c1 is about 159 uF against R1 = 1 kohm.
  const double c1 = a != 0 ? 1 / (2 * kPi * 1000 * fu / a) : 0;
  const double c2 = 1 / (2 * kPi * ro * f2);
  const std::string name = t.model_name();
  t.add(f("X_op_%u ", unsigned(t.index)) + nodes_text(t.part) + "op_" + name + "; " + t.label() +
        "\n");
  t.add_model(".SUBCKT op_" + name + " 1 2 3\n");
  t.add_model("    Vos 4 1 DC " + t.num(vos) + "V\n");
  // The offset current is split evenly around the bias current, so the two inputs differ by
  // exactly ios and average ib.
  t.add_model("    Ib1 4 0 " + t.num(ib + ios / 2) + "A\n");
  t.add_model("    Ib2 2 0 " + t.num(ib - ios / 2) + "A\n");
  t.add_model("    G1 0 5 4 2 " + t.num(g / 1000) + "\n");
  t.add_model("    G2 0 6 5 0 " + t.num(g / ro) + "\n");
  t.add_model("    G3 0 3 6 0 " + t.num(g / ro) + "\n");
  t.add_model("    Ri 4 2 " + t.num(ri) + "ohm\n");
  t.add_model("    R1 5 0 " + t.num(1000) + "ohm\n");
  t.add_model("    R2 6 0 " + t.num(ro) + "ohm\n");
  t.add_model("    R3 3 0 " + t.num(ro) + "ohm\n");
  t.add_model("    C1 5 0 " + t.num(c1) + "\n");
  t.add_model("    C2 6 0 " + t.num(c2) + "\n");
  if (cc > 0) t.add_model("    Cc 5 0 " + t.num(cc) + "\n");
  t.add_model(".ENDS\n");
}

// Models the switch as two voltage-controlled switches driven by one piecewise linear source. At 0
// V COMM is joined to CC, at 5 V to CO. With t2 = 1 and t3 = 2 it rests on CC, moves to CO at 1 s
// and returns at 2 s; with the two times swapped it starts on CO and visits CC in between.
void write_time_delay_switch(PartText& t) {
  const double t2 = t.param(2), t3 = t.param(3);
  const bool down = t2 >= t3;
  // ta is the earlier time and tb the later, since PWL points must come in time order.
  const double ta = down ? t3 : t2, tb = down ? t2 : t3;
  const char* l1 = down ? "5V" : "0V";
  const char* l2 = down ? "0V" : "5V";
  const std::string name = clean_name("tdsw_" + t.num(t2) + "s_" + t.num(t3) + "s");
  t.add(f("X_tdsw_%u ", unsigned(t.index)) + nodes_text(t.part) + name + " ;" + t.label() + "\n");
  t.add_model(".SUBCKT " + name + " COMM CC CO\n    V vcontrol 0\n    + PWL\n");
  t.add_model(std::string("    + (0 ") + l1 + ")\n");
  // A jump cannot have two levels at one time, so it is spread over a tiny interval around it,
  // 1e-8 of the time to either side. The 14 digits num prints are enough to keep the two points
  // apart.
  const std::pair<double, const char*> points[] = {
      {ta * 0.99999999, l1}, {ta * 1.00000001, l2}, {tb * 0.99999999, l2}, {tb * 1.00000001, l1}};
  for (auto& [at, level] : points) t.add_model("    + (" + t.num(at) + " " + level + ")\n");
  t.add_model("    S0 COMM CC vcontrol 0 wcc\n    S1 COMM CO vcontrol 0 wco\n");
  // The two models have Von and Voff exchanged, so one contact opens as the other closes.
  t.add_model("    .MODEL wcc VSWITCH(Von=1V Voff=4V Ron=1mohm Roff=1Gohm)\n");
  t.add_model("    .MODEL wco VSWITCH(Von=4V Voff=1V Ron=1mohm Roff=1Gohm)\n.ENDS\n");
}

void write_opamp5(PartText& t) {
  // The subcircuit header lists five nodes, and the X line must supply as many; any other count is
  // reported and nothing is written.
  if (t.part.terminals() != 5) {
    t.say(MSG_SPEC_FAILED, {VyrGetCompName(t.part.comp), t.label()});
    return;
  }
  double p[16];
  for (int k = 0; k < 16; k++) p[k] = t.param(k);
  const double vt = 0.02585, sr = p[13], c2 = p[2], fu = p[14];
  // The slew rate is in volts per microsecond, hence 1e6. The compensation capacitor is charged by
  // twice ic: 0.5 V/us with 30 pF gives ic = 7.5 uA.
  const double ic = sr * 0.5 * 1e6 * c2;
  // Sets the unity-gain frequency through the same capacitor: 1 MHz with 30 pF gives about 5.3
  // kohm.
  const double rc1 = 1 / (2 * kPi * fu * c2), rc2 = rc1;
  const double ib1 = p[8] + p[7] / 2, ib2 = p[8] - p[7] / 2;
  const double b1 = ic / ib1, b2 = ic / ib2;
  // The tail current is the sum of both emitter currents, that is, collector plus base current of
  // the two input transistors.
  const double iee = ic * ((b1 + 1) / b1 + (b2 + 1) / b2);
  const double ree = 200 / iee;
  const double re1 = (b1 + b2) / (b1 + b2 + 2) * (rc1 - vt / ic), re2 = re1;
  const double ga = 1 / rc1;
  // The input offset voltage comes from unequal saturation currents: 1 mV makes is2 about 3.9 %
  // larger than is1.
  const double is1 = 8e-16, is2 = (1 + p[6] / vt) * 8e-16;
  const double ro1 = p[5] / 2, ro2 = p[5] - ro1;
  // The 1e5 is the 100 Kohm of R6 in the model text. With ga = 1 / rc1 the product ga * 1e5 * gb *
  // ro2 comes out as the open-loop gain p[3], so R6 and this line must change together.
  const double gb = p[3] * rc1 / (ro2 * 1e5);
  // p[11] is a rejection ratio in decibels: 80 dB means a factor of 10000, which divides the
  // stage's transconductance.
  const double gcm = 1 / (std::pow(10.0, 0.05 * p[11]) * rc1);
  const double phi = p[15];
  // The extra phase shift comes from C1 across the collectors. Near 90 degrees the tangent runs
  // off to infinity, so C1 is left at 0 there; 60 degrees with 30 pF gives about 26 pF.
  const double c1 = phi >= 89 && phi <= 91 ? 0 : std::fabs(std::tan(phi * kPi / 180) * c2 / 2);
  double ix = 2 * ic * gb * 1e5 - p[12];
  // Written as a negated test so that NaN is caught too; ix must be positive for the logarithm
  // below.
  if (!(ix > 0)) ix = 1e-6;
  // Makes D1 and D2 carry ix when their forward voltage equals ro1 * p[12], the drop across Ro1 at
  // the current limit. Since gc * rc is 1, node 13 follows the output and the diodes see just that
  // drop.
  const double id = ix * std::exp(-ro1 * p[12] / vt);
  const double rc = vt * std::log(ix / id) / (100 * ix), gc = 1 / rc;
  const double vc = p[0] - p[9] + vt * std::log(p[12] / id);
  const double ve = p[10] - p[1] + vt * std::log(p[12] / id);
  const std::string m = t.model_name();
  t.add(f("X_opamp_%u ", unsigned(t.index)) + nodes_text(t.part) + "opamp_" + m + "; " + t.label() +
        "\n");
  auto line = [&](const std::string& s) { t.add_model(s); };
  // The header order must match the terminal order nodes_text writes on the X line, because SPICE
  // pairs them by position.
  line(".SUBCKT opamp_" + m + " 3 2 5 4 1\n");
  line("    * nodes: 3=+ 2=- 1=out 5=V+ 4=V-\n");
  line("    VC 5 15 DC " + t.num(vc) + "V; vc\n");
  line("    VE 12 4 DC " + t.num(ve) + "V; ve\n");
  line("    IEE 10 4 DC " + t.num(iee) + "A; iee\n\n");
  line("    R1 10 0 10Gohm; \n    R6 11 0 100Kohm; \n");
  line("    Rc1 6 5 " + t.num(rc1) + "ohm; rc1\n");
  line("    Rc2 5 7 " + t.num(rc2) + "ohm; rc2\n");
  line("    Re1 9 10 " + t.num(re1) + "ohm; re1\n");
  line("    Re2 8 10 " + t.num(re2) + "ohm; re2\n");
  line("    Ro1 1 14 " + t.num(ro1) + "ohm; ro1\n");
  line("    Ro2 14 0 " + t.num(ro2) + "ohm; ro2\n");
  line("    Ree 10 0 " + t.num(ree) + "ohm; ree\n");
  line("    Rcc 0 13 " + t.num(rc) + "ohm; rcc\n\n");
  line("    Cee 0 10 " + t.num(1e-14) + "F; cee\n");
  line("    Cc 14 11 " + t.num(c2) + "F; cc\n");
  line("    C1  6  7 " + t.num(c1) + "F; c1\n\n");
  line("    D1 14 13 Dopamp1_" + m + "; d1\n");
  line("    D2 13 14 Dopamp1_" + m + "; d2\n");
  line("    D3 1 15 Dopamp2_" + m + "; d3\n");
  line("    D4 12 1 Dopamp2_" + m + "; d4\n");
  line("    Qt1 6 2 9 Qopamp1_" + m + "; t1\n");
  line("    Qt2 7 3 8 Qopamp2_" + m + "; t2\n\n");
  line("    GA 11  0  6 7 " + t.num(ga) + "; ga\n");
  line("    GC  0 13  1 0 " + t.num(gc) + "; gc\n");
  line("    GB 14  0 11 0 " + t.num(gb) + "; gb\n");
  line("    GCM 0 11 10 0 " + t.num(gcm) + "; gcm\n\n");
  line(".MODEL Dopamp1_" + m + " D(Is=" + t.num(id) + "A Rs=0\n");
  line("+Cjo=0F Vj=750mV Tt=0s M=0)\n");
  line(".MODEL Dopamp2_" + m + " D(Is=" + t.num(8e-16) + "A Rs=0\n");
  line("+Cjo=0F Vj=750mV Tt=0s M=0)\n\n");
  line(".MODEL Qopamp1_" + m + " NPN(Is=" + t.num(is1) + "A BF=" + t.num(b1) + "\n");
  line("+BR=960m Rb=0ohm Re=0ohm Rc=0ohm Cjs=0F Cje=0F Cjc=0F \n");
  line("+Vje=750m Vjc=750m Tf=0 Tr=0 mje=0 mjc=0 VA=50)\n");
  line(".MODEL Qopamp2_" + m + " NPN(Is=" + t.num(is2) + "A BF=" + t.num(b2) + "\n");
  line("+BR=960m Rb=0 Re=0 Rc=0 Cjs=0F Cje=0F Cjc=0F \n");
  line("+Vje=750m Vjc=750m Tf=0 Tr=0 mje=0 mjc=0 VA=50)\n.ENDS\n");
}

void write_multimeter(PartText& t) {
  const PartEntry& p = t.part;
  // Both leads are needed to measure, so an open meter gives a message and no text.
  if (!connected(p.node(0)) || !connected(p.node(1))) {
    t.say(MSG_METER_UNCONNECTED);
    return;
  }
  const int function = int(t.param(0)), mode = int(t.param(1));
  // Function 1 measures current with the resistance in setting 2, function 2 voltage with the one
  // in setting 3. Mode 1 is AC; resistance and decibel functions only produce a message.
  if (function == 1) {
    const double r = t.param(2);
    if (mode != 1) {
      t.add(".OP\n");
      t.add(f("X_multimeter_am %d %d ", p.node(1), p.node(0)));
      t.add("ammeter_" + t.num(r) + "ohm; " + t.label() + "\n");
      ammeter_subcircuit(t, r);
    } else {
      t.add(f("R_am_%u %d %d ", unsigned(t.index), p.node(1), p.node(0)) + t.num(r) + "ohm; " +
            t.label() + "\n");
      t.say(MSG_AC_AMMETER);
    }
  } else if (function == 2) {
    const double r = t.param(3);
    if (mode != 1) {
      t.add(f(".PRINT DC V(%d, %d); ", p.node(1), p.node(0)) + t.label() + "\n");
      t.add(f("R_multimeter_vm %d %d ", p.node(0), p.node(1)) + t.num(r) + "ohm\n");
      t.add_model(kDcVoltmeter);
    } else {
      t.add(f("R_vm_%u %d %d ", unsigned(t.index), p.node(0), p.node(1)) + t.num(r) + "ohm\n");
      t.say(MSG_AC_VOLTMETER);
    }
  } else if (function == 3) {
    t.say(MSG_METER_FUNCTION_OHM);
  } else if (function == 4) {
    t.say(MSG_METER_FUNCTION_DB);
  }
}

void write_function_generator(PartText& t) {
  const PartEntry& p = t.part;
  // Node 1 is the common terminal that both outputs are measured against.
  if (!connected(p.node(1))) {
    t.say(MSG_GENERATOR_UNCONNECTED);
    return;
  }
  const int wave = int(t.param(0));
  const double fr = t.param(1), a = t.param(2), o = t.param(3), d = t.param(4);
  // Frequency 0 gives period 0 instead of a division by zero.
  const double period = fr != 0 ? 1 / fr : 0;
  auto waveform = [&] {
    if (wave == 1) {
      t.add("+SIN(" + t.num(o) + "V " + t.num(a) + "V " + t.num(fr) + "Hz)\n");
    } else if (wave == 2) {
      // A triangle made from a pulse: the duty cycle sets the rise time, the rest is fall time,
      // and the flat top is almost nothing. At 1 kHz and 50 % the rise and fall are 500 us and the
      // top 1 ns.
      t.add("+PULSE(" + t.num(o - a) + "V " + t.num(o + a) + "V 0 " + t.num(d / 100 * period) +
            "s " + t.num((1 - d / 100) * period) + "s " + t.num(period * 1e-6) + "s " +
            t.num(period) + "s)\n");
    } else if (wave == 3) {
      // A rectangle from the same source type: here the edges are a millionth of the period and
      // the duty cycle sets the width.
      t.add("+PULSE(" + t.num(o - a) + "V " + t.num(o + a) + "V 0 " + t.num(period * 1e-6) + "s " +
            t.num(period * 1e-6) + "s " + t.num(d / 100 * period) + "s " + t.num(period) + "s)\n");
    }
  };
  if (connected(p.node(2))) {
    t.add(f("V_fg_plus %d %d DC ", p.node(2), p.node(1)) + t.num(o) + "V AC " + t.num(a) + "V\n");
    waveform();
  }
  if (connected(p.node(0))) {
    // The common node comes first here, so this output swings opposite to the plus output with the
    // same waveform.
    t.add(f("V_fg_minus %d %d DC ", p.node(1), p.node(0)) + t.num(o) + "V AC " + t.num(a) + "V\n");
    waveform();
  }
}

// The ".TRAN" line of the oscilloscope and the logic analyzer.
void transient(PartText& t, double tstop, double tstep) {
  // Only types 0 and 1 are accepted. Type 1 starts from the initial conditions (UIC), type 0 from
  // a computed operating point.
  const int type = VyrGetAnalysisType();
  if (type != 0 && type != 1) {
    t.say(MSG_ANALYSIS_TYPE);
    return;
  }
  t.add_model(".TRAN " + t.num(tstep) + "s " + t.num(tstop) + "s " + t.num(0) + "s " +
              t.num(tstep * 5) + "s " + (type == 1 ? "UIC" : "") + "\n");
}

void write_oscilloscope(PartText& t) {
  const PartEntry& p = t.part;
  // Setting value 2 switches a channel to ground, so it shows node 0 whatever its terminal is
  // wired to.
  const int a = t.param(2) == 2 ? 0 : p.node(0), b = t.param(4) == 2 ? 0 : p.node(1);
  if (!connected(p.node(0)) && !connected(p.node(1))) t.say(MSG_SCOPE_UNCONNECTED);
  // Fourteen divisions of the time base: 1 ms per division gives a 14 ms run with a 28 us print
  // step.
  const double tstop = t.param(0) * 14;
  transient(t, tstop, tstop * 0.002);
  const int g = p.node(3);
  const int channels[2] = {a, b};
  for (int c = 0; c < 2; c++) {
    const int n = channels[c];
    if (!connected(n)) continue;
    // An unwired ground terminal and one at node 0 are treated alike: the channel is measured
    // against ground. The 1 Tohm resistor stands for the input and barely loads the node.
    if (g <= 0) {
      t.add(f(".PROBE V(%d)\nR_o_scope_%u_%d %d 0 1Tohm\n", n, unsigned(t.index), c, n));
    } else {
      t.add(f(".PROBE V(%d, %d)\nR_o_scope_%u_%d %d %d 1Tohm\n", n, g, unsigned(t.index), c, n, g));
    }
  }
}

void write_bode(PartText& t) {
  const PartEntry& p = t.part;
  const bool magnitude = t.param(0) == 1, linear = t.param(1) == 2;
  const double from = t.param(3), to = t.param(4);
  // Aims at 1000 points over the whole range: 1 Hz to 1 MHz is six decades, so 167 per decade. The
  // tests before the division keep the logarithm positive, and a useless result falls back to
  // 1000.
  double points = from > 0 && to > from ? std::ceil(1000 / std::log10(to / from)) : 1000;
  if (!std::isfinite(points) || points < 1) points = 1000;
  t.add(f(".AC %s %lg ", linear ? "LIN" : "DEC", points) + t.num(from) + "Hz " + t.num(to) +
        "Hz\n");
  const char m = magnitude ? 'M' : 'P';
  t.add(f(".PROBE V%c(%d, %d)\n", m, p.node(2), p.node(3)));
  t.add(f(".PROBE V%c(%d, %d)\n", m, p.node(0), p.node(1)));
}

void write_word_generator(PartText& t) {
  const PartEntry& p = t.part;
  if (p.terminals() < 10) {
    t.say(MSG_SPEC_FAILED, {VyrGetCompName(p.comp), t.label()});
    return;
  }
  const double fr = t.param(0);
  t.add(f("UWordGen%d STIM(9,111111111)\n+ $G_DPWR $G_DGND\n", t.index));
  // Bit 7 comes first because the digits below are written from the highest bit down; node 8 takes
  // the ninth digit, the clock.
  t.add(f("+ %d %d %d %d %d %d %d %d %d\n", p.node(7), p.node(6), p.node(5), p.node(4), p.node(3),
          p.node(2), p.node(1), p.node(0), p.node(8)));
  // The time step is half a clock period, since a word takes two steps.
  t.add("+ IO_STM TIMESTEP = " + t.num(fr != 0 ? 0.5 / fr : 0) + "s\n+ LABEL = start\n");
  bool clamped = false;
  for (int j = 0; j < 16; j++) {
    double w = std::floor(t.param(1 + j) + 0.5);
    // Settings are rounded to whole bytes. Out of range they go to the nearest limit, 300 to 255,
    // while NaN and infinity become 0; one message covers all the words.
    if (!(w >= 0 && w <= 255)) {
      w = std::clamp(std::isfinite(w) ? w : 0.0, 0.0, 255.0);
      clamped = true;
    }
    char digits[9];
    for (int b = 0; b < 8; b++) digits[b] = (int(w) >> (7 - b)) & 1 ? '1' : '0';
    digits[8] = 0;
    // The word is held for two steps while the last digit goes from 1 to 0. Word 5 at j = 3 gives
    // "6c 000001011" and "7c 000001010".
    t.add(f("+ %2dc %8.8s1\n+ %2dc %8.8s0\n", 2 * j, digits, 2 * j + 1, digits));
  }
  // Step 32 follows the last of the 16 words, and -1 repeats the sequence endlessly.
  t.add(f("+ %dc GOTO start -1 TIMES\n", 32));
  t.add_model(".LIB NOM_DIG.LIB\n");
  if (clamped) t.say(MSG_BAD_SETTING, {VyrGetCompName(p.comp), t.label()});
}

void write_logic_analyzer(PartText& t) {
  const PartEntry& p = t.part;
  // If a .TRAN already exists, only a message is added; the probes and buffers below are still
  // written.
  if (t.transient_written) {
    t.say(MSG_SECOND_TRANSIENT);
  } else {
    const double tstop = t.param(0) * 16;
    transient(t, tstop, tstop * 0.001);
  }
  std::string probe;
  for (int j = 0; j < 8; j++)
    if (connected(p.node(j))) probe += f(" D(LA%d)", j);
  // A .PROBE without arguments would record everything, so it is left out when no channel is
  // wired.
  if (!probe.empty()) t.add(".PROBE" + probe + "\n");
  for (int j = 0; j < 8; j++)
    if (connected(p.node(j)))
      t.add(f("ULA%d_%d BUF $G_DPWR $G_DGND %d LA%d D0_GATE IO_STD\n", t.index, j, p.node(j), j));
}

// An instance's label is its subcircuit's name.
std::string subcircuit_name(const PartEntry& p) { return clean_name(VyrGetCompLabel(p.comp)); }

void write_subcircuit(PartText& t) {
  const std::string name = subcircuit_name(t.part);
  // The call and the model mark below use the same cleaned name, so they agree.
  t.add(f("Xsub_%s_%d ", name.c_str(), t.index) + nodes_text(t.part) + name + "\n");
  t.add_model("sSUBCKT! " + name);
}

void write_contact(PartText& t) {
  // Inside a subcircuit the outer pins are nodes counted from 1, while the attached tab counts
  // from 0. Tab 2 with own node 7 joins nodes 3 and 7 through 1 uohm; equal numbers need no
  // resistor, and an unwired contact ties its pin to ground through 1 Tohm.
  const int own = t.part.node(0), pin = VyrGetAttachedTab(t.part.comp, 1) + 1;
  if (own < 0) t.add(f("Roc_mc_%d %d 0 1Tohm\n", t.index, pin));
  else if (own != pin) t.add(f("Rsc_%d %d %d 1uohm\n", t.index, pin, own));
}

void write_print(PartText& t) {
  std::string s = ".PRINT TRAN";
  for (int n : t.part.nodes)
    if (connected(n)) s += f(" V(%d)", n);
  t.add(s + "\n");
  t.say(MSG_PRINT_TYPE_WRITTEN);
}

// An empty configured type name matches nothing, and the comparison ignores case.
bool is_print_type(const PartEntry& p, ExportLog& log) {
  const std::string type = log.text(MSG_PRINT_TYPE);
  return p.kind > OPAMP5 && !type.empty() && strcasecmp(type.c_str(), p.type.c_str()) == 0;
}

}  // namespace

double PartText::param(int k) const {
  // Starts at 0, so a parameter the call leaves untouched reads as 0.
  double v = 0;
  VyrGetModelParam(part.comp, k, &v);
  return v;
}

std::string PartText::label() const { return VyrGetCompLabel(part.comp); }

std::string PartText::num(double v) const { return format_value(v); }

std::string PartText::model_name() const {
  char model[280] = {};
  VyrGetCompModel(part.comp, model);
  return model[0] ? clean_name(model) : std::to_string(index);
}

void PartText::say(int n, const std::vector<std::string>& args) const {
  log.add(message(log, n, args), part.comp);
}

// These cases must match those of write_own, whose default is the print writer: a kind added only
// here would come out as a .PRINT line.
bool has_own_writer(const PartEntry& p, ExportLog& log) {
  switch (p.kind) {
    case GROUND:
    case AMMETER:
    case VOLTMETER:
    case TRANSFORMER:
    case OPAMP3:
    case TIME_DELAY_SWITCH:
    case OPAMP5:
    case MULTIMETER:
    case FUNCTION_GENERATOR:
    case OSCILLOSCOPE:
    case BODE_PLOTTER:
    case WORD_GENERATOR:
    case LOGIC_ANALYZER:
    case LOGIC_CONVERTER:
    case SUBCIRCUIT:
    case CONTACT: return true;
    default: return is_print_type(p, log);
  }
}

void write_own(PartText& t) {
  switch (t.part.kind) {
    // Ground is claimed here so that no template is looked for; it needs no text, being node 0.
    case GROUND: return;
    case AMMETER: return write_ammeter(t);
    case VOLTMETER: return write_voltmeter(t);
    case TRANSFORMER: return write_transformer(t);
    case OPAMP3: return write_opamp3(t);
    case TIME_DELAY_SWITCH: return write_time_delay_switch(t);
    case OPAMP5: return write_opamp5(t);
    case MULTIMETER: return write_multimeter(t);
    case FUNCTION_GENERATOR: return write_function_generator(t);
    case OSCILLOSCOPE: return write_oscilloscope(t);
    case BODE_PLOTTER: return write_bode(t);
    case WORD_GENERATOR: return write_word_generator(t);
    case LOGIC_ANALYZER: return write_logic_analyzer(t);
    case LOGIC_CONVERTER: return t.say(MSG_LOGIC_CONVERTER, {VyrGetCompName(t.part.comp)});
    case SUBCIRCUIT: return write_subcircuit(t);
    case CONTACT: return write_contact(t);
    default: return write_print(t);
  }
}

std::string element_label(const PartText& t) {
  const std::string label = t.label(), name = clean_name(label);
  if (name != label) t.say(MSG_LABEL_CLEANED, {label, name});
  return name;
}

// Codes are %l label, %m model, %p index, %e message, %n node, #k parameter and @k_s parameter
// times s. "R%l %0 %1 #0" may become "Rin_1 3 0 1.5K". On -1, out keeps what was expanded so far.
int expand_spec(PartText& t, std::string_view spec, std::string* out) {
  out->clear();
  const PartEntry& p = t.part;
  size_t i = 0;
  // Returns how many digits were read, so 0 means there was no number and serves as the failure
  // test.
  auto digits = [&](size_t at, int* value) {
    size_t j = at;
    while (j < spec.size() && std::isdigit(static_cast<unsigned char>(spec[j]))) j++;
    if (j == at) return size_t(0);
    *value = std::atoi(std::string(spec.substr(at, j - at)).c_str());
    return j - at;
  };
  while (i < spec.size()) {
    const char c = spec[i];
    if (c == '%') {
      if (i + 1 >= spec.size()) return -1;
      const char code = spec[i + 1];
      int n = 0;
      if (code == 'l') {
        append_capped(out, element_label(t));
        i += 2;
      } else if (code == 'm') {
        append_capped(out, t.model_name());
        i += 2;
      } else if (code == 'p') {
        append_capped(out, std::to_string(t.index));
        i += 2;
      } else if (code == 'e') {
        size_t end = spec.find('\n', i + 2);
        if (end == std::string_view::npos) end = spec.size();
        // The rest of the line, at most 79 characters, goes to the log instead of the output, and
        // its line feed is consumed with it.
        std::string_view text = spec.substr(i + 2, std::min<size_t>(end - i - 2, 79));
        t.log.add(text, p.comp);
        i = end < spec.size() ? end + 1 : end;
      } else if (size_t len = digits(i + 1, &n)) {
        if (n < 0 || n >= p.terminals()) return -1;
        append_capped(out, std::to_string(p.node(n)));
        i += 1 + len;
      } else {
        return -1;
      }
    } else if (c == '#' || c == '@') {
      int k = 0;
      const size_t len = digits(i + 1, &k);
      if (!len) return -1;
      i += 1 + len;
      double v = t.param(k);
      if (c == '@') {
        if (i >= spec.size() || spec[i] != '_') return -1;
        // strtod needs a terminated string, which a string_view does not promise, hence the copy.
        // With parameter 2 at 5, "@2_1e-3" gives "5m".
        const std::string rest(spec.substr(i + 1));
        char* end = nullptr;
        const double s = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) return -1;
        i += 1 + size_t(end - rest.c_str());
        v *= s;
      }
      std::string number = t.num(v);
      // A trailing "~" makes the number fit for use in a name: "4.7n" becomes "4_7n".
      if (i < spec.size() && spec[i] == '~') {
        number = clean_name(number);
        i++;
      }
      append_capped(out, number);
    } else {
      out->push_back(c);
      if (out->size() > kTextMax) out->resize(kTextMax);
      i++;
    }
  }
  return 0;
}

}  // namespace vyrspice
