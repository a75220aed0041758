// The multimeter's settings dialog: the ammeter and voltmeter resistances,
// the ohmmeter's test current and the decibel reference, each a value and
// a unit. A value must be a number above 0: a meter resistance of 0 would
// make the ammeter or the voltmeter short the circuit.
#pragma once
#include <string>

#include "app/simulate/meter_settings.h"

// The unit texts of a setting (the ohm sign is 0x81 of the program font).
const char* meter_unit_text(int setting, int unit);
// Takes the four texts and unit indexes into settings; 0 with *bad the row
// refused (the settings unchanged).
int meter_dialog_accept(const std::string texts[4], const int units[4], MeterSettings* settings,
                        int* bad);
// Runs the dialog on the multimeter's settings; on OK they are stored, the
// readout recomputed and the circuit marked changed for the simulator. 1
// when stored.
int meter_settings_dialog();
