// SPICE numbers and brace expressions.
//
// The expression language is kept as the target dialect has it ("^" is an
// exclusive choice, not a power; a sign only belongs to a number that
// begins with it), with one exception: inside braces a number in exponent
// form such as 1E-3 is one number, where a plain tokeniser would read
// "1E minus 3".
#include "converters/spicevyr/spice_value.h"

#include <charconv>
#include <cmath>

#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/spice_text.h"

namespace spice {

namespace {

struct Suffix {
  std::string_view text;
  double scale;
};
// Tried in this order: "MEG" and "MIL" before "M".
constexpr Suffix kSuffixes[] = {{"F", 1e-15},     {"P", 1e-12}, {"N", 1e-9}, {"U", 1e-6},
                                {"K", 1e3},       {"G", 1e9},   {"T", 1e12}, {"MEG", 1e6},
                                {"MIL", 2.54e-5}, {"M", 1e-3}};

// The length of the number at the start of s (sign, digits, point,
// exponent), 0 when there is none.
size_t number_length(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
  size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) i++, digits++;
  if (i < s.size() && s[i] == '.') {
    i++;
    while (i < s.size() && is_digit(s[i])) i++, digits++;
  }
  // A sign or a point alone is no number. Digits on both sides of the point are counted together,
  // so "5." and ".5" both pass.
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is read ahead with j and taken only once a digit is found: "1E-3" has length 4,
    // but "1E" and "1E+" have length 1 and leave the E to the caller.
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) j++;
    if (j < s.size() && is_digit(s[j])) {
      while (j < s.size() && is_digit(s[j])) j++;
      i = j;
    }
  }
  return i;
}

// Operators by code, with their precedence classes (1 binds tightest).
enum Op : int {
  OP_NONE = -1,
  OP_MUL,
  OP_DIV,
  OP_ADD,
  OP_SUB,
  OP_EQ,
  OP_NE,
  OP_LT,
  OP_GT,
  OP_LE,
  OP_GE,
  OP_XOR,
  OP_AND,
  OP_OR,
  OP_REJECTED,  // a lone "=" or "!"
};
// Indexed by operator code, so it must keep the order of Op. OP_REJECTED has no entry, and eval
// checks for it before looking here.
constexpr int kOpClass[] = {1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 5, 6, 7};

bool is_operator_char(char c) {
  return c == '*' || c == '/' || c == '+' || c == '-' || c == '=' || c == '!' || c == '<' ||
         c == '>' || c == '^' || c == '&' || c == '|';
}

// The kind decides how value_of reads the text. A K_CALL text runs from the name to its closing
// parenthesis, while a K_GROUP text leaves the parentheses out. Arguments of a call are also
// marked K_GROUP.
enum Kind { K_NUMBER = 1, K_NAME = 2, K_CALL = 3, K_GROUP = 4 };

struct Item {
  // A view into the scanned text, which must outlive the item.
  std::string_view text;
  int kind;
  // The operator that follows this item; OP_NONE marks the last one.
  int op = OP_NONE;
  // Set once value holds the result, so an operand is computed once however many passes look at
  // it.
  bool done = false;
  double value = 0;
};

// Levels of nested eval calls. This is what stops a parameter that refers to itself.
constexpr int kMaxDepth = 350;
// Calls with arguments that may be open at the same time; functions without arguments take no
// frame.
constexpr int kMaxFrames = 10;
// Also the size of the value array in call, which must check the count before filling it.
constexpr int kMaxArgs = 10;
// Item values one braced text may compute. Parameters and functions that
// use each other twice per level would otherwise take exponential time.
constexpr long kBudget = 200000;

// Turns infinity and NaN into 0, so overflow and domain errors in the functions below do not
// spread.
double checked(double v) { return std::isfinite(v) ? v : 0.0; }
double sgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

