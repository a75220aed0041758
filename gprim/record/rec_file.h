// The input recording file: a 12-byte header ("REC" and a NUL, the file
// length, the XOR of every byte after the header) and 18-byte records, each
// an input event, a note (its text follows the record) or a synchronisation
// mark. All numbers little-endian. This module only encodes and checks;
// the recorder and player (demo.h) own the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int REC_HEADER_SIZE = 12;
constexpr int REC_RECORD_SIZE = 18;
constexpr int16_t REC_NOTE = -1;
constexpr int16_t REC_SYNC = -2;

struct RecRecord {
  int16_t type;  // an event type, REC_NOTE or REC_SYNC
  int16_t detail;  // notes: the text length
  int16_t x, y, dx, dy;
  int32_t time;  // centiseconds since the recording started
  int16_t modifiers;
};

// The header of a recording of `length` bytes whose bytes after the header
// XOR to `checksum`.
void rec_encode_header(uint8_t out[REC_HEADER_SIZE], int32_t length, uint8_t checksum);
void rec_encode(const RecRecord& rec, uint8_t out[REC_RECORD_SIZE]);
RecRecord rec_decode(const uint8_t in[REC_RECORD_SIZE]);
uint8_t rec_xor(const uint8_t* data, size_t size, uint8_t start = 0);

// Why a recording is refused.
enum RecProblem {
  REC_OK = 0,
  REC_NOT_A_RECORDING,  // too short for a header, or the magic is wrong
  REC_WRONG_LENGTH,  // the header's length does not fit the file
  REC_WRONG_CHECKSUM,
  REC_UNKNOWN_TYPE,  // a record type outside the known set
  REC_OFF_SCREEN,  // an event or note outside the screen
  REC_NOTE_TOO_LONG,  // a note's text runs past the recorded length
};

struct RecCheck {
  RecProblem problem = REC_OK;
  int record = 0;  // the 1-based number of the offending record
  size_t length = 0;  // bytes that play: the header's length
  size_t records = 0;  // whole records in them
};

// Checks a whole recording file held in memory, before anything plays. The
// header's length may be shorter than the file by less than one whole
// record (a recording cut off while a record was being written): those
// bytes are left out. Positions must lie within a screen of the size given.
RecCheck rec_check(const uint8_t* data, size_t size, int screen_w, int screen_h);

// The records of a checked recording, each with the offset of its note text.
struct RecEntry {
  RecRecord rec;
  size_t text;  // offset of a note's text in the data
};
std::vector<RecEntry> rec_entries(const uint8_t* data, const RecCheck& check);
