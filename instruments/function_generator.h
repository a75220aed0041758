// The function generator's settings: SI accessors, the model-parameter
// access, the shape factor of old records, and the VF and old T records.
// The settings themselves are the run's generator settings
// (app/simulate/generator_settings.h).
#pragma once
#include <string>

#include "app/simulate/generator_settings.h"

double fgen_frequency();
double fgen_amplitude();
double fgen_offset();
// The shape factor of the old offset field through the generator's settings.
double fgen_generator_duty_factor();
// 0 waveform, 1 frequency in Hz, 2 amplitude in V, 3 offset in V, 4 duty
// cycle in percent; other indexes leave *value unchanged (0 returned).
int fgen_get_param(int index, double* value);

// "VF %d %g %g %d %g %g %d %d" + CR LF.
std::string fgen_format_record();
// The text after "VF": 1, or 0 when fewer than eight items (settings unchanged).
int fgen_parse_record(const char* text, GeneratorSettings* settings);
// The text after "T": "%d %f" unit and frequency; 0 when fewer than two.
int fgen_parse_old_record(const char* text, GeneratorSettings* settings);