struct Builtin {
  // The name includes the opening parenthesis, so a prefix test matches whole names: "LOG(" does
  // not match a call of LOG10.
  std::string_view name;
  // The number of values fn reads from its array; call matches it before calling.
  int argc;
  double (*fn)(const double* a);
};
// Domain and range errors give 0, as the program's maths hook answers them.
constexpr Builtin kBuiltins[] = {
    {"SQRT(", 1, [](const double* a) { return a[0] < 0 ? 0.0 : std::sqrt(a[0]); }},
    {"EXP(", 1, [](const double* a) { return checked(std::exp(a[0])); }},
    {"LOG(", 1, [](const double* a) { return a[0] <= 0 ? 0.0 : std::log(a[0]); }},
    {"LOG10(", 1, [](const double* a) { return a[0] <= 0 ? 0.0 : std::log10(a[0]); }},
    {"SIN(", 1, [](const double* a) { return checked(std::sin(a[0])); }},
    {"COS(", 1, [](const double* a) { return checked(std::cos(a[0])); }},
    {"TAN(", 1, [](const double* a) { return checked(std::tan(a[0])); }},
    {"ASIN(", 1, [](const double* a) { return checked(std::asin(a[0])); }},
    {"ARCSIN(", 1, [](const double* a) { return checked(std::asin(a[0])); }},
    {"ACOS(", 1, [](const double* a) { return checked(std::acos(a[0])); }},
    {"ARCCOS(", 1, [](const double* a) { return checked(std::acos(a[0])); }},
    {"ATAN(", 1, [](const double* a) { return std::atan(a[0]); }},
    {"ARCTAN(", 1, [](const double* a) { return std::atan(a[0]); }},
    {"SINH(", 1, [](const double* a) { return checked(std::sinh(a[0])); }},
    {"COSH(", 1, [](const double* a) { return checked(std::cosh(a[0])); }},
    {"TANH(", 1, [](const double* a) { return std::tanh(a[0]); }},
    {"SGN(", 1, [](const double* a) { return sgn(a[0]); }},
    {"ABS(", 1, [](const double* a) { return std::fabs(a[0]); }},
    {"M(", 1, [](const double* a) { return std::fabs(a[0]); }},
    {"STP(", 1, [](const double* a) { return a[0] > 0 ? 1.0 : 0.0; }},
    {"MIN(", 2, [](const double* a) { return std::fmin(a[0], a[1]); }},
    {"MAX(", 2, [](const double* a) { return std::fmax(a[0], a[1]); }},
    {"PWR(", 2, [](const double* a) { return checked(std::pow(a[0], a[1])); }},
    {"PWRS(", 2,
     [](const double* a) { return checked(sgn(a[0]) * std::pow(std::fabs(a[0]), a[1])); }},
    {"ATAN2(", 2, [](const double* a) { return std::atan2(a[0], a[1]); }},
    {"LIMIT(", 3, [](const double* a) { return a[0] <= a[1] ? a[1] : std::fmin(a[0], a[2]); }},
};

// Evaluates one expression by recursive descent. eval splits a text into operands and operators
// with scan, then folds them by precedence, asking value_of for operands as they are needed.
// Names, groups and calls lead back into eval one level deeper. A false result at any level passes
// straight up and fails the whole expression. The frames and the budget are shared by all levels,
// so one object serves one evaluation.
class Evaluator {
 public:
  explicit Evaluator(const Definitions& defs) : defs_(defs) {}
  bool eval(std::string_view span, int depth, double& out);

 private:
  // The arguments of a running function call: values[n] belongs to fn->args[n].
  struct Frame {
    const Function* fn;
    std::vector<double> values;
  };
  bool scan(std::string_view span, bool args, std::vector<Item>& items);
  bool value_of(Item& item, int depth);
  bool name_value(std::string_view name, int depth, double& out);
  bool call(std::string_view text, int depth, double& out);
  bool combine(int op, double a, double b, double& out);

  // Held by reference, and frames point into it, so the definitions must outlive the evaluator and
  // stay unchanged while it runs.
  const Definitions& defs_;
  std::vector<Frame> frames_;
  // Counts down over the whole evaluation and is not given back when a nested level returns.
  long budget_ = kBudget;
};

