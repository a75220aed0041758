// The bounded input stream the chip reader reads through: a byte source of
// known length, a position and an error flag. Reading past the length,
// seeking outside the data or a short read sets the flag.
#pragma once
#include <cstddef>
#include <cstdint>

// Where the bytes come from (a host resource stream, or memory).
class ChpSource {
 public:
  virtual ~ChpSource() = default;
  virtual int32_t length() = 0;
  // Reads n bytes at the current place: the count read.
  virtual int32_t read(void* buffer, int32_t n) = 0;
  virtual bool seek(int32_t pos) = 0;
  // The source's own error state (0 none).
  virtual int32_t error() = 0;
};

// A block of memory as a source.
class ChpMemorySource : public ChpSource {
 public:
  ChpMemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int32_t length() override { return size_ > INT32_MAX ? INT32_MAX : int32_t(size_); }
  int32_t read(void* buffer, int32_t n) override;
  bool seek(int32_t pos) override;
  int32_t error() override { return 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class ChpInput {
 public:
  explicit ChpInput(ChpSource& source) : src_(source), length_(source.length()) {}
  int32_t length() const { return length_; }
  int32_t pos() const { return pos_; }
  // A byte, -1 past the end (the flag is then set).
  int byte();
  uint16_t u16();
  uint32_t u32();
  void bytes(uint8_t* out, int32_t n);
  // Moves to pos (0 .. length - 1).
  bool seek(int32_t pos);
  void fail() { error_ = true; }
  // -1 when the flag is set, else the source's error.
  int32_t check() { return error_ ? -1 : src_.error(); }

 private:
  ChpSource& src_;
  int32_t length_;
  int32_t pos_ = 0;
  bool error_ = false;
};
