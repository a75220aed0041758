// Writer of resource archives: the entries' contents back to back, then a
// directory of 21-byte entries (13-byte NUL-padded name, int32 offset into
// the data, int32 size), then a 10-byte trailer (uint16 count, uint32 data
// size, uint8 version, uint8 XOR checksum of data and directory, uint16
// magic 0xAAAA). All integers little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t RESPACK_MAGIC = 0xAAAA;
constexpr size_t RESPACK_NAME_SIZE = 13;  // 12 characters and the terminator
constexpr size_t RESPACK_ENTRY_SIZE = 21;
constexpr size_t RESPACK_TRAILER_SIZE = 10;

struct RespackEntry {
  std::string name;  // at most 12 bytes, unique without regard to case
  std::vector<uint8_t> data;
};

// XOR of n bytes.
uint8_t respack_checksum(const uint8_t* p, size_t n);

// Lays out an archive of the given version (0, 1 or 2) in entry order. The
// checksum byte is written for every version (only version 2 readers check
// it). false and a message for a bad name, a duplicate name, a version above
// 2, or more entries or data than the format holds.
bool respack_build(const std::vector<RespackEntry>& entries, int version, std::vector<uint8_t>* out,
                   std::string* error);

// respack_build, then the image written beside path and moved into place, so
// a failed write leaves any old archive as it was.
bool respack_write_file(const std::string& path, const std::vector<RespackEntry>& entries,
                        int version, std::string* error);

// Reads a whole file; false and a message when it cannot be read.
bool respack_read_file(const std::string& path, std::vector<uint8_t>* out, std::string* error);
