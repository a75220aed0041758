#include "converters/vyrtopcb/package_db.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "converters/vyrtopcb/pcb_messages.h"

namespace pcb {

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
    out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

bool starts_with_nocase(const std::string& line, const std::string& prefix) {
  return line.size() >= prefix.size() &&
         strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

std::vector<Format> read_formats(const std::string& text) {
  std::vector<Format> out;
  for (const std::string& line : split_lines(text)) {
    if (!line.empty() && line[0] == '%') break;
    if (line.empty() || line[0] == '*' || line.size() > 79) continue;
    std::vector<std::string> f = split(line, ',');
    if (f.size() < 4) continue;
    char* end = nullptr;
    const long writer = std::strtol(f[3].c_str(), &end, 10);
    if (end == f[3].c_str()) continue;
    Format fm{f[0].substr(0, 19), f[1].substr(0, 255), f[2].substr(0, 39), int(writer), ""};
    if (f.size() > 4) fm.second_extension = f[4].substr(0, 3);
    out.push_back(fm);
  }
  return out;
}

int wildcard_match(const char* p, const char* t) {
  while (*p) {
    if (*p == '?') {
      if (!*t) return 1;
      p++, t++;
    } else if (*p == '*') {
      while (*p == '*' || *p == '?') p++;
      if (!*p) return 0;
      const size_t len = std::strcspn(p, "*?");
      const std::string literal(p, len);
      const char* last = nullptr;
      for (const char* at = std::strstr(t, literal.c_str()); at;
           at = std::strstr(at + 1, literal.c_str()))
        last = at;
      if (!last) return 1;
      t = last + len;
      p += len;
    } else {
      if (*p != *t) return 1;
      p++, t++;
    }
  }
  return *t ? 1 : 0;
}

std::string format_number(double v) {
  if (v == 0) return "0";
  std::string sign;
  if (v < 0) sign = "-", v = -v;
  double scaled = v;
  int e = 0;
  while (scaled >= 1000 && e < 100) scaled /= 1000, e += 3;
  while (scaled < 1 && e > -100) scaled *= 1000, e -= 3;
  static const struct {
    int e;
    const char* suffix;
  } suffixes[] = {{-15, "f"}, {-12, "p"}, {-9, "n"},  {-6, "u"}, {-3, "m"},
                  {0, ""},    {3, "K"},   {6, "MEG"}, {9, "G"},  {12, "T"}};
  char buf[64];
  for (const auto& s : suffixes)
    if (s.e == e) {
      std::snprintf(buf, sizeof buf, "%lg%s", scaled, s.suffix);
      return sign + buf;
    }
  std::snprintf(buf, sizeof buf, "%le", v);
  return sign + buf;
}

bool expand_value(CircuitView& view, Handle component, const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '#') {
      out->push_back(text[i]);
      continue;
    }
    const char c = i + 1 < text.size() ? text[i + 1] : 0;
    if (c >= '0' && c <= '9') {
      size_t j = i + 1;
      int k = 0;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') k = k * 10 + (text[j++] - '0');
      *out += format_number(view.param(component, k));
      i = j - 1;
    } else if (c == 'l' || c == 'L') {
      *out += view.label(component);
      i++;
    } else if (c == 'm' || c == 'M') {
      const std::string m = view.model(component);
      const size_t colon = m.find(':');
      *out += colon == std::string::npos ? m : m.substr(colon + 1);
      i++;
    } else {
      return false;
    }
  }
  return true;
}

void PackageDb::load(const std::string& text) {
  lines_.clear();
  for (const std::string& line : split_lines(text)) {
    if (starts_with_nocase(line, ":EOF")) break;
    if (!line.empty() && line[0] == '*') continue;
    lines_.push_back(line);
  }
}

