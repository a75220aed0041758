// The Circuit menu's two options dialogs: the analysis options (into the
// circuit's analysis settings) and the display options (grid and component
// texts).
#pragma once

// The controls' values (identifiers in the dialogs, for the tests' input).
enum AnalysisOptionsControl {
  AO_TRANSIENT = 15,  // analysis type 1
  AO_DC_POINT = 17,  // analysis type 0
  AO_PHASOR = 18,
  AO_PAUSE = 23,
  AO_WIDE = 769,
  AO_TOLERANCE = 24,
  AO_TIME_POINTS = 25,
  AO_BODE_POINTS = 686,
  AO_MEMORY = 759,
};
enum DisplayOptionsControl {
  DO_GRID_VISIBLE = 30,
  DO_GRID_STEP = 29,
  DO_LABELS = 31,
  DO_MODELS = 32,
  DO_VALUES = 33,
};

// 1 on OK (the settings taken, the circuit marked modified for the
// simulator), 0 when cancelled or when the typed memory was refused (the
// old value stays, the refusal is said).
int analysis_options_dialog();
// 1 on OK: the grid and the texts applied; modified when anything changed.
int display_options_dialog();
// The result memory field's text: bytes -> "%ld" megabytes, and back (0
// when the text is no whole number of 0..9999999 megabytes).
int result_memory_from_text(const char* text, long long* bytes);
