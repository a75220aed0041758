// The record layer: the reading loop and its dispatch, the writing order,
// and the records that belong to no single element.
#include "app/files/circuit_records.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/analysis_ranges.h"
#include "app/files/app_message.h"
#include "app/circuit/component.h"
#include "app/files/component_record.h"
#include "app/circuit/display_settings.h"
#include "app/files/kept_records.h"
#include "app/library/library_files.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/files/older_files.h"
#include "app/files/wire_record.h"
#include "gprim/area/area.h"
#include "gprim/area/cursor.h"
#include "messages/wvyr_msg.h"
#include "app/circuit/app_services.h"

namespace {

constexpr char kDefaultLibrary[] = "vyra";

Area* g_workspace = nullptr;
const RecordOwner* g_owners[RG_COUNT] = {};
ElementRecordReader g_element_owners[26] = {};
const LibraryRecordOwner* g_library_owner = &library_inline_owner;
char g_detail[RECORD_DETAIL_MAX + 1];
bool g_has_detail = false;

// What one read_records call needs across its records.
struct ReadContext {
  std::vector<Element*> elements;  // by place in the file: what each element record gave
  KeptElement* last_kept = nullptr;  // the placeholder of the element record read last
  Area* tail = nullptr;  // the window's last child when last seen: appending walks on from it
};

// Appends an element to the window's children. Walking the whole list to its
// end for every element made a file of n elements cost n^2 / 2 steps; the
// walk starts at the child last appended instead (placeholders of kept
// records may have been appended behind it meanwhile). A new element stands
// at the head of the list (taking it out is one step).
void append_element(ReadContext* ctx, Area* e, Area* window) {
  a_orphan(e);  // a new element may stand at the head of the list already
  Area* tail = ctx->tail && ctx->tail->parent == window ? ctx->tail : window->children;
  while (tail && tail->next) tail = static_cast<Area*>(tail->next);
  a_insert(e, window, tail);
  ctx->tail = e;
}
ReadContext* g_context = nullptr;

void detail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void detail(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(g_detail, sizeof g_detail, fmt, ap);
  va_end(ap);
  g_has_detail = true;
}

// The rest of a record line, its line end included (a CR LF pair, a lone
// CR or LF, or nothing at the end of the stream). false when it is longer
// than RECORD_LINE_MAX (the line is consumed all the same).
bool read_rest(FILE* stream, std::string* out) {
  out->clear();
  bool over = false;
  int c;
  while ((c = std::fgetc(stream)) != EOF) {
    if (c == '\r') {
      out->push_back('\r');
      int d = std::fgetc(stream);
      if (d == '\n') out->push_back('\n');
      else if (d != EOF) std::ungetc(d, stream);
      break;
    }
    if (c == '\n') {
      out->push_back('\n');
      break;
    }
    if (out->size() < size_t(RECORD_LINE_MAX)) out->push_back(char(c));
    else over = true;
  }
  return !over;
}

// The text of a line without its line end.
std::string body_of(const std::string& line) {
  size_t n = line.size();
  while (n && (line[n - 1] == '\r' || line[n - 1] == '\n')) n--;
  return line.substr(0, n);
}

// Whether a record opens a block that a "$" closes: every F, and a B of
// the inline library (B "$"); B "" and B "name" refer to library files.
bool opens_block(int letter, const std::string& rest) {
  if (letter == 'F') return true;
  if (letter != 'B') return false;
  const char* p = rest.c_str();
  char name[4];
  return read_token_text(&p, name, sizeof name) == 1 && name[0] == '$';
}

// A record and everything up to the "$" that closes it (F and B "$" raise
// the level, "$" lowers it). line is the record's own line, letter included.
// false at the end of the stream before that "$", or over the limits.
bool read_block(FILE* stream, const std::string& line, std::string* out) {
  const std::string shown = line.empty() ? std::string("B \"$\"") : body_of(line);
  *out = line;
  if (!out->empty() && out->back() != '\n' && out->back() != '\r') out->append("\r\n");
  int depth = 0;
  std::string rest;
  for (;;) {
    long at = std::ftell(stream);
    int c = read_record_letter(stream);
    if (c == 0) {
      detail("the block of the record %.40s ends before its \"$\"", shown.c_str());
      return false;
    }
    if (!read_rest(stream, &rest)) {
      detail("record '%c' at byte %ld: the line is longer than %d characters", c, at,
             RECORD_LINE_MAX);
      return false;
    }
    out->push_back(char(c));
    out->append(rest);
    if (!rest.empty() && rest.back() != '\n' && rest.back() != '\r') out->append("\r\n");
    if (out->size() > size_t(RECORD_BLOCK_MAX)) {
      detail("the block of the record %.40s is longer than %d bytes", shown.c_str(),
             RECORD_BLOCK_MAX);
      return false;
    }
    if (opens_block(c, rest)) {
      if (++depth > RECORD_NESTING_MAX) {
        detail("definitions nested deeper than %d levels", RECORD_NESTING_MAX);
        return false;
      }
    } else if (c == '$') {
      if (depth == 0) return true;
      depth--;
    }
  }
}

// A decimal integer of the text, bounded; false when there is none.
bool take_int(const char** p, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(*p, &end, 10);
  if (end == *p || v < lo || v > hi) return false;
  *p = end;
  *out = v;
  return true;
}

bool is_circuit(Area* window) { return window && window == g_workspace; }

bool is_first_library(Area* window) {
  return window && app_services.first_library_window &&
         app_services.first_library_window() == window;
}

// ---- The records of this module ----------------------------------------------

// E: "%d %d %d %c" (four items); the version a x 100 + b x 10 + c.
int read_version(FILE* stream) {
  std::string line;
  if (!read_rest(stream, &line)) {
    detail("the version record is too long");
    return 0;
  }
  long a, b, c;
  char letter;
  if (std::sscanf(line.c_str(), "%ld %ld %ld %c", &a, &b, &c, &letter) != 4) {
    detail("the version record \"E%.40s\" does not hold four items", body_of(line).c_str());
    return 0;
  }
  // In floating point: the items are any longs, and their weighted sum must
  // not wrap round into the range of known versions.
  double v = double(a) * 100 + double(b) * 10 + double(c);
  if (a > 1000000 || b > 1000000 || c > 1000000 || v > CIRCUIT_VERSION_MAX) {
    char shown[64];
    if (c > 0 && c <= 26) std::snprintf(shown, sizeof shown, "%ld.%ld%c", a, b, char('A' - 1 + c));
    else std::snprintf(shown, sizeof shown, "%ld.%ld", a, b);
    app_message(MSGT_PROGRAM, MSG_NEWER_VERSION, MSGS_INFO, shown);
    return -1;
  }
  return 1;
}

// The key under which a kept record replaces an earlier one of the same
// owner (the settings of one owner are read once; a second read wins).
std::string group_key(int letter, int second, const std::string& rest, int* clear_first) {
  *clear_first = 0;
  const char* p = rest.c_str();
  long n;
  switch (letter) {
    case 'V': return std::string("V") + char(second);
    case 'R':
    case 'S':
    case 'Z':
    case 'T': return std::string(1, char(letter));
    case 'O': return std::string("O") + (rest.empty() ? ' ' : rest[0]);
    case 'Q':
      return take_int(&p, -0x7FFFFFFFL, 0x7FFFFFFFL, &n) ? "Q" + std::to_string(n) : std::string();
    case 'L':
      if (take_int(&p, -0x7FFFFFFFL, 0x7FFFFFFFL, &n) && n == 0) *clear_first = 1;
      return std::string();
  }
  return std::string();
}

// The order of a record within its group as its owner writes them: VM
// before Vm, the older T and VA before VF and VB, the words in their order
// before VW, VL before Vl.
int group_rank(int letter, int second, const std::string& rest) {
  const char* p = rest.c_str();
  long n;
  if (letter == 'Q') return take_int(&p, 0, 15, &n) ? int(n) : 16;
  if (letter == 'V')
    return second == 'm' || second == 'F' || second == 'B' || second == 'l' ? 1
           : second == 'W'                                                  ? 20
                                                                            : 0;
  return 0;
}

// The checks of this module's own formats on a record kept for its owner.
bool check_group_record(int letter, const std::string& rest) {
  const char* p = rest.c_str();
  long v;
  switch (letter) {
    case 'R': {
      OptionsRecord r;
      if (!parse_options_record(p, &r)) {
        detail("the options record \"R%.60s\" holds fewer than nine numbers",
               body_of(rest).c_str());
        return false;
      }
      return true;
    }
    case 'S': {
      int32_t flags;
      char pw[RESTRICTION_PASSWORD_MAX + 1];
      if (!parse_restrictions_record(p, &flags, pw, sizeof pw)) {
        detail("the restrictions record \"S%.60s\" is not a flag word and a password",
               body_of(rest).c_str());
        return false;
      }
      return true;
    }
    case 'Z':
      for (int i = 0; i < 14; i++)
        if (!take_int(&p, -0x7FFFFFFFL, 0x7FFFFFFFL, &v)) {
          detail("the window record \"Z%.60s\" holds fewer than 14 numbers", body_of(rest).c_str());
          return false;
        }
      return true;
    case 'O': {
      if (rest.empty() || !std::strchr("MFSAWLT", rest[0])) {
        detail("the face record \"O%.20s\" names no instrument", body_of(rest).c_str());
        return false;
      }
      p++;
      for (int i = 0; i < 3; i++)
        if (!take_int(&p, -0x7FFFFFFFL, 0x7FFFFFFFL, &v)) {
          detail("the face record \"O%.40s\" holds fewer than three numbers",
                 body_of(rest).c_str());
          return false;
        }
      return true;
    }
    case 'L':
      if (!take_int(&p, -0x7FFFFFFFL, 0x7FFFFFFFL, &v)) {
        detail("the description record \"L%.40s\" has no line number", body_of(rest).c_str());
        return false;
      }
      return true;
  }
  return true;
}

// The instruments' settings that pace a run, in their ranges: the function
// generator's frequency (VF, and the older T), the oscilloscope's time base
// (VS) and the plotter's sweep (VB). Records that hold too few numbers are
// their owners' to judge.
bool check_instrument_ranges(int letter, int second, const std::string& rest) {
  const char* text = rest.c_str();
  char why[160] = "";
  double hz = 0;
  if (letter == 'T' || (letter == 'V' && second == 'F')) {
    static constexpr double kUnit[] = {1, 1e3, 1e6};
    int unit, wave, old;
    float f, duty;
    float amp, offset;
    int volts;
    if (letter == 'T') {
      if (std::sscanf(text, "%d %f", &unit, &f) != 2) return true;
    } else if (std::sscanf(text, "%d %f %f %d %f %f %d %d", &wave, &f, &duty, &old, &amp, &offset,
                           &unit, &volts) != 8) {
      return true;
    }
    if (unit < 0 || unit > 2) {
      detail("the function generator's frequency unit %d is not one of 0..2", unit);
      return false;
    }
    // Stored as tenths of the unit, truncated.
    hz = std::trunc(double(f) * 10.0) * 0.1 * kUnit[unit];
    if (!in_analysis_range(RANGE_GENERATOR_FREQUENCY, hz, why, sizeof why)) {
      detail("%s", why);
      return false;
    }
  } else if (letter == 'V' && second == 'S') {
    int x, base;
    if (std::sscanf(text, "%d %d", &x, &base) != 2) return true;
    if (base < 0 || base > 30) {
      detail("the oscilloscope's time base %d is not one of 0..30", base);
      return false;
    }
  } else if (letter == 'V' && second == 'B') {
    static constexpr double kUnit[] = {1e-3, 1, 1e3, 1e6, 1e9};
    int v[15];
    int n = std::sscanf(text, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2],
                        &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12],
                        &v[13], &v[14]);
    if (n < 15) return true;  // the older form: the frequencies come from a table
    for (int i = 11; i <= 13; i += 2) {
      if (v[i + 1] < 0 || v[i + 1] > 4) {
        detail("the plotter's frequency unit %d is not one of 0..4", v[i + 1]);
        return false;
      }
      if (!in_analysis_range(RANGE_SWEEP_FREQUENCY, v[i] * 0.1 * kUnit[v[i + 1]], why,
                             sizeof why)) {
        detail("%s", why);
        return false;
      }
    }
  }
  return true;
}

