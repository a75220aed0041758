/*
 * Reads little-endian numbers byte by byte from a source of known length. Every read goes through
 * byte(), whose error flag is never cleared, so a caller can read several values and test check()
 * once afterwards.
 */
#include "chip/chp_input.h"

#include <cstring>

int32_t ChpMemorySource::read(void* buffer, int32_t n) {
  if (n <= 0 || pos_ >= size_) return 0;
  size_t take = size_ - pos_ < size_t(n) ? size_ - pos_ : size_t(n);
  memcpy(buffer, data_ + pos_, take);
  pos_ += take;
  return int32_t(take);
}

bool ChpMemorySource::seek(int32_t pos) {
  if (pos < 0 || size_t(pos) > size_) return false;
  pos_ = size_t(pos);
  return true;
}

int ChpInput::byte() {
  if (error_ || pos_ >= length_) {
    error_ = true;
    return -1;
  }
  uint8_t b = 0;
  if (src_.read(&b, 1) != 1) {
    error_ = true;
    return -1;
  }
  ++pos_;
  return b;
}

uint16_t ChpInput::u16() {
  // The low byte is read first: 44 A0 becomes 0xA044. After a failure the result is 0.
  const int lo = byte(), hi = byte();
  return error_ ? 0 : uint16_t(lo | (hi << 8));
}

uint32_t ChpInput::u32() {
  const uint32_t lo = u16(), hi = u16();
  return error_ ? 0 : lo | (hi << 16);
}

void ChpInput::bytes(uint8_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const int b = byte();
    out[i] = b < 0 ? 0 : uint8_t(b);
  }
}

bool ChpInput::seek(int32_t pos) {
  // The length itself is refused as a position, although ChpMemorySource::seek accepts it.
  if (error_ || pos < 0 || pos >= length_ || !src_.seek(pos)) {
    error_ = true;
    return false;
  }
  pos_ = pos;
  return true;
}
