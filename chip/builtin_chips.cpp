// The chips written as code (74192, 74181, 74116, 4066) and the template
// part that stands for a chips bin.
#include <string>

#include "chip/builtin_logic.h"
#include "chip/chip_models.h"

namespace {

void open_digital(ExtComp* comp, const int32_t* map, int inputs, int outputs) {
  VyrMapTerminals(map);
  VyrDigOpen(comp, inputs, outputs, 0);
}

// The array's length sets how many inputs are read, so it must match the count given to
// open_digital. A reading above 0 becomes 1, zero and negative ones 0.
template <int Inputs>
void read_inputs(ExtComp* comp, int (&in)[Inputs]) {
  for (int i = 0; i < Inputs; ++i) in[i] = VyrDigGetInput(comp, i) > 0;
}

template <int Outputs>
void write_outputs(ExtComp* comp, const int (&out)[Outputs]) {
  for (int k = Outputs - 1; k >= 0; --k) VyrDigSetOutput(comp, k, out[k]);
}

// The 4066's switches (terminal pairs), their controls and its supply.
constexpr int32_t kSwitch[4][2] = {{0, 1}, {3, 2}, {7, 8}, {10, 9}};
// Entry k controls pair k of kSwitch and goes with bit k of the component state: bit 2 joins
// terminals 7 and 8 under control terminal 5.
constexpr int32_t kControl[4] = {12, 4, 5, 11};
constexpr int32_t kVdd = 13, kVss = 6;

// A set bit gives 80 ohms, a clear one 2e11: state 5 closes pairs 0-1 and 7-8 and leaves 3-2 and
// 10-9 open.
void stamp_switches() {
  const int32_t state = VyrGetCompState();
  for (int k = 0; k < 4; ++k)
    VyrAddResistor(kSwitch[k][0], kSwitch[k][1], (state >> k) & 1 ? 80.0 : 2e11);
}

// An item is two strings back to back, each with its terminator. The list shows the second;
// TemplateZoom uses the first as the chip type.
const char* display_name(void* item) {
  const char* p = static_cast<const char*>(item);
  return p + std::char_traits<char>::length(p) + 1;
}

}  // namespace

extern "C" VYR_EXPORT void C192_Open(ExtComp* comp) { open_digital(comp, c192_map, 9, 6); }

extern "C" VYR_EXPORT void C192_GetLinear(ExtComp* comp, double, double, double) {
  int in[9], out[6];
  read_inputs(comp, in);
  // The step works from the state the previous call stored, so the new one must be stored each
  // time.
  VyrSetCompState(c192_step(in, uint16_t(VyrGetCompState()), out));
  write_outputs(comp, out);
}

extern "C" VYR_EXPORT void C181_Open(ExtComp* comp) { open_digital(comp, c181_map, 15, 8); }

extern "C" VYR_EXPORT void C181_GetLinear(ExtComp* comp, double, double, double) {
  int in[15], out[8];
  read_inputs(comp, in);
  c181_step(in, out);
  write_outputs(comp, out);
}

extern "C" VYR_EXPORT void C116_Open(ExtComp* comp) { open_digital(comp, c116_map, 15, 8); }

extern "C" VYR_EXPORT void C116_GetLinear(ExtComp* comp, double, double, double) {
  int in[15], out[8];
  read_inputs(comp, in);
  VyrSetCompState(c116_step(in, uint16_t(VyrGetCompState()), out));
  write_outputs(comp, out);
}

extern "C" VYR_EXPORT void C4066_Open(ExtComp*) {
  for (int32_t n : kControl) VyrAddResistor(n, -1, 1e11);
  for (const auto& s : kSwitch) VyrAddResistor(s[0], s[1], 2e11);
}

extern "C" VYR_EXPORT int32_t C4066_CheckPower(ExtComp*) {
  double vdd = 0, vss = 0, control[4];
  VyrGetVoltage(&vdd, kVdd, -1);
  VyrGetVoltage(&vss, kVss, -1);
  for (int k = 0; k < 4; ++k) VyrGetVoltage(&control[k], kControl[k], -1);
  const int32_t old = VyrGetCompState();
  // Only the low four bits are replaced. The result is 1 when no switch moved; a change from 3 to
  // 5 stores 5 and returns 0, and the next stamp_switches uses it.
  const int32_t state = (old & ~0xF) | c4066_switches(vdd, vss, control);
  VyrSetCompState(state);
  return state == old;
}

extern "C" VYR_EXPORT void C4066_GetLinear(ExtComp*, double, double, double) { stamp_switches(); }

extern "C" VYR_EXPORT void C4066_GetAC(ExtComp*, int32_t, double) { stamp_switches(); }

extern "C" VYR_EXPORT void TemplateZoom(ExtComp* comp) {
  if (VyrCompInLib(comp)) return;
  const char* data = VyrGetCompData(comp);
  if (!data) return;
  const std::string title = data;
  char** table = VyrGetChipsTable(title.c_str());
  if (!table || !table[0]) return;
  const int32_t chosen =
      VyrListBoxSelect(title.c_str(), nullptr, reinterpret_cast<void**>(table), -1, display_name);
  if (chosen < 0) return;
  const std::string type = std::string("chip:") + table[chosen];
  void* part =
      VyrCreateComp("", type.c_str(), VyrGetCompX(comp), VyrGetCompY(comp), VyrGetCompDir(comp));
  if (!part) return;
  // Deleted last: its position and direction are needed above, and a failed creation leaves the
  // template in place.
  VyrDeleteComp(comp);
  VyrSelect(part);
}