// What the settings records do while their owner is not installed: the
// display options and the restriction flags that components show by.
void apply_kept_settings(int letter, const std::string& rest) {
  if (letter == 'R') {
    OptionsRecord r;
    CircuitOptions o;
    if (!parse_options_record(rest.c_str(), &r)) return;
    options_from_record(&r, &o);
    show_labels = o.show_labels;
    show_models = o.show_models;
    show_values = o.show_values;
  } else if (letter == 'S') {
    int32_t flags;
    char pw[RESTRICTION_PASSWORD_MAX + 1];
    if (parse_restrictions_record(rest.c_str(), &flags, pw, sizeof pw))
      restriction_flags = restriction_flags_from_file(flags);
  }
}

int read_group_record(Area* window, FILE* stream, int letter, int form) {
  int second = 0;
  if (letter == 'V') {
    second = std::fgetc(stream);
    if (second == EOF || !std::strchr("ABFLlMmSW", second)) {
      detail("the instrument record \"V%c\" is not known", second == EOF ? ' ' : char(second));
      return 0;
    }
  }
  int group = record_group(letter, second);
  if (group < 0) return 0;
  if (g_owners[group] && g_owners[group]->read)
    return g_owners[group]->read(window, stream, letter, second, form);
  std::string rest;
  if (!read_rest(stream, &rest)) {
    detail("record '%c' is longer than %d characters", letter, RECORD_LINE_MAX);
    return 0;
  }
  if (!check_group_record(letter, rest) || !check_instrument_ranges(letter, second, rest)) return 0;
  if (is_circuit(window)) apply_kept_settings(letter, rest);
  int clear_first;
  std::string key = group_key(letter, second, rest, &clear_first);
  std::string line(1, char(letter));
  if (second) line.push_back(char(second));
  keep_group_record(window, group, key, line + rest, clear_first, group_rank(letter, second, rest));
  return 1;
}

