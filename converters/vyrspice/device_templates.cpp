/*
 * Parses the template text into records and tests parts against them. read_templates cuts the text
 * into lines, takes each line that begins with "!" as a head, and lets one index run on through
 * the element block and then the model block. A record with a bad head stays in the result with
 * good false, so that a caller can still report it.
 */
#include "converters/vyrspice/device_templates.h"

#include <strings.h>

#include <cstdlib>

#include "converters/vyrspice/spice_text.h"

namespace vyrspice {

namespace {

constexpr size_t kTypeMax = 39;

// The lines of the text, carriage returns before line feeds dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  // A final line feed adds no empty line: "a\n\nb\n" gives "a", "" and "b".
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

void read_head(std::string_view head, DeviceTemplate* t) {
  const std::string h(head);
  char* end = nullptr;
  const long k = std::strtol(h.c_str(), &end, 10);
  t->kind = end && end != h.c_str() ? int(k) : -1;
  const size_t open = head.find('('), close = head.find(')', open == head.npos ? 0 : open);
  if (open == head.npos || close == head.npos || close - open - 1 > kTypeMax) {
    t->good = false;
    return;
  }
  t->type = std::string(head.substr(open + 1, close - open - 1));
}

// Lines from *at up to an empty line (skipped) or a "!" line (kept).
std::string block(const std::vector<std::string_view>& lines, size_t* at) {
  std::string out;
  while (*at < lines.size()) {
    std::string_view l = lines[*at];
    if (!l.empty() && l[0] == '!') break;
    (*at)++;
    if (l.empty()) break;
    append_capped(&out, l);
    append_capped(&out, "\n");
  }
  return out;
}

}  // namespace

bool DeviceTemplate::matches(int part_kind, std::string_view part_type) const {
  // A bad head leaves type at "*", so without this test the record would take parts of any type.
  if (!good) return false;
  if (kind != -1 && kind != part_kind) return false;
  return type == "*" || (type.size() == part_type.size() &&
                         strncasecmp(type.c_str(), part_type.data(), type.size()) == 0);
}

std::vector<DeviceTemplate> read_templates(std::string_view text) {
  const std::vector<std::string_view> lines = lines_of(text);
  std::vector<DeviceTemplate> out;
  size_t at = 0;
  while (at < lines.size()) {
    if (lines[at].empty() || lines[at][0] != '!') {
      at++;
      continue;
    }
    DeviceTemplate t;
    read_head(lines[at].substr(1), &t);
    at++;
    t.spec = block(lines, &at);
    // The line before at is empty only when the element block ended on one. After a stop at "!" it
    // is an element line or the head, and the model stays empty.
    if (at < lines.size() && lines[at - 1].empty()) t.model = block(lines, &at);
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace vyrspice
