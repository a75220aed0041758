/*
 * Builds bracketed, indented text in a string owned by the caller. attach sets the target, begin
 * and end change the depth, and the out functions add content. Indentation is put off until the
 * first text of a line, so empty lines get no blanks.
 */
#include "converters/vyrtopcb/tabfile.h"

#include <cstdio>
#include <stdexcept>

namespace pcb {

void TabFile::check(const char* member) const {
  // The member's name goes into the exception text, as in "tabfile: TabFile::nl()".
  if (!file_) throw std::logic_error(std::string("tabfile: ") + member);
}

void TabFile::attach(std::string* file) {
  // Attaching starts afresh at depth 0, whatever brackets were open before.
  file_ = file;
  indent_ = 0;
  at_line_start_ = 1;
}

void TabFile::do_indent() {
  check("TabFile::do_indent()");
  if (!at_line_start_) return;
  file_->append(size_t(indent_), ' ');
  at_line_start_ = 0;
}

void TabFile::begin(char bracket) {
  check("TabFile::begin(char bracket)");
  if (bracket) {
    do_indent();
    file_->push_back(bracket);
  }
  // Raised after the bracket is written, so the bracket stands at the outer depth. A zero bracket
  // writes nothing but still counts as a level to be closed.
  indent_++;
}

void TabFile::out(char const* str) {
  check("TabFile::out(char const* str)");
  do_indent();
  file_->append(str);
}

void TabFile::out(long num) {
  check("TabFile::out(long num)");
  do_indent();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", num);
  file_->append(buf);
}

void TabFile::out(char ch) {
  check("TabFile::out(char ch)");
  do_indent();
  file_->push_back(ch);
}

void TabFile::nl() {
  check("TabFile::nl()");
  file_->push_back('\n');
  at_line_start_ = 1;
}

void TabFile::end(char bracket) {
  if (indent_ <= 0) throw std::logic_error("tabfile: indent_>0");
  check("TabFile::end(char bracket)");
  // Lowered before the bracket is written, so a closing bracket on its own line stands at the
  // outer depth: "(a", " b", ")".
  indent_--;
  if (bracket) {
    do_indent();
    file_->push_back(bracket);
  }
  nl();
}

}  // namespace pcb
