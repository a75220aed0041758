// The oscilloscope's expanded view without its areas: 40 pixels per
// division, the column records of the visible screen, the two crosshairs
// and their nine readouts, the white and the reversed colour schemes; and
// what both faces offer: the export of the recorded run as a text file and
// the printing of the screen as vectors.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int SCOPE2_PPD = 40;  // pixels per division, both ways
constexpr int SCOPE2_MAX_SCREENS = 50;  // the canvas is at most this many screens wide
constexpr int SCOPE2_READOUTS = 9;

// One visible pixel column: in Y/T channel A and B there; in A/B and B/A
// the largest and the smallest vertical value in it.
struct ScopeColumn {
  double first = 0.0, second = 0.0, time = 0.0;
  uint8_t has_first = 0, has_second = 0;
};

// T1, VA1, VB1, T2, VA2, VB2, T2-T1, VA2-VA1, VB2-VB1.
struct ScopeReadouts {
  double value[SCOPE2_READOUTS] = {};
  int shown[SCOPE2_READOUTS] = {};
};

struct ScopeColours {
  int background, grid, middle, frame, crosshair[2];
};

struct ScopeExpandedView {
  int width = 400, height = 320;  // the screen in pixels
  int screens = 1;  // the canvas width in screens
  int scroll = 0;  // pixels of the canvas left of the screen
  int crosshair[2] = {0, 399};  // columns of the two crosshairs
  int reversed = 0;
  std::vector<ScopeColumn> columns;  // width + 1 records

  // Sets the screen size; the crosshairs go to the two edges.
  void set_screen(int w, int h);
  // The time at the screen's left edge and per pixel.
  double left_time() const;
  double seconds_per_pixel() const;
  // Clears the columns and records the oscilloscope's recorded run into
  // those of the visible screen.
  void record_columns();
  // A segment of a channel (0 first, 1 second) between two times and values.
  void record_segment(int channel, double t0, double v0, double t1, double v1);
  // Moves a crosshair by dx pixels, kept on the screen; its new column.
  int move_crosshair(int which, int dx);
  ScopeReadouts readouts() const;
  // A readout as the face draws it ("%12.5e"; blank when not shown).
  static std::string readout_text(const ScopeReadouts& r, int i);
  // The scheme in use; reverse toggles it.
  ScopeColours colours() const;
  void reverse() { reversed = !reversed; }
  // A trace pen of the scheme: black becomes white on the reversed screen.
  int trace_pen(int colour) const { return reversed && colour == 0 ? 15 : colour; }
  // Scrolls by a scroll-bar code (0..7; pos for 4 and 5); whole divisions
  // unless an end is reached.
  void scroll_by(int code, int pos);
};

ScopeExpandedView& scope_expanded_view();

// The export text of the recorded run (the circuit's name in the title).
std::string scope_export_text(const char* circuit_name);
// Writes it through the backup-safe path; 0 when there are no samples
// (message 739 shown) or the file could not be written.
int scope_export(const char* path, const char* circuit_name);
// A chosen file name given the extension ext (without the dot): a missing
// one added, another put in its place; *changed 1 when there was a
// non-empty other one (message 681 tells the user).
std::string instrument_file_name(const std::string& chosen, const char* ext, int* changed);
// The last export's name ("" before any).
const std::string& scope_export_last();

// Prints the recorded run into the running print job, one page a screen;
// 0 when no job runs ("CreateDC failed" shown) or printing failed.
int scope_print();
int scope_has_samples();
