// The ".chp" reader: one chip definition from a bounded input stream. Any
// read error, count out of range or inconsistent section discards the
// whole definition.
#pragma once
#include "chip/chp_format.h"
#include "chip/chp_input.h"

// 1 with the definition in *out (named name), 0 when the file gives none.
int chp_read(ChpInput& in, const char* name, ChipDef* out);
