// PDF output through cairo's PDF surface, with our own write function so
// that a full disk or a failing write is seen at the page it happens.
#include "platform/pdf_writer.h"
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <vector>
#include "platform/gdi_printer.h"
#include "platform/print_page.h"

// Streams a PDF into a temporary file beside the target and renames it only after everything
// succeeded. cairo's output passes through write_to to write_bytes, which keeps the first failure
// in write_errno_; status_error turns that, or else cairo's own status, into a print error. The
// order is open, add_page for each page, then finish or abort, and a new open drops an unfinished
// file. pdf_wipe_file clears the remains, stopping at the first failed write but unlinking in any
// case.
void pdf_wipe_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY);
  if (fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
      std::vector<char> zeros(65536, 0);
      off_t left = st.st_size;
      while (left > 0) {
        ssize_t n = write(fd, zeros.data(), size_t(std::min<off_t>(left, off_t(zeros.size()))));
        if (n <= 0) break;
        left -= n;
      }
      fsync(fd);
    }
    close(fd);
  }
  unlink(path.c_str());
}

int PdfWriter::error_for(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return SP_OUTOFDISK;
  if (err == ENOMEM) return SP_OUTOFMEMORY;
  return SP_ERROR;
}

int PdfWriter::status_error() {
  // The kept errno comes first because it tells a full disk from other failures, while cairo only
  // knows that a write failed.
  if (write_errno_) return error_for(write_errno_);
  if (!surface_) return SP_ERROR;
  cairo_status_t st = cairo_surface_status(surface_);
  if (st == CAIRO_STATUS_SUCCESS) return 0;
  return st == CAIRO_STATUS_NO_MEMORY ? SP_OUTOFMEMORY : SP_ERROR;
}

bool PdfWriter::write_bytes(const unsigned char* data, unsigned length) {
  // A failure sticks: after it each further write is refused, so cairo cannot append past a gap.
  if (write_errno_ || !file_) return false;
  if (length && fwrite(data, 1, length, file_) != length) {
    write_errno_ = errno ? errno : EIO;
    return false;
  }
  return true;
}

namespace {

cairo_status_t write_to(void* writer, const unsigned char* data, unsigned length) {
  return static_cast<PdfWriter*>(writer)->write_bytes(data, length) ? CAIRO_STATUS_SUCCESS
                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

// The mode a new file gets (mkstemp makes its file private).
mode_t new_file_mode() {
  // umask can only be read by setting it, so it is put back at once; with 022 the result is 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int PdfWriter::open(const std::string& target, double width_pt, double height_pt,
                    const std::string& title) {
  abort();
  // Reset after abort, which may leave ECANCELED here and so block the new file's writes.
  write_errno_ = 0;
  target_ = target;
  std::string tmpl = target + ".XXXXXX";
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return error_for(errno);
  temp_ = tmpl;
  fchmod(fd, new_file_mode());
  file_ = fdopen(fd, "wb");
  if (!file_) {
    int err = errno;
    close(fd);
    unlink(temp_.c_str());
    temp_.clear();
    return error_for(err);
  }
  surface_ = cairo_pdf_surface_create_for_stream(write_to, this, width_pt, height_pt);
  int err = status_error();
  if (err) {
    abort();
    return err;
  }
  if (!title.empty())
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
  return 0;
}

int PdfWriter::add_page(const PrintPage& page) {
  if (!surface_) return SP_ERROR;
  // Points per device unit: at 300 dpi this is 0.24, so a sheet 2550 units wide becomes 612
  // points.
  double scale = 72.0 / page.dpi;
  cairo_pdf_surface_set_size(surface_, page.width * scale, page.height * scale);
  cairo_t* cr = cairo_create(surface_);
  cairo_scale(cr, scale, scale);
  print_page_draw(page, cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  if (file_ && !write_errno_ && fflush(file_) != 0) write_errno_ = errno ? errno : EIO;
  return status_error();
}

int PdfWriter::finish() {
  if (!surface_) return SP_ERROR;
  // Makes cairo send the rest of the document through write_bytes, so file_ must still be open and
  // the status is read afterwards.
  cairo_surface_finish(surface_);
  int err = status_error();
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (!err && fflush(file_) != 0) err = error_for(errno);
  // EINVAL comes from files that cannot be synced and does not count as a failure.
  if (!err && fsync(fileno(file_)) != 0 && errno != EINVAL) err = error_for(errno);
  if (fclose(file_) != 0 && !err) err = error_for(errno);
  file_ = nullptr;
  if (!err && rename(temp_.c_str(), target_.c_str()) != 0) err = error_for(errno);
  if (err) {
    pdf_wipe_file(temp_);
  }
  temp_.clear();
  return err;
}

void PdfWriter::abort() {
  if (surface_) {
    // Whatever cairo still writes while it is taken down goes nowhere.
    write_errno_ = write_errno_ ? write_errno_ : ECANCELED;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
  }
  if (file_) {
    fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) pdf_wipe_file(temp_);
  temp_.clear();
}
