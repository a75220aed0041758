// Presenting a full 1024x768 frame of the virtual screen to X11: palette
// conversion plus the image put, through MIT-SHM where the server has it
// and through the plain connection. Runs on the DISPLAY given, else on a
// private Xvfb started here. A 60 Hz frame is 16.7 ms; the counters report
// each present's share of it.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "platform/display.h"
#include "platform/display_backend.h"
#include "platform/harness/xvfb.h"
#include "platform/screen.h"

#if defined(VYR_HAVE_X11)
namespace {

constexpr int kWidth = 1024, kHeight = 768;

DisplayFrame frame_of_screen(COLORREF* palette) {
  const ScreenRGB* p = screen_palette();
  for (int i = 0; i < SCREEN_PALETTE_ENTRIES; ++i) palette[i] = RGB(p[i].r, p[i].g, p[i].b);
  DisplayFrame f;
  f.pixels = screen_pixels();
  f.width = screen_width();
  f.height = screen_height();
  f.pitch = screen_stride();
  f.palette = palette;
  f.palette_size = SCREEN_PALETTE_ENTRIES;
  return f;
}

// A busy scene: every colour in bands and a diagonal pattern, so the
// conversion cannot take shortcuts.
void fill_scene(int phase) {
  for (int y = 0; y < screen_height(); ++y) {
    uint8_t* row = screen_row(y);
    for (int x = 0; x < screen_width(); ++x) row[x] = (uint8_t)(((x + phase) / 8 + y / 16) & 15);
  }
}

void present_full_frames(benchmark::State& state, bool shm) {
  setenv("VYR_X11_SHM", shm ? "1" : "0", 1);
  screen_resize(kWidth, kHeight);
  std::unique_ptr<DisplayBackend> backend = display_make_x11_backend();
  std::string error;
  if (!backend->open(kWidth, kHeight, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (shm && !backend->uses_shared_memory()) {
    state.SkipWithError("the X server offers no MIT-SHM (or the segment did not attach)");
    return;
  }
  COLORREF palette[SCREEN_PALETTE_ENTRIES];
  DisplayFrame frame = frame_of_screen(palette);
  const RECT full{0, 0, kWidth, kHeight};
  int phase = 0;
  fill_scene(phase);
  backend->present(frame, &full, 1);  // warm-up: image and colour table made
  for (auto _ : state) {
    // Touch the frame so every present has fresh content (not timed).
    state.PauseTiming();
    screen_row(phase % kHeight)[phase % kWidth] ^= 1;
    ++phase;
    state.ResumeTiming();
    backend->present(frame, &full, 1);
  }
  backend->close();
  state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
  state.counters["frames_per_s"] =
      benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["share_of_60Hz"] = benchmark::Counter(
      (double)state.iterations() / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PresentFullFrameShm(benchmark::State& state) { present_full_frames(state, true); }
void BM_PresentFullFramePlain(benchmark::State& state) { present_full_frames(state, false); }
BENCHMARK(BM_PresentFullFrameShm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresentFullFramePlain)->Unit(benchmark::kMillisecond)->UseRealTime();

// A typical small damage: one 200x100 rectangle (a window's repaint).
void BM_PresentSmallRect(benchmark::State& state) {
  setenv("VYR_X11_SHM", "1", 1);
  screen_resize(kWidth, kHeight);
  std::unique_ptr<DisplayBackend> backend = display_make_x11_backend();
  std::string error;
  if (!backend->open(kWidth, kHeight, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  COLORREF palette[SCREEN_PALETTE_ENTRIES];
  DisplayFrame frame = frame_of_screen(palette);
  fill_scene(0);
  const RECT r{300, 300, 500, 400};
  backend->present(frame, &r, 1);
  for (auto _ : state) backend->present(frame, &r, 1);
  backend->close();
}
BENCHMARK(BM_PresentSmallRect)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same through the display module, as the window manager's poll does
// it: the damage list taken, the cursor checked, the frame presented.
void BM_DisplayPresentDamagedScreen(benchmark::State& state) {
  setenv("VYR_X11_SHM", "1", 1);
  display_force_kind(DISPLAY_KIND_X11);
  if (!display_open(kWidth, kHeight)) {
    state.SkipWithError(display_error());
    return;
  }
  fill_scene(0);
  display_present_all();
  for (auto _ : state) {
    screen_damage_all();
    display_present();
  }
  display_close();
  state.counters["share_of_60Hz"] = benchmark::Counter(
      (double)state.iterations() / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DisplayPresentDamagedScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
#endif

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
#if defined(VYR_HAVE_X11)
  XvfbServer xvfb;
  const char* given = getenv("DISPLAY");
  if (!given || !*given) {
    if (!xvfb.start(1280, 1024, 24)) {
      fprintf(stderr, "display_bench: no DISPLAY and %s; nothing measured\n", xvfb.error().c_str());
      return 0;
    }
    setenv("DISPLAY", xvfb.display_name().c_str(), 1);
    fprintf(stderr, "display_bench: on a private Xvfb %s\n", xvfb.display_name().c_str());
  } else {
    fprintf(stderr, "display_bench: on DISPLAY %s\n", given);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#else
  fprintf(stderr, "display_bench: the X11 backend is not part of this build; nothing measured\n");
#endif
  return 0;
}
