// The shape factor that converts the old offset field of a function
// generator record: the generator hands in that field, its waveform and its
// duty cycle.
#pragma once

enum FgenWaveform : int { FGEN_SINE = 1, FGEN_TRIANGLE = 2, FGEN_SQUARE = 3 };

// a = the old offset field; duty_percent = the duty cycle in whole percent
// (square waves only). 0 for any other waveform.
double fgen_duty_factor(int waveform, double a, double duty_percent);
