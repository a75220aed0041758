// The function generator's settings that a run reads before the instrument
// itself exists: the source ramp time and AC source models without a
// frequency both take the generator's frequency, which has its default
// (1 Hz) even when no generator is placed.
#pragma once

struct GeneratorSettings {
  int waveform = 1;        // 1 sine, 2 triangle, 3 square
  int frequency = 10;      // tenths of the frequency unit, 1..9990
  int duty_cycle = 500;    // tenths of a percent
  int old_offset = -1;
  int amplitude = 0;       // tenths of the voltage unit
  int offset = 0;
  int frequency_unit = 0;  // 0 Hz, 1 kHz, 2 MHz
  int voltage_unit = 2;    // 0 uV, 1 mV, 2 V, 3 kV
};

// The settings in use (their defaults until the instrument keeps them).
GeneratorSettings& generator_settings();

// The frequency in Hz: frequency x unit factor x 0.1.
double generator_frequency();
// The frequency as a model value: the stored mantissa x 0.1 and the unit's
// prefix index (1000^prefix). Always 1: the settings always exist.
int generator_model_frequency(double* value, int* prefix);
