// The input as a read-only stream, for the readers that take a FILE*.
#pragma once
#include <cstdint>
#include <cstdio>

namespace fuzz {

// A stream over the bytes (fmemopen cannot open an empty buffer: an empty
// input is an empty temporary stream). Close it with std::fclose.
inline FILE* open_bytes(const uint8_t* data, size_t size) {
  if (size == 0) return std::tmpfile();
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

}  // namespace fuzz
