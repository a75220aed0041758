// The chip compiler's reader of chip sources, its table builder and its
// symbol maker.
#include "tools/chipc/chipc.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <tuple>

#include "tools/partpics/partpics.h"

namespace {

// Expression nodes: a name (variable id), a constant, or an operator.
struct Node {
  char op;  // 'v' variable, 'c' constant, '~', '&', '^', '|'
  // Indexes rather than pointers, so they stay valid when the node vector grows. '~' uses only a;
  // names and constants use neither.
  int a = -1, b = -1;  // operands (node indexes)
  int var = 0;  // 'v': id; 'c': the value
};

// Variable ids: input i is i; state bit k of the clock given j-th is
// kStateBase + 64 * j + k.
constexpr int kStateBase = 1000;

// An expression tree kept flat in one vector. Operands are added before their operator, so an
// operator's indexes point at earlier nodes.
struct Expr {
  std::vector<Node> nodes;
  int root = -1;
  bool eval(const std::map<int, bool>& values) const { return at(root, values); }
  bool at(int n, const std::map<int, bool>& values) const {
    const Node& x = nodes[size_t(n)];
    switch (x.op) {
      // Throws if the id is missing, so the caller must supply a value for each name in the tree;
      // build_table gathers them with vars() first.
      case 'v': return values.at(x.var);
      case 'c': return x.var != 0;
      case '~': return !at(x.a, values);
      case '&': return at(x.a, values) && at(x.b, values);
      case '^': return at(x.a, values) != at(x.b, values);
      default: return at(x.a, values) || at(x.b, values);
    }
  }
  // Appends only ids not yet in the list, so calling it for several equations on one list gives
  // their union.
  void vars(std::vector<int>* out) const {
    for (const Node& x : nodes)
      if (x.op == 'v' && std::find(out->begin(), out->end(), x.var) == out->end())
        out->push_back(x.var);
  }
};

struct Equation {
  // A state bit counts within its own clock, not across the chip.
  int target;  // state bit or output index
  Expr expr;
};

struct ClockSource {
  // pin is the index in the chip's input list, not the package pin number; edge is 1 for rising
  // and -1 for falling.
  int pin, edge;
  std::vector<std::string> states;
  std::vector<Equation> edge_eqs, always_eqs;
};

struct Terminal {
  std::string name;
  int pin = 0;
};

// What has been read of one chip between "chip" and "end". The expression parser looks names up in
// it while it is still being filled, so a name must be declared before the equation that uses it.
struct Source {
  std::string name, title;
  std::map<std::string, std::string> lets;  // named sub-expressions
  int package = 0;
  bool builtin = false;
  std::vector<Terminal> inputs, outputs, others;
  std::vector<ClockSource> clocks;
  std::vector<Equation> outs;
};

bool is_name_char(char c) { return std::isalnum(uint8_t(c)) || c == '_' || c == '\''; }

// A recursive-descent parser over one expression text.
class ExprParser {
 public:
  ExprParser(const std::string& text, const Source& chip, int clock, Expr* out, int depth = 0)
      : s_(text), chip_(chip), clock_(clock), out_(out), depth_(depth) {}
  bool parse(std::string* error) {
    // The descent stops quietly at a character it cannot use, so the position has to be checked
    // too: "a b" yields a valid root for a but leaves b unread and is refused.
    out_->root = binary(0);
    skip();
    if (out_->root < 0 || pos_ != s_.size()) {
      *error = why_.empty() ? "bad expression" : why_;
      return false;
    }
    return true;
  }

