// Printer contexts: the page size and resolution of the chosen printer, the
// job (StartDoc .. EndDoc) and the recording of each page's drawing, which
// the PDF writer turns into the file.
#include "platform/gdi_printer.h"
#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include "platform/fonts.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_printer_hooks.h"
#include "platform/kernel_misc.h"
#include "platform/pdf_writer.h"
#include "platform/print_page.h"
#include "platform/printers.h"

namespace {

// Records drawing on a printer context as a list of page operations and hands each ended page to
// the PDF writer. Opening a context fixes the printer and sheet size; a job then runs from
// StartDocA through its pages to EndDoc, which finishes the file and may feed it to the printer's
// command. One state field decides which calls are accepted, and drawing opens a page by itself
// when a job has none open. A refusal by the abort procedure, or a page that cannot be written,
// cancels the whole job, and later calls report that until the job is ended. Lengths are device
// units at kDpi until the file is opened.
constexpr int kDpi = 300;
constexpr int kMargin = kDpi / 4;  // the printable area lies a quarter inch inside the sheet

PrintPageObserver g_observer = nullptr;
void* g_observer_data = nullptr;
// Counts the jobs of all contexts in this process; it gives both the job number and a part of the
// temporary file name.
int g_last_job = 0;

}  // namespace

// One printer context's settings and current job. StartDocA moves Idle to InDoc, StartPage and
// EndPage switch between InDoc and InPage, and EndDoc or AbortDoc returns to Idle. Cancelled lasts
// until EndDoc, AbortDoc or a new StartDocA. The paper and the abort procedure outlive a job.
struct PrinterDc {
  PrinterInfo printer;
  std::string chosen_output;  // from the print set-up, may be empty
  int sheet_w = 0, sheet_h = 0, off_x = kMargin, off_y = kMargin;
  ABORTPROC abort_proc = nullptr;
  enum class State { Idle, InDoc, InPage, Cancelled } state = State::Idle;
  std::string target;  // the file the job writes
  bool to_command = false;  // the file goes to the printer's command, then away
  std::string title;
  PdfWriter pdf;
  PrintPage page;
  int pages = 0;
};

