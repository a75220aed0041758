// Printing: one print job at a time on the printer (PDF on this system),
// with a current position on the page in hundredths of an inch (map mode
// LOENGLISH: y is 0 at the top of the page and negative below it). Text is
// laid out line by line with word wrap and four alignments; pictures of
// areas go out as bitmap bands of at most 64 KB, split into columns and
// pages when they do not fit. A page-header callback runs on every page. In
// preview mode each printed item becomes one line of "prntprvw.dat" instead.
#pragma once

#include <cstdint>

#include "gprim/area/area.h"
#include "gprim/draw/rect.h"
#include "platform/user_types.h"

// Text alignments.
constexpr int PRINT_LEFT = 20;
constexpr int PRINT_RIGHT = 21;
constexpr int PRINT_CENTRE = 22;
constexpr int PRINT_JUSTIFY = 23;

// Lines stay this far inside the page width.
constexpr int PRINT_RIGHT_MARGIN = 75;

// The print dialog's answers: print, cancel, print set-up (the dialog
// stays), preview.
constexpr int PRINT_DLG_PRINT = 10001;
constexpr int PRINT_DLG_CANCEL = 10002;
constexpr int PRINT_DLG_SETUP = 0;
constexpr int PRINT_DLG_PREVIEW = 10003;

// The preview file, in the current directory.
constexpr const char* PRINT_PREVIEW_FILE = "prntprvw.dat";

// Whether a printer is available (the File menu's Print item); looks the
// default printer up on first use.
int print_available();
// Forgets the printer set-up and looks the default printer up again (the
// profile's devices changed).
void print_refresh();
// The print set-up dialog over the main window; on OK the set-up is kept.
void print_setup();

// Runs the application's print dialog: one of the PRINT_DLG_ answers. The
// dialog layer installs it; without one the dialog answers "print".
typedef int (*PrintDialogRunner)(void* dialog);
void print_set_dialog_runner(PrintDialogRunner runner);

// Starts a job (dialog NULL: no dialog); 1 when it started or the preview
// file was opened. Every failure is shown.
int print_start(const char* title, void* dialog, void* unused);
// Ends the job: the last page ejected and the document ended; or closes
// the preview file. 1 when the job was printed (or previewed) whole.
int print_end();
// Ends the job without printing it.
void print_abort();
int print_new_page();
// Moves the left edge of lines and pictures in by left units and the right
// edge in from the page's by right units, for the rest of the job.
void print_set_edges(int left, int right);
// 1 while the job writes the preview file instead of printing.
int print_previewing();

// The page-header callback (run at the top of every page) and the page
// number (1 on the first page).
void print_set_header(void (*header)());
int print_page_number();

int print_advance(int lines);
void print_rule();
int print_underlined(const char* text);
// 0 when no job runs (or the user cancelled it).
int print_text(const char* text, int alignment, int spacing, int indent);
int print_space_left();
void print_get_pos(int* x, int* y);
void print_set_pos(int x, int y);
// The window procedure of the cancel box "PrintDlgBox".
LRESULT CALLBACK PrintDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Shows the text in the cancel box ("Now printing ...").
void print_status(const char* text);

// The area's picture (part: a rect of its frame, NULL for all of it;
// framed: a line around it); caption NULL for none. 0 when no job runs.
int print_area(Area* area, const Rect* part, int framed);
int print_area_captioned(Area* area, const Rect* part, int framed, const char* caption);
// A picture the callback draws into an area of the given size.
typedef void (*PrintDrawFn)(Area* area, void* value);
int print_picture(int width, int height, void* value, const char* caption, PrintDrawFn draw);

// The temporary area of a caption band or a drawn picture.
struct PrintArea : Area {
  int32_t width, height;
  void* value;
  const char* caption;
  PrintDrawFn draw;
};
extern AreaClass PrintArea_class;
