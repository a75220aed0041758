/*
 * Turns a circuit into netlist files on disk. export_netlist checks the format number, has
 * make_netlist build the packages and pins, lets the format's writer lay them out as text in
 * memory, and only then touches the disk through write_file_safely. No output name is therefore
 * opened until the whole text exists. Failures are reported as messages and end in -1.
 */
#include "converters/vyrtopcb/pcb_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "converters/vyrtopcb/package_db.h"
#include "converters/vyrtopcb/part_tree.h"
#include "converters/vyrtopcb/pcb_messages.h"
#include "converters/vyrtopcb/pcb_writers.h"

namespace pcb {

bool make_netlist(CircuitView& view, const std::string& database, int format, Messages& messages,
                  Netlist* out) {
  // Nodes have to be numbered before flatten, which drops the wiring entries and instances that
  // the numbering floods through. Net names and designators are then set on the packages in place,
  // and the pin list is collected from the finished packages.
  PackageDb db;
  db.load(database);
  std::unique_ptr<PartTable> top = build_part_table(view, nullptr, nullptr);
  if (!number_nodes(view, *top, messages)) return false;
  std::vector<PartEntry> parts = flatten(*top);
  bool failed = false;
  // The packages are stored even when a part failed, so after false the caller must not use *out.
  out->packages = assign_packages(view, db, format, parts, messages, &failed);
  if (failed) return false;
  name_nets(out->packages);
  assign_designators(out->packages);
  out->pins = collect_pins(out->packages);
  return true;
}

std::string second_file_name(const std::string& path, const std::string& extension) {
  const size_t slash = path.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  // The search starts behind the last slash, so a dot in a folder name is not taken:
  // "v1.2/board.net" with "cmp" gives "v1.2/board.cmp". It is the first dot that counts, so
  // "a.b.net" gives "a.cmp".
  const size_t dot = path.find('.', start);
  if (dot == std::string::npos) return path + extension;
  return path.substr(0, dot + 1) + extension;
}

namespace {

// A partly written file holds circuit text: zeros over it before it goes.
void wipe(const std::string& name) {
  // Opened without O_TRUNC, so that the old length is still there and the zeros go over the old
  // bytes. A file of 5000 bytes takes blocks of 4096 and 904. The name is removed even if the
  // overwriting stops early.
  const int fd = ::open(name.c_str(), O_WRONLY);
  if (fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0) {
      const std::vector<char> zeros(4096, 0);
      for (off_t left = st.st_size; left > 0;) {
        const ssize_t n = ::write(fd, zeros.data(), size_t(std::min<off_t>(left, 4096)));
        if (n <= 0) break;
        left -= n;
      }
    }
    ::close(fd);
  }
  ::unlink(name.c_str());
}

}  // namespace

bool write_file_safely(const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  // The file gets the usual permissions, as a file opened for writing would.
  const mode_t mask = umask(0);
  // umask can only be read by setting it, hence the call with 0 and the second one putting the
  // value back. mkstemp creates the file for its owner alone; with a mask of 022 it becomes 0644.
  umask(mask);
  bool ok = done == text.size() && fchmod(fd, 0666 & ~mask) == 0;
  // close can report a write error that came late, so its result counts before the rename replaces
  // any earlier file.
  if (::close(fd) != 0) ok = false;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    wipe(temp);
    return false;
  }
  return true;
}

int export_netlist(CircuitView& view, const std::string& database, int format,
                   const std::string& path, const std::tm& now, Messages& messages) {
  const std::vector<Format> formats = read_formats(database);
  // The format number is an index into the database's formats, and each format names its writer;
  // both are checked before use.
  if (format < 0 || size_t(format) >= formats.size() || formats[size_t(format)].writer < 0 ||
      formats[size_t(format)].writer >= kWriterCount) {
    messages.report(MSG_BAD_WRITER, nullptr, std::to_string(format));
    return -1;
  }
  const Format& f = formats[size_t(format)];
  Netlist netlist;
  if (!make_netlist(view, database, format, messages, &netlist)) {
    messages.report(MSG_EXPORT_FAILED, nullptr, path);
    return -1;
  }
  WriterOutput out;
  try {
    write_netlist(f.writer, view, netlist, now, &out);
  } catch (const std::logic_error& e) {
    // TabFile, for one, throws std::logic_error when misused; the text becomes a message and no
    // file has been written yet.
    messages.report(MSG_TEXT, nullptr, e.what());
    messages.report(MSG_EXPORT_FAILED, nullptr, path);
    return -1;
  }
  bool ok = write_file_safely(path, out.first);
  if (ok && out.two_files) {
    // The second file follows only once the first is in place, and a failure is reported under the
    // second name.
    const std::string second = second_file_name(path, f.second_extension);
    ok = write_file_safely(second, out.second);
    if (!ok) messages.report(MSG_NOT_WRITTEN, nullptr, second);
  } else if (!ok) {
    messages.report(MSG_NOT_WRITTEN, nullptr, path);
  }
  if (!ok) messages.report(MSG_EXPORT_FAILED, nullptr, path);
  return ok ? 0 : -1;
}

}  // namespace pcb
