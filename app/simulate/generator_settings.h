// The function generator's settings, kept here because a run reads them
// whether or not the generator is placed: the source ramp time and AC
// source models without a frequency take the generator's frequency (1 Hz
// by default). The function generator instrument keeps its settings in this
// record; the device builder makes the generator's sources from it.
#pragma once

#include "engine/devices/instruments.h"

struct GeneratorSettings {
  int waveform = 1;  // 1 sine, 2 triangle, 3 square
  int frequency = 10;  // tenths of the frequency unit, 1..9990
  int duty_cycle = 500;  // tenths of a percent
  int old_offset = -1;
  int amplitude = 0;  // tenths of the voltage unit
  int offset = 0;
  int frequency_unit = 0;  // 0 Hz, 1 kHz, 2 MHz
  int voltage_unit = 2;  // 0 uV, 1 mV, 2 V, 3 kV
};

// The settings in use.
GeneratorSettings& generator_settings();

// The unit factors (single precision, as the records hold them); an index
// out of range reads as the default unit.
float generator_frequency_factor(int unit);
float generator_voltage_factor(int unit);

// The frequency in Hz: frequency x unit factor x 0.1.
double generator_frequency();
// Amplitude and offset in volts: tenths x voltage-unit factor x 0.1.
double generator_amplitude();
double generator_offset();
// What the generator's devices take.
FgenValues generator_values();
// The frequency as a model value: the stored mantissa x 0.1 and the unit's
// prefix index (1000^prefix). Always 1: the settings always exist.
int generator_model_frequency(double* value, int* prefix);
