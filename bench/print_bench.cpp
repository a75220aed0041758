// PDF output: a 10-page job whose every page is one full-page 16-colour
// picture sent in bands of at most 64 KB, as the toolkit prints areas.
// Reports pages per second and the file's size.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_printer.h"

namespace {

constexpr int kPages = 10;
constexpr int kWidth = 800, kHeight = 1000;  // the picture in pixels (about 100 per inch)

struct Picture {
  std::vector<uint8_t> header, bits;
  int stride = 0;
  Picture() {
    header.assign(sizeof(BITMAPINFOHEADER) + 16 * 4, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = kWidth;
    h->biHeight = kHeight;
    h->biPlanes = 1;
    h->biBitCount = 4;
    auto* table = reinterpret_cast<RGBQUAD*>(header.data() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < 16; ++i)
      table[i] = RGBQUAD{BYTE(i * 16), BYTE(255 - i * 16), BYTE(i * 8), 0};
    stride = (kWidth * 4 + 31) / 32 * 4;
    bits.assign(size_t(stride) * kHeight, 0);
    // A schematic-like picture: a grid of dots, lines and blocks of colour.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        int v = 15;
        if (x % 10 == 0 && y % 10 == 0) v = 8;
        if ((y % 97) < 2 || (x % 131) < 2) v = 0;
        if (((x / 60) + (y / 80)) % 7 == 0) v = (x / 60) % 16;
        uint8_t* row = bits.data() + size_t(y) * stride;
        row[x >> 1] |= uint8_t((x & 1) ? v : v << 4);
      }
  }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// Band of `rows` picture rows starting at `first` (top-down).
void print_band(HDC dc, const Picture& p, int first, int rows, int page_w, int page_h) {
  std::vector<uint8_t> header = p.header;
  reinterpret_cast<BITMAPINFOHEADER*>(header.data())->biHeight = rows;
  // Bottom-up band: its first stored row is the band's bottom row.
  std::vector<uint8_t> band(size_t(p.stride) * rows);
  for (int r = 0; r < rows; ++r)
    std::copy_n(p.bits.data() + size_t(kHeight - 1 - (first + r)) * p.stride, p.stride,
                band.data() + size_t(rows - 1 - r) * p.stride);
  int y = -first * page_h / kHeight;
  int h = rows * page_h / kHeight;
  StretchDIBits(dc, 0, y, page_w, -h, 0, 0, kWidth, rows, band.data(),
                reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS, SRCCOPY);
}

void BM_PdfJobWithFullPageBands(benchmark::State& state) {
  Picture pic;
  std::string path = "/tmp/vyr-print-bench-" + std::to_string(getpid()) + ".pdf";
  int rows_per_band = 65536 / pic.stride;
  long long size = 0;
  for (auto _ : state) {
    HDC dc = CreateDCA(nullptr, "PDF", nullptr, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "bench", path.c_str(), nullptr, 0};
    if (StartDocA(dc, &doc) <= 0) {
      state.SkipWithError("cannot start the job");
      DeleteDC(dc);
      break;
    }
    SetMapMode(dc, MM_LOENGLISH);
    int page_w = GetDeviceCaps(dc, HORZRES) * 100 / GetDeviceCaps(dc, LOGPIXELSX);
    int page_h = GetDeviceCaps(dc, VERTRES) * 100 / GetDeviceCaps(dc, LOGPIXELSY);
    for (int page = 0; page < kPages; ++page) {
      StartPage(dc);
      SetMapMode(dc, MM_LOENGLISH);
      for (int first = 0; first < kHeight; first += rows_per_band)
        print_band(dc, pic, first, std::min(rows_per_band, kHeight - first), page_w, page_h);
      EndPage(dc);
    }
    EndDoc(dc);
    DeleteDC(dc);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) size = st.st_size;
  }
  unlink(path.c_str());
  state.SetItemsProcessed(state.iterations() * kPages);
  state.counters["pages_per_s"] =
      benchmark::Counter(double(state.iterations() * kPages), benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = double(size);
  state.counters["bytes_per_page"] = double(size) / kPages;
}
BENCHMARK(BM_PdfJobWithFullPageBands)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