// Splits s into items in one pass. With args false they are operands, each with the operator after
// it; with args true they are the texts between commas, left for eval to read. Empty text gives no
// items and succeeds, which is how a call without arguments passes.
bool Evaluator::scan(std::string_view s, bool args, std::vector<Item>& items) {
  // EXPECT waits for an operand, OPERAND is inside one, AFTER waits for an operator, and PARENS
  // skips to the matching parenthesis.
  enum { EXPECT, OPERAND, AFTER, PARENS } state = EXPECT;
  size_t start = 0;
  int kind = 0, depth = 0;
  auto finish = [&](size_t end) {
    items.push_back(Item{s.substr(start, end - start), kind});
    state = AFTER;
  };
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    switch (state) {
      case EXPECT:
        if (c == ' ' || c == '\t' || c == '\n') break;
        start = i;
        // An argument is only checked by its first character here; its syntax is tested when eval
        // scans it again.
        if (args) {
          if (!(is_letter(c) || is_digit(c) || c == '+' || c == '-' || c == '.' || c == '('))
            return false;
          kind = K_GROUP;
          state = OPERAND;
        } else if (is_letter(c)) {
          kind = K_NAME;
          state = OPERAND;
        } else if (is_digit(c) || c == '+' || c == '-' || c == '.') {
          // A sign is accepted only where an operand is expected, so in "2*-3" the minus belongs
          // to the 3, while in "2-3" it is the operator.
          kind = K_NUMBER;
          state = OPERAND;
        } else if (c == '(') {
          kind = K_GROUP;
          // The group's text starts behind its parenthesis, and finish(i) below ends it before the
          // closing one.
          start = i + 1;
          depth = 1;
          state = PARENS;
        } else {
          return false;
        }
        break;
      case OPERAND:
        if (args) {
          // The comma ends the argument and another must follow: "1," is refused at the end of the
          // scan.
          if (c == ',') {
            items.push_back(Item{s.substr(start, i - start), kind});
            state = EXPECT;
          }
          break;
        }
        if (kind == K_NUMBER && (c == '+' || c == '-') && i + 1 < s.size() && is_digit(s[i + 1])) {
          // An exponent sign: "1E-3" stays one number.
          std::string_view so_far = s.substr(start, i - start);
          // The part before the E must itself be a complete number. In "1E-3" so_far is "1E" and
          // "1" is a number of length 1, so the minus is kept; in "2-3" so_far is "2" and the
          // minus ends the operand.
          if (so_far.size() >= 2 && (so_far.back() == 'e' || so_far.back() == 'E') &&
              number_length(so_far.substr(0, so_far.size() - 1)) == so_far.size() - 1)
            break;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
          finish(i);
        } else if (is_operator_char(c)) {
          finish(i);
          continue;  // read again as the operator
        } else if (c == '(') {
          // Only a name can be called, so "2(3)" is malformed. The parenthesis must follow the
          // name directly, because a blank would already have ended it.
          if (kind != K_NAME) return false;
          kind = K_CALL;
          depth = 1;
          state = PARENS;
        }
        break;
      case AFTER:
        if (c == ' ' || c == '\t' || c == '\n') break;
        // Two operands without an operator between them, as in "1 2", are malformed.
        if (!is_operator_char(c)) return false;
        {
          int op = OP_REJECTED;
          bool two = i + 1 < s.size() && s[i + 1] == '=';
          switch (c) {
            case '*': op = OP_MUL; break;
            case '/': op = OP_DIV; break;
            case '+': op = OP_ADD; break;
            case '-': op = OP_SUB; break;
            case '^': op = OP_XOR; break;
            case '&': op = OP_AND; break;
            case '|': op = OP_OR; break;
            case '=': op = two ? OP_EQ : OP_REJECTED; break;
            case '!': op = two ? OP_NE : OP_REJECTED; break;
            case '<': op = two ? OP_LE : OP_LT; break;
            case '>': op = two ? OP_GE : OP_GT; break;
          }
          // Steps over the second character of a two-character operator. After another operator
          // the "=" stays and is refused as the start of an operand.
          if (two && (c == '=' || c == '!' || c == '<' || c == '>')) i++;
          // AFTER is reached only through finish, so there is an item to attach the operator to.
          items.back().op = op;
          state = EXPECT;
        }
        break;
      case PARENS:
        if (c == '(') {
          depth++;
        } else if (c == ')' && --depth == 0) {
          // A call keeps its closing parenthesis, which call counts on when it cuts out the
          // arguments.
          if (kind == K_CALL) {
            finish(i + 1);
          } else {
            finish(i);
          }
        }
        break;
    }
    i++;
  }
  // A parenthesis was never closed.
  if (state == PARENS) return false;
  // The last operand has no delimiter behind it and is added here.
  if (state == OPERAND) {
    items.push_back(Item{s.substr(start), kind});
    return true;
  }
  // An operand still expected after an operator or a comma.
  return !(state == EXPECT && !items.empty());
}