namespace {

// Any paper but Letter is laid out as A4. Letter gives 2550 by 3300; A4 gives 2480 by 3508, with
// 0.5 added so that the conversion rounds to the nearest unit.
void set_paper(PrinterDc* p, short paper, short orientation) {
  // Sheet sizes in device units at kDpi.
  int w = paper == DMPAPER_LETTER ? kDpi * 85 / 10 : int(210 * kDpi / 25.4 + 0.5);
  int h = paper == DMPAPER_LETTER ? kDpi * 11 : int(297 * kDpi / 25.4 + 0.5);
  if (orientation == DMORIENT_LANDSCAPE) std::swap(w, h);
  p->sheet_w = w;
  p->sheet_h = h;
}

// Makes the title a single file name: a slash becomes an underscore, so "a/b" gives "a_b.pdf" and
// cannot lead into another directory. The result is relative to the current directory.
std::string default_output(const std::string& title) {
  std::string name;
  for (char c : title) name += (c == '/' || c == '\0') ? '_' : c;
  if (name.empty() || name == "." || name == "..") name = "document";
  return name + ".pdf";
}

// Cancels the job: nothing of it stays on disk.
void cancel(PrinterDc* p) {
  p->pdf.abort();
  // The temporary file made for a command gets this extra wipe; other targets are left to the
  // writer's abort.
  if (p->to_command) pdf_wipe_file(p->target);
  p->state = PrinterDc::State::Cancelled;
}

// The abort procedure's answer; a job it stops is cancelled.
bool keep_going(HDC__* d, int error) {
  PrinterDc* p = d->printer;
  // A cancelled job answers at once, without asking the procedure again.
  if (p->state == PrinterDc::State::Cancelled) return false;
  if (p->abort_proc && !p->abort_proc(d, error)) {
    cancel(p);
    return false;
  }
  return true;
}

// The page that drawing goes to: opened on first use after StartDoc or an
// EndPage (pages begin by themselves, as they did before StartPage).
PrintPage* page_of(HDC__* d) {
  PrinterDc* p = d->printer;
  if (p->state == PrinterDc::State::InDoc) StartPage(d);
  // The state is read again because StartPage may just have changed it. Outside a job, or after a
  // cancel, the answer is null and the drawing calls record nothing.
  return p->state == PrinterDc::State::InPage ? &p->page : nullptr;
}

// With no pen or a null pen the operation is left as it was; gdi_printer_polyline takes a width of
// 0 or less to mean there is no line to draw.
void pen_of(HDC__* d, PrintOp* op) {
  GdiPen* pen = gdi_pen(d->st.pen);
  if (!pen || pen->style == PS_NULL) return;
  op->pen = pen->colour;
  // Scaling may round a thin pen down to 0, so at least one device unit is kept.
  op->pen_width = pen->width <= 0 ? 1 : std::max(1, gdi_scale_x(d, pen->width));
  op->pen_style = pen->style;
}

// Leaves the operation unfilled for a missing or null brush, which gdi_printer_fill_rect uses to
// skip it.
void brush_of(HBRUSH b, PrintOp* op) {
  GdiBrush* brush = gdi_brush(b);
  if (!brush || brush->style == BS_NULL) return;
  op->filled = true;
  op->fill = brush->colour;
}

// Points are mapped when they are recorded, so a later change of the mapping does not move what is
// already on the page.
POINT device(HDC__* d, const POINT& p) { return gdi_lp_to_sp(d, p.x, p.y); }

// Runs the printer's command with the finished file on its standard input
// (arguments as configured; no shell).
int run_command(const std::vector<std::string>& cmd, const std::string& file) {
  // Close-on-exec drops this descriptor in the command; the copy that dup2 puts on standard input
  // does not carry the flag.
  int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return SP_ERROR;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    std::vector<char*> argv;
    for (const std::string& a : cmd) argv.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null.
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed. _exit skips the exit handlers and buffered output inherited
    // from the parent, which then sees a non-zero status and reports SP_ERROR.
    _exit(127);
  }
  // Comes before the test of pid, so the descriptor is released when fork fails too.
  close(in);
  if (pid < 0) return SP_ERROR;
  int status = 0;
  // Blocks until the command ends, which is what lets EndDoc remove its input file afterwards. A
  // wait broken by a signal is simply taken up again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return SP_ERROR;
  }
  // A command ended by a signal counts as failed, like one with a non-zero exit status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : SP_ERROR;
}

// Null for unknown handles and for contexts without a printer, so the job calls can answer
// SP_ERROR for both with one test.
HDC__* printer_dc(HDC dc) {
  HDC__* d = gdi_dc(dc);
  return d && d->printer ? d : nullptr;
}

}  // namespace

// There is one observer for all printer contexts: a new one replaces the last, and null turns it
// off. The data pointer is handed back as given and must stay valid while the observer is set.
void printer_set_page_observer(PrintPageObserver observer, void* data) {
  g_observer = observer;
  g_observer_data = data;
}

PrinterDc* gdi_printer_open(LPCSTR driver, LPCSTR device_name, LPCSTR, const void* devmode) {
  // Every printer here has the one PDF driver: the device name decides.
  const DEVMODEA* dm = static_cast<const DEVMODEA*>(devmode);
  if (dm && dm->dmSize != sizeof(DEVMODEA)) dm = nullptr;  // not a block this layer made
  PrinterInfo info;
  char dm_name[CCHDEVICENAME + 1] = "";
  // The name may fill its field without a terminator; the buffer is one byte longer and zeroed, so
  // the copy is terminated.
  if (dm) std::memcpy(dm_name, dm->dmDeviceName, CCHDEVICENAME);
  // An explicit device name wins over the one in the device mode. With neither, a driver name or a
  // device mode alone leads to the default printer.
  const char* name = device_name && *device_name ? device_name : dm_name[0] ? dm_name : nullptr;
  if (!name && !driver && !dm) {
    // Nothing names a device at all.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (name) {
    // A name that is not found is an error; the default printer is not put in its place.
    if (!printer_find(name, &info)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  } else {
    info = printer_default();
  }
  auto* p = new PrinterDc;
  p->printer = info;
  short paper = printer_default_paper(), orientation = DMORIENT_PORTRAIT;
  if (dm) {
    // A field counts only when its flag is set, and another paper size leaves the printer's
    // default in force.
    if ((dm->dmFields & DM_PAPERSIZE) &&
        (dm->dmPaperSize == DMPAPER_LETTER || dm->dmPaperSize == DMPAPER_A4))
      paper = dm->dmPaperSize;
    if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE)
      orientation = DMORIENT_LANDSCAPE;
    // The driver's own data follows the DEVMODEA directly. The size test on dmSize above is what
    // makes dm + 1 its start.
    if (dm->dmDriverExtra >= sizeof(PdfDriverExtra)) {
      const auto* extra = reinterpret_cast<const PdfDriverExtra*>(dm + 1);
      // The length is bounded by the field, since the text may fill it without a terminator.
      p->chosen_output.assign(extra->output, strnlen(extra->output, sizeof extra->output));
    }
  }
  set_paper(p, paper, orientation);
  return p;
}

