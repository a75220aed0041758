// Test helpers: PNG dumps of the virtual screen (palette PNGs holding the
// pixel values as they are) and exact comparison with golden images.
#pragma once
#include "platform/win_types.h"
#include <cstdint>
#include <string>
#include <vector>

// An image of pixel values (palette indices), top row first.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// The screen, or a rect of it (clipped to the screen).
IndexedImage png_grab_screen(const RECT* r = nullptr);
// Writes the image with the screen's palette. False (and a message) on failure.
bool png_write(const char* path, const IndexedImage& img, std::string* error = nullptr);
bool png_write_screen(const char* path, const RECT* r = nullptr, std::string* error = nullptr);
// Reads a palette PNG's indices.
bool png_read(const char* path, IndexedImage* img, std::string* error = nullptr);

struct GoldenResult {
  bool ok = false;  // equal, or (re)written
  bool written = false;  // VYR_UPDATE_GOLDEN=1 wrote the golden
  long diff_count = 0;  // differing pixels (all of them when the sizes differ)
  std::string message;  // what differed, where the dumps are
};

// Compares with the golden PNG at `golden_path` pixel by pixel. With
// VYR_UPDATE_GOLDEN=1 in the environment the golden is written instead; a
// missing golden otherwise fails. On a mismatch the actual image and a
// difference map (differing pixels in index 9, others 0) are written to the
// working directory as <name>.actual.png and <name>.diff.png.
GoldenResult golden_compare(const char* golden_path, const IndexedImage& actual);
GoldenResult golden_compare_screen(const char* golden_path, const RECT* r = nullptr);