bool Evaluator::combine(int op, double a, double b, double& out) {
  // The logical operators see their operands rounded, so 0.4 counts as false and 0.6 as true.
  double ra = std::round(a), rb = std::round(b);
  switch (op) {
    case OP_MUL: out = a * b; return true;
    case OP_DIV: out = a / b; return true;
    case OP_ADD: out = a + b; return true;
    case OP_SUB: out = a - b; return true;
    case OP_EQ: out = std::round(a - b) == 0 ? 1 : 0; return true;
    case OP_NE: out = (a - b) != 0 ? 1 : 0; return true;
    case OP_LT: out = a < b; return true;
    case OP_GT: out = a > b; return true;
    case OP_LE: out = a <= b; return true;
    case OP_GE: out = a >= b; return true;
    case OP_XOR: out = ra != 0 ? (rb == 0 ? 1 : 0) : rb; return true;
    case OP_AND: out = (ra * rb) != 0 ? 1 : 0; return true;
    case OP_OR: out = (ra != 0 || rb != 0) ? 1 : 0; return true;
  }
  return false;
}

bool Evaluator::eval(std::string_view span, int depth, double& out) {
  if (depth > kMaxDepth) return false;
  std::vector<Item> items;
  if (!scan(span, false, items)) return false;
  // An empty or blank expression is 0, not an error.
  if (items.empty()) {
    out = 0;
    return true;
  }
  // One pass per precedence class. In "8-2*3" pass 1 skips the minus and folds 2*3 to 6, then pass
  // 2 folds 8-6 to 2.
  for (int pass = 1; pass <= 7; pass++) {
    size_t i = 0;
    while (i < items.size()) {
      int op = items[i].op;
      // Operators with no class are left alone, so a lone "=" keeps two items apart and the size
      // check after the passes fails the expression.
      if (op >= 0 && op < OP_REJECTED && kOpClass[op] <= pass && i + 1 < items.size()) {
        if (!value_of(items[i], depth) || !value_of(items[i + 1], depth)) return false;
        double v;
        if (!combine(op, items[i].value, items[i + 1].value, v)) return false;
        items[i].value = v;
        // The left item takes over the result and the next operator, and i stays put. Equal
        // classes therefore fold from the left: "10-2-3" becomes "8-3", then 5.
        items[i].op = items[i + 1].op;
        items.erase(items.begin() + (long)i + 1);
      } else {
        i++;
      }
    }
  }
  if (items.size() != 1 || items[0].op != OP_NONE) return false;
  // A single operand without operators has not been computed by any pass.
  if (!value_of(items[0], depth)) return false;
  out = items[0].value;
  return true;
}

bool Evaluator::value_of(Item& item, int depth) {
  if (item.done) return true;
  // Paid only for values not yet computed, so repeated passes over the same item cost nothing.
  if (--budget_ < 0) return false;
  bool ok = false;
  switch (item.kind) {
    case K_NUMBER:
      item.value = read_number(item.text);
      ok = true;
      break;
    case K_NAME: ok = name_value(item.text, depth, item.value); break;
    case K_GROUP: ok = eval(item.text, depth + 1, item.value); break;
    case K_CALL: ok = call(item.text, depth, item.value); break;
  }
  item.done = ok;
  return ok;
}

bool Evaluator::name_value(std::string_view name, int depth, double& out) {
  // The innermost call is searched first, so its arguments hide equal names of outer calls, and
  // all arguments hide parameters.
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
    for (size_t a = 0; a < f->fn->args.size() && a < f->values.size(); a++) {
      if (iequal(f->fn->args[a], name)) {
        out = f->values[a];
        return true;
      }
    }
  }
  for (const Param& p : defs_.params) {
    // The first parameter of that name decides, even if its expression then fails.
    if (!iequal(p.name, name)) continue;
    if (p.kind != PARAM_EXPRESSION) {
      out = read_number(p.value);
      return true;
    }
    size_t open = p.value.find('{'), close = p.value.find('}', open);
    if (open == std::string::npos || close == std::string::npos) return false;
    // One level deeper, so parameters that refer to each other in a circle run into the depth
    // limit instead of recursing without end.
    return eval(std::string_view(p.value).substr(open + 1, close - open - 1), depth + 1, out);
  }
  return false;
}

