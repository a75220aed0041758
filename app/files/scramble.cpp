// The body scrambler and the letter lines.
#include "app/files/scramble.h"

#include <cstring>

namespace {

// The key of every file written so far; it stays the default so that they
// can be read.
constexpr char kDefaultKey[SCRAMBLE_KEY_LENGTH + 1] = "Vyr circuit text: scrambled, not secret";
static_assert(sizeof kDefaultKey == SCRAMBLE_KEY_LENGTH + 1);

char g_key[SCRAMBLE_KEY_LENGTH + 1] = "Vyr circuit text: scrambled, not secret";

constexpr int kKeyPositions = SCRAMBLE_KEY_LENGTH - 2;  // 37 windows of 4 bytes over 40

uint32_t load_le32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void store_le32(uint8_t* p, uint32_t w) {
  p[0] = (uint8_t)w;
  p[1] = (uint8_t)(w >> 8);
  p[2] = (uint8_t)(w >> 16);
  p[3] = (uint8_t)(w >> 24);
}

}  // namespace

const char* scramble_key() { return g_key; }

int set_scramble_key(const char* key) {
  if (!key) {
    std::memcpy(g_key, kDefaultKey, sizeof g_key);
    return 1;
  }
  if (std::strlen(key) != (size_t)SCRAMBLE_KEY_LENGTH) return 0;
  for (int i = 0; i < SCRAMBLE_KEY_LENGTH; ++i)
    if ((unsigned char)key[i] < 32 || (unsigned char)key[i] > 126) return 0;
  std::memcpy(g_key, key, SCRAMBLE_KEY_LENGTH + 1);
  return 1;
}

int scramble_words(uint8_t* buffer, int length, int32_t seed) {
  const uint8_t* key = reinterpret_cast<const uint8_t*>(g_key);
  int p = 0;
  for (int i = 0; i + 4 <= length; i += 4) {
    store_le32(buffer + i, load_le32(buffer + i) ^ (uint32_t)seed ^ load_le32(key + p));
    p = p + 1 == kKeyPositions ? 0 : p + 1;
  }
  return p;
}

void reverse_bytes(uint8_t* buffer, int length) {
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    uint8_t t = buffer[i];
    buffer[i] = buffer[j];
    buffer[j] = t;
  }
}

int32_t letter_file_size(long header, long length) {
  if (header < 0 || length < 0) return -1;
  long long size = header + (long long)LETTER_LINE * (length / LETTER_CHUNK);
  if (length % LETTER_CHUNK) size += 2 * (length % LETTER_CHUNK) + 2;
  return size > 0x7FFFFFFFLL ? -1 : (int32_t)size;
}

int encode_letter_line(const uint8_t* plain, int n, int32_t seed, char* line) {
  uint8_t bytes[LETTER_CHUNK];
  if (n < 0) n = 0;
  if (n > LETTER_CHUNK) n = LETTER_CHUNK;
  std::memcpy(bytes, plain, n);
  reverse_bytes(bytes, n);
  scramble_words(bytes, n, seed);
  for (int i = 0; i < n; ++i) {
    line[2 * i] = (char)('A' + (bytes[i] >> 4));
    line[2 * i + 1] = (char)('A' + (bytes[i] & 15));
  }
  line[2 * n] = '\r';
  line[2 * n + 1] = '\n';
  return 2 * n + 2;
}

int read_letter_lines(FILE* in, long size, int32_t seed,
                      int (*sink)(const uint8_t* bytes, int n, void* ctx), void* ctx) {
  long pos = std::ftell(in);
  if (pos < 0) return 0;
  long r = size - pos;
  while (r > LETTER_LINE) r -= LETTER_LINE;
  char line[LETTER_LINE];
  uint8_t bytes[LETTER_CHUNK];
  // Every pass reads at least 3 bytes or ends, so the loop ends by the file's size.
  for (;;) {
    size_t got = r > 0 ? std::fread(line, 1, (size_t)r, in) : 0;
    if ((long)got != r) return 0;  // shorter than its size: cut off
    // A line of fewer than 3 bytes ends the body; one that is not the last is damage.
    if (got < 3) return std::ftell(in) >= size ? 1 : 0;
    if (line[got - 2] != '\r' || line[got - 1] != '\n' || got % 2) return 0;
    int n = (int)(got - 2) / 2;
    for (int i = 0; i < n; ++i) {
      unsigned hi = (unsigned char)line[2 * i] - 'A', lo = (unsigned char)line[2 * i + 1] - 'A';
      if (hi > 15 || lo > 15) return 0;
      bytes[i] = (uint8_t)(hi << 4 | lo);
    }
    scramble_words(bytes, n, seed);
    reverse_bytes(bytes, n);
    if (!sink(bytes, n, ctx)) return -1;
    r = LETTER_LINE;
    if (std::ftell(in) >= size) return 1;
  }
}
