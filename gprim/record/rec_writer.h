// Writing a recording file: records are appended and counted into the
// length and checksum; commit rewrites the header with both, so the file on
// disk always describes its own whole records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "gprim/record/rec_file.h"

class RecWriter {
 public:
  RecWriter() = default;
  RecWriter(const RecWriter&) = delete;
  RecWriter& operator=(const RecWriter&) = delete;
  ~RecWriter() { close(); }  // a recording left open keeps what it has

  // Creates the file with a header of length and checksum 0.
  bool create(const char* name);
  bool open() const { return file_ != nullptr; }
  // Appends a record and a note's text (not yet committed).
  void write_record(const RecRecord& rec, const uint8_t* text, size_t text_size);
  void write_bytes(const uint8_t* data, size_t size);
  // Flushes and rewrites the header; false when a write failed.
  bool commit();
  // Commits and closes; false when a write failed.
  bool close();
  // Closes and deletes the file, its bytes overwritten with zeros first.
  void discard();

 private:
  FILE* file_ = nullptr;
  std::string name_;
  int32_t length_ = 0;
  uint8_t checksum_ = 0;
  bool failed_ = false;
};
