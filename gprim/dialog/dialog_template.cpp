// Building a dialog's template: pixels from the layout, dialog units by the
// dialog font's average width and height, UTF-16 strings, 4-byte alignment.
#include "gprim/dialog/dialog_template.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gprim/dialog/dialog_font.h"
#include "platform/kernel_codepage.h"
#include "platform/kernel_misc.h"
#include "platform/user_dialog.h"
#include "platform/user_metrics.h"

namespace {
// Turns a dialog's pixel layout into a Win32 dialog template in global memory. dlg_build_template
// writes header, title, font and one item per control through Writer, then copies the collected
// bytes into the block. Sizes come from dlg_pixel_size and positions from dlg_control_rect, which
// share the same margins and font metrics. The control count is written before the items, so both
// loops over the children must apply the same class test.
constexpr DWORD DIALOG_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;

class Writer {
 public:
  void word(WORD w) {
    bytes.push_back((uint8_t)(w & 0xFF));
    bytes.push_back((uint8_t)(w >> 8));
  }
  void dword(DWORD d) {
    word((WORD)(d & 0xFFFF));
    word((WORD)(d >> 16));
  }
  // The length returned for -1 includes the terminator, so the loop writes it too. Null text, or
  // text that cannot be converted, still leaves a terminator, and the fields after it stay in
  // place.
  void text(const char* s) {
    if (!s) s = "";
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 0) {
      word(0);
      return;
    }
    std::vector<WCHAR> w((size_t)n);
    MultiByteToWideChar(CP_ACP, 0, s, -1, w.data(), n);
    for (WCHAR c : w) word(c);
  }
  void align() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  std::vector<uint8_t> bytes;
};

const char* class_name(uint8_t type) { return type == CT_PICTURE ? "APicture" : "ASpin"; }
}  // namespace

// The rect covers a label as well as the control: label 40 and width 100 give a rect 140 wide that
// starts 40 left of c->x.
RECT dlg_control_rect(Dlog* dlog, Ctrl* c) {
  DialogMetrics m = dlg_metrics();
  DlgBounds b = dlg_bounds(dlog);
  int x = GetSystemMetrics(SM_CXDLGFRAME) + m.widest + b.left + c->x - c->label;
  int y = GetSystemMetrics(SM_CYDLGFRAME) + m.height + b.top + c->y - c->above;
  RECT r{x, y, x + c->label + c->width, y + c->above + c->below};
  auto* cls = static_cast<CtrlClass*>(c->cls);
  if (cls->placed) cls->placed(c, &r);
  return r;
}

SIZE dlg_pixel_size(Dlog* dlog) {
  DialogMetrics m = dlg_metrics();
  DlgBounds b = dlg_bounds(dlog);
  int title =
      m.font && dlog->title ? f_text_width(m.font, dlog->title, (int)std::strlen(dlog->title)) : 0;
  int w = 2 * m.widest + 2 * GetSystemMetrics(SM_CXDLGFRAME) +
          std::max(b.left + b.right, title + 4 * m.widest);
  int h = 2 * (GetSystemMetrics(SM_CYDLGFRAME) + m.height) + b.top + b.bottom;
  return SIZE{w, h};
}

HGLOBAL dlg_build_template(Dlog* dlog) {
  DialogMetrics m = dlg_metrics();
  auto ux = [&](int px) { return (short)MulDiv(px, 4, m.avg); };
  auto uy = [&](int px) { return (short)MulDiv(px, 8, m.height); };
  // Widths round up where ux rounds to nearest, so text is not clipped: 8 pixels at an average of
  // 6 are 5.33 units, which gives 6 here and 5 from ux. The average must not be zero.
  auto ucx = [&](int px) { return (short)(px > 0 ? (px * 4 - 1) / m.avg + 1 : 0); };
  Writer out;
  SIZE size = dlg_pixel_size(dlog);
  int count = 0;
  for (Area* a = dlog->children; a; a = static_cast<Area*>(a->next))
    count += o_is_a(a, &Ctrl_class);
  out.dword(DIALOG_STYLE);
  out.dword(0);
  out.word((WORD)count);
  out.word(0);
  out.word(0);
  out.word((WORD)ucx(size.cx));
  out.word((WORD)uy(size.cy));
  out.word(0);  // no menu
  out.word(0);  // the dialog class
  out.text(dlog->title);
  char face[64];
  int points = 8;
  dlg_font_face(face, sizeof face, &points);
  // DS_SETFONT in the style makes the reader expect a point size and face here.
  out.word((WORD)points);
  out.text(face);
  for (Area* a = dlog->children; a; a = static_cast<Area*>(a->next)) {
    if (!o_is_a(a, &Ctrl_class)) continue;
    auto* c = static_cast<Ctrl*>(a);
    RECT r = dlg_control_rect(dlog, c);
    // An item header must start on a 4-byte boundary, and the strings before it can end between
    // two.
    out.align();
    out.dword((DWORD)c->style | WS_CHILD | WS_VISIBLE);
    out.dword(0);
    out.word((WORD)ux(r.left));
    out.word((WORD)uy(r.top));
    out.word((WORD)ucx(r.right - r.left));
    out.word((WORD)uy(r.bottom - r.top));
    out.word(c->id);
    if (c->type <= CT_COMBOBOX) {
      // 0xFFFF says that a class number follows instead of a name.
      out.word(0xFFFF);
      out.word(c->type);
    } else {
      out.text(class_name(c->type));
    }
    // Labels drawn by a separate static text are not the control's title.
    out.text((c->cflags & (CF_LABEL_LEFT | CF_LABEL_ABOVE)) ? "" : c->text);
    out.word(0);  // no creation data
  }
  out.align();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, out.bytes.size());
  void* p = h ? GlobalLock(h) : nullptr;
  // A block that cannot be locked is freed before the error is raised.
  if (!p) {
    if (h) GlobalFree(h);
    raise_no_memory();
  }
  std::memcpy(p, out.bytes.data(), out.bytes.size());
  GlobalUnlock(h);
  return h;
}
