// The L records of the circuit description: "L %d " with the line index,
// then the line between double quotes, in the OEM character set as the
// labels of the circuit file are.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "app/description/description.h"
#include "app/files/circuit_records.h"
#include "app/files/component_record.h"
#include "gprim/window/window.h"

namespace {

// One record per piece of a line, a long line in several pieces.
int write_line(FILE* stream, const std::string& line, int* index) {
  size_t at = 0;
  do {
    const size_t n = std::min(line.size() - at, size_t(DESCRIPTION_LINE_MAX));
    char oem[DESCRIPTION_LINE_MAX + 1];
    label_to_oem(line.substr(at, n).c_str(), oem, int(sizeof oem));
    if (std::fprintf(stream, "L %d \"%s\"\r\n", (*index)++, oem) < 0) return 0;
    at += n;
  } while (at < line.size());
  return 1;
}

// The text after the first double quote, without a final one.
std::string quoted_part(const std::string& rest) {
  size_t end = rest.size();
  while (end && (rest[end - 1] == '\r' || rest[end - 1] == '\n')) end--;
  const size_t open = rest.find('"');
  if (open == std::string::npos || open >= end) return std::string();
  std::string line = rest.substr(open + 1, end - open - 1);
  if (!line.empty() && line.back() == '"') line.pop_back();
  label_from_oem(line.data());
  return line;
}

int read_l(Area* window, FILE* stream, int letter, int, int) {
  std::string rest;
  if (!read_record_line(stream, letter, &rest)) return 0;
  const char* p = rest.c_str();
  char* after = nullptr;
  const long index = std::strtol(p, &after, 10);
  if (after == p) {
    set_read_error_detail("a description record has no line number");
    return 0;
  }
  // Only the circuit has a description.
  if (window != get_circuit_workspace()) return 1;
  try {
    const std::string line = quoted_part(after);
    const char* old = description_text();
    std::string text = index == 0 || !old ? std::string() : std::string(old);
    if (index == 0) clear_description();
    // A line longer than a record holds goes on in further lines.
    size_t at = 0;
    do {
      if (!(index == 0 && at == 0)) text += "\r\n";
      const size_t n = std::min(line.size() - at, size_t(DESCRIPTION_LINE_MAX));
      text.append(line, at, n);
      at += n;
    } while (at < line.size());
    if (!set_description_text(text.c_str())) {
      set_read_error_detail("no memory for the circuit description");
      return 0;
    }
  } catch (const std::bad_alloc&) {
    set_read_error_detail("no memory for the circuit description");
    return 0;
  }
  return 1;
}

int write_l(Area* window, FILE* stream) {
  if (window != get_circuit_workspace()) return 1;
  return write_description_records(stream);
}

const RecordOwner kOwner = {read_l, write_l};

}  // namespace

int write_description_records(FILE* stream) {
  // The shown window's text counts, an emptied one too.
  if (Window* w = description_window(); w && !(w->flags & A_HIDDEN)) take_description(w);
  const char* now = description_text();
  if (!now || !now[0]) return 1;
  const std::string text = now;
  int index = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (!write_line(stream, line, &index)) return 0;
    if (end == std::string::npos) return 1;
    start = end + 2;
  }
}

int read_description_record(FILE* stream) {
  return read_l(get_circuit_workspace(), stream, 'L', 0, 0);
}

void install_description_records() { set_record_owner(RG_DESCRIPTION, &kOwner); }