void gdi_printer_close(PrinterDc* p) {
  // Closing in the middle of a job cancels it, so no half-written file is left; an idle or already
  // cancelled job needs nothing more.
  if (p->state == PrinterDc::State::InDoc || p->state == PrinterDc::State::InPage) cancel(p);
  delete p;
}

int gdi_printer_caps(const PrinterDc* p, int index) {
  // The printable area is the sheet less a margin on both sides: portrait A4 gives 2480 - 150 =
  // 2330 by 3508 - 150 = 3358.
  int page_w = p->sheet_w - 2 * p->off_x, page_h = p->sheet_h - 2 * p->off_y;
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES: return page_w;
    case VERTRES: return page_h;
    // Millimetres, rounded down: 2330 units give 197.
    case HORZSIZE: return int(page_w * 25.4 / kDpi);
    case VERTSIZE: return int(page_h * 25.4 / kDpi);
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;  // more than a palette holds
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDpi;
    case ASPECTX:
    case ASPECTY: return kDpi;
    case ASPECTXY: return int(kDpi * 1.41421356 + 0.5);
    case COLORRES: return 24;
    case PHYSICALWIDTH: return p->sheet_w;
    case PHYSICALHEIGHT: return p->sheet_h;
    case PHYSICALOFFSETX: return p->off_x;
    case PHYSICALOFFSETY: return p->off_y;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    default: return 0;
  }
}

int SetAbortProc(HDC dc, ABORTPROC proc) {
  HDC__* d = printer_dc(dc);
  if (!d) return SP_ERROR;
  // Null takes the procedure away again. It stays set for later jobs on this context.
  d->printer->abort_proc = proc;
  return 1;
}

int StartDocA(HDC dc, const DOCINFOA* info) {
  HDC__* d = printer_dc(dc);
  if (!d || !info) return SP_ERROR;
  PrinterDc* p = d->printer;
  // One job at a time on a context; after a cancelled job a new one may start straight away.
  if (p->state == PrinterDc::State::InDoc || p->state == PrinterDc::State::InPage) return SP_ERROR;
  p->title = info->lpszDocName ? info->lpszDocName : "";
  p->to_command = false;
  // An output named in the call comes first, then the printer's command, then the file chosen in
  // the set-up, and last a name made from the title.
  if (info->lpszOutput && *info->lpszOutput) {
    p->target = info->lpszOutput;
  } else if (!p->printer.command.empty()) {
    // The command gets the file; it lives in the temporary directory meanwhile.
    const char* tmp = getenv("TMPDIR");
    // The process id keeps programs apart and the coming job number keeps this program's jobs
    // apart.
    p->target = std::string(tmp && *tmp ? tmp : "/tmp") + "/print-" + std::to_string(getpid()) +
                "-" + std::to_string(g_last_job + 1) + ".pdf";
    p->to_command = true;
  } else {
    p->target = p->chosen_output.empty() ? default_output(p->title) : p->chosen_output;
  }
  // The writer takes the sheet in points, 72 to the inch: 2480 units become 595.2.
  int err = p->pdf.open(p->target, p->sheet_w * 72.0 / kDpi, p->sheet_h * 72.0 / kDpi, p->title);
  if (err) return err;
  p->state = PrinterDc::State::InDoc;
  p->pages = 0;
  // The number moves on only once the file is open, so a failed start uses none up, and it matches
  // the one in the temporary name.
  return ++g_last_job;
}

