/*
 * Opens regular files as binary streams; an empty path, a failed status check or a failed open
 * gives null instead of an exception.
 */
#include "converters/spicevyr/file_source.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace spice {

std::unique_ptr<std::istream> DiskFiles::open(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in) return nullptr;
  return in;
}

}  // namespace spice
