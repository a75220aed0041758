// The edit control's clipboard text, held in this process.
#include "platform/ctl_clip.h"
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace {
std::optional<std::string>& held() {
  static std::optional<std::string> text;
  return text;
}
}  // namespace

bool ctl_clip_put_text(const char* text) {
  if (!text) return false;
  held() = std::string(text);
  return true;
}

char* ctl_clip_get_text() {
  if (!held()) return nullptr;
  const std::string& t = *held();
  char* copy = new (std::nothrow) char[t.size() + 1];
  if (!copy) return nullptr;
  memcpy(copy, t.c_str(), t.size() + 1);
  return copy;
}