int StartPage(HDC dc) {
  HDC__* d = printer_dc(dc);
  if (!d) return SP_ERROR;
  PrinterDc* p = d->printer;
  // Tested before the general state check, so the caller learns of the cancel and not of a wrong
  // call order.
  if (p->state == PrinterDc::State::Cancelled) return SP_APPABORT;
  if (p->state != PrinterDc::State::InDoc) return SP_ERROR;
  // A fresh page drops whatever the last one still held; page numbers start at 1 in each job.
  p->page = PrintPage{};
  p->page.number = ++p->pages;
  p->page.width = p->sheet_w;
  p->page.height = p->sheet_h;
  p->page.offset_x = p->off_x;
  p->page.offset_y = p->off_y;
  p->page.dpi = kDpi;
  p->state = PrinterDc::State::InPage;
  return 1;
}

int EndPage(HDC dc) {
  HDC__* d = printer_dc(dc);
  if (!d) return SP_ERROR;
  PrinterDc* p = d->printer;
  if (p->state == PrinterDc::State::InDoc) StartPage(dc);  // an empty page is still a page
  if (p->state == PrinterDc::State::Cancelled) return SP_APPABORT;
  if (p->state != PrinterDc::State::InPage) return SP_ERROR;
  // Asked before the page is written, so a job stopped here never gets this page into its file.
  if (!keep_going(d, 0)) return SP_APPABORT;
  int err = p->pdf.add_page(p->page);
  // One page that fails ends the whole job, instead of leaving a file with a gap.
  if (err) {
    cancel(p);
    return err;
  }
  // The observer sees a page that was written, and must be called before the operations are
  // cleared below.
  if (g_observer) g_observer(p->page, g_observer_data);
  p->page.ops.clear();
  p->state = PrinterDc::State::InDoc;
  return 1;
}

int EndDoc(HDC dc) {
  HDC__* d = printer_dc(dc);
  if (!d) return SP_ERROR;
  PrinterDc* p = d->printer;
  if (p->state == PrinterDc::State::Cancelled) {
    // The cancel is reported this once, and the context is then ready for a new job.
    p->state = PrinterDc::State::Idle;
    return SP_APPABORT;
  }
  if (p->state == PrinterDc::State::InPage) {
    // An open page is ended here. If that fails, EndPage has already cancelled the job, so just
    // the state is left to reset.
    int r = EndPage(dc);
    if (r < 0) {
      p->state = PrinterDc::State::Idle;
      return r;
    }
  }
  if (p->state != PrinterDc::State::InDoc) return SP_ERROR;
  // Set before the file is finished, so the context can take a new job even when finishing or the
  // command fails.
  p->state = PrinterDc::State::Idle;
  int err = p->pdf.finish();
  if (!err && p->to_command) {
    err = run_command(p->printer.command, p->target);
    // Wiped whatever the command answered; it has ended by now and no longer reads the file.
    pdf_wipe_file(p->target);
  }
  return err ? err : 1;
}

int AbortDoc(HDC dc) {
  HDC__* d = printer_dc(dc);
  if (!d) return SP_ERROR;
  PrinterDc* p = d->printer;
  if (p->state == PrinterDc::State::Idle) return SP_ERROR;
  // A cancelled job has been cleaned up already, so the clean-up is not run twice.
  if (p->state != PrinterDc::State::Cancelled) cancel(p);
  p->state = PrinterDc::State::Idle;
  return 1;
}

// --- Drawing ---------------------------------------------------------------

void gdi_printer_polyline(HDC__* d, const POINT* points, int count) {
  PrintPage* page = page_of(d);
  if (!page) return;
  PrintOp op;
  op.kind = PrintOp::Lines;
  pen_of(d, &op);
  // The page has been opened by now, so a line drawn with a null pen still begins one.
  if (op.pen_width <= 0) return;
  for (int i = 0; i < count; ++i) op.points.push_back(device(d, points[i]));
  page->ops.push_back(std::move(op));
}