// B: the inline library ("$") or a library file.
int read_library_reference(FILE* stream, const FileSpec* spec, int form) {
  char name[FS_PATH_SIZE];
  int n = read_token(name, sizeof name, stream);
  skip_line(stream);
  if (n < 0) {
    detail("the library name is longer than %d characters", FS_PATH_SIZE - 1);
    return 0;
  }
  int ok;
  if (std::strcmp(name, "$") == 0) {
    ok = g_library_owner->read_inline(stream);
  } else if (g_library_owner->load_file) {
    ok = g_library_owner->load_file(spec, name, form);
  } else {
    ok = load_library_models(spec, name, form);
  }
  if (ok && form == CIRCUIT_FORM_OLD_CA && !prescan_models(stream, 1, -1, nullptr)) {
    detail("%s", model_error_detail());
    return 0;
  }
  return ok;
}

// U and W. A wire with an end on a placeholder is kept as read; the others
// are made by the wire records from the line, through the table of what
// each element record gave.
int read_wire_line(Area* window, FILE* stream, int letter, ReadContext* ctx) {
  std::string rest;
  if (!read_rest(stream, &rest)) {
    detail("the wire record is longer than %d characters", RECORD_LINE_MAX);
    return 0;
  }
  const int with_colour = letter == 'U';
  const char* p = rest.c_str();
  long v[5];
  int heads = with_colour ? 5 : 4;
  bool parsed = true;
  for (int i = 0; i < heads && parsed; i++) parsed = take_int(&p, -0x7FFFFFFFL, 0x7FFFFFFFL, &v[i]);
  if (parsed) {
    long pos0 = v[heads - 4], pos1 = v[heads - 2];
    auto kept_at = [&](long pos) {
      return pos >= 0 && pos < long(ctx->elements.size()) &&
             is_kept_element(ctx->elements[size_t(pos)]);
    };
    if (kept_at(pos0) || kept_at(pos1)) {
      // The path must be whole: pairs up to "0 0".
      long d, l;
      bool closed = false;
      while (take_int(&p, -0x7FFFFFFFL, 0x7FFFFFFFL, &d) &&
             take_int(&p, -0x7FFFFFFFL, 0x7FFFFFFFL, &l))
        if (d == 0) {
          closed = true;
          break;
        }
      if (!closed) {
        detail("wire record: a number is missing");
        return 0;
      }
      if (pos0 >= long(ctx->elements.size()) || pos1 >= long(ctx->elements.size()) || pos0 < 0 ||
          pos1 < 0) {
        detail("wire record: no such element");
        return 0;
      }
      Element* e0 = ctx->elements[size_t(pos0)];
      Element* e1 = ctx->elements[size_t(pos1)];
      if (!e0 || !e1) return 1;  // an element whose record was skipped: the wire goes with it
      keep_wire(window, e0, int(v[heads - 3]), e1, int(v[heads - 1]), int(pos0), int(pos1), letter,
                std::string(1, char(letter)) + rest);
      return 1;
    }
  }
  FILE* mem = fmemopen(const_cast<char*>(rest.data()), rest.size() ? rest.size() : 1, "r");
  if (!mem) {
    detail("no memory for a wire record");
    return 0;
  }
  WireElementMap map{ctx->elements.data(), int(ctx->elements.size())};
  int ok = rest.empty() ? 0 : read_wire_record_mapped(window, mem, with_colour, &map);
  std::fclose(mem);
  if (!ok)
    detail("%s", rest.empty() ? wire_read_status_text(WRS_MISSING_NUMBER)
                              : wire_read_status_text(wire_read_status()));
  return ok;
}

