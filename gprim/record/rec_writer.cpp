// Appending records and keeping the header true.
#include "gprim/record/rec_writer.h"

#include <vector>

// A recording still open in this writer is discarded, and so deleted, before the new one starts;
// call close first to keep it.
bool RecWriter::create(const char* name) {
  discard();
  file_ = fopen(name, "wb");
  if (!file_) return false;
  name_ = name;
  length_ = REC_HEADER_SIZE;
  checksum_ = 0;
  failed_ = false;
  uint8_t header[REC_HEADER_SIZE];
  // Until the first commit the header holds length 0, which rec_check refuses.
  rec_encode_header(header, 0, 0);
  if (fwrite(header, 1, sizeof header, file_) != sizeof header || fflush(file_) != 0) {
    discard();
    return false;
  }
  return true;
}

void RecWriter::write_bytes(const uint8_t* data, size_t size) {
  if (!file_ || size == 0) return;
  // The failure is remembered until the next create, so each later commit reports it too.
  if (fwrite(data, 1, size, file_) != size) failed_ = true;
  length_ += int32_t(size);
  checksum_ = rec_xor(data, size, checksum_);
}

// For a note, rec.detail must equal text_size, because readers find the next record by stepping
// over detail bytes.
void RecWriter::write_record(const RecRecord& rec, const uint8_t* text, size_t text_size) {
  uint8_t bytes[REC_RECORD_SIZE];
  rec_encode(rec, bytes);
  write_bytes(bytes, sizeof bytes);
  if (text) write_bytes(text, text_size);
}

bool RecWriter::commit() {
  if (!file_) return false;
  uint8_t header[REC_HEADER_SIZE];
  // After the header is rewritten at the start, the position goes back to the end so that the next
  // record is appended.
  rec_encode_header(header, length_, checksum_);
  // The records reach the disk before the header that counts them.
  if (fflush(file_) != 0 || fseek(file_, 0, SEEK_SET) != 0 ||
      fwrite(header, 1, sizeof header, file_) != sizeof header || fseek(file_, 0, SEEK_END) != 0 ||
      fflush(file_) != 0)
    failed_ = true;
  return !failed_;
}

// The file is closed even when the commit fails; a second call finds nothing open and returns
// false.
bool RecWriter::close() {
  if (!file_) return false;
  bool ok = commit();
  if (fclose(file_) != 0) ok = false;
  file_ = nullptr;
  return ok;
}

void RecWriter::discard() {
  if (!file_) return;
  // Overwrite what was written before the file goes.
  std::vector<uint8_t> zeros(size_t(length_), 0);
  if (fseek(file_, 0, SEEK_SET) == 0) fwrite(zeros.data(), 1, zeros.size(), file_);
  fclose(file_);
  file_ = nullptr;
  remove(name_.c_str());
}
