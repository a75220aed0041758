// The configuration language's lexer: one character of lookahead over a
// bounded block of bytes.
#include "ext/config/config_lexer.h"

#include <cstring>

namespace {

constexpr int END = -1;

int read_byte(ConfigLexer* lx) { return lx->pos < lx->size ? lx->data[lx->pos++] : END; }
void advance(ConfigLexer* lx) { lx->look = read_byte(lx); }

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appends a byte while the text has room (79 characters and the terminator).
void keep(char* text, int* len, int c) {
  if (*len < CFG_TEXT_SIZE - 1) text[(*len)++] = (char)c;
  text[*len] = 0;
}

// The lookahead starts a two-byte character: its second byte (END when the
// data ends after the lead byte).
bool lead_byte(const ConfigLexer* lx, int c) { return lx->dbcs && c != END && (c & 0x80); }

void skip_comment(ConfigLexer* lx) {
  // Ends at CR or LF: files with LF line ends would otherwise lose
  // everything after their first comment.
  while (lx->look != END && lx->look != '\r' && lx->look != '\n') advance(lx);
}

void read_string(ConfigLexer* lx, ConfigToken* out) {
  int len = 0;
  advance(lx);  // the opening quote
  while (lx->look != END && lx->look != '"') {
    int c = lx->look;
    if (lead_byte(lx, c)) {
      int second = read_byte(lx);
      if (second == END) {
        lx->look = END;
        break;
      }
      // A pair is kept only while it fits whole.
      if (len + 2 <= CFG_TEXT_SIZE - 1) {
        out->text[len++] = (char)c;
        out->text[len++] = (char)second;
        out->text[len] = 0;
      }
    } else {
      keep(out->text, &len, c);
    }
    advance(lx);
  }
  if (lx->look == '"') advance(lx);  // the character after the closing quote
  out->type = CFG_STRING;
}

void read_integer(ConfigLexer* lx, ConfigToken* out) {
  int len = 0;
  uint32_t value = 0;  // wraps like the 32-bit original, without overflow checks
  while (is_digit(lx->look)) {
    value = value * 10u + (uint32_t)(lx->look - '0');
    keep(out->text, &len, lx->look);
    advance(lx);
  }
  out->type = CFG_INTEGER;
  out->value = (int32_t)value;
}

void read_name(ConfigLexer* lx, ConfigToken* out) {
  int len = 0;
  while (is_letter(lx->look) || is_digit(lx->look) || lx->look == '_') {
    keep(out->text, &len, lx->look);
    advance(lx);
  }
  if (strcmp(out->text, "TRUE") == 0 || strcmp(out->text, "FALSE") == 0) {
    out->type = CFG_BOOLEAN;
    out->value = out->text[0] == 'T';
  } else {
    out->type = CFG_NAME;
  }
}

}  // namespace

void config_lexer_init(ConfigLexer* lx, const char* data, size_t size, int dbcs) {
  lx->data = reinterpret_cast<const unsigned char*>(data);
  lx->size = data ? size : 0;
  lx->pos = 0;
  lx->dbcs = dbcs;
  advance(lx);
}

void config_next_token(ConfigLexer* lx, ConfigToken* out) {
  out->type = CFG_OTHER;
  out->value = 0;
  out->text[0] = 0;
  for (;;) {
    int c = lx->look;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
      advance(lx);
    } else if (c == '#') {
      skip_comment(lx);
    } else {
      break;
    }
  }
  int c = lx->look;
  if (c == END) {
    out->type = CFG_END;
    strcpy(out->text, "<END_OF_FILE>");
  } else if (c == '"') {
    read_string(lx, out);
  } else if (c == '(' || c == ')' || c == ',') {
    out->type = c == '(' ? CFG_OPEN : c == ')' ? CFG_CLOSE : CFG_COMMA;
    out->text[0] = (char)c;
    out->text[1] = 0;
    advance(lx);
  } else if (is_digit(c)) {
    read_integer(lx, out);
  } else if (is_letter(c)) {
    read_name(lx, out);
  } else {
    int len = 0;
    keep(out->text, &len, c);
    if (lead_byte(lx, c)) {
      int second = read_byte(lx);
      if (second != END) keep(out->text, &len, second);
    }
    advance(lx);
  }
}