// P at the level being read: already entered by the pre-read; kept as a
// line for the models that only kept records use.
int skip_model_line(Area* window, FILE* stream) {
  std::string rest;
  if (!read_rest(stream, &rest)) {
    detail("the model record is longer than %d characters", RECORD_LINE_MAX);
    return 0;
  }
  const char* p = rest.c_str();
  char ref[MODEL_REF_MAX + 1];
  if (read_token_text(&p, ref, sizeof ref) < 0) {
    detail("the model reference is longer than %d characters", MODEL_REF_MAX);
    return 0;
  }
  keep_model_line(window, ref, "P" + rest);
  return 1;
}

// Value kinds keep their values in the components: a named model of one
// becomes the component's own copy. The oldest form's meters get the
// ranges older files meant.
void circuit_models(int form) {
  Area* ws = g_workspace;
  if (!ws) return;
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_component(a)) continue;
    auto* c = static_cast<Component*>(a);
    int kind = get_component_kind(c);
    ModelRec* m = c->model;
    if (m && m->name && m->name[0] && is_value_kind(kind)) {
      ModelRec* copy = create_model(kind, m, 0, "");
      if (copy) {
        use_model(copy);
        c->model = copy;
        release_model(m);
        m = copy;
      }
    }
    if (form == CIRCUIT_FORM_OLD_CA && m && (kind == KIND_AMMETER || kind == KIND_VOLTMETER)) {
      if (kind == KIND_AMMETER && m->info->prefix[0] < 3) m->info->prefix[0] = 3;
      const ParamBlock* block = get_kind_params(kind);
      if (block && block->count > 1)
        m->values[1] = app_services.multimeter_mode && app_services.multimeter_mode() == 2 ? 0 : 1;
    }
  }
}

void default_options_line(char* out, int size) {
  CircuitOptions o;
  default_circuit_options(&o);
  o.show_labels = show_labels;
  o.show_models = show_models;
  o.show_values = show_values;
  format_options_record(&o, out, size);
}

int write_group(Area* window, int group, FILE* stream) {
  if (g_owners[group] && g_owners[group]->write) return g_owners[group]->write(window, stream);
  if (kept_group_count(window, group)) return write_kept_group(window, group, stream);
  char line[160];
  if (group == RG_OPTIONS) {
    default_options_line(line, sizeof line);
    return std::fputs(line, stream) >= 0;
  }
  if (group == RG_RESTRICTIONS && restriction_flags) {
    format_restrictions_record(restriction_flags, "", line, sizeof line);
    return std::fputs(line, stream) >= 0;
  }
  return 1;
}

