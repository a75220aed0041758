// Names of messages in a message file; see msgnames.h.
#include "tools/msgnames/msgnames.h"

#include <cctype>
#include <cstdlib>

int msgnames_scan(const std::string& text, std::map<std::string, int>* names, std::string* error) {
  size_t pos = 0;
  auto get = [&]() -> int { return pos < text.size() ? (unsigned char)text[pos++] : EOF; };
  int count = 0, scratch = 0, used = 0;
  if (std::sscanf(text.c_str(), "%d %d%n", &count, &scratch, &used) != 2 || count < 0) {
    *error = "1: no message count and scratch size";
    return 0;
  }
  pos = (size_t)used;
  std::string word, name;
  long written = -1;  // the number written before the name on this line
  int line = 1, index = 0, c;
  auto end_word = [&] {
    if (word.empty()) return;
    if (std::isdigit((unsigned char)word[0])) written = std::strtol(word.c_str(), nullptr, 10);
    else if (std::isupper((unsigned char)word[0])) name = word;
    word.clear();
  };
  auto fail = [&](const std::string& why) {
    if (error->empty()) *error = std::to_string(line) + ": " + why;
    return 0;
  };
  while ((c = get()) != EOF) {
    if (c == '"') {
      end_word();
      if (!name.empty()) {
        if (written != index)
          return fail(name + " is written as " + std::to_string(written) + " but is message " +
                      std::to_string(index));
        if (!names->emplace(name, index).second) return fail(name + " names two messages");
      }
      // The text itself: a backslash escapes the next character.
      while ((c = get()) != EOF && c != '"') {
        if (c == '\\') c = get();
        if (c == '\n') line++;
        if (c == EOF) break;
      }
      index++;
      name.clear();
      written = -1;
      continue;
    }
    if (std::isalnum(c) || c == '_') {
      word += (char)c;
      continue;
    }
    end_word();
    if (c == '\n') {
      line++;
      name.clear();
      written = -1;
    }
  }
  if (index < count)
    return fail("the file ends after " + std::to_string(index) + " of " + std::to_string(count) +
                " messages");
  return 1;
}

std::string msgnames_header(const std::map<std::string, int>& names, const std::string& prefix,
                            const std::string& source) {
  std::string out = "// Made by msgnames from " + source + ": do not edit.\n#pragma once\n\n";
  for (const auto& [n, number] : names)
    out += "constexpr int " + prefix + "_" + n + " = " + std::to_string(number) + ";\n";
  return out;
}
