// The body scrambler of circuit files and encoded model libraries, and the
// letter lines they are written in.
//
// The scramble only keeps the files from being read or edited by accident:
// its key is a fixed setting and its seed is the file's size, so anyone can
// undo it. It is no protection of the contents.
//
// A letter line holds up to 32 bytes: reversed, scrambled with the seed and
// written as two letters each ('A' + high nibble, 'A' + low nibble), then
// CR LF. A body is cut into lines in text order, the first line taking the
// body length modulo 32 bytes (absent when that is 0), every other line 32.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int SCRAMBLE_KEY_LENGTH = 39;  // printable characters; a zero byte follows
constexpr int LETTER_CHUNK = 32;  // plain bytes of a full line
constexpr int LETTER_LINE = 66;  // bytes of a full line: 64 letters, CR, LF

// The scrambler key: a setting whose default is the key the files have
// always been written with. Every file written with one key must be read
// with the same key.
const char* scramble_key();
// Sets the key; 0 (key unchanged) unless it is exactly 39 printable ASCII
// characters. NULL restores the default.
int set_scramble_key(const char* key);

// XORs every whole 32-bit little-endian word with the seed and with the key
// word at position p (p = 0, 1, ... 36, then 0 again). The last 1 to 3 bytes
// of a length that is not a multiple of 4 stay as they are. Its own inverse.
// Returns the next key position.
int scramble_words(uint8_t* buffer, int length, int32_t seed);
void reverse_bytes(uint8_t* buffer, int length);

// The size of a file of header bytes followed by the letter lines of a body
// of length bytes (the seed of both file forms). -1 when it exceeds 2 GiB.
int32_t letter_file_size(long header, long length);

// One line: n (0..32) plain bytes in, 2n + 2 bytes out (letters, CR, LF).
// Returns the line's length.
int encode_letter_line(const uint8_t* plain, int n, int32_t seed, char* line);

// Reads letter lines from the stream's position to size (the file's
// length), the first r bytes long (r = the remaining length reduced by 66
// until it is at most 66), every later one 66, and hands each line's plain
// bytes to sink. Reading ends at a line of fewer than 3 bytes.
// Returns 1 when all lines were read; 0 when a line is malformed (does not
// end in CR LF, holds a byte other than 'A'..'P', or an odd number of
// letters) or the file is shorter than size; -1 when sink returned 0.
int read_letter_lines(FILE* in, long size, int32_t seed,
                      int (*sink)(const uint8_t* bytes, int n, void* ctx), void* ctx);
