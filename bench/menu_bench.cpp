// Menu drawing speed: a full repaint of an open pop-up of 20 items (with
// key texts, a check mark, separators and a cascade row) while the menu
// loop runs, and the same with the menu bar repainted too.
#include <benchmark/benchmark.h>
#include <string>
#include "platform/harness/harness.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_menu.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {

// Builds a window with a five-entry menu bar, then queues a callback holding the timing loop
// before sending the keys that open the first pop-up. The final part of the set-up pumps messages,
// so the callback runs while that pop-up is on screen, finds it by walking the top-level windows
// for its class name, and repaints it once per iteration. Both benchmarks share this path and
// differ in one flag.
HWND popup_window() {
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    char name[16] = "";
    GetClassNameA(h, name, sizeof name);
    if (std::string(name) == "#Menu") return h;
  }
  return nullptr;
}

void repaint_open_menu(benchmark::State& state, bool with_bar) {
  harness_reset();
  harness_clock_install(1000);
  screen_resize(1024, 768);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "MenuBenchMain";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, "MenuBenchMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              800, 600, nullptr, nullptr, nullptr, nullptr);
  HMENU bar = CreateMenu(), pop = CreatePopupMenu(), sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 900, "&Deeper");
  // Rows 6 and 13 become separators and row 10 the cascade; row 15 is both checked and greyed,
  // since 15 % 5 is 0 and 15 % 4 is 3.
  for (int i = 0; i < 20; i++) {
    std::string label = "&Item number " + std::to_string(i) + "\tCtrl+" + std::to_string(i % 10);
    if (i % 7 == 6) AppendMenuA(pop, MF_SEPARATOR, 0, nullptr);
    else if (i == 10) AppendMenuA(pop, MF_POPUP, (UINT_PTR)sub, "&Cascade");
    else
      AppendMenuA(pop, (i % 5 == 0 ? (UINT)MF_CHECKED : 0u) | (i % 4 == 3 ? (UINT)MF_GRAYED : 0u),
                  100 + i, label.c_str());
  }
  for (const char* t : {"&File", "&Edit", "&Circuit", "&Window", "&Help"})
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)(t[1] == 'F' ? pop : CreatePopupMenu()), t);
  SetMenu(main, bar);
  harness_pump();
  // The callback captures locals by reference, so it has to run before this function returns.
  harness_script_push([&] {
    HWND p = popup_window();
    for (auto _ : state) {
      // UpdateWindow paints the invalidated area at once instead of leaving it to the queue, so
      // the drawing cost falls inside the iteration.
      InvalidateRect(p, nullptr, FALSE);
      UpdateWindow(p);
      if (with_bar) DrawMenuBar(main);
      screen_take_damage();
    }
    // One Escape closes the pop-up, the second leaves the menu bar, which ends the menu loop.
    harness_key(VK_ESCAPE);
    harness_key(VK_ESCAPE);
  });
  harness_key(VK_MENU);
  harness_key(VK_DOWN);  // opens File, the pop-up of 20 rows
  harness_pump();
  state.counters["repaints_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  DestroyWindow(main);
  DestroyMenu(bar);
  harness_pump();
  harness_reset();
}

void BM_OpenMenuRepaint(benchmark::State& state) { repaint_open_menu(state, false); }
void BM_OpenMenuAndBarRepaint(benchmark::State& state) { repaint_open_menu(state, true); }

BENCHMARK(BM_OpenMenuRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenMenuAndBarRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