 private:
  // The index is the binding level, loosest first: a | b & c parses as a | (b & c). Level 3 in
  // binary() means past the last operator, so adding one changes that number as well.
  static constexpr char kOps[] = "|^&";
  void skip() {
    while (pos_ < s_.size() && std::isspace(uint8_t(s_[pos_]))) ++pos_;
  }
  int add(Node n) {
    out_->nodes.push_back(n);
    return int(out_->nodes.size()) - 1;
  }
  int binary(int level) {
    if (level == 3) return unary();
    int left = binary(level + 1);
    // Looping here, with only the right operand going one level deeper, groups equal operators
    // from the left: a ^ b ^ c becomes (a ^ b) ^ c.
    while (left >= 0) {
      skip();
      if (pos_ >= s_.size() || s_[pos_] != kOps[level]) break;
      ++pos_;
      int right = binary(level + 1);
      if (right < 0) return -1;
      left = add(Node{kOps[level], left, right});
    }
    return left;
  }
  int unary() {
    skip();
    if (pos_ >= s_.size()) return -1;
    if (s_[pos_] == '~') {
      ++pos_;
      int a = unary();
      return a < 0 ? -1 : add(Node{'~', a});
    }
    if (s_[pos_] == '(') {
      ++pos_;
      int a = binary(0);
      skip();
      if (a < 0 || pos_ >= s_.size() || s_[pos_] != ')') return -1;
      ++pos_;
      return a;
    }
    size_t start = pos_;
    while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
    // A stray character such as ')' gives an empty word here, which ends as an unknown name.
    const std::string word = s_.substr(start, pos_ - start);
    if (word == "0" || word == "1") return add(Node{'c', -1, -1, word == "1"});
    // Constants come first, then lets, then inputs and states, so a let hides an input or state
    // bit of the same name.
    if (auto let = chip_.lets.find(word); let != chip_.lets.end()) {
      // Parsed in place: the name stands for its expression.
      // A name that stands for itself would never end.
      if (depth_ > 16) {
        // The limit is on nesting, not a real cycle test: a chain of 17 lets still parses, an 18th
        // gets this message even if it is not circular.
        why_ = "'" + word + "' is defined by itself";
        return -1;
      }
      // The sub-parser must use up the whole text, so a let acts as if in brackets: with x = a |
      // b, x & c means (a | b) & c. It adds to the same node list, so its root index is valid
      // here, and the outer parse sets the final root afterwards.
      ExprParser sub(let->second, chip_, clock_, out_, depth_ + 1);
      if (!sub.parse(&why_)) return -1;
      return out_->root;
    }
    const int id = lookup(word);
    if (id < 0) {
      why_ = "unknown name '" + word + "'";
      return -1;
    }
    return add(Node{'v', -1, -1, id});
  }
  // Gives the variable id or -1. With clock_ at -1, as for "out" equations, the state bits of all
  // clocks are searched and the first match in source order wins.
  int lookup(const std::string& word) const {
    for (size_t i = 0; i < chip_.inputs.size(); ++i)
      if (chip_.inputs[i].name == word) return int(i);
    for (size_t j = 0; j < chip_.clocks.size(); ++j) {
      // A clock's own tables see only its own state bits.
      if (clock_ >= 0 && int(j) != clock_) continue;
      const auto& st = chip_.clocks[j].states;
      for (size_t k = 0; k < st.size(); ++k)
        if (st[k] == word) return kStateBase + 64 * int(j) + int(k);
    }
    return -1;
  }

