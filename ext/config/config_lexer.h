// The tokens of the extension configuration language, read from a block of
// bytes. Reading never passes the block's end: beyond it is end of file.
#pragma once
#include <cstddef>
#include <cstdint>

enum ConfigTokenType {
  CFG_OTHER = 0,  // any other character
  CFG_NAME = 1,
  CFG_OPEN = 2,  // "("
  CFG_CLOSE = 3,  // ")"
  CFG_COMMA = 4,
  CFG_INTEGER = 5,
  CFG_STRING = 6,
  CFG_BOOLEAN = 7,
  CFG_END = 8,
};

constexpr int CFG_TEXT_SIZE = 80;  // at most 79 characters kept

struct ConfigToken {
  int type;
  int32_t value;
  char text[CFG_TEXT_SIZE];
};

struct ConfigLexer {
  const unsigned char* data;
  size_t size;
  size_t pos;
  int look;  // the character after the last token (-1 at the end)
  int dbcs;  // a byte with the high bit set starts a two-byte character
};

void config_lexer_init(ConfigLexer* lx, const char* data, size_t size, int dbcs);
void config_next_token(ConfigLexer* lx, ConfigToken* out);
