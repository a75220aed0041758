// Key names both ways, from the toolkit's messages.
#include "gprim/window/keynames.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "gprim/core/messages.h"
#include "messages/env_msg.h"

namespace {

struct NamedKey {
  int code;
  int message;
};

// Page Up shows "Page Up" (message 125); the other rows are the fixed table.
constexpr NamedKey named_keys[] = {
    {0x20, 111},  {0x12E, 112}, {0x0D, 113},  {0x1B, 114},  {0x08, 115},  {0x09, 116},
    {0x124, 117}, {0x123, 118}, {0x12D, 120}, {0x126, 121}, {0x128, 122}, {0x125, 123},
    {0x127, 124}, {0x121, 125}, {0x122, 126}, {0x12C, 137},
};

struct Modifier {
  int bit;
  int message;
};
// The order in which names show them.
constexpr Modifier name_order[] = {
    {KEY_SHIFT, TK_MSG_KEY_SHIFT}, {KEY_CTRL, TK_MSG_KEY_CTRL}, {KEY_ALT, TK_MSG_KEY_ALT}};
// The order in which names are read.
constexpr Modifier read_order[] = {
    {KEY_SHIFT, TK_MSG_KEY_SHIFT}, {KEY_ALT, TK_MSG_KEY_ALT}, {KEY_CTRL, TK_MSG_KEY_CTRL}};

constexpr int KEY_BITS = 0x1FF;  // the key without its modifier bits

// Appends text to the name buffer, cut to what fits: the modifier names
// come from the message file, whose texts may have any length.
void append(char* out, size_t* len, const char* text) {
  size_t n = std::strlen(text);
  if (*len + n > (size_t)KEY_NAME_SIZE - 1) n = (size_t)KEY_NAME_SIZE - 1 - *len;
  std::memcpy(out + *len, text, n);
  *len += n;
  out[*len] = '\0';
}

}  // namespace

char* ip_key_name(KeyCode code) {
  static char name[KEY_NAME_SIZE];
  size_t len = 0;
  name[0] = '\0';
  int c = (uint16_t)code;
  for (const Modifier& m : name_order) {
    if (!(c & m.bit)) continue;
    const char* text = tk_msg(m.message);
    if (text) append(name, &len, text);
  }
  int key = c & KEY_BITS;
  char part[8];
  if (key >= 33 && key <= 126) {
    part[0] = (char)key;
    part[1] = '\0';
    append(name, &len, part);
  } else if (key >= KEY_F1 && key <= KEY_F1 + 11) {
    std::snprintf(part, sizeof part, "F%d", key - KEY_F1 + 1);
    append(name, &len, part);
  } else {
    for (const NamedKey& k : named_keys) {
      if (k.code != key) continue;
      const char* text = tk_msg(k.message);
      if (text) append(name, &len, text);
      break;
    }
  }
  return name;
}

KeyCode ip_key_code(const char* name) {
  if (!name) return 0;
  int bits = 0;
  const char* p = name;
  for (bool found = true; found;) {
    found = false;
    for (const Modifier& m : read_order) {
      const char* text = tk_msg(m.message);
      if (!text) continue;
      size_t n = std::strlen(text);
      // The message less its last character ("Shift+" matches "Shift").
      if (n < 2) continue;
      --n;
      if (strncasecmp(p, text, n) != 0) continue;
      p += n;
      if (*p == '+' || *p == ' ') ++p;
      bits |= m.bit;
      found = true;
    }
  }
  size_t rest = std::strlen(p);
  if (rest == 1 && std::isprint((unsigned char)*p)) return (KeyCode)(bits | (unsigned char)*p);
  if (rest == 0 || rest >= (size_t)KEY_NAME_SIZE) return 0;
  char upper[KEY_NAME_SIZE];
  for (size_t i = 0; i <= rest; ++i) upper[i] = (char)std::toupper((unsigned char)p[i]);
  if (upper[0] == 'F' && upper[1] >= '1' && upper[1] <= '9') {
    int n = 0;
    char tail = 0;
    if (std::sscanf(upper + 1, "%d%c", &n, &tail) == 1 && n >= 1 && n <= 12)
      return (KeyCode)(bits | (KEY_F1 + n - 1));
  }
  for (const NamedKey& k : named_keys) {
    const char* text = tk_msg(k.message);
    if (text && strcasecmp(text, upper) == 0) return (KeyCode)(bits | k.code);
  }
  return 0;
}

KeyCode ip_key_code_norm(const char* name) {
  int code = (uint16_t)ip_key_code(name);
  int key = code & KEY_BITS;
  if ((code & (KEY_CTRL | KEY_ALT)) && key >= 'a' && key <= 'z')
    code = (code & ~KEY_BITS) | (key - 'a' + 'A');
  return (KeyCode)code;
}
