// Drawing speed: full-screen (1024x768) copies and exclusive-or blits into
// the virtual screen, a clipped copy through a window's visible region, and
// text drawing.
#include <benchmark/benchmark.h>
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include "platform/gdi_text.h"
#include "platform/screen.h"

namespace {

// Each benchmark builds its own Scene, which sizes the screen and prepares a memory bitmap of
// colour bars, then repeats one GDI call in the timed loop. The loops that draw also take the
// screen's damage in every iteration and drop it, so that cost is part of their times. Objects a
// benchmark selects into the screen DC are swapped for stock ones and deleted before the Scene's
// destructor deletes the DCs.
constexpr int kW = 1024, kH = 768;

struct Scene {
  HDC screen = nullptr, mem = nullptr;
  HBITMAP bm = nullptr;
  Scene() {
    screen_resize(kW, kH);
    screen = gdi_create_screen_dc();
    mem = CreateCompatibleDC(screen);
    bm = CreateCompatibleBitmap(screen, kW, kH);
    SelectObject(mem, bm);
    // Sixteen bars of 64 pixels, one per palette index; bar 1 covers x = 64 to 127. FillRect takes
    // the brush as an argument, so it is never selected and can be deleted at once.
    for (int i = 0; i < 16; i++) {
      HBRUSH b = CreateSolidBrush(PALETTEINDEX(i));
      RECT r{i * kW / 16, 0, (i + 1) * kW / 16, kH};
      FillRect(mem, &r, b);
      DeleteObject(b);
    }
  }
  ~Scene() {
    // The DC goes first because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(mem);
    DeleteObject(bm);
    DeleteDC(screen);
  }
};

void blit(benchmark::State& state, DWORD rop) {
  Scene s;
  for (auto _ : state) {
    BitBlt(s.screen, 0, 0, kW, kH, s.mem, 0, 0, rop);
    benchmark::ClobberMemory();
    screen_take_damage();
  }
  // Counts one byte per pixel, 786432 for each blit.
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
  state.counters["frames_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BlitCopyFullScreen(benchmark::State& state) { blit(state, SRCCOPY); }
// Exclusive-or undoes itself, so the screen alternates between two pictures from one iteration to
// the next.
void BM_BlitXorFullScreen(benchmark::State& state) { blit(state, SRCINVERT); }
// This operation also reads the DC's brush, unlike the two above.
void BM_BlitTextCopyRopFullScreen(benchmark::State& state) { blit(state, DSPDXAX); }

void BM_PatInvertFullScreen(benchmark::State& state) {
  Scene s;
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(9));
  SelectObject(s.screen, b);
  for (auto _ : state) {
    PatBlt(s.screen, 0, 0, kW, kH, PATINVERT);
    screen_take_damage();
  }
  SelectObject(s.screen, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}

// A window whose visible region has 20 holes cut by windows above it.
void BM_BlitCopyClippedWindow(benchmark::State& state) {
  Scene s;
  HRGN vis = CreateRectRgn(0, 0, kW, kH);
  // The holes step 47 right and 31 down, each overlapping the one before. The last starts at (893,
  // 589), so the remainders never wrap and all holes lie inside the screen.
  for (int i = 0; i < 20; i++) {
    HRGN hole = CreateRectRgn(i * 47 % 900, i * 31 % 700, i * 47 % 900 + 80, i * 31 % 700 + 60);
    CombineRgn(vis, vis, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  HDC w = gdi_create_window_dc(POINT{0, 0}, vis);
  for (auto _ : state) {
    BitBlt(w, 0, 0, kW, kH, s.mem, 0, 0, SRCCOPY);
    screen_take_damage();
  }
  // Read before vis is deleted; it shows how many rectangles each blit is clipped against.
  state.counters["visible_rects"] = gdi_region_rect_count(vis);
  DeleteDC(w);
  DeleteObject(vis);
}

void BM_TextOut(benchmark::State& state) {
  Scene s;
  HFONT f = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  SelectObject(s.screen, f);
  SetBkMode(s.screen, TRANSPARENT);
  const char text[] = "Resistor 4.7 kOhm, capacitor 100 nF, 12 V";
  int len = int(sizeof text - 1), y = 0;
  for (auto _ : state) {
    TextOutA(s.screen, 10, y, text, len);
    // Moves down a line each time and keeps y below 748, leaving room for the text. After 736
    // comes 752 % 748 = 4, so later passes start at other offsets.
    y = (y + 16) % (kH - 20);
    screen_take_damage();
  }
  // Items are characters, so the rate is characters per second.
  state.SetItemsProcessed(int64_t(state.iterations()) * len);
  SelectObject(s.screen, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// Only measures the string, so there is no damage to take.
void BM_TextExtent(benchmark::State& state) {
  Scene s;
  HFONT f = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
  SelectObject(s.screen, f);
  const char text[] = "Resistor 4.7 kOhm";
  SIZE sz;
  for (auto _ : state) {
    GetTextExtentPoint32A(s.screen, text, int(sizeof text - 1), &sz);
    benchmark::DoNotOptimize(sz);
  }
  SelectObject(s.screen, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

}  // namespace

BENCHMARK(BM_BlitCopyFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitXorFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitTextCopyRopFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatInvertFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitCopyClippedWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextExtent);

BENCHMARK_MAIN();
