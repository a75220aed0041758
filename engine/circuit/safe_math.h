// Maths functions for the engine and the devices. The program expects a maths
// error of the run-time library (domain, singularity, overflow, loss of
// precision) to make the failing function return 0.0 quietly, so a run goes on:
// each wrapper returns 0.0 whenever the library would give an infinite or
// undefined result.
#pragma once
#include <complex>

double safe_exp(double x);
double safe_log(double x);
double safe_log10(double x);
double safe_sqrt(double x);
double safe_pow(double x, double y);
double safe_sin(double x);
double safe_cos(double x);
double safe_tan(double x);
double safe_asin(double x);
double safe_acos(double x);
double safe_atan2(double y, double x);
double safe_sinh(double x);
double safe_cosh(double x);

// Start-up call that links the maths-error handling in; returns 0.
int matherr_init();

// (magnitude, phase in radians) of z: im = 0 gives (re, 0) for re >= 0 and
// (-re, pi) for re < 0; re = 0 gives (im, pi/2), the sign of im kept in the
// magnitude; otherwise (|z|, atan2(im, re)).
void complex_to_polar(std::complex<double> z, double out[2]);