bool PackageDb::find(int kind, const std::string& type, const std::string& model, int format,
                     std::string* body, std::string* value_template) const {
  // The three-terminal op-amp shares the five-terminal one's entries, on
  // the second line of each format's pair.
  const int search_kind = kind == kKindOpAmp3 ? kKindOpAmp5 : kind;
  const bool paired = search_kind == kKindOpAmp5;
  const size_t line_no = size_t(paired ? 2 * format + (kind == kKindOpAmp3 ? 1 : 0) : format);
  const std::string patterns[] = {":[" + std::to_string(search_kind) + "](" + type + ")",
                                  ":(" + type + ")", ":[" + std::to_string(search_kind) + "]"};
  for (size_t i = 0; i < lines_.size(); i++) {
    const std::string& line = lines_[i];
    if (line.empty() || line[0] != ':') continue;
    size_t used = 0;
    for (const std::string& p : patterns) {
      // A kind alone must not take the lines that also name a type.
      if (starts_with_nocase(line, p) &&
          (line.size() == p.size() || line[p.size()] == ' ' || line[p.size()] == '\t')) {
        used = p.size();
        break;
      }
    }
    if (!used) continue;
    std::istringstream rest(line.substr(used));
    std::string model_pattern, value;
    rest >> model_pattern >> value;
    if (!model.empty() && wildcard_match(model_pattern.c_str(), model.c_str()) != 0) continue;
    // The body lines up to the next header.
    size_t n = 0;
    for (size_t j = i + 1; j < lines_.size() && !(lines_[j].size() && lines_[j][0] == ':'); j++) {
      if (lines_[j].find_first_not_of(" \t") == std::string::npos) continue;
      if (n++ == line_no) {
        *body = lines_[j];
        *value_template = value;
        return true;
      }
    }
    return false;
  }
  return false;
}

namespace {

// The parenthesised groups after the body line's fixed fields.
bool read_groups(const std::string& text, std::vector<std::string>* groups) {
  size_t i = 0;
  while ((i = text.find_first_not_of(" \t", i)) != std::string::npos) {
    if (text[i] != '(') return false;
    const size_t close = text.find(')', i);
    if (close == std::string::npos) return false;
    groups->push_back(text.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  return true;
}

}  // namespace

bool read_body_line(CircuitView& view, Handle component, const std::string& line, Package* package,
                    int* message) {
  char prefix[64], footprint[256];
  int pins = 0, gates = 0, per_gate = 0, used = 0;
  *message = MSG_BODY_LINE;
  if (std::sscanf(line.c_str(), "%63s %255s %d %d*%d%n", prefix, footprint, &pins, &gates,
                  &per_gate, &used) != 5 ||
      pins <= 0 || gates <= 0 || per_gate <= 0 || pins < gates * per_gate)
    return false;
  std::vector<std::string> groups;
  if (!read_groups(line.substr(size_t(used)), &groups) || groups.size() < size_t(gates))
    return false;
  package->prefix = std::string(prefix).substr(0, 31);
  if (!expand_value(view, component, footprint, &package->footprint)) {
    *message = MSG_FOOTPRINT;
    return false;
  }
  package->footprint = package->footprint.substr(0, 31);
  package->pins.assign(size_t(pins), PackagePin{});
  size_t next = 0;
  for (int g = 0; g < gates; g++) {
    std::istringstream in(groups[size_t(g)]);
    int position = 0;
    for (std::string word; in >> word; position++) {
      if (word == "_DUMMY_") continue;
      for (const std::string& pad : split(word, '&')) {
        if (next >= package->pins.size()) {
          *message = MSG_TOO_MANY_PINS;
          return false;
        }
        PackagePin& p = package->pins[next++];
        p.pad = pad.substr(0, 9);
        p.state = PIN_GATE;
        p.gate = gates - 1 - g;
        p.position = position;
      }
    }
    if (position != per_gate) {
      *message = MSG_GATE_LIST;
      return false;
    }
  }
  for (size_t g = size_t(gates); g < groups.size(); g++) {
    char pad[64];
    double volts = 0;
    if (std::sscanf(groups[g].c_str(), "%63s %lf", pad, &volts) != 2) {
      *message = MSG_POWER_PIN;
      return false;
    }
    if (next >= package->pins.size()) {
      *message = MSG_TOO_MANY_PINS;
      return false;
    }
    PackagePin& p = package->pins[next++];
    p.pad = std::string(pad).substr(0, 9);
    p.state = PIN_POWER;
    p.volts = volts;
  }
  package->gates_left = gates;
  return true;
}

}  // namespace pcb
