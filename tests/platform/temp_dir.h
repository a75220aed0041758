// Private temporary directories and whole-file reads and writes for tests.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// A new directory named `prefix` plus a unique suffix, e.g. "/tmp/vyr-fs-";
// empty when it cannot be made.
inline std::string make_temp_dir(const std::string& prefix) {
  std::string tmpl = prefix + "XXXXXX";
  return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// Removes a directory made by make_temp_dir with everything in it.
inline void remove_temp_dir(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// The whole content of a file, or "<missing>" when it cannot be opened.
inline std::string read_file_text(const std::string& path) {
  std::string all;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
  std::fclose(f);
  return all;
}

// Makes `path` hold exactly `size` bytes; false when it cannot be written.
inline bool write_file_bytes(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}
inline bool write_file_bytes(const std::string& path, const std::string& bytes) {
  return write_file_bytes(path, bytes.data(), bytes.size());
}
inline bool write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  return write_file_bytes(path, bytes.data(), bytes.size());
}
