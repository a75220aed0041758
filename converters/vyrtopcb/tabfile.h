// Bracketed text with one blank of indentation per open bracket.
#pragma once
#include <string>

namespace pcb {

class TabFile {
 public:
  TabFile() = default;
  // Writes into *file from now on.
  void attach(std::string* file);
  void do_indent();
  void begin(char bracket);
  void out(char const* str);
  void out(long num);
  void out(char ch);
  void nl();
  // Closes a bracket; a TabFile without a file or without an open bracket
  // throws std::logic_error (a fault of its caller).
  void end(char bracket);

 private:
  void check(const char* member) const;
  int indent_ = 0;
  std::string* file_ = nullptr;
  int at_line_start_ = 1;
};

}  // namespace pcb