// The P records of the named models the window's components use, each once.
int write_models(Area* window, FILE* stream) {
  clear_written_marks();
  std::string written;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_component(a)) continue;
    ModelRec* m = static_cast<Component*>(a)->model;
    if (!m || !m->name || !m->name[0] || m->written) continue;
    if (!write_p_record(stream, m, 0)) return 0;
    char ref[MODEL_REF_MAX + 1];
    format_model_ref(m, ref);
    written += ref;
    written += '\n';
  }
  return write_kept_model_lines(window, written, stream);
}

}  // namespace

// ---- The circuit workspace and the owners ---------------------------------------

int read_record_line(FILE* stream, int letter, std::string* rest) {
  if (read_rest(stream, rest)) return 1;
  detail("record '%c' is longer than %d characters", letter, RECORD_LINE_MAX);
  return 0;
}

int instrument_record_in_range(int letter, int second, const std::string& rest) {
  return check_instrument_ranges(letter, second, rest) ? 1 : 0;
}

void set_circuit_workspace(Area* window) { g_workspace = window; }
Area* get_circuit_workspace() { return g_workspace; }

Area* current_circuit_area() {
  Area* ws = app_services.current_workspace ? app_services.current_workspace() : nullptr;
  return ws ? ws : g_workspace;
}

int record_group(int letter, int second) {
  switch (letter) {
    case 'R': return RG_OPTIONS;
    case 'S': return RG_RESTRICTIONS;
    case 'T': return RG_FUNCTION_GENERATOR;
    case 'Q': return RG_WORD_GENERATOR;
    case 'L': return RG_DESCRIPTION;
    case 'Z': return RG_GEOMETRY;
    case 'O': return RG_FACES;
    case 'V':
      switch (second) {
        case 'M':
        case 'm': return RG_MULTIMETER;
        case 'F': return RG_FUNCTION_GENERATOR;
        case 'S': return RG_OSCILLOSCOPE;
        case 'A':
        case 'B': return RG_BODE_PLOTTER;
        case 'W': return RG_WORD_GENERATOR;
        case 'L':
        case 'l': return RG_LOGIC_ANALYZER;
      }
      return -1;
  }
  return -1;
}

void set_record_owner(int group, const RecordOwner* owner) {
  if (group >= 0 && group < RG_COUNT) g_owners[group] = owner;
}

void set_element_record_owner(int letter, ElementRecordReader reader) {
  if (letter >= 'A' && letter <= 'Z') g_element_owners[letter - 'A'] = reader;
}

void set_library_record_owner(const LibraryRecordOwner* owner) {
  g_library_owner = owner ? owner : &library_inline_owner;
}

void set_read_error_detail(const char* text) {
  if (!text) {
    g_has_detail = false;
    g_detail[0] = 0;
    return;
  }
  std::snprintf(g_detail, sizeof g_detail, "%s", text);
  g_has_detail = true;
}

const char* read_error_detail() { return g_has_detail ? g_detail : nullptr; }

// ---- Lexical layer ----------------------------------------------------------------

int read_record_letter(FILE* stream) {
  int c;
  while ((c = std::fgetc(stream)) != EOF)
    if ((c >= 'A' && c <= 'Z') || c == '$') return c;
  return 0;
}

void skip_line(FILE* stream) {
  int c;
  while ((c = std::fgetc(stream)) != EOF && c != '\r' && c != '\n') {}
  if (c == '\r') {
    int d = std::fgetc(stream);
    if (d != '\n' && d != EOF) std::ungetc(d, stream);
  }
}

// ---- Reading ------------------------------------------------------------------------

int prescan_models(FILE* stream, int ask, int library, const char* library_name) {
  long start = std::ftell(stream);
  if (start < 0) {
    set_model_error_detail("the circuit text cannot be read ahead");
    return 0;
  }
  int depth = 0;
  int ok = 1;
  for (;;) {
    int c = read_record_letter(stream);
    if (c == 0) break;
    if (c == '$') {
      if (depth == 0) break;
      depth--;
      skip_line(stream);
    } else if (c == 'B' || c == 'F') {
      std::string rest;
      read_rest(stream, &rest);
      if (opens_block(c, rest)) depth++;
    } else if (c == 'P' && depth == 0) {
      if (!read_p_record(stream, ask, library, library_name)) {
        ok = 0;
        break;
      }
    } else {
      skip_line(stream);
    }
  }
  std::clearerr(stream);
  if (std::fseek(stream, start, SEEK_SET) != 0) {
    set_model_error_detail("the circuit text cannot be read ahead");
    return 0;
  }
  return ok;
}