bool Evaluator::call(std::string_view text, int depth, double& out) {
  size_t open = text.find('(');
  // The call text ends with the ")" that closed it.
  std::string_view arg_text = text.substr(open + 1, text.size() - open - 2);
  std::vector<Item> args;
  if (!scan(arg_text, true, args)) return false;
  // Must come before the values are stored, as the array holds no more than this.
  if (args.size() > kMaxArgs) return false;
  if (istarts(text, "IF(")) {
    if (args.size() != 3) return false;
    double cond;
    if (!eval(args[0].text, depth + 1, cond)) return false;
    // Only the chosen branch is evaluated: an undefined name in the other does no harm, and a
    // recursive function can end. The condition is rounded, so 0.4 selects the third argument.
    return eval(args[std::round(cond) != 0 ? 1 : 2].text, depth + 1, out);
  }
  double values[kMaxArgs];
  for (size_t a = 0; a < args.size(); a++) {
    // Arguments are computed before the new frame is pushed, so names in them mean what they mean
    // to the caller.
    if (--budget_ < 0 || !eval(args[a].text, depth + 1, values[a])) return false;
  }
  for (const Builtin& b : kBuiltins) {
    // A built-in wins over a defined function of the same name, but only with its own argument
    // count; otherwise the search goes on below.
    if ((size_t)b.argc == args.size() && istarts(text, b.name)) {
      out = b.fn(values);
      return true;
    }
  }
  for (const Function& f : defs_.functions) {
    if (f.name.empty() || !istarts(text, f.name)) continue;
    // The first name that matches decides; a wrong argument count fails at once.
    if (f.args.size() != args.size()) return false;
    size_t open_body = f.body.find('{'), close_body = f.body.find('}', open_body);
    if (open_body == std::string::npos || close_body == std::string::npos) return false;
    std::string_view body =
        std::string_view(f.body).substr(open_body + 1, close_body - open_body - 1);
    // Nothing to bind, so no frame is used and only the depth and the budget limit such calls.
    if (f.args.empty()) return eval(body, depth + 1, out);
    // Deeper calls than the frames hold are an error, as is any other
    // expression the evaluator cannot finish.
    if (frames_.size() >= kMaxFrames) return false;
    frames_.push_back(Frame{&f, std::vector<double>(values, values + args.size())});
    bool ok = eval(body, depth + 1, out);
    // Popped on failure too, so the frames match the open calls again.
    frames_.pop_back();
    return ok;
  }
  return false;
}

}  // namespace

double read_number(std::string_view text) {
  size_t n = number_length(text);
  if (n == 0) return 0;
  std::string_view digits = text.substr(0, n);
  // from_chars accepts a leading minus but not a plus.
  if (digits[0] == '+') digits.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec == std::errc::result_out_of_range) {
    v = 0;  // the maths hook's answer to a range error
  } else if (ec != std::errc() || end != digits.data() + digits.size()) {
    return 0;
  }
  std::string_view rest = text.substr(n);
  // The first suffix that fits wins and the rest is ignored: "1.5MEGOHM" gives 1.5 x 1e6, and
  // "2MS" gives 2 x 1e-3.
  for (const Suffix& s : kSuffixes) {
    if (istarts(rest, s.text)) return v * s.scale;
  }
  return v;
}

std::optional<double> evaluate(std::string_view span, const Definitions& defs) {
  // A new evaluator for each expression starts with the full budget and no frames.
  Evaluator e(defs);
  double v = 0;
  if (!e.eval(span, 0, v)) return std::nullopt;
  return v;
}

double read_value(std::string_view text, const Definitions& defs, MessageLog& log) {
  if (text.empty() || text[0] != '{') return read_number(text);
  size_t close = text.find('}');
  if (close == std::string_view::npos) {
    log.report(MSG_NO_CLOSING_BRACE, text);
    return 0;
  }
  // Text behind the brace is ignored: in "{2*3}K" close is 4, the span is "2*3" and the result is
  // 6.
  std::optional<double> v = evaluate(text.substr(1, close - 1), defs);
  if (!v) {
    log.report(MSG_NO_RULE, text.substr(0, close + 1));
    return 0;
  }
  return *v;
}

}  // namespace spice
