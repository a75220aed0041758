// The virtual printer for tests: every page any printer context finishes is
// kept with its drawing calls, and can be painted into pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/print_page.h"

// Starts keeping pages (and forgets the ones kept).
void harness_printer_capture();
const std::vector<PrintPage>& harness_printed_pages();
// The page's drawing calls, one line each ("text x,y 'Hello'", ...).
std::vector<std::string> harness_page_calls(const PrintPage& page);
// The page's pixels at `dpi`, 0x00RRGGBB, top row first.
std::vector<uint32_t> harness_page_pixels(const PrintPage& page, int dpi, int* width, int* height);
// Stops keeping pages and forgets them.
void harness_printer_reset();
