// Where the netlist reader gets its files: the disk, or in tests and the
// fuzzer a set of texts in memory.
#pragma once

#include <istream>
#include <memory>
#include <string>

namespace spice {

class FileSource {
 public:
  virtual ~FileSource() = default;
  // A stream of the file's text, or null when there is no such file.
  virtual std::unique_ptr<std::istream> open(const std::string& path) = 0;
};

// Plain files of the file system, opened for reading only; anything that is
// not a regular file (a folder, a device) is not opened.
class DiskFiles : public FileSource {
 public:
  std::unique_ptr<std::istream> open(const std::string& path) override;
};

}  // namespace spice
