// The configuration language's statements: checked calls for the sink.
#include "ext/config/config_parser.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Argument shapes: 's' a string, 'n' a string or an integer (a message
// number).
struct RoutineShape {
  const char* name;
  // The length of this string is the required argument count, and character i rules argument i:
  // "nssssss" asks for seven arguments, and of these the first alone may be an integer.
  const char* args;
};

// The position in this table is the routine number, so the order must follow ConfigRoutine:
// "VyrSetPartsBin" at index 4 is CFG_SET_PARTS_BIN.
constexpr RoutineShape routines[] = {
    {"VyrLoadExtension", "s"},     {"VyrEvaluate", "s"},    {"VyrDefineComp", "nssssss"},
    {"VyrDefineChip", "nssssss"},  {"VyrSetPartsBin", "s"}, {"VyrSetChipsBin", "s"},
    {"VyrAddMenuExtension", "ss"},
};

// Formats a diagnostic into at most 79 characters and reports it.
void report(const ConfigSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
void report(const ConfigSink& sink, const char* format, ...) {
  char text[CFG_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (sink.report) sink.report(sink.context, text);
}

// A boolean passes as syntax, but no shape admits one, so check_arguments turns it down later with
// a type message.
bool is_argument(int type) {
  return type == CFG_INTEGER || type == CFG_STRING || type == CFG_BOOLEAN;
}

// Reads the argument list after its "(": 0 with the call filled, -1 after
// a diagnostic.
int read_arguments(ConfigLexer* lx, ConfigCall* call, const ConfigSink& sink) {
  ConfigToken t;
  call->count = 0;
  for (;;) {
    config_next_token(lx, &t);
    if (!is_argument(t.type)) {
      report(sink, "expecting argument, got: %s", t.text);
      return -1;
    }
    // count is below CFG_MAX_ARGS here, because the loop is left after the comma that follows the
    // 16th argument.
    call->args[call->count++] = t;
    config_next_token(lx, &t);
    if (t.type == CFG_CLOSE) return 0;
    if (t.type != CFG_COMMA) {
      report(sink, "expecting ',' or ')', got: %s", t.text);
      return -1;
    }
    // Tested after a comma, so 16 arguments closed by ")" pass and a 17th is refused before it is
    // read.
    if (call->count == CFG_MAX_ARGS) {
      report(sink, "too many arguments");
      return -1;
    }
  }
}

// Checks the call against its routine: 0 when it fits, -1 after a diagnostic.
int check_arguments(const ConfigCall& call, const ConfigSink& sink) {
  // Indexes the table directly: run_statement must have ruled out a routine of -1 first.
  const char* shape = routines[call.routine].args;
  if ((int)strlen(shape) != call.count) {
    report(sink, "%s: incorrect number of arguments", call.name);
    return -1;
  }
  for (int i = 0; i < call.count; ++i) {
    int type = call.args[i].type;
    bool fits = type == CFG_STRING || (shape[i] == 'n' && type == CFG_INTEGER);
    if (!fits) {
      report(sink, "%s: incorrect argument type", call.name);
      return -1;
    }
  }
  return 0;
}

// One statement: 1 to go on, 0 at the end of the data, -1 when the file ends.
int run_statement(ConfigLexer* lx, const ConfigSink& sink) {
  ConfigToken t;
  config_next_token(lx, &t);
  // The data may end between statements. An end inside one fails the token tests below and gives
  // -1.
  if (t.type == CFG_END) return 0;
  if (t.type != CFG_NAME) {
    report(sink, "expecting name, got: %s", t.text);
    return -1;
  }
  ConfigCall call;
  memcpy(call.name, t.text, sizeof call.name);
  config_next_token(lx, &t);
  if (t.type != CFG_OPEN) {
    report(sink, "expecting '(', got: %s", t.text);
    return -1;
  }
  // In Evaluate(FileGetText("file")) the inner name and "(" are skipped here. read_arguments then
  // consumes the inner ")", which leaves the outer one to be checked after it.
  bool evaluate = strcmp(call.name, "Evaluate") == 0;
  if (evaluate) {
    config_next_token(lx, &t);
    if (t.type != CFG_NAME || strcmp(t.text, "FileGetText") != 0) {
      report(sink, "expecting FileGetText, got: %s", t.text);
      return -1;
    }
    config_next_token(lx, &t);
    if (t.type != CFG_OPEN) {
      report(sink, "expecting '(', got: %s", t.text);
      return -1;
    }
  }
  if (read_arguments(lx, &call, sink) < 0) return -1;
  if (evaluate) {
    config_next_token(lx, &t);
    if (t.type != CFG_CLOSE) {
      report(sink, "expecting ')', got: %s", t.text);
      return -1;
    }
    // "Evaluate" is not in the table. Under this name the special form takes the same lookup and
    // checks as a direct VyrEvaluate("file").
    strcpy(call.name, "VyrEvaluate");
  }
  call.routine = config_routine_of(call.name);
  if (call.routine < 0) {
    // The statement has been consumed up to its ")", so parsing can go on with the next one. The
    // other diagnostics end the file.
    report(sink, "unknown routine name: %s", call.name);
    return 1;
  }
  if (check_arguments(call, sink) < 0) return -1;
  if (sink.call && sink.call(sink.context, call) < 0) return -1;
  return 1;
}

}  // namespace

int config_routine_of(const char* name) {
  for (int i = 0; i < (int)(sizeof routines / sizeof routines[0]); ++i)
    if (strcmp(routines[i].name, name) == 0) return i;
  return -1;
}

int config_run(const char* data, size_t size, int dbcs, const ConfigSink& sink) {
  ConfigLexer lx;
  config_lexer_init(&lx, data, size, dbcs);
  for (;;) {
    int r = run_statement(&lx, sink);
    if (r <= 0) return r;
  }
}