  // A copy, because the caller passes a temporary substring that is gone before parse() runs.
  // chip_ is only a reference and must outlive the parser.
  const std::string s_;
  const Source& chip_;
  int clock_;
  Expr* out_;
  int depth_;
  size_t pos_ = 0;
  std::string why_;
};

// A row during merging: compared bits (inputs 0-31, states 32-63), values.
struct WideRow {
  uint64_t cmask, value;
  std::vector<uint8_t> codes;
};

// Joins pairs of rows that have the same codes and differ in a single compared bit, dropping that
// bit from the comparison, and sweeps all bits until nothing joins. For a & b the four rows become
// three: b = 0 gives 0 whatever a is, while a = 0, b = 1 and a = 1, b = 1 stay apart because their
// codes differ.
void merge_rows(std::vector<WideRow>* rows) {
  for (bool changed = true; changed;) {
    changed = false;
    for (int b = 0; b < 64; ++b) {
      const uint64_t bit = uint64_t(1) << b;
      std::map<std::tuple<uint64_t, uint64_t, std::vector<uint8_t>>, std::pair<int, int>> pairs;
      for (size_t i = 0; i < rows->size(); ++i) {
        const WideRow& r = (*rows)[i];
        if (!(r.cmask & bit)) continue;
        // The key leaves out the bit under test, so the two halves of a pair meet in one entry:
        // first holds the row with the bit clear, second the one with it set.
        auto& p = pairs[{r.cmask, r.value & ~bit, r.codes}];
        // A new map entry starts as {0, 0}, which would read as row 0 twice. A used entry cannot
        // look like that, since one row fills only one side.
        if (p.first == 0 && p.second == 0) p = {-1, -1};
        (r.value & bit ? p.second : p.first) = int(i);
      }
      std::vector<bool> gone(rows->size(), false);
      std::vector<WideRow> merged;
      for (const auto& [key, p] : pairs) {
        if (p.first < 0 || p.second < 0) continue;
        gone[size_t(p.first)] = gone[size_t(p.second)] = true;
        merged.push_back(WideRow{std::get<0>(key) & ~bit, std::get<1>(key), std::get<2>(key)});
      }
      // Rows are replaced only after the whole pass over this bit, because pairs holds indexes
      // into the old list.
      if (merged.empty()) continue;
      changed = true;
      std::vector<WideRow> kept;
      for (size_t i = 0; i < rows->size(); ++i)
        if (!gone[i]) kept.push_back((*rows)[i]);
      kept.insert(kept.end(), merged.begin(), merged.end());
      *rows = std::move(kept);
    }
  }
}

// The table of a set of equations: targets without one keep their default
// code. state_pos maps a state variable id to its bit in the row's state.
bool build_table(const std::vector<Equation>& eqs, int targets,
                 const std::vector<uint8_t>& defaults, int (*state_pos)(const Source&, int),
                 const Source& chip, std::vector<ChipRow>* out, std::string* error) {
  // One list for the whole set: each row gives the codes of all targets at once, so it must cover
  // the names of all the equations.
  std::vector<int> vars;
  for (const Equation& e : eqs) e.expr.vars(&vars);
  // The table starts with a row for each combination, so 16 names already mean 65536 rows before
  // merging.
  if (vars.size() > 16) {
    *error = "an equation set uses more than 16 names";
    return false;
  }
  std::vector<WideRow> rows;
  // Bit v of m is the value of vars[v]. With no names there is still one pass, giving a single row
  // that compares nothing and so always applies.
  for (uint32_t m = 0; m < (uint32_t(1) << vars.size()); ++m) {
    std::map<int, bool> values;
    WideRow r{0, 0, defaults};
    for (size_t v = 0; v < vars.size(); ++v) {
      const bool on = (m >> v) & 1;
      values[vars[v]] = on;
      const int id = vars[v];
      // Inputs take the low half of the word and states the high half: input 3 is bit 3, state
      // position 6 is bit 38.
      const uint64_t bit =
          id < kStateBase ? uint64_t(1) << id : uint64_t(1) << (32 + state_pos(chip, id));
      r.cmask |= bit;
      if (on) r.value |= bit;
    }
    // Equations are applied in source order, so a second one for the same target replaces the
    // first.
    for (const Equation& e : eqs) r.codes[size_t(e.target)] = e.expr.eval(values) ? 1 : 0;
    rows.push_back(std::move(r));
  }
  merge_rows(&rows);
  for (const WideRow& w : rows) {
    ChipRow r;
    // The masks are inverted: a set bit in the written row marks a position that is not compared.
    // The casts split the word back into inputs and states.
    r.in_mask = ~uint32_t(w.cmask);
    r.in_value = uint32_t(w.value);
    r.st_mask = ~uint32_t(w.cmask >> 32);
    r.st_value = uint32_t(w.value >> 32);
    r.codes = w.codes;
    (void)targets;
    out->push_back(std::move(r));
  }
  return true;
}

// Undoes the id numbering within a clock: clock 1, bit 2 has id 1000 + 64 + 2 = 1066, and 66 % 64
// gives 2.
int own_state_pos(const Source&, int id) { return (id - kStateBase) % 64; }

// Packs the state bits of all clocks together in source order. If clock 0 has 4 bits, id 1066
// (clock 1, bit 2) lands at 4 + 2 = 6.
int combined_state_pos(const Source& chip, int id) {
  const int j = (id - kStateBase) / 64, k = (id - kStateBase) % 64;
  int offset = 0;
  for (int i = 0; i < j; ++i) offset += int(chip.clocks[size_t(i)].states.size());
  return offset + k;
}

// A picture of w x h with a box from x0 to x1 and the terminals' leads.
ToolPicture symbol_picture(int w, int h, int x0, int x1, const std::vector<PartTerm>& terms) {
  ToolPicture p = tool_picture(w, h, 0);
  for (int x = x0; x <= x1; ++x) {
    p.set(x, 0, 1);
    p.set(x, h - 1, 1);
  }
  for (int y = 0; y < h; ++y) {
    p.set(x0, y, 1);
    p.set(x1, y, 1);
  }
  for (const PartTerm& t : terms) {
    if (t.side == 4)
      for (int x = 0; x < x0; ++x) p.set(x, t.y, 1);
    else if (t.side == 1)
      for (int x = x1; x < w; ++x) p.set(x, t.y, 1);
    else
      for (int y = 0; y < 4; ++y) p.set(t.x, y, 1);
  }
  return p;
}

std::vector<uint8_t> make_symbol(const Source& chip) {
  // Terminals go in as inputs, outputs, then others, and that order is kept in the symbol's
  // terminal list unless the chip is builtin.
  std::vector<Terminal> all = chip.inputs;
  all.insert(all.end(), chip.outputs.begin(), chip.outputs.end());
  all.insert(all.end(), chip.others.begin(), chip.others.end());
  // A chip written as code maps its terminals from pin order itself.
  if (chip.builtin)
    std::stable_sort(all.begin(), all.end(),
                     [](const Terminal& a, const Terminal& b) { return a.pin < b.pin; });
  std::vector<PartTerm> terms;
  int w = 48, h = 24;
  if (chip.package > 0) {
    // Pins run along the left side with falling y, then along the right with rising y. For 14
    // pins, h is 70: pin 1 is at y 65, pin 7 at 5, pin 8 at 5 and pin 14 at 65.
    const int half = chip.package / 2;
    h = half * 10;
    for (const Terminal& t : all) {
      if (t.pin <= half) terms.push_back(PartTerm{0, h - 5 - (t.pin - 1) * 10, 4});
      else terms.push_back(PartTerm{w - 1, 5 + (t.pin - half - 1) * 10, 1});
    }
  } else {
    // Without a package the longer of the two lists sets the height, at 10 per terminal and at
    // least 20. Inputs go left, outputs right and the others along the edge at y = 0.
    const int rows = int(std::max({chip.inputs.size(), chip.outputs.size(), size_t(1)}));
    h = std::max(rows * 10, 20);
    for (size_t i = 0; i < chip.inputs.size(); ++i)
      terms.push_back(PartTerm{0, h - 5 - int(i) * 10, 4});
    for (size_t k = 0; k < chip.outputs.size(); ++k)
      terms.push_back(PartTerm{w - 1, h - 5 - int(k) * 10, 1});
    for (size_t o = 0; o < chip.others.size(); ++o)
      terms.push_back(PartTerm{12 + 6 * int(o), 0, 8});
  }
  const bool rotations[4] = {true, true, true, true};
  std::vector<uint8_t> out;
  partpics_write_kind(&out, symbol_picture(w, h, 8, w - 9, terms), terms, rotations);
  return out;
}

// The false it returns becomes the 0 that chipc_compile promises on failure.
bool fail(std::string* error, int line, const std::string& why) {
  *error = "line " + std::to_string(line) + ": " + why;
  return false;
}

int index_of(const std::vector<Terminal>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return int(i);
  return -1;
}

// Turns a fully read chip into its definition, symbol and file bytes. Errors carry no line number;
// the caller adds that of the "end" line.
bool finish(const Source& s, CompiledChip* out, std::string* error) {
  ChipDef& d = out->def;
  d.name = s.name;
  d.inputs = int(s.inputs.size());
  d.outputs = int(s.outputs.size());
  out->title = s.title;
  out->builtin = s.builtin;
  out->symbol = make_symbol(s);
  // A builtin chip gets its name, counts, title and symbol only. Its equations were parsed, so
  // mistakes in them are still reported, but no tables or chp bytes are made from them.
  if (s.builtin) return true;
  d.has_clocks = !s.clocks.empty();
  for (size_t j = 0; j < s.clocks.size(); ++j) {
    const ClockSource& c = s.clocks[j];
    ChipClock k;
    k.pin = c.pin;
    k.edge = c.edge;
    k.bits = int(c.states.size());
    std::vector<uint8_t> keep;
    // State bits without an equation get 128 + b, which stays distinct from the 0 or 1 an equation
    // produces.
    for (int b = 0; b < k.bits; ++b) keep.push_back(uint8_t(128 + b));
    // Built even with no edge equations, which leaves one row with all bits at their default
    // codes. table1 is filled only when there are "always" equations.
    if (!build_table(c.edge_eqs, k.bits, keep, own_state_pos, s, &k.table0, error)) return false;
    if (!c.always_eqs.empty() &&
        !build_table(c.always_eqs, k.bits, keep, own_state_pos, s, &k.table1, error))
      return false;
    d.clocks.insert(d.clocks.begin(), std::move(k));  // newest first
  }
  // An output without an equation gets code 0. These equations may use states of several clocks,
  // hence the combined positions.
  if (!build_table(s.outs, d.outputs, std::vector<uint8_t>(size_t(d.outputs), 0),
                   combined_state_pos, s, &d.rows, error))
    return false;
  out->chp = chp_write(d, s.name + ": " + s.title + "\r\n");
  return true;
}

}  // namespace

