// Encoding and checking of input recordings.
#include "gprim/record/rec_file.h"

#include <cstring>

#include "gprim/area/event.h"

namespace {
constexpr char MAGIC[4] = {'R', 'E', 'C', '\0'};

// The cast to uint16_t comes first so that negative values shift as plain bits: -2 (REC_SYNC) is
// stored as FE FF.
void put16(uint8_t* p, int16_t v) {
  p[0] = uint8_t(uint16_t(v) & 0xFF);
  p[1] = uint8_t(uint16_t(v) >> 8);
}
void put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
// Undoes put16: FE FF is joined to 65534 and the cast to int16_t brings back -2.
int16_t get16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
int32_t get32(const uint8_t* p) {
  // Each byte is widened before its shift, because a byte of 128 or more shifted by 24 would not
  // fit a signed int.
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                 (uint32_t(p[3]) << 24));
}

// One event type bit that a raw source can make (every type but null).
bool known_event_type(int type) { return type > 0 && type <= E_QUIT && (type & (type - 1)) == 0; }

// Right and top limits are exclusive: in a screen 640 wide, x 639 passes and 640 does not.
bool on_screen(int x, int y, int w, int h) { return x >= 0 && y >= 0 && x < w && y < h; }

// The first problem of the record at `at` (whose number is `number`), or
// REC_OK; `end` is where the playable bytes end.
RecProblem check_record(const RecRecord& r, size_t at, size_t end, int w, int h) {
  if (r.type == REC_SYNC) {
    // A synchronisation mark carries no data, so one with a nonzero field is refused as if its
    // type were unknown.
    bool zero = r.detail == 0 && r.x == 0 && r.y == 0 && r.dx == 0 && r.dy == 0 && r.time == 0 &&
                r.modifiers == 0;
    return zero ? REC_OK : REC_UNKNOWN_TYPE;
  }
  if (r.type == REC_NOTE) {
    // A negative length is caught before the cast to size_t would turn it into a huge one. A note
    // at 12 with 5 characters needs end to be at least 35 (12 + 18 + 5).
    if (r.detail < 0 || at + REC_RECORD_SIZE + size_t(r.detail) > end) return REC_NOTE_TOO_LONG;
    if (!on_screen(r.x, r.y, w, h) || r.dx <= 0 || r.dy <= 0) return REC_OFF_SCREEN;
    return REC_OK;
  }
  // The negative types were dealt with above. What is left must be a single event bit, so a type
  // of 3, which has two bits set, is refused.
  if (!known_event_type(r.type)) return REC_UNKNOWN_TYPE;
  return on_screen(r.x, r.y, w, h) ? REC_OK : REC_OFF_SCREEN;
}

// Whether the bytes from `at` to `end` are a record cut off while it was
// written: shorter than a record, or a note whose text is incomplete.
bool partial_tail(const uint8_t* data, size_t at, size_t end) {
  // Needs at <= end, or the unsigned difference wraps; rec_check calls this only when the header's
  // length is below the file's size.
  if (end - at < size_t(REC_RECORD_SIZE)) return true;
  RecRecord r = rec_decode(data + at);
  return r.type == REC_NOTE && r.detail > 0 && at + REC_RECORD_SIZE + size_t(r.detail) > end;
}
}  // namespace

void rec_encode_header(uint8_t out[REC_HEADER_SIZE], int32_t length, uint8_t checksum) {
  memcpy(out, MAGIC, 4);
  put32(out + 4, length);
  put32(out + 8, checksum);
}

// Fields go to fixed offsets one by one, since the struct in memory may be padded beyond the 18
// bytes of a record.
void rec_encode(const RecRecord& r, uint8_t out[REC_RECORD_SIZE]) {
  put16(out, r.type);
  put16(out + 2, r.detail);
  put16(out + 4, r.x);
  put16(out + 6, r.y);
  put16(out + 8, r.dx);
  put16(out + 10, r.dy);
  put32(out + 12, r.time);
  put16(out + 16, r.modifiers);
}

RecRecord rec_decode(const uint8_t in[REC_RECORD_SIZE]) {
  RecRecord r;
  r.type = get16(in);
  r.detail = get16(in + 2);
  r.x = get16(in + 4);
  r.y = get16(in + 6);
  r.dx = get16(in + 8);
  r.dy = get16(in + 10);
  r.time = get32(in + 12);
  r.modifiers = get16(in + 16);
  return r;
}

// Passing an earlier result as start continues it over the next block, which lets RecWriter keep a
// running checksum without rereading the file.
uint8_t rec_xor(const uint8_t* data, size_t size, uint8_t start) {
  uint8_t x = start;
  for (size_t i = 0; i < size; i++) x ^= data[i];
  return x;
}

RecCheck rec_check(const uint8_t* data, size_t size, int screen_w, int screen_h) {
  RecCheck c;
  if (!data || size < size_t(REC_HEADER_SIZE) || memcmp(data, MAGIC, 4) != 0) {
    c.problem = REC_NOT_A_RECORDING;
    return c;
  }
  int32_t length = get32(data + 4);
  int32_t checksum = get32(data + 8);
  // Lengths below the header size, negative ones included, must stop here, because the subtraction
  // below would wrap. A file of 40 bytes with a length of 30 passes: the 10 left over are less
  // than a record.
  if (length < REC_HEADER_SIZE || size_t(length) > size ||
      (size_t(length) < size && !partial_tail(data, size_t(length), size))) {
    c.problem = REC_WRONG_LENGTH;
    return c;
  }
  c.length = size_t(length);
  if (checksum < 0 || checksum > 255 ||
      rec_xor(data + REC_HEADER_SIZE, c.length - REC_HEADER_SIZE) != uint8_t(checksum)) {
    c.problem = REC_WRONG_CHECKSUM;
    return c;
  }
  size_t at = REC_HEADER_SIZE;
  while (at < c.length) {
    // Counted before the check, so an early return leaves the number of the bad record here, while
    // records holds just those that passed.
    c.record++;
    if (c.length - at < size_t(REC_RECORD_SIZE)) {
      c.problem = REC_WRONG_LENGTH;
      return c;
    }
    RecRecord r = rec_decode(data + at);
    c.problem = check_record(r, at, c.length, screen_w, screen_h);
    if (c.problem != REC_OK) return c;
    // check_record has already bounded the note's length, so this step cannot pass c.length. A
    // note with 5 characters advances by 23.
    at += REC_RECORD_SIZE + (r.type == REC_NOTE ? size_t(r.detail) : 0);
    c.records++;
  }
  c.record = 0;
  return c;
}

// Takes the same steps as rec_check but does not test note lengths again, so data must be the
// bytes that produced check. A refused recording gives an empty list.
std::vector<RecEntry> rec_entries(const uint8_t* data, const RecCheck& check) {
  std::vector<RecEntry> out;
  if (check.problem != REC_OK) return out;
  out.reserve(check.records);
  size_t at = REC_HEADER_SIZE;
  while (at + REC_RECORD_SIZE <= check.length) {
    RecEntry e{rec_decode(data + at), at + REC_RECORD_SIZE};
    out.push_back(e);
    at += REC_RECORD_SIZE + (e.rec.type == REC_NOTE ? size_t(e.rec.detail) : 0);
  }
  return out;
}
