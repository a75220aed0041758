// Printing a long text through the toolkit: 20 pages of justified
// paragraphs, once as preview lines and once as a PDF job. Reports pages
// per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gprim/print/print.h"

namespace {

constexpr int kPages = 20;

std::string paragraph(int n) {
  std::string p = "Paragraph " + std::to_string(n) + ":";
  for (int i = 0; i < 60; i++)
    p += " resistor" + std::to_string(i % 7) + " node" + std::to_string(i);
  return p;
}

// Prints paragraphs until the job reaches kPages pages (or, in preview,
// as many paragraphs as the PDF job needed).
int print_long_text(int paragraphs) {
  int n = 0;
  // With paragraphs at 0 the page number ends the loop, so it runs until the number passes 20;
  // otherwise the count ends it. A refused print_text stops both modes, and that paragraph is not
  // counted.
  for (; paragraphs ? n < paragraphs : print_page_number() <= kPages; n++)
    if (!print_text(paragraph(n).c_str(), PRINT_JUSTIFY, 1, 40)) break;
  return n;
}

// Order matters: old is initialised before the constructor changes directory, and the destructor
// goes back before it deletes dir. The process id in the name keeps parallel runs apart.
struct InTempDir {
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vyr-text-print-" + std::to_string(getpid()));
  InTempDir() {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~InTempDir() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

int paragraphs_for_pages() {
  static int n = 0;
  // Measured on the first call with a job that is then aborted; later calls reuse the count.
  if (!n) {
    print_start("Long text", nullptr, nullptr);
    n = print_long_text(0);
    print_abort();
  }
  return n;
}

void BM_PdfOfALongText(benchmark::State& state) {
  InTempDir here;
  int pages = 0;
  for (auto _ : state) {
    if (!print_start("Long text", nullptr, nullptr)) {
      state.SkipWithError("the job did not start");
      break;
    }
    print_long_text(0);
    // Read while the job is still open. This is the number reached, so the rate counts 21 pages
    // when page 21 ended the loop.
    pages = print_page_number();
    print_end();
  }
  state.counters["pages_per_s"] =
      benchmark::Counter(double(state.iterations()) * pages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PdfOfALongText)->Unit(benchmark::kMillisecond);

void BM_PreviewOfALongText(benchmark::State& state) {
  InTempDir here;
  int paragraphs = paragraphs_for_pages();
  // Answers the print dialog with preview, so no user is needed; reset after the loop so that
  // later jobs do not inherit it.
  print_set_dialog_runner([](void*) { return PRINT_DLG_PREVIEW; });
  int dialog = 0;
  for (auto _ : state) {
    if (!print_start("Long text", &dialog, nullptr)) {
      state.SkipWithError("the preview did not start");
      break;
    }
    print_long_text(paragraphs);
    print_end();
  }
  print_set_dialog_runner(nullptr);
  state.counters["pages_per_s"] =
      benchmark::Counter(double(state.iterations()) * kPages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewOfALongText)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