int read_element_record(Area* window, FILE* stream, int letter, Element** out, int place,
                        int form) {
  *out = nullptr;
  if (letter == 'C' || letter == 'X') {
    if (!place) {
      skip_line(stream);
      return 1;
    }
    Component* c = read_component_record(stream, window, letter);
    if (!c) {
      const char* d = component_read_detail();
      detail("%s", d ? d : component_read_status_text(component_read_status()));
      return 0;
    }
    int kind = get_component_kind(c);
    int dx, dy;
    if (form == CIRCUIT_FORM_OLD_CA && kind >= 0 && kind < OLD_PATCH_KINDS &&
        old_position_offset(kind, c->rotation, &dx, &dy)) {
      c->rect.x -= dx;
      c->rect.y -= dy;
    }
    *out = c;
    return 1;
  }
  if (letter != 'I' && letter != 'M' && letter != 'N' && letter != 'F') {
    detail("record '%c' is no element record", letter);
    return 0;
  }
  if (ElementRecordReader owner = g_element_owners[letter - 'A']) {
    Element* e = owner(window, stream, letter, form);
    if (!e) {
      if (!g_has_detail) detail("the record '%c' could not be read", letter);
      return 0;
    }
    if (letter == 'F' && !is_first_library(window)) {
      // Only the definition stays.
      o_free(e);
      return 1;
    }
    *out = e;
    return 1;
  }
  std::string rest;
  if (!read_rest(stream, &rest)) {
    detail("record '%c' is longer than %d characters", letter, RECORD_LINE_MAX);
    return 0;
  }
  std::string line = std::string(1, char(letter)) + rest;
  if (letter == 'F') {
    std::string block;
    if (!read_block(stream, line, &block)) return 0;
    if (g_context && g_context->last_kept) kept_element_add_block(g_context->last_kept, block);
    else keep_leading_block(window, block);
    return 1;
  }
  KeptElement* k = make_kept_element(window, line);
  if (!k) {
    detail("no memory for the record '%c'", letter);
    return 0;
  }
  *out = k;
  return 1;
}

// A source's frequency paces the run (its period is the span, a share of it
// the step): one outside its range is refused, never simulated.
bool source_values_in_range(Element* e) {
  if (!e || !is_component(e)) return true;
  auto* c = static_cast<Component*>(e);
  int kind = get_component_kind(c);
  if ((kind != KIND_AC_VOLTAGE_SOURCE && kind != KIND_AC_CURRENT_SOURCE) || !c->model) return true;
  char why[160];
  if (in_analysis_range(RANGE_SOURCE_FREQUENCY, get_param_value(c->model, 1), why, sizeof why))
    return true;
  detail("%s", why);
  return false;
}

int read_records(Area* window, FILE* stream, const FileSpec* spec, int form) {
  a_damage_all(window);
  set_read_error_detail(nullptr);
  ReadContext ctx;
  ReadContext* outer = g_context;
  g_context = &ctx;
  int ok = 1;
  bool version_refused = false;
  if (form == CIRCUIT_FORM_SUBCIRCUIT || form == CIRCUIT_FORM_PLAIN || form == CIRCUIT_FORM_CA4) {
    if (!prescan_models(stream, 1, -1, nullptr)) {
      detail("%s", model_error_detail());
      ok = 0;
    }
  }
  bool first = true;
  while (ok) {
    long at = std::ftell(stream);
    int c = read_record_letter(stream);
    if (c == 0) break;
    if (c == '$') {
      skip_line(stream);
      break;
    }
    if (form == CIRCUIT_FORM_OLD_CA && first && c != 'B') {
      // Old circuits without a library reference use the default library.
      if (!(g_library_owner && g_library_owner->load_file
                ? g_library_owner->load_file(spec, "", form)
                : load_library_models(spec, "", form)) ||
          !prescan_models(stream, 1, -1, nullptr)) {
        if (!g_has_detail) detail("%s", model_error_detail());
        ok = 0;
        break;
      }
    }
    first = false;
    switch (c) {
      case 'E': {
        int r = read_version(stream);
        if (r < 0) version_refused = true;
        ok = r > 0;
        break;
      }
      case 'B': ok = read_library_reference(stream, spec, form); break;
      case 'C':
      case 'X':
      case 'I':
      case 'M':
      case 'N':
      case 'F': {
        if (c != 'F' && ctx.elements.size() >= size_t(RECORD_ELEMENTS_MAX)) {
          detail("more than %d elements", RECORD_ELEMENTS_MAX);
          ok = 0;
          break;
        }
        Element* e = nullptr;
        ok = read_element_record(window, stream, c, &e, 1, form);
        if (!ok) break;
        if (!source_values_in_range(e)) {
          o_free(e);
          ok = 0;
          break;
        }
        if (c == 'F') break;  // a definition is no element of this window
        ctx.elements.push_back(e);
        ctx.last_kept = e && is_kept_element(e) ? static_cast<KeptElement*>(e) : nullptr;
        if (e && !is_kept_element(e)) {
          append_element(&ctx, e, window);
          e->flags |= E_PLACED;
          update_element_bounds(e);
          a_show(e);
        }
        break;
      }
      case 'U':
      case 'W': ok = read_wire_line(window, stream, c, &ctx); break;
      case 'P': ok = skip_model_line(window, stream); break;
      case 'L':
      case 'Q':
      case 'T':
      case 'V':
      case 'O':
      case 'R':
      case 'S':
      case 'Z': ok = read_group_record(window, stream, c, form); break;
      default:
        detail("record '%c' at byte %ld: unknown record letter", c, at);
        ok = 0;
        break;
    }
    if (!ok && !g_has_detail) detail("record '%c' at byte %ld is bad", c, at);
  }
  g_context = outer;
  if (!ok && !version_refused && is_circuit(window))
    app_message(MSGT_PROGRAM, MSG_READ_FAILED, MSGS_INFO, g_has_detail ? g_detail : nullptr);
  a_damage_all(window);
  return ok;
}

