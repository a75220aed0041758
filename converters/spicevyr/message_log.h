// Where the SPICE import's messages go: one call per message, by its
// number in the library's message table and the text it concerns.
#pragma once

#include <string_view>

namespace spice {

class MessageLog {
 public:
  virtual ~MessageLog() = default;
  virtual void report(int number, std::string_view text) = 0;
};

}  // namespace spice
