// The chip library's side of the extension protocol: its six definition
// records, registered at initialisation; the chip cache freed at exit.
#include "chip/chip_models.h"

namespace {

ExtCompDef g_defs[6];
ExtDefTable g_table = {g_defs, 6};

ExtCompDef record(const char* name, ExtOpenFn open, ExtGetLinearFn linear) {
  ExtCompDef d{};
  d.name = name;
  d.open = open;
  d.get_linear = linear;
  return d;
}

}  // namespace

extern "C" VYR_EXPORT void DLLInit(ExtInitBlock* block) {
  g_defs[0] = record("Chip", Chip_Open, Chip_GetLinear);
  g_defs[0].close = Chip_Close;
  g_defs[1] = record("74192", C192_Open, C192_GetLinear);
  g_defs[2] = record("74181", C181_Open, C181_GetLinear);
  g_defs[3] = record("74116", C116_Open, C116_GetLinear);
  g_defs[4] = record("4066", C4066_Open, C4066_GetLinear);
  g_defs[4].check_power = C4066_CheckPower;
  g_defs[4].get_ac = C4066_GetAC;
  g_defs[5] = record("Template", nullptr, nullptr);
  g_defs[5].zoom = TemplateZoom;
  block->reg(&g_table);
  block->entry = nullptr;  // no menu command
}

extern "C" VYR_EXPORT void DLLExit(void) { chip_forget_all(); }
