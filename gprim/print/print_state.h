// The print module's shared state and the helpers its parts share.
#pragma once

#include <cstdio>
#include <string>

#include "platform/user_types.h"

struct PrintState {
  // The printer set-up, kept between jobs.
  HGLOBAL devmode = nullptr;
  HGLOBAL devnames = nullptr;
  bool looked_up = false;
  bool available = false;
  int page_w = 0, page_h = 0;  // printable size in hundredths of an inch
  int monochrome = 0;  // [Print] Monochrome
  HFONT font = nullptr;  // 10 point text
  HFONT symbol = nullptr;  // the Symbol set, for a few special characters
  std::string driver, device, port;
  // The job.
  HDC dc = nullptr;
  bool started = false;
  bool cancelled = false;
  bool page_failed = false;
  bool reported = false;  // a failure of this job has been shown
  int x = 0, y = 0;
  int left = 0;  // the left edge of lines and pictures
  int right = 0;
  int page = 1;
  int line_h = 0, text_h = 0;
  bool at_top = true;
  bool header_done = false;
  void (*header)() = nullptr;
  FILE* preview = nullptr;
  HWND box = nullptr;
  std::string title;
};
PrintState& ps();

// Looks the default printer up once; whether one is available.
bool print_ensure_printer();
// Shows a print result that failed (negative): strings 2004 to 2008, else
// a general text; once per job.
void print_report(int result);
// A string resource of the program's resource file ("" when missing).
std::string print_string(int id);
// Pumps waiting messages (the cancel box stays responsive); false once the
// user cancelled.
bool print_pump();
// Whether output goes to a page now (a job runs, not cancelled, no failed
// page).
bool print_live();
// Before output on a page: the page header, once per page.
void print_page_begins();

// The cancel box: opened over the main window (which is disabled), its
// text set, closed (the main window enabled again).
void print_box_open();
void print_box_text(const char* text);
void print_box_close();
