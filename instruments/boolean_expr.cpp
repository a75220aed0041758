#include "instruments/boolean_expr.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

enum Token {
  T_END = 0,
  T_ERROR = 256,
  T_LETTER = 257,
  T_LPAREN = 258,
  T_RPAREN = 259,
  T_OR = 260,
  T_AND = 261,
  T_NOT = 262,
};

struct Lexeme {
  int token;
  char ch;
  int pos;
};

// The next token at *pos; any character outside the expression's alphabet
// (digits other than the constants included) ends the input there.
Lexeme next_token(const char* text, int* pos) {
  for (;;) {
    const int p = *pos;
    const unsigned char c = static_cast<unsigned char>(text[p]);
    if (c == 0) return {T_END, 0, p};
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      ++*pos;
      continue;
    }
    if (c == '\'' && text[p + 1] == '\'') {  // a double negation cancels
      *pos += 2;
      continue;
    }
    ++*pos;
    switch (c) {
      case '&': return {T_AND, char(c), p};
      case '+':
      case '|': return {T_OR, char(c), p};
      case '\'': return {T_NOT, char(c), p};
      case '(': return {T_LPAREN, char(c), p};
      case ')': return {T_RPAREN, char(c), p};
      default: break;
    }
    if (std::isalpha(c)) return {T_LETTER, char(std::toupper(c)), p};
    // The constants are operands too, so that the minimiser's "0" and "1"
    // read back as the tables they came from.
    if (c == '0' || c == '1') return {T_LETTER, char(c), p};
    --*pos;
    return {T_END, 0, p};
  }
}

// The automaton's states 0..11 shift; 12..19 reduce at once.
constexpr int kNoAction = -1;
constexpr int kReduce = -2;  // the state's default reduction

struct Shifts {
  int letter, lparen, rparen, or_, and_, not_, error;
  int at_end;  // kNoAction: error; kReduce: the default reduction
  int otherwise;  // kNoAction or kReduce
};
constexpr Shifts kStates[12] = {
    {17, 9, kNoAction, 11, 10, kNoAction, kNoAction, kReduce, kNoAction},  // 0 start
    {17, 9, kNoAction, 7, 6, 18, kNoAction, kReduce, kReduce},  // 1 input: expr .
    {kNoAction, kNoAction, kNoAction, kNoAction, kNoAction, kNoAction, kNoAction, kNoAction,
     kNoAction},  // 2 accept at the end
    {17, 9, kNoAction, kNoAction, kNoAction, 18, kNoAction, kReduce, kReduce},  // 3 expr expr .
    {17, 9, kNoAction, kNoAction, 6, 18, kNoAction, kReduce, kReduce},  // 4 expr OR expr .
    {17, 9, kNoAction, kNoAction, kNoAction, 18, kNoAction, kReduce, kReduce},  // 5 expr AND expr .
    {17, 9, kNoAction, 11, 10, kNoAction, 16, kNoAction, kNoAction},  // 6 expr AND .
    {17, 9, kNoAction, 11, 10, kNoAction, 15, kNoAction, kNoAction},  // 7 expr OR .
    {17, 9, 19, 7, 6, 18, 13, kNoAction, kNoAction},  // 8 ( expr .
    {17, 9, 14, 11, 10, kNoAction, 12, kNoAction, kNoAction},  // 9 ( .
    {kNoAction, kNoAction, kNoAction, kNoAction, kNoAction, kNoAction, 16, kNoAction,
     kNoAction},  // 10 AND at an operand's place
    {kNoAction, kNoAction, kNoAction, kNoAction, kNoAction, kNoAction, 15, kNoAction,
     kNoAction},  // 11 OR at an operand's place
};

int shift_of(const Shifts& s, int token) {
  switch (token) {
    case T_LETTER: return s.letter;
    case T_LPAREN: return s.lparen;
    case T_RPAREN: return s.rparen;
    case T_OR: return s.or_;
    case T_AND: return s.and_;
    case T_NOT: return s.not_;
    case T_ERROR: return s.error;
    case T_END: return s.at_end;
    default: return kNoAction;
  }
}

// The rules' lengths and emitted items (0: nothing).
struct Rule {
  int length;
  char emit;
};
constexpr Rule kRules[9] = {{0, 0},   {1, 0},    {0, '0'}, {3, '&'}, {3, '+'},
                            {2, '&'}, {2, '\''}, {3, 0},   {1, 0}};
// Each state's default reduction (states 1, 3, 4, 5; 0 at the end).
int default_rule(int state) {
  switch (state) {
    case 0: return 2;
    case 1: return 1;
    case 3: return 5;
    case 4: return 4;
    case 5: return 3;
    default: return 0;
  }
}
int goto_expr(int state) {
  switch (state) {
    case 0: return 1;
    case 6: return 5;
    case 7: return 4;
    case 9: return 8;
    default: return 3;
  }
}

constexpr int kStackSize = 150;