int ReadCircuitBody(Area* window, FILE* stream, const FileSpec* spec, int form) {
  begin_circuit_models();
  int ok = read_records(window, stream, spec, form);
  set_circuit_models_hook(circuit_models);
  // A library made while reading that cannot be saved has shown its own
  // message; the circuit itself was read.
  commit_circuit_models(form);
  return ok;
}

int circuit_body_reader(FILE* stream, const FileSpec* spec, int form, void* window) {
  return ReadCircuitBody(static_cast<Area*>(window), stream, spec, form);
}

int circuit_body_writer(FILE* stream, void* window) {
  return WriteCircuitHead(stream) && write_window(static_cast<Area*>(window), stream);
}

int load_library_models(const FileSpec* circuit, const char* name, int form) {
  (void)form;
  // Only the file's own name counts: a library is looked for in the known
  // places, never along a path the circuit names.
  const char* base = name;
  for (const char* p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  char file[FS_PATH_SIZE];
  std::snprintf(file, sizeof file, "%s", base[0] ? base : kDefaultLibrary);
  FileSpec spec;
  spec.cls = nullptr;
  spec.next = nullptr;
  std::snprintf(spec.name, sizeof spec.name, "%s", file);
  if (!fs_set_ext(&spec, "la")) {
    detail("the library name \"%.60s\" is too long", name);
    return 0;
  }
  char lib_name[FS_PATH_SIZE];
  std::snprintf(lib_name, sizeof lib_name, "%s", spec.name);
  if (char* dot = std::strrchr(lib_name, '.')) *dot = 0;
  FILE* f = nullptr;
  FileSpec at;
  if (circuit && circuit->dir.path[0]) {
    fs_make_spec(&at, &circuit->dir, spec.name);
    f = fs_open(&at, "rb");
  }
  if (!f && fs_program_dir.path[0]) {
    fs_make_spec(&at, &fs_program_dir, spec.name);
    f = fs_open(&at, "rb");
  }
  if (!f && fs_search(&at, spec.name)) f = fs_open(&at, "rb");
  if (!f) {
    detail("the library file %s is not found", spec.name);
    return 0;
  }
  int ok = prescan_models(f, 0, -1, lib_name);
  std::fclose(f);
  if (!ok) detail("%s: %s", spec.name, model_error_detail());
  return ok;
}

// ---- Writing ----------------------------------------------------------------------------

int save_element(Element* element, FILE* stream) {
  ElementClass* c = e_class(element);
  return c->save ? c->save(element, stream) : 1;
}

int WriteCircuitHead(FILE* stream) {
  if (std::fputs(CIRCUIT_VERSION_RECORD, stream) < 0 || std::fputs("\r\nB \"$\"\r\n", stream) < 0)
    return 0;
  return g_library_owner->write_first_library(stream);
}

int write_window(Area* window, FILE* stream) {
  t_shape_push(T_SHAPE_WAIT);
  int ok = WriteWindowRecords(window, stream);
  t_shape_pop();
  return ok;
}

int WriteWindowRecords(Area* window, FILE* stream) {
  const bool circuit = is_circuit(window);
  if (circuit &&
      (!write_group(window, RG_OPTIONS, stream) || !write_group(window, RG_RESTRICTIONS, stream)))
    return 0;
  if (!write_leading_blocks(window, stream)) return 0;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a) && !save_element(static_cast<Element*>(a), stream)) return 0;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a) && !write_element_wires(window, static_cast<Element*>(a), stream)) return 0;
  if (circuit)
    for (int g = RG_MULTIMETER; g < RG_COUNT; g++)
      if (!write_group(window, g, stream)) return 0;
  if ((circuit || is_first_library(window)) && !write_models(window, stream)) return 0;
  return std::fputs("$\r\n", stream) >= 0 && !std::ferror(stream);
}

// ---- R and S --------------------------------------------------------------------------

int parse_options_record(const char* text, OptionsRecord* out) {
  const char* p = text;
  long v[9];
  for (long& x : v)
    if (!take_int(&p, -0x7FFFFFFFL - 1, 0x7FFFFFFFL, &x)) return 0;
  out->flags = int32_t(v[0]);
  out->spare = int32_t(v[1]);
  out->tolerance_stored = int32_t(v[2]);
  out->time_points = int32_t(v[3]);
  out->grid_step = int32_t(v[4]);
  out->grid_shown = int32_t(v[5]);
  out->show_labels = int32_t(v[6]);
  out->show_models = int32_t(v[7]);
  out->show_values = int32_t(v[8]);
  // The rest of the line (at most 81 characters) may hold the result memory.
  while (*p == ' ' || *p == '\t') p++;
  char rest[82];
  int n = 0;
  while (*p && *p != '\r' && *p != '\n' && n < 81) rest[n++] = *p++;
  rest[n] = 0;
  long mem;
  out->result_memory = std::sscanf(rest, "%ld", &mem) == 1 ? mem : DEFAULT_RESULT_MEMORY;
  return 1;
}

