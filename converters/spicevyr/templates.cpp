// The template file reader, the pattern compiler and the matcher.
#include "converters/spicevyr/templates.h"

#include <cstdlib>

#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/spice_text.h"

namespace spice {

namespace {

constexpr size_t kMaxHeader = 2047;
constexpr size_t kMaxBody = 2045;
// Steps one element line may take through the graph: groups that can loop
// without taking a token, and nested groups that backtrack, stop here.
constexpr long kMatchBudget = 200000;
// Nesting of the walk: one level per token taken (a statement has at most
// 1024, a .MODEL statement as many), and a few for groups.
constexpr int kMaxMatchDepth = 4000;

// Reads a decimal number at s[i]; false when there is no digit.
bool read_int(std::string_view s, size_t& i, int& out) {
  size_t start = i;
  long v = 0;
  while (i < s.size() && is_digit(s[i]) && v < 100000000) v = v * 10 + (s[i++] - '0');
  if (i == start) return false;
  out = (int)v;
  return true;
}

}  // namespace

Templates::Node* Templates::make(std::string text) {
  nodes_.push_back(std::make_unique<Node>());
  nodes_.back()->text = std::move(text);
  return nodes_.back().get();
}

namespace {

template <typename Seq>
void append(Seq& a, Seq b) {
  if (!b.first) return;
  if (!a.first) {
    a = std::move(b);
    return;
  }
  for (auto* tail : a.tails) *tail = b.first;
  a.tails = std::move(b.tails);
}

}  // namespace

// Items up to the end, or inside a group up to its "|" or ")". false when a
// group is not closed.
bool Templates::compile(const Tokens& pattern, size_t& pos, bool in_group, Seq& out) {
  while (pos < pattern.size()) {
    const std::string& t = pattern[pos];
    if (in_group && (t == "|" || t == ")")) return true;
    if (t != "(") {
      Node* n = make(t);
      append(out, Seq{n, {&n->child}});
      pos++;
      continue;
    }
    pos++;
    std::vector<Seq> alts;
    bool first = true;
    while (true) {
      Seq alt;
      if (first && pos < pattern.size() && pattern[pos] == "|") {
        // A bar straight after "(" is a token of the first alternative.
        Node* n = make("|");
        alt = Seq{n, {&n->child}};
        pos++;
      }
      first = false;
      if (!compile(pattern, pos, true, alt)) return false;
      if (pos >= pattern.size()) return false;
      if (alt.first) alts.push_back(std::move(alt));
      if (pattern[pos++] == ")") break;
    }
    if (alts.empty()) continue;  // an empty group stands for nothing
    Node* branch = make("");
    branch->branch = true;
    for (Seq& a : alts) {
      if (a.first->branch) {
        // An alternative that begins with a group: its entry's next link
        // is taken, so a node that takes no token stands in front.
        Node* pass = make("");
        pass->pass = true;
        pass->child = a.first;
        a.first = pass;
      }
      for (Node** tail : a.tails) *tail = branch;
    }
    branch->next = alts[0].first;
    for (size_t i = 0; i + 1 < alts.size(); i++) alts[i].first->next = alts[i + 1].first;
    append(out, Seq{branch, {&alts.back().first->next}});
  }
  return true;
}

void Templates::add_template(const Tokens& pattern) {
  size_t pos = 0;
  Seq seq;
  // A group left open cuts the pattern before its type: it can never match.
  if (!compile(pattern, pos, false, seq) || !seq.first) return;
  if (seq.first->branch) return;  // no head to test the element name with
  heads_.push_back(seq.first);
}

void Templates::load(std::string_view data, const MessageText& messages) {
  nodes_.clear();
  heads_.clear();
  size_t i = 0;
  auto read_line = [&](std::string& line) {
    line.clear();
    while (i < data.size() && data[i] != '\n' && data[i] != '\r') {
      if (line.size() < kMaxHeader) line.push_back(data[i]);
      i++;
    }
    if (i < data.size()) {
      char c = data[i++];
      // CR LF or LF CR: one line end.
      if (i < data.size() && (data[i] == '\n' || data[i] == '\r') && data[i] != c) i++;
    }
  };
  std::string line;
  while (i < data.size()) {
    read_line(line);
    if (line.empty() || line[0] != '!') continue;
    if (line.compare(1, 17, "EOF_TEMPLATE_FILE") == 0) return;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    std::string type = line.substr(1);
    if (!type.empty() && is_digit(type[0])) {
      size_t p = 0;
      int n = 0;
      if (read_int(type, p, n) && p == type.size()) type = messages(n);
    }
    std::string body;
    bool too_long = false;
    while (i < data.size() && data[i] != '!') {
      char c = data[i++];
      bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=';
      if (space) {
        if (!body.empty() && body.back() != ' ') body.push_back(' ');
      } else if (c == '(' || c == ')' || c == '|') {
        if (!body.empty() && body.back() != ' ') body.push_back(' ');
        body.push_back(c);
        body.push_back(' ');
      } else {
        body.push_back(c);
      }
      if (body.size() >= kMaxBody) {
        too_long = true;
        break;
      }
    }
    if (too_long) return;  // the templates read so far stay
    Tokens pattern = tokenize(body, " ");
    pattern.push_back("%t=" + type);
    add_template(pattern);
  }
}

class Matcher {
 public:
  Matcher(const std::vector<Tokens>& models, const Definitions& defs, const MessageText& messages,
          MessageLog& log, PartRecord& record)
      : models_(models), defs_(defs), messages_(messages), log_(log), rec_(record) {}

