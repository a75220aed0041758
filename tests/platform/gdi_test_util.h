// Helpers shared by the drawing tests: memory contexts on 16-colour bitmaps
// and reading their pixel values back.
#pragma once
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include <vector>

// A memory context drawing into a new bitmap of the screen's depth, filled
// with one palette index.
struct MemCanvas {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  int w, h;
  MemCanvas(int width, int height, int fill = 15, int depth = 4) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    bm = depth == 4 ? CreateBitmap(w, h, 1, 4, nullptr)
                    : CreateBitmap(w, h, 1, UINT(depth), nullptr);
    old = SelectObject(dc, bm);
    clear(fill);
  }
  ~MemCanvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  void clear(int index) {
    HBRUSH b = CreateSolidBrush(PALETTEINDEX(index));
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // Pixel values, top row first.
  std::vector<uint8_t> pixels() const { return bitmap_pixels(bm, w, h); }
  int at(int x, int y) const { return pixels()[size_t(y) * w + x]; }

  static std::vector<uint8_t> bitmap_pixels(HBITMAP b, int w, int h) {
    struct {
      BITMAPINFOHEADER h;
      WORD idx[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = w;
    info.h.biHeight = -h;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    int stride = (w + 3) & ~3;
    std::vector<uint8_t> raw(size_t(stride) * h);
    GetDIBits(nullptr, b, 0, UINT(h), raw.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_PAL_COLORS);
    std::vector<uint8_t> out(size_t(w) * h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) out[size_t(y) * w + x] = raw[size_t(y) * stride + x];
    return out;
  }
};

// Pen and brush of one palette index, selected for the scope.
struct PenBrush {
  HDC dc;
  HGDIOBJ op, ob;
  HPEN pen;
  HBRUSH brush;
  PenBrush(HDC d, int pen_index, int brush_index, int width = 1, int style = PS_SOLID) : dc(d) {
    pen = pen_index < 0 ? (HPEN)GetStockObject(NULL_PEN)
                        : CreatePen(style, width, PALETTEINDEX(pen_index));
    brush = brush_index < 0 ? (HBRUSH)GetStockObject(NULL_BRUSH)
                            : CreateSolidBrush(PALETTEINDEX(brush_index));
    op = SelectObject(dc, pen);
    ob = SelectObject(dc, brush);
  }
  ~PenBrush() {
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
  }
};
