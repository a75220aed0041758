// A PDF file written page by page with cairo, under a temporary name beside
// its target that becomes the target's name only when the file is complete.
#pragma once
#include <cstdio>
#include <string>

struct PrintPage;
struct _cairo_surface;

class PdfWriter {
 public:
  PdfWriter() = default;
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;
  ~PdfWriter() { abort(); }

  // Starts the file for `target` with pages of this size in points; 0, or
  // the print error (SP_ERROR, SP_OUTOFDISK, SP_OUTOFMEMORY) when the file
  // cannot be made.
  int open(const std::string& target, double width_pt, double height_pt, const std::string& title);
  // Writes one page; 0 or the print error.
  int add_page(const PrintPage& page);
  // Completes the file and gives it the target's name; 0 or the print error
  // (the temporary file is then gone).
  int finish();
  // Drops the file: what was written is overwritten with zero bytes and
  // removed.
  void abort();
  bool is_open() const { return surface_ != nullptr; }
  // cairo's output: false once a write failed (the error is kept).
  bool write_bytes(const unsigned char* data, unsigned length);

 private:
  static int error_for(int err);
  int status_error();

  _cairo_surface* surface_ = nullptr;
  FILE* file_ = nullptr;
  std::string target_, temp_;
  int write_errno_ = 0;
};

// Overwrites a file with zero bytes and removes it (partly written output
// must not linger with its content).
void pdf_wipe_file(const std::string& path);
