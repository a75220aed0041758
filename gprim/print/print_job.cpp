// The print job: starting (with the print dialog and the preview choice),
// pages, the abort procedure that keeps the cancel box alive, ending and
// the reports of failed print results.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gprim/core/messages.h"
#include "gprim/print/print.h"
#include "gprim/print/print_state.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "messages/env_msg.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_printer.h"
#include "platform/gdi_text.h"
#include "platform/global_memory.h"
#include "platform/user_message.h"
#include "platform/user_msgbox.h"
#include "platform/user_resource.h"

namespace {
constexpr int STRING_ERROR_BASE = 2003;  // 2003 - result: the text of a result
constexpr int STRING_NO_PICTURES = 2009;
constexpr int FIRST_RESULT = SP_OUTOFMEMORY;  // the results with a text of their own

// While this is null, run_dialog answers Print at once.
PrintDialogRunner dialog_runner = nullptr;

// GDI calls this while it spools the job; FALSE, returned once print_pump reports a cancel, makes
// it stop.
BOOL abort_proc(HDC, int) { return print_pump() ? TRUE : FALSE; }

// Page set-up after a page started: map mode and font again.
void set_up_page() {
  // MM_LOENGLISH counts hundredths of an inch with y growing upwards, so the page runs from s.y =
  // 0 down to -page_h and output moves on by subtracting from s.y.
  PrintState& s = ps();
  SetMapMode(s.dc, MM_LOENGLISH);
  SelectObject(s.dc, s.font);
  SetBkMode(s.dc, TRANSPARENT);
}

void release_job() {
  PrintState& s = ps();
  print_box_close();
  if (s.dc) {
    // s.font is kept for the next job, so a stock font replaces it before the DC is deleted.
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(s.dc);
  }
  s.dc = nullptr;
  s.started = false;
}

// Opens the preview file; the job is then only that file.
int start_preview() {
  // s.started stays false in a preview, so print_live refuses page output. print_text,
  // print_advance and print_area_captioned therefore test s.preview first and write a line to the
  // file instead.
  PrintState& s = ps();
  s.preview = fopen(PRINT_PREVIEW_FILE, "w");
  if (!s.preview) {
    char text[300];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(text, sizeof text, tk_msg(TK_MSG_CANNOT_OPEN), PRINT_PREVIEW_FILE);
#pragma GCC diagnostic pop
    show_message(main_window(), text);
    return 0;
  }
  s.page = 1;
  s.x = s.y = 0;
  s.left = 0;
  s.at_top = true;
  return 1;
}

// The print dialog until print, cancel or preview; set-up keeps it open.
int run_dialog(void* dialog) {
  for (;;) {
    int answer = dialog_runner ? dialog_runner(dialog) : PRINT_DLG_PRINT;
    if (answer == PRINT_DLG_SETUP) {
      print_setup();
      continue;
    }
    return answer;
  }
}
}  // namespace

std::string print_string(int id) {
  char text[256] = "";
  if (LoadStringA(g_instance(), UINT(id), text, sizeof text) > 0) return text;
  return load_text(id);
}

void print_report(int result) {
  PrintState& s = ps();
  // Zero and positive results are ignored here, so callers that count 0 as a failure pass SP_ERROR
  // in its place.
  if (result >= 0 || s.reported) return;
  s.reported = true;
  std::string text;
  // Results -1 to -5 have texts 2004 to 2008: SP_OUTOFMEMORY is -5, and 2003 + 5 = 2008. Lower
  // results, and texts that cannot be loaded, fall through to the general message with the number
  // in it.
  if (result >= FIRST_RESULT) text = print_string(STRING_ERROR_BASE - result);
  if (text.empty()) {
    char general[200];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(general, sizeof general, tk_msg(TK_MSG_PRINT_FAILED), result);
#pragma GCC diagnostic pop
    text = general;
  }
  MessageBoxA(main_window(), text.c_str(), print_string(STRING_ERROR_BASE).c_str(),
              MB_OK | MB_ICONERROR);
}

