// The callbacks of the library's definition records, and its chip cache.
#pragma once
#include "chip/chp_format.h"
#include "ext/include/vyrext.h"

// The definition of a chip by name: from the cache, else read from its
// ".chp" file and cached; NULL when there is none.
const ChipDef* chip_definition(const char* name);
// Frees the cache and every instance left.
void chip_forget_all();
// Selects the component and shows message n of the library's table.
void chip_error(ExtComp* comp, int n);

extern "C" {
VYR_EXPORT void Chip_Open(ExtComp* comp);
VYR_EXPORT void Chip_GetLinear(ExtComp* comp, double h, double t, double scale);
VYR_EXPORT void Chip_Close(ExtComp* comp);
VYR_EXPORT void C192_Open(ExtComp* comp);
VYR_EXPORT void C192_GetLinear(ExtComp* comp, double h, double t, double scale);
VYR_EXPORT void C181_Open(ExtComp* comp);
VYR_EXPORT void C181_GetLinear(ExtComp* comp, double h, double t, double scale);
VYR_EXPORT void C116_Open(ExtComp* comp);
VYR_EXPORT void C116_GetLinear(ExtComp* comp, double h, double t, double scale);
VYR_EXPORT void C4066_Open(ExtComp* comp);
VYR_EXPORT void C4066_GetLinear(ExtComp* comp, double h, double t, double scale);
VYR_EXPORT int32_t C4066_CheckPower(ExtComp* comp);
VYR_EXPORT void C4066_GetAC(ExtComp* comp, int32_t mode, double frequency);
VYR_EXPORT void TemplateZoom(ExtComp* comp);
}