void gdi_printer_polygon(HDC__* d, const POINT* points, int count) {
  PrintPage* page = page_of(d);
  if (!page) return;
  PrintOp op;
  op.kind = PrintOp::Polygon;
  // Outline and fill go into one operation, each left out when its pen or brush is missing or
  // null.
  pen_of(d, &op);
  brush_of(d->st.brush, &op);
  op.winding = d->st.poly_fill == WINDING;
  for (int i = 0; i < count; ++i) op.points.push_back(device(d, points[i]));
  page->ops.push_back(std::move(op));
}

void gdi_printer_rectangle(HDC__* d, const RECT& r, bool ellipse) {
  PrintPage* page = page_of(d);
  if (!page) return;
  PrintOp op;
  op.kind = ellipse ? PrintOp::Ellipse : PrintOp::Rect;
  pen_of(d, &op);
  brush_of(d->st.brush, &op);
  RECT dr = gdi_lrect_to_srect(d, r);
  // The outline runs inside the shape's rect, as on the screen.
  double inset = op.pen_width / 2;
  // The rect is normalised, so the inset moves each edge inwards: with a pen of 4, edges at 100
  // and 200 become 102 and 198.
  op.rect = RECT{LONG(dr.left + inset), LONG(dr.top + inset), LONG(dr.right - inset),
                 LONG(dr.bottom - inset)};
  page->ops.push_back(std::move(op));
}

void gdi_printer_fill_rect(HDC__* d, const RECT& r, HBRUSH brush) {
  PrintPage* page = page_of(d);
  if (!page) return;
  PrintOp op;
  op.kind = PrintOp::Rect;
  // Uses the brush passed in, not the context's, and no pen, so there is no outline.
  brush_of(brush, &op);
  if (!op.filled) return;
  op.rect = gdi_lrect_to_srect(d, r);
  page->ops.push_back(std::move(op));
}

void gdi_printer_text(HDC__* d, FontFace* face, const LOGFONTA& lf, const char* text, int length,
                      const INT* dx, int x, int top, const RECT* cut, bool opaque) {
  PrintPage* page = page_of(d);
  if (!page || length <= 0) return;
  const FontMetrics& m = font_metrics(face);
  FontSource src = font_source(face);
  PrintOp op;
  op.kind = PrintOp::Text;
  op.text.assign(text, size_t(length));
  int width = 0;
  for (int i = 0; i < length; ++i) {
    // Given distances replace the font's own advances. The cast keeps characters above 127 from
    // becoming negative glyph numbers.
    int adv = dx ? dx[i] : font_glyph(face, uint8_t(text[i])).advance;
    op.advances.push_back(adv);
    width += adv;
  }
  if (opaque) {
    PrintOp bg;
    bg.kind = PrintOp::Rect;
    bg.filled = true;
    bg.fill = d->st.bk_colour;
    // x and top are used as they come, without mapping; the box is as wide as the summed advances
    // and one font height tall.
    bg.rect = RECT{x, top, x + width, top + m.height};
    if (cut) bg.rect = rect_intersect(bg.rect, *cut);
    // Added before the text, so that the background does not cover it.
    page->ops.push_back(bg);
  }
  // The text is placed by its baseline: a top of 100 and an ascent of 40 give 140.
  op.origin = POINT{x, top + m.ascent};
  op.pen = d->st.text_colour;
  if (src.file)
    op.font = PrintFont{src.file, src.index, double(src.ppem), src.synth_bold, src.synth_italic};
  op.underline = lf.lfUnderline != 0;
  op.strike_out = lf.lfStrikeOut != 0;
  // Line thickness follows the character height without its internal leading: (50 - 8) / 14 gives
  // 3, and small fonts still get 1.
  op.line_width = std::max(1, (m.height - m.internal_leading) / 14);
  op.line_offset = std::max(1, m.descent / 2);
  if (cut) {
    op.clipped = true;
    op.rect = *cut;
  }
  page->ops.push_back(std::move(op));
}

