// The digital extension library: the definition records of the gates
// (any input count: their terminals are the inputs, then the output), the
// half adder, the latch and flip-flops, the constant high level and the
// indicators, whose lit parts are overlays chosen by the device's mask.
#include <iterator>

#include "digital/digital_logic.h"
#include "ext/include/vyrext.h"

namespace {

constexpr int kMaxGateInputs = 9;

template <int N>
void read_inputs(ExtComp* comp, int (&in)[N]) {
  for (int i = N - 1; i >= 0; --i) in[i] = VyrDigGetInput(comp, i);
}

template <int N>
void write_outputs(ExtComp* comp, const int (&out)[N]) {
  for (int k = N - 1; k >= 0; --k) VyrDigSetOutput(comp, k, out[k]);
}

int gate_inputs(ExtComp* comp) {
  const int n = VyrGetNumTabs(comp) - 1;
  return n < 1 ? 1 : n > kMaxGateInputs ? kMaxGateInputs : n;
}

void gate_open(ExtComp* comp) { VyrDigOpen(comp, gate_inputs(comp), 1, 0); }

template <GateOp Op>
void gate_linear(ExtComp* comp, double, double, double) {
  const int n = gate_inputs(comp);
  int in[kMaxGateInputs];
  for (int i = n - 1; i >= 0; --i) in[i] = VyrDigGetInput(comp, i);
  VyrDigSetOutput(comp, 0, gate_level(Op, in, n));
}

template <int Inputs, int Outputs>
void open_pins(ExtComp* comp) {
  VyrDigOpen(comp, Inputs, Outputs, 0);
}

void ha_linear(ExtComp* comp, double, double, double) {
  int in[2], out[2];
  read_inputs(comp, in);
  half_adder(in, out);
  write_outputs(comp, out);
}

// A part whose outputs follow its inputs and its state word.
template <int Inputs, int32_t (*Step)(const int*, int32_t, int*)>
void stateful_linear(ExtComp* comp, double, double, double) {
  int in[Inputs], out[2];
  read_inputs(comp, in);
  VyrSetCompState(Step(in, VyrGetCompState(), out));
  write_outputs(comp, out);
}

void volt_linear(ExtComp* comp, double, double, double) { VyrDigSetOutput(comp, 0, 1); }

// An indicator: its mask from its inputs.
template <int Inputs, int32_t (*Mask)(const int*)>
void indicator_linear(ExtComp* comp, double, double, double) {
  int in[Inputs];
  read_inputs(comp, in);
  VyrSetCompMask(Mask(in));
}

int32_t probe_mask(const int* in) { return in[0] > 0 ? 1 : 0; }

ExtCompDef record(const char* name, ExtOpenFn open, ExtGetLinearFn linear) {
  ExtCompDef def{};
  def.name = name;
  def.open = open;
  def.get_linear = linear;
  return def;
}

ExtCompDef g_defs[] = {
    record("And", gate_open, gate_linear<GateOp::And>),
    record("Or", gate_open, gate_linear<GateOp::Or>),
    record("Nand", gate_open, gate_linear<GateOp::Nand>),
    record("Nor", gate_open, gate_linear<GateOp::Nor>),
    record("Xor", gate_open, gate_linear<GateOp::Xor>),
    record("Not", gate_open, gate_linear<GateOp::Not>),
    record("HA", open_pins<2, 2>, ha_linear),
    record("RS", open_pins<2, 2>, stateful_linear<2, rs_step>),
    record("JK3", open_pins<5, 2>, stateful_linear<5, jk_step>),
    record("D", open_pins<2, 2>, stateful_linear<2, d_step>),
    record("Volt", open_pins<0, 1>, volt_linear),
    record("Probe", open_pins<1, 0>, indicator_linear<1, probe_mask>),
    record("Seg7", open_pins<7, 0>, indicator_linear<7, seg7_mask>),
    record("Seg7D", open_pins<4, 0>, indicator_linear<4, seg7_digit_mask>),
};
ExtDefTable g_table = {g_defs, uint32_t(std::size(g_defs))};

}  // namespace

extern "C" VYR_EXPORT void DLLInit(ExtInitBlock* block) {
  block->reg(&g_table);
  block->entry = nullptr;  // no menu command
}