  bool list(const Templates::Node* n, const Tokens& in, size_t pos);
  bool type_by_message = false;

 private:
  bool token(const std::string& p, std::string_view t, bool eol);
  bool code(std::string_view p, size_t& i, std::string_view t, size_t& j, bool eol, bool& done);
  bool malformed() {
    log_.report(MSG_TEMPLATE_CODE, current_);
    return false;
  }

  const std::vector<Tokens>& models_;
  const Definitions& defs_;
  const MessageText& messages_;
  MessageLog& log_;
  PartRecord& rec_;
  long budget_ = kMatchBudget;
  int depth_ = 0;
  std::string current_;
};

bool Matcher::list(const Templates::Node* n, const Tokens& in, size_t pos) {
  if (!n) return true;
  if (depth_ >= kMaxMatchDepth) return false;
  struct Deeper {
    int& d;
    explicit Deeper(int& depth) : d(depth) { d++; }
    ~Deeper() { d--; }
  } deeper(depth_);
  for (const Templates::Node* a = n; a; a = a->next) {
    if (--budget_ < 0) return false;
    if (a->branch) continue;
    if (a->pass) {
      if (list(a->child, in, pos)) return true;
      continue;
    }
    if (iequal(a->text, "<scan>")) {
      for (const Tokens& m : models_)
        if (list(a->child, m, 0)) return true;
      continue;
    }
    bool eol = pos >= in.size();
    if (token(a->text, eol ? std::string_view() : std::string_view(in[pos]), eol) &&
        list(a->child, in, eol ? pos : pos + 1))
      return true;
  }
  return false;
}

bool Matcher::token(const std::string& p, std::string_view t, bool eol) {
  if (p.empty()) return false;
  if (eol && !(istarts(p, "%t") || istarts(p, "%n"))) return false;
  current_ = p;
  size_t i = 0, j = 0;
  while (i < p.size()) {
    char c = p[i];
    if (c == '%' || c == '@' || c == '#' ||
        (c == '<' && istarts(std::string_view(p).substr(i), "<%m>"))) {
      bool done = false;
      if (!code(p, i, t, j, eol, done)) return false;
      if (done) return true;
      continue;
    }
    if (j >= t.size() || upper(c) != upper(t[j])) return false;
    i++;
    j++;
  }
  return j == t.size();
}

// One code at p[i], acting on the input from t[j]. done: the token matched
// (the code took the rest of it); otherwise matching goes on at i and j.
bool Matcher::code(std::string_view p, size_t& i, std::string_view t, size_t& j, bool eol,
                   bool& done) {
  std::string_view rest = j < t.size() ? t.substr(j) : std::string_view();
  done = true;
  if (p[i] == '<') {  // <%m>
    return !rec_.model.empty() && iequal(rest, rec_.model);
  }
  if (p[i] == '@') {
    size_t k = i + 1;
    int param = 0;
    if (!read_int(p, k, param)) return malformed();
    double scale = 1;
    if (k < p.size() && p[k] == '_') scale = read_number(p.substr(k + 1));
    rec_.set_value(param, scale * read_value(rest, defs_, log_));
    return true;
  }
  if (p[i] == '#') {
    size_t k = i + 1;
    char sign = 0;
    if (k < p.size() && (p[k] == '+' || p[k] == '-')) sign = p[k++];
    int param = 0;
    if (!read_int(p, k, param)) return malformed();
    if (!rest.empty() && is_letter(rest[0])) return false;
    double v = read_value(rest, defs_, log_);
    if (sign == '+') v = std::abs(v);
    if (sign == '-') v = -std::abs(v);
    rec_.set_value(param, v);
    return true;
  }
  // "%" codes.
  char c = i + 1 < p.size() ? upper(p[i + 1]) : '\0';
  switch (c) {
    case 'L': rec_.label = std::string(rest); return true;
    case 'M': rec_.model = std::string(rest); return true;
    case 'O': rec_.family = std::string(rest); return true;
    case 'T': {
      size_t eq = p.find('=', i);
      rec_.type = eq == std::string_view::npos ? std::string() : std::string(p.substr(eq + 1));
      return true;
    }
    case 'N': {
      size_t k = i + 3;
      int n = 0;
      if (k > p.size() || !read_int(p, k, n)) return malformed();
      std::string type = messages_(n);
      for (char& ch : type)
        if (ch == '.') ch = ' ';
      rec_.type = type;
      type_by_message = true;
      return true;
    }
    case 'C': {
      size_t k = i + 3;
      int a = 0, b = 0;
      if (k > p.size() || !read_int(p, k, a) || ++k > p.size() || !read_int(p, k, b))
        return malformed();
      if (eol) return false;
      rec_.control = std::string(rest);
      rec_.connect(a, "TODO");
      rec_.connect(b, "TODO");
      return true;
    }
    case 'J': return !eol;
    case '^': {
      int d = i + 2 < p.size() ? p[i + 2] - '0' : -1;
      if (d < 1 || d > 9 || i + 3 + (size_t)d > p.size()) return malformed();
      if (istarts(rest, p.substr(i + 3, (size_t)d))) return false;
      i += 3 + (size_t)d;
      done = false;
      return true;
    }
    default:
      if (is_digit(c)) {
        size_t k = i + 1;
        int terminal = 0;
        read_int(p, k, terminal);
        rec_.connect(terminal, std::string(rest));
        return true;
      }
      // Any one input character.
      if (j >= t.size()) return false;
      i += 2;
      j++;
      done = false;
      return true;
  }
}

bool Templates::match(const std::vector<Tokens>& models, const Tokens& tokens,
                      const Definitions& defs, const MessageText& messages, MessageLog& log,
                      PartRecord& record) const {
  if (tokens.empty()) return false;
  bool have_fallback = false;
  PartRecord fallback;
  for (const Node* head : heads_) {
    if (!istarts(tokens[0], head->text)) continue;
    PartRecord rec;
    Matcher m(models, defs, messages, log, rec);
    if (m.list(head->child, tokens, 0)) {
      record = std::move(rec);
      return true;
    }
    if (m.type_by_message && !have_fallback) {
      fallback = std::move(rec);
      have_fallback = true;
    }
  }
  if (!have_fallback) return false;
  record = std::move(fallback);
  return true;
}

}  // namespace spice