struct Parser {
  const char* text;
  std::string* out;
  ExprError* error;
  std::vector<int> states, starts;  // a state and where its symbol began
  std::vector<char> letters;  // the letter of a LETTER symbol
  bool emitted = false;

  int fail(const char* message, int start, int end) {
    error->message = message;
    error->start = start;
    error->end = end;
    return 0;
  }
  bool push(int state, int start, char letter) {
    if (int(states.size()) >= kStackSize) return false;
    states.push_back(state);
    starts.push_back(start);
    letters.push_back(letter);
    return true;
  }
  void emit(char c) {
    out->push_back(c);
    emitted = true;
  }
  // Reduces by rule; the left side's goto is pushed (0 on overflow).
  bool reduce(int rule, int at) {
    const Rule& r = kRules[rule];
    int start = at;
    if (rule == 8) emit(letters.back());
    else if (r.emit) emit(r.emit);
    if (r.length > 0) start = starts[starts.size() - r.length];
    states.resize(states.size() - r.length);
    starts.resize(states.size());
    letters.resize(states.size());
    const int next = rule <= 2 ? 2 : goto_expr(states.back());
    return push(next, start, 0);
  }
  // The error productions: the message of the state the error token is
  // shifted into, and where the rule began.
  int error_production(int shifted, const Lexeme& at) {
    const int top = int(starts.size()) - 1;
    switch (shifted) {
      case 12: return fail("Incomplete expression after '('", starts[top], at.pos);
      case 13: return fail("Expecting ')'", starts[top - 1], at.pos);
      case 15: return fail("Expressions cannot begin with OR", starts[top], at.pos);
      case 16: return fail("Expressions cannot begin with AND", starts[top], at.pos);
      default: return fail("Syntax error", at.pos, at.pos);
    }
  }
  // On an error the stack is popped to a state that takes the error token;
  // every error production fails at once.
  int recover(const Lexeme& at) {
    while (!states.empty()) {
      const int s = states.back();
      const int to = s < 12 ? kStates[s].error : kNoAction;
      if (to != kNoAction) return error_production(to, at);
      states.pop_back();
      starts.pop_back();
      letters.pop_back();
    }
    return fail("Syntax error", at.pos, at.pos);
  }

  int run() {
    int pos = 0;
    push(0, 0, 0);
    Lexeme look = next_token(text, &pos);
    for (;;) {
      const int state = states.back();
      if (state == 2) {
        if (look.token == T_END) return emitted ? 1 : -5;
        return recover(look);
      }
      const Shifts& s = kStates[state];
      const int to = shift_of(s, look.token);
      int rule = 0;
      if (to >= 0) {
        if (!push(to, look.pos, look.ch)) return fail("Parser stack overflow", look.pos, look.pos);
        switch (to) {
          case 14:
            return fail("Expression missing between '(' and ')'", starts[starts.size() - 2],
                        look.pos);
          case 17: rule = 8; break;
          case 18: rule = 6; break;
          case 19: rule = 7; break;
          default: break;
        }
        look = next_token(text, &pos);
        if (rule && !reduce(rule, look.pos))
          return fail("Parser stack overflow", look.pos, look.pos);
        continue;
      }
      const int fallback = look.token == T_END ? s.at_end : s.otherwise;
      if (fallback != kReduce) return recover(look);
      if (!reduce(default_rule(state), look.pos))
        return fail("Parser stack overflow", look.pos, look.pos);
    }
  }
};

}  // namespace

int parse_expression(const char* text, std::string* out, ExprError* error) {
  out->clear();
  Parser p{text ? text : "", out, error, {}, {}, {}};
  const int result = p.run();
  if (result != 1) out->clear();
  return result;
}

std::optional<std::string> expression_to_postfix(const char* text, ExprError* error) {
  std::string out;
  ExprError local;
  const int result = parse_expression(text, &out, error ? error : &local);
  if (result != 1) {
    if (result == -5 && error) *error = ExprError{"Syntax error", 0, 0};
    return std::nullopt;
  }
  return out;
}

int evaluate_postfix(const char* postfix, const char* letters, const int* values, int count) {
  int stack[EVAL_STACK_SIZE];
  int top = 0;
  for (const char* p = postfix; *p; ++p) {
    const char c = *p;
    if (c == '\'') {
      if (top < 1) return -2;
      stack[top - 1] = !stack[top - 1];
      continue;
    }
    if (c == '&' || c == '+' || c == '|' || c == '$') {
      if (top < 2) return -2;
      const int b = stack[--top], a = stack[top - 1];
      stack[top - 1] = c == '&' ? (a & b) : c == '$' ? !(a & b) : (a | b);
      continue;
    }
    int v;
    if (c == '0' || c == '1') {
      v = c - '0';
    } else {
      const char* hit =
          letters ? static_cast<const char*>(std::memchr(letters, c, count)) : nullptr;
      if (!hit) return -3;
      v = values[hit - letters] ? 1 : 0;
    }
    if (top >= EVAL_STACK_SIZE) return -1;
    stack[top++] = v;
  }
  return top > 0 ? stack[top - 1] : -2;
}