bool print_pump() {
  PrintState& s = ps();
  MSG msg;
  // The null window takes in messages for the whole thread, so the box gets its clicks and
  // repaints. s.cancelled is tested again after each dispatch because PrintDlgProc may just have
  // set it; what is still queued then stays queued.
  while (!s.cancelled && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return !s.cancelled;
}

bool print_live() {
  PrintState& s = ps();
  return s.started && s.dc && !s.cancelled && !s.page_failed;
}

void print_page_begins() {
  PrintState& s = ps();
  if (s.header_done) return;
  // Set before the call: a header that prints with print_text comes back here and would otherwise
  // recurse without end.
  s.header_done = true;
  if (s.header) s.header();
}

void print_set_dialog_runner(PrintDialogRunner runner) { dialog_runner = runner; }
void print_set_header(void (*header)()) { ps().header = header; }
int print_page_number() { return ps().page; }

int print_start(const char* title, void* dialog, void*) {
  PrintState& s = ps();
  if (s.started || s.preview) return 0;  // one job at a time
  if (!print_ensure_printer()) return 0;
  // Cleared before the dialog, so that a preview too starts with s.reported false and
  // close_preview can show a failure.
  s.cancelled = s.page_failed = s.reported = false;
  if (dialog) {
    int answer = run_dialog(dialog);
    if (answer == PRINT_DLG_PREVIEW) return start_preview();
    if (answer != PRINT_DLG_PRINT) return 0;
  }
  s.title = title ? title : "";
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(s.devmode));
  s.dc = CreateDCA(s.driver.c_str(), s.device.c_str(), s.port.c_str(), mode);
  GlobalUnlock(s.devmode);
  if (!s.dc) {
    print_report(SP_ERROR);
    return 0;
  }
  // print_column sends its bands with StretchDIBits, so a printer without that ability is turned
  // down before a document is opened.
  if (!(GetDeviceCaps(s.dc, RASTERCAPS) & RC_STRETCHDIB)) {
    MessageBoxA(main_window(), print_string(STRING_NO_PICTURES).c_str(),
                print_string(STRING_ERROR_BASE).c_str(), MB_OK | MB_ICONERROR);
    release_job();
    return 0;
  }
  // Must precede print_box_open, which calls print_status, and that returns at once until
  // s.started is set.
  s.started = true;
  print_box_open();
  s.x = s.y = 0;
  s.left = 0;
  s.page = 1;
  s.right = s.page_w;
  // The abort procedure has to be registered before StartDocA.
  SetAbortProc(s.dc, abort_proc);
  DOCINFOA doc{sizeof(DOCINFOA), s.title.c_str(), nullptr, nullptr, 0};
  int r = StartDocA(s.dc, &doc);
  if (r > 0) r = StartPage(s.dc);
  if (r <= 0) {
    print_report(r < 0 ? r : SP_ERROR);
    release_job();
    return 0;
  }
  set_up_page();
  // Measured after set_up_page has selected the map mode and font, so the heights are in
  // hundredths of an inch. If no usable height comes back, 14 stands in, close to 10 point text
  // (10 / 72 inch = 13.9).
  TEXTMETRICA tm{};
  GetTextMetricsA(s.dc, &tm);
  s.text_h = int(tm.tmHeight);
  s.line_h = int(tm.tmHeight + tm.tmExternalLeading);
  if (s.line_h <= 0) s.line_h = s.text_h = 14;
  s.at_top = true;
  // The first page's header waits for the first output, which calls print_page_begins; later pages
  // get theirs at once from print_new_page.
  s.header_done = false;
  return 1;
}

// right is a margin measured from the page's right side: with page_w 800, a right of 50 gives
// s.right = 750. Margins that would meet are held apart, leaving at least one unit for text after
// PRINT_RIGHT_MARGIN. A preview takes only the left edge.
void print_set_edges(int left, int right) {
  PrintState& s = ps();
  s.left = std::max(0, left);
  s.x = s.left;
  if (!s.preview)
    s.right = std::max(s.left + PRINT_RIGHT_MARGIN + 1, s.page_w - std::max(0, right));
}

int print_previewing() { return ps().preview ? 1 : 0; }

int print_new_page() {
  PrintState& s = ps();
  if (s.preview) {
    s.page++;
    s.y = 0;
    s.at_top = true;
    return 1;
  }
  if (!print_live()) return 0;
  int r = EndPage(s.dc);
  if (r > 0) r = StartPage(s.dc);
  if (r <= 0) {
    // From here print_live is false, so further output is refused and print_end aborts the
    // document instead of finishing it.
    s.page_failed = true;
    print_report(r < 0 ? r : SP_ERROR);
    return 0;
  }
  set_up_page();
  s.y = 0;
  s.x = s.left;
  s.page++;
  s.at_top = true;
  s.header_done = false;
  // Comes last because the header prints at s.x and s.y and runs only while header_done is false.
  print_page_begins();
  return 1;
}

namespace {
// Ends a preview job; false when none runs. *ok: it was written.
bool close_preview(bool* ok) {
  PrintState& s = ps();
  if (!s.preview) return false;
  *ok = !ferror(s.preview);
  // fclose writes out what is still buffered, so a write error may show up only now.
  if (fclose(s.preview) != 0) *ok = false;
  s.preview = nullptr;
  if (!*ok) print_report(SP_ERROR);  // a preview that could not be written says so
  return true;
}
}  // namespace

int print_end() {
  PrintState& s = ps();
  bool ok = false;
  if (close_preview(&ok)) return ok ? 1 : 0;
  if (!s.started) return 0;
  if (s.cancelled || s.page_failed) {
    AbortDoc(s.dc);  // nothing half made is left behind
  } else {
    int r = EndPage(s.dc);
    int end = EndDoc(s.dc);
    // The EndPage failure is reported in preference to the EndDoc one. A result of 0 shows no
    // message but still makes print_end return 0.
    print_report(r < 0 ? r : end);
    ok = r > 0 && end > 0;
  }
  release_job();
  return ok ? 1 : 0;
}

void print_abort() {
  PrintState& s = ps();
  bool written = false;
  // A preview is closed but its file stays; only a printer job is discarded.
  if (close_preview(&written) || !s.started) return;
  AbortDoc(s.dc);
  release_job();
}

void print_status(const char* text) {
  PrintState& s = ps();
  if (s.preview || !s.started) return;
  std::string format = print_string(1007);
  char out[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // String 1007 is used as the format and receives the text, the device and the port, in that
  // order.
  snprintf(out, sizeof out, format.c_str(), text ? text : "", s.device.c_str(), s.port.c_str());
#pragma GCC diagnostic pop
  print_box_text(out);
}
