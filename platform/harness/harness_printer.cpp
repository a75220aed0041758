// Pages kept through the printer's page observer.
#include "platform/harness/harness_printer.h"
#include "platform/gdi_printer.h"

namespace {

// Collects copies of finished pages in one static list, filled by an observer that capture
// registers and reset removes. Call lists and pixels are produced from a page on request.
std::vector<PrintPage>& kept() {
  static std::vector<PrintPage> pages;
  return pages;
}

void keep(const PrintPage& page, void*) { kept().push_back(page); }

}  // namespace

void harness_printer_capture() {
  kept().clear();
  printer_set_page_observer(keep, nullptr);
}

const std::vector<PrintPage>& harness_printed_pages() { return kept(); }

std::vector<std::string> harness_page_calls(const PrintPage& page) {
  return print_page_describe(page);
}

// The scale is the wanted resolution over the page's own: 150 dpi for a 600 dpi page renders at
// 0.25. The double keeps that fraction.
std::vector<uint32_t> harness_page_pixels(const PrintPage& page, int dpi, int* width, int* height) {
  return print_page_render(page, double(dpi) / page.dpi, width, height);
}

void harness_printer_reset() {
  printer_set_page_observer(nullptr, nullptr);
  kept().clear();
}
