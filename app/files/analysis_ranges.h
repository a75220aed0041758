// The ranges of the analysis settings and of the values that pace a run
// (frequencies, time points, screen times): values from a file or a
// command line outside them are refused, or replaced by the setting's
// default where it has one, and never simulated. One table serves the
// circuit reader and the driver's options.
#pragma once

enum AnalysisRange {
  RANGE_TIME_POINTS,  // time points per oscilloscope screen
  RANGE_BODE_POINTS,  // steps of a frequency sweep
  RANGE_RESULT_MEMORY,  // bytes of the result store's memory
  RANGE_SOURCE_FREQUENCY,  // an AC source's frequency, Hz (0: the function generator's)
  RANGE_GENERATOR_FREQUENCY,  // the function generator's frequency, Hz
  RANGE_SWEEP_FREQUENCY,  // the Bode plotter's initial and final frequency, Hz
  RANGE_TIME_BASE,  // the oscilloscope's seconds per division
  RANGE_SCREEN_TIME,  // seconds of one screen (the span without AC sources)
  RANGE_COUNT,
};

struct AnalysisRangeRow {
  const char* name;  // for messages: "time points per screen"
  const char* unit;  // "" or "Hz", "s", "bytes"
  double lowest;  // inclusive, unless above_lowest
  bool above_lowest;  // the value must be greater than lowest
  double highest;  // inclusive
  double fallback;  // the setting's default; NaN when a value outside is refused
  bool zero_allowed;  // 0 is accepted besides the range (a marker, not a value)
};

const AnalysisRangeRow& analysis_range(AnalysisRange which);

// 1 when the value is finite and inside the range; else 0 and, when why is
// given, a line saying so ("the AC source frequency -1000 Hz is outside
// 1e-06..1e+09 Hz").
int in_analysis_range(AnalysisRange which, double value, char* why = nullptr, int size = 0);

// The value, or the range's default when it is outside and the range has
// one. Only for ranges with a default.
double value_or_default(AnalysisRange which, double value);