// Reads the source line by line into cur and compiles it at "end". Finished chips are appended to
// out, which is not cleared here, so chips from before a failing one remain in it.
int chipc_compile(const std::string& source, std::vector<CompiledChip>* out, std::string* error) {
  std::istringstream in(source);
  std::string line;
  int n = 0;
  Source cur;
  bool open = false;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t hash = line.find('#');
    // A '#' starts a comment anywhere in the line, so a title cannot contain one.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "chip") {
      if (open) return fail(error, n, "chip inside a chip");
      cur = Source{};
      if (!(words >> cur.name) || cur.name.size() > CHP_NAME_SIZE)
        return fail(error, n, "chip needs a name of at most 20 characters");
      open = true;
      continue;
    }
    if (!open) return fail(error, n, "'" + word + "' outside a chip");
    std::string rest;
    std::getline(words, rest);
    // With nothing but blanks after the word, the search returns npos and the whole string is
    // erased, leaving an empty rest.
    rest.erase(0, rest.find_first_not_of(" \t"));
    std::istringstream args(rest);
    if (word == "end") {
      // Plain "pin" terminals are not counted, as they do not appear in the tables.
      if (cur.inputs.size() + cur.outputs.size() > size_t(CHP_MAXMAP))
        return fail(error, n, "more than 32 inputs and outputs");
      CompiledChip c;
      std::string why;
      if (!finish(cur, &c, &why)) return fail(error, n, why);
      out->push_back(std::move(c));
      open = false;
    } else if (word == "title") {
      cur.title = rest;
    } else if (word == "package") {
      if (!(args >> cur.package) || cur.package < 2 || cur.package % 2 || cur.package > 48)
        return fail(error, n, "package needs an even pin count");
    } else if (word == "builtin") {
      cur.builtin = true;
    } else if (word == "input" || word == "output" || word == "pin") {
      Terminal t;
      if (!(args >> t.name)) return fail(error, n, word + " needs a name");
      // Pin numbers are read only once a package is known, so "package" has to come before the
      // terminals; those read earlier keep pin 0.
      if (cur.package && (!(args >> t.pin) || t.pin < 1 || t.pin > cur.package))
        return fail(error, n, "a pin number of the package is needed");
      auto& list = word == "input" ? cur.inputs : word == "output" ? cur.outputs : cur.others;
      list.push_back(t);
    } else if (word == "clock") {
      ClockSource c;
      std::string pin, edge, st;
      if (!(args >> pin >> edge) || (edge != "rising" && edge != "falling"))
        return fail(error, n, "clock needs an input and rising or falling");
      // The input must already be declared, and its index is what gets stored, so the order of the
      // input lines matters to the compiled clock.
      c.pin = index_of(cur.inputs, pin);
      if (c.pin < 0) return fail(error, n, "the clock is not an input");
      c.edge = edge == "rising" ? 1 : -1;
      while (args >> st) c.states.push_back(st);
      if (c.states.empty()) return fail(error, n, "a clock needs state bits");
      cur.clocks.push_back(std::move(c));
    } else if (word == "let") {
      const size_t eq = rest.find('=');
      std::istringstream lhs(rest.substr(0, eq == std::string::npos ? 0 : eq));
      std::string name;
      if (eq == std::string::npos || !(lhs >> name)) return fail(error, n, "let needs NAME = EXPR");
      // Stored as raw text and parsed at each use. A mistake in it shows up only at the equation
      // using it, and redefining a name affects later equations only.
      cur.lets[name] = rest.substr(eq + 1);
    } else if (word == "edge" || word == "always" || word == "out") {
      const size_t eq = rest.find('=');
      if (eq == std::string::npos) return fail(error, n, word + " needs NAME = EXPR");
      std::istringstream lhs(rest.substr(0, eq));
      std::string target;
      lhs >> target;
      Equation e{-1, {}};
      int clock = -1;
      if (word == "out") {
        e.target = index_of(cur.outputs, target);
      } else {
        // Stops at the first clock that has the bit, so a state name repeated in a later clock
        // cannot be reached as a target.
        for (size_t j = 0; j < cur.clocks.size() && e.target < 0; ++j) {
          const auto& st = cur.clocks[j].states;
          auto at = std::find(st.begin(), st.end(), target);
          if (at != st.end()) {
            e.target = int(at - st.begin());
            clock = int(j);
          }
        }
      }
      if (e.target < 0) return fail(error, n, "unknown target '" + target + "'");
      std::string why;
      // For "edge" and "always", clock limits the expression to that clock's own state bits; for
      // "out" it is still -1 and all of them are visible.
      ExprParser p(rest.substr(eq + 1), cur, clock, &e.expr);
      if (!p.parse(&why)) return fail(error, n, why);
      if (word == "out") cur.outs.push_back(std::move(e));
      else if (word == "edge") cur.clocks[size_t(clock)].edge_eqs.push_back(std::move(e));
      else cur.clocks[size_t(clock)].always_eqs.push_back(std::move(e));
    } else {
      return fail(error, n, "unknown word '" + word + "'");
    }
  }
  if (open) return fail(error, n, "the last chip has no end");
  return 1;
}