int gdi_printer_stretch_dib(HDC__* d, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                            const void* bits, const BITMAPINFO* info, UINT usage) {
  int dib_w = 0, dib_h = 0;
  bool bottom_up = true;
  if (!gdi_dib_size(info, &dib_w, &dib_h, &bottom_up)) return 0;
  // Each band gives the abort procedure its turn (the cancel box pumps there).
  if (!keep_going(d, 0)) return 0;
  PrintPage* page = page_of(d);
  if (!page) return 0;
  // The source rect in the picture's top-down rows (sy counts from the
  // bottom of a bottom-up DIB).
  long long sx0 = std::min<long long>(sx, (long long)sx + sw),
            sx1 = std::max<long long>(sx, (long long)sx + sw);
  // Sizes may be negative, so the ends are put in order; the wider type keeps the sums from
  // overflowing.
  long long sy0 = std::min<long long>(sy, (long long)sy + sh),
            sy1 = std::max<long long>(sy, (long long)sy + sh);
  // In a bottom-up picture of 100 rows, sy = 0 with sh = 20 means the last 20 rows, 80 to 100 from
  // the top.
  RECT src = bottom_up ? RECT{LONG(sx0), LONG(dib_h - sy1), LONG(sx1), LONG(dib_h - sy0)}
                       : RECT{LONG(sx0), LONG(sy0), LONG(sx1), LONG(sy1)};
  RECT inside = rect_intersect(src, RECT{0, 0, dib_w, dib_h});
  // Nothing of the source lies in the picture. Past this point the source has a width and height,
  // so the divisions below are defined.
  if (rect_is_empty(inside)) return 0;
  POINT a = gdi_lp_to_sp(d, x, y), b = gdi_lp_to_sp(d, x + w, y + h);
  // Source and destination can each run backwards; when both do, the two reversals cancel out.
  bool mirror_x = (b.x < a.x) != (sw < 0), mirror_y = (b.y < a.y) != (sh < 0);
  RECT dst = rect_normalise(RECT{a.x, a.y, b.x, b.y});
  // Destination of the part of the source rect that lies in the picture.
  double fx = double(dst.right - dst.left) / double(src.right - src.left);
  double fy = double(dst.bottom - dst.top) / double(src.bottom - src.top);
  // Parts of the source outside the picture shrink the destination to match. A source from -50 to
  // 100 on a 100-wide picture, drawn 300 wide, has a scale of 2 and loses 100 units on the left,
  // or on the right when mirrored.
  int cut_l = inside.left - src.left, cut_r = src.right - inside.right;
  int cut_t = inside.top - src.top, cut_b = src.bottom - inside.bottom;
  if (mirror_x) std::swap(cut_l, cut_r);
  if (mirror_y) std::swap(cut_t, cut_b);
  RECT place{LONG(dst.left + cut_l * fx), LONG(dst.top + cut_t * fy), LONG(dst.right - cut_r * fx),
             LONG(dst.bottom - cut_b * fy)};
  PrintOp op;
  op.kind = PrintOp::Image;
  // Just the part inside the picture is converted, so the pixel rows are as wide as that part.
  if (!gdi_dib_to_rgb(info, bits, usage, inside, &op.pixels)) return 0;
  op.width = inside.right - inside.left;
  op.height = inside.bottom - inside.top;
  if (mirror_x)
    for (int r = 0; r < op.height; ++r)
      std::reverse(op.pixels.begin() + size_t(r) * op.width,
                   op.pixels.begin() + size_t(r + 1) * op.width);
  // Swaps rows from the outside in; with 5 rows the middle one stays put.
  if (mirror_y)
    for (int r = 0; r < op.height / 2; ++r)
      std::swap_ranges(op.pixels.begin() + size_t(r) * op.width,
                       op.pixels.begin() + size_t(r + 1) * op.width,
                       op.pixels.begin() + size_t(op.height - 1 - r) * op.width);
  op.rect = place;
  page->ops.push_back(std::move(op));
  // Success gives the height of the whole picture, however little of it was drawn.
  return dib_h;
}