void options_from_record(const OptionsRecord* r, CircuitOptions* o) {
  o->spare = r->spare;
  // 32-bit arithmetic as the file means it: the extremes wrap, not overflow.
  o->tolerance_choice = int32_t(uint32_t(r->tolerance_stored) + 1u);
  o->phasor_option = 0;
  o->pause_after_screen = 0;
  switch (r->flags) {
    case 0:
    case 1: o->analysis_type = 1; break;
    case 2:
    case 3: o->analysis_type = 0; break;
    default:
      o->analysis_type = (r->flags >> 5) & 1;
      o->phasor_option = (r->flags >> 7) & 1;
      o->pause_after_screen = (r->flags >> 8) & 1;
  }
  o->steady_state_check = 1;
  double t = 1.0;
  for (int i = 0; i < o->tolerance_choice && i < 400; i++) t /= 10.0;
  for (int i = 0; i > o->tolerance_choice && i > -400; i--) t *= 10.0;
  o->tolerance = t;
  // Values outside their ranges take the defaults.
  o->time_points = int32_t(value_or_default(RANGE_TIME_POINTS, r->time_points));
  o->grid_step = r->grid_step;
  o->grid_visible = r->grid_shown;
  o->show_labels = r->show_labels;
  o->show_models = r->show_models;
  o->show_values = r->show_values;
  o->result_memory = long(value_or_default(RANGE_RESULT_MEMORY, double(r->result_memory)));
}

int format_options_record(const CircuitOptions* o, char* out, int size) {
  int flags = o->steady_state_check * 16 + o->analysis_type * 32 + o->phasor_option * 128 +
              o->pause_after_screen * 256;
  int n =
      std::snprintf(out, size_t(size), "R %d %d %d %d %d %d %d %d %d %ld\r\n", flags, int(o->spare),
                    int(int32_t(uint32_t(o->tolerance_choice) - 1u)), int(o->time_points),
                    int(o->grid_step), int(o->grid_visible), int(o->show_labels),
                    int(o->show_models), int(o->show_values), o->result_memory);
  return n > 0 && n < size;
}

void default_circuit_options(CircuitOptions* o) {
  o->analysis_type = 0;
  o->steady_state_check = 1;
  o->phasor_option = 0;
  o->pause_after_screen = 0;
  o->spare = 0;
  o->tolerance_choice = 3;
  o->tolerance = 1e-3;
  o->time_points = 100;
  o->grid_step = 0;
  o->grid_visible = 0;
  o->show_labels = o->show_models = o->show_values = 1;
  o->result_memory = DEFAULT_RESULT_MEMORY;
}

int parse_restrictions_record(const char* text, int32_t* flags, char* password, int size) {
  const char* p = text;
  long f;
  if (!take_int(&p, -0x7FFFFFFFL - 1, 0x7FFFFFFFL, &f)) return 0;
  char token[COMPONENT_TOKEN_MAX];
  if (read_token_text(&p, token, sizeof token) < 0) return 0;
  // The circuit's password holds at most 8 characters: a longer one in a
  // file is cut there.
  token[RESTRICTION_PASSWORD_MAX] = 0;
  char plain[RESTRICTION_PASSWORD_MAX + 1];
  scramble_password(token, plain, 0);
  std::snprintf(password, size_t(size), "%s", plain);
  *flags = int32_t(f);
  return 1;
}

int32_t restriction_flags_from_file(int32_t flags) {
  if (flags & 0xC0) return flags & ~0x4;
  if (flags & 0x4) return (flags & ~0x4) | 0xC0;
  return flags;
}

int format_restrictions_record(int32_t flags, const char* password, char* out, int size) {
  char pw[RESTRICTION_PASSWORD_MAX + 1];
  std::snprintf(pw, sizeof pw, "%s", password ? password : "");
  char scrambled[RESTRICTION_PASSWORD_MAX + 1];
  scramble_password(pw, scrambled, 1);
  int n = std::snprintf(out, size_t(size), "S %d \"%s\"\r\n", int(flags), scrambled);
  return n > 0 && n < size;
}

void scramble_password(const char* text, char* out, int encode) {
  // '#'..'~': printable, without the space, '!' and the double quote.
  constexpr int lo = '#', hi = '~', span = hi - lo + 1;
  int i = 0;
  for (; text[i]; i++) {
    int c = (unsigned char)text[i];
    if (c >= lo && c <= hi) {
      int shift = (7 * i + 11) % span;
      int k = c - lo;
      k = encode ? (k + shift) % span : (k - shift + span) % span;
      c = lo + k;
    }
    out[i] = char(c);
  }
  out[i] = 0;
}
