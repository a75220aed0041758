// The C and X records of components.
#include "app/files/component_record.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "gprim/core/messages.h"
#include "messages/wvyr_msg.h"

namespace {

// Components become single text lines here and single lines become components again. Writing
// builds the whole line in a buffer through put, and only a complete line reaches the stream.
// Reading collects one line and passes it to the parser, which makes the component early and then
// applies the optional fields in a fixed order. A failure after that point frees the component
// again. The reason for a skipped record stays in file-wide variables that the next read
// overwrites, so a caller has to ask for the status and detail before reading on.
ComponentReadStatus g_status = CRS_OK;
char g_detail[COMPONENT_TOKEN_MAX + 128];
bool g_has_detail = false;

// Coordinates beyond this are taken as damage (they could not be shown and
// would overflow the editor's arithmetic).
constexpr long POSITION_LIMIT = 1L << 24;

Component* skip(ComponentReadStatus status) {
  g_status = status;
  return nullptr;
}

void skip_blanks(const char** p) {
  while (**p == ' ' || **p == '\t') (*p)++;
}

// A decimal integer within [lo, hi]; 0 when there is none.
bool read_int(const char** p, long lo, long hi, long* out) {
  // On failure *out is untouched and *p has moved over blanks only, so the caller can still try
  // another reading of the same text.
  skip_blanks(p);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(*p, &end, 10);
  // The ERANGE test matters when lo and hi are the limits of long: strtol then returns the limit
  // itself on overflow, and the range test alone would accept it.
  if (end == *p || errno == ERANGE || v < lo || v > hi) return false;
  *p = end;
  *out = v;
  return true;
}

// A finite number written with "%g".
bool read_double(const char** p, double* out) {
  skip_blanks(p);
  char* end = nullptr;
  double v = std::strtod(*p, &end);
  // strtod also accepts "inf" and "nan" and turns an overflow such as 1e999 into infinity;
  // isfinite turns all of these away.
  if (end == *p || !std::isfinite(v)) return false;
  *p = end;
  *out = v;
  return true;
}

bool starts(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// ANSI to OEM: the inverse of the reading table (the first OEM byte that
// reads as the character); a character without one stays as it is.
unsigned char ansi_to_oem_byte(unsigned char c) {
  static unsigned char table[256];
  static bool made = false;
  if (!made) {
    for (int a = 0; a < 256; a++) table[a] = uint8_t(a);
    // Counting down lets the lowest OEM byte win: if bytes 20 and 200 read as the same character,
    // 200 is stored first and 20 then replaces it.
    for (int b = 255; b >= 0; b--) table[m_oem_to_ansi_byte(uint8_t(b))] = uint8_t(b);
    made = true;
  }
  return table[c];
}

// Terminal pairs of the older fault encoding.
int fault_pairs(int kind, int pairs[3][2]) {
  // The result is the number of rows filled; the other rows stay unset and must not be read. Kind
  // 5, for instance, fills (1,0) and (2,1) and returns 2, while kind 20 has no pairs at all.
  switch (kind) {
    case 5:
    case 11:
    case 15:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 28:
    case 29:
    case 38: pairs[0][0] = 1, pairs[0][1] = 0, pairs[1][0] = 2, pairs[1][1] = 1; return 2;
    case 14:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37: pairs[0][0] = 1, pairs[0][1] = 0, pairs[1][0] = 3, pairs[1][1] = 2; return 2;
    case 26:
    case 27:
    case 30:
    case 31:
      pairs[0][0] = 1, pairs[0][1] = 0, pairs[1][0] = 2, pairs[1][1] = 1;
      pairs[2][0] = 3, pairs[2][1] = 2;
      return 3;
    case 20: return 0;
    default: pairs[0][0] = 1, pairs[0][1] = 0; return 1;
  }
}

// Appends to out (size bytes); false when it does not fit.
bool put(char* out, int size, int* len, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
bool put(char* out, int size, int* len, const char* fmt, ...) {
  // A length equal to size marks an earlier overflow, so once one piece has failed, the later ones
  // fail too and no record with a gap can come out.
  if (*len >= size) return false;
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(out + *len, size_t(size - *len), fmt, ap);
  va_end(ap);
  // vsnprintf returns the length the text needs without its NUL. With 4 bytes left, a text of 4
  // characters is refused because the NUL would have no room.
  if (n < 0 || n >= size - *len) {
    *len = size;
    return false;
  }
  *len += n;
  return true;
}

// A text written between double quotes cannot hold one.
void unquote(char* s) {
  // The token readers switch quoting at every double quote and drop it, so one inside a text would
  // end the quoted part early and cut the text at its next space.
  for (; *s; s++)
    if (*s == '"') *s = '\'';
}

// Tells a shared, named model from a private one. The values and prefixes of a private model
// travel in the component's own record; for a named one only the reference does.
bool named(const ModelRec* m) { return m && m->name && m->name[0]; }

}  // namespace

// ---- Tokens -------------------------------------------------------------------

int read_token_text(const char** p, char* buf, int size) {
  const char* s = *p;
  while (*s == ' ') s++;
  int len = 0;
  bool over = false, quoted = false;
  for (; *s && *s != '\r' && *s != '\n'; s++) {
    // A quote may stand anywhere in a token, so a field name and its quoted text come back as one
    // piece: L="Lamp 1" gives the 8 characters L=Lamp 1.
    if (*s == '"') {
      quoted = !quoted;
      continue;
    }
    if (*s == ' ' && !quoted) break;
    if (len < size - 1) buf[len++] = *s;
    else over = true;
  }
  if (size > 0) buf[len < size ? len : size - 1] = 0;
  *p = s;
  // Zero is also the result for a token of just two quotes, so it does not prove that the line has
  // ended.
  return over ? -1 : len;
}

int read_token(char* buf, int size, FILE* stream) {
  int c;
  while ((c = std::fgetc(stream)) == ' ') {}
  int len = 0;
  bool over = false, quoted = false;
  for (; c != EOF; c = std::fgetc(stream)) {
    if (c == '\r' || c == '\n') {
      // The line end goes back to the stream, so further calls keep returning 0 and the caller can
      // consume the end itself.
      std::ungetc(c, stream);
      break;
    }
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    // The space that ends the token is consumed here, whereas read_token_text leaves *p on it.
    if (c == ' ' && !quoted) break;
    if (len < size - 1) buf[len++] = char(c);
    else over = true;
  }
  if (size > 0) buf[len < size ? len : size - 1] = 0;
  return over ? -1 : len;
}

// ---- Labels and faults ---------------------------------------------------------

void label_to_oem(const char* in, char* out, int size) {
  int i = 0;
  // Text that does not fit is cut at size - 1 characters; size must be at least 1 for the closing
  // NUL.
  for (; in[i] && i < size - 1; i++) out[i] = char(ansi_to_oem_byte(uint8_t(in[i])));
  out[i] = 0;
}

void label_from_oem(char* text) { m_oem_to_ansi(text); }

void old_fault_string(int kind, int bits, char* out, int size) {
  out[0] = 0;
  int pairs[3][2];
  int n = fault_pairs(kind, pairs);
  int len = 0;
  for (int i = 0; i < n; i++) {
    const char* sep = len ? " " : "";
    // The open bit wins when both are set. For kind 5, bits 0x100 give "O1 O2" and bits 0x200 give
    // "S1,0 S2,1"; with neither bit the string stays empty.
    if (bits & 0x100) put(out, size, &len, "%sO%d", sep, pairs[i][0]);
    else if (bits & 0x200) put(out, size, &len, "%sS%d,%d", sep, pairs[i][0], pairs[i][1]);
  }
  if (len >= size) out[size - 1] = 0;
}

// ---- Writing --------------------------------------------------------------------

int format_component_record(Component* c, char* out, int size) {
  int len = 0;
  int kind = c->kind ? c->kind->kind : -1;
  ModelRec* m = c->model;
  const ParamBlock* block = m ? get_kind_params(m->kind) : nullptr;
  int n = block ? block->count : 0;
  // A component without a kind record has no form in the file and counts as a failed write.
  if (kind < 0) return 0;
  const bool extension = kind >= KIND_EXT_FIRST;
  bool ok;
  if (extension) {
    // Extension types write the name their type is saved under.
    char type[COMPONENT_TOKEN_MAX];
    // An extension component cannot be written without its type name, because the name is what the
    // reader passes to ext_create_component.
    if (!app_services.ext_type_label || !app_services.ext_type_label(c, type, sizeof type))
      return 0;
    unquote(type);
    ok = put(out, size, &len, "X \"%s\"", type);
  } else {
    ok = put(out, size, &len, "C %d", kind);
  }
  // The first value goes into V= and the others follow at the end of the line. "%g" keeps six
  // significant digits, so 1234567 is saved as 1.23457e+06.
  ok = ok && put(out, size, &len, " %d %d %d  V=%g U=", int(c->rotation), int(c->rect.x),
                 int(c->rect.y), m && n > 0 ? m->values[0] : 0.0);
  if (!m || named(m)) {
    ok = ok && put(out, size, &len, "0");
  } else {
    // Prefixes that are all zero shrink to a single "0"; otherwise one is written per value, so 0,
    // -1 and 2 become "0,-1,2".
    bool all_zero = true;
    for (int i = 0; i < n; i++)
      if (m->info->prefix[i]) all_zero = false;
    if (all_zero || n == 0) {
      ok = ok && put(out, size, &len, "0");
    } else {
      for (int i = 0; i < n && ok; i++)
        ok = put(out, size, &len, i ? ",%d" : "%d", int(m->info->prefix[i]));
    }
  }
  const char* data =
      extension && app_services.ext_component_data ? app_services.ext_component_data(c) : nullptr;
  if (ok && data && data[0]) {
    char text[COMPONENT_TOKEN_MAX];
    std::snprintf(text, sizeof text, "%s", data);
    unquote(text);
    ok = put(out, size, &len, " D=\"%s\"", text);
  }
  if (ok && c->fault && c->fault[0]) {
    char fault[COMPONENT_TOKEN_MAX];
    // Quotes are replaced in a copy, which leaves the component's own fault text as it was.
    std::snprintf(fault, sizeof fault, "%s", c->fault);
    unquote(fault);
    ok = put(out, size, &len, " F=\"%s\"", fault);
  }
  // M= is written even without a model; the reader then gets an empty reference.
  ok = ok && put(out, size, &len, " M=");
  if (ok && m) {
    char ref[MODEL_REF_MAX + 1];
    format_model_ref(m, ref);
    ok = put(out, size, &len, "\"%s\"", ref);
  }
  char label[COMPONENT_LABEL_MAX + 1] = "";
  if (c->label) {
    label_to_oem(c->label, label, sizeof label);
    // Replacing quotes after the conversion checks the very bytes that go into the file.
    unquote(label);
  }
  // S= is written for every kind, although only a key switch has a state to save. Its presence
  // also keeps the reader from applying the meter defaults meant for records without it.
  ok = ok &&
       put(out, size, &len, " S=%d L=\"%s\"", kind == KIND_KEY_SWITCH ? int(c->state) : 0, label);
  // Starts at 1 because values[0] already went out as V=. A named model writes no values here, as
  // its reference stands for them.
  if (m && !named(m))
    for (int i = 1; i < n && ok; i++) ok = put(out, size, &len, " %g", m->values[i]);
  ok = ok && put(out, size, &len, "\r\n");
  return ok ? 1 : 0;
}

int write_component_record(Component* c, FILE* stream) {
  char line[COMPONENT_RECORD_MAX + 64];
  // The line is formatted completely before any output, so a component that cannot be formatted
  // leaves the stream untouched.
  if (!format_component_record(c, line, sizeof line)) return 0;
  size_t n = std::strlen(line);
  return std::fwrite(line, 1, n, stream) == n ? 1 : 0;
}

// ---- Reading ----------------------------------------------------------------------

ComponentReadStatus component_read_status() { return g_status; }

const char* component_read_detail() { return g_has_detail ? g_detail : nullptr; }

const char* component_read_status_text(ComponentReadStatus status) {
  switch (status) {
    case CRS_OK: return "no error";
    case CRS_LINE_TOO_LONG: return "the component record is too long";
    case CRS_TOKEN_TOO_LONG: return "a text in the component record is too long";
    case CRS_BAD_NUMBERS:
      return "the kind, rotation or position of a component is missing or out of range";
    case CRS_BAD_KIND: return "a component kind is out of range";
    case CRS_UNKNOWN_TYPE: return "a component type is not defined";
    case CRS_NOT_MADE: return "a component could not be made";
    case CRS_BAD_VALUE: return "a component value is not a number or out of range";
    case CRS_BAD_MODEL: return "the model of a component could not be found or made";
    case CRS_NO_MEMORY: return "no memory for a component";
  }
  return "unknown error";
}

Component* read_component_record(FILE* stream, Area* parent, int letter) {
  char line[COMPONENT_RECORD_MAX + 1];
  int len = 0, c;
  bool over = false;
  while ((c = std::fgetc(stream)) != EOF && c != '\r' && c != '\n') {
    // Characters beyond the limit are still consumed, so the next read starts at a new line even
    // after an overlong record.
    if (len < COMPONENT_RECORD_MAX) line[len++] = char(c);
    else over = true;
  }
  // The line end goes with the record.
  if (c == '\r') {
    // CR, LF and CR LF all end a record. After a lone CR the character read ahead already belongs
    // to the next line and goes back.
    int d = std::fgetc(stream);
    if (d != '\n' && d != EOF) std::ungetc(d, stream);
  }
  line[len] = 0;
  // Cleared here as well as in the parser, because an overlong line returns before the parser runs
  // and would otherwise show an older detail.
  g_has_detail = false;
  if (over) return skip(CRS_LINE_TOO_LONG);
  return parse_component_record(line, parent, letter);
}

Component* parse_component_record(const char* text, Area* parent, int letter) {
  g_status = CRS_OK;
  g_has_detail = false;
  const char* p = text;
  char tok[COMPONENT_TOKEN_MAX];
  long kind = -1, rotation, x, y;
  // For an extension type the name and numbers are read before anything is made, so these failures
  // have nothing to free. Its kind number is known only once the component exists.
  if (letter == 'X') {
    if (read_token_text(&p, tok, sizeof tok) < 0) return skip(CRS_TOKEN_TOO_LONG);
    if (!read_int(&p, 0, 3, &rotation) || !read_int(&p, -POSITION_LIMIT, POSITION_LIMIT, &x) ||
        !read_int(&p, -POSITION_LIMIT, POSITION_LIMIT, &y))
      return skip(CRS_BAD_NUMBERS);
  }
  Component* comp = nullptr;
  if (letter == 'X') {
    // The extension host makes the component of a defined type; any other
    // name is an unknown type.
    if (app_services.ext_create_component)
      comp = app_services.ext_create_component(parent, tok, int(x), int(y), int(rotation));
    if (!comp) {
      const char* fmt = program_text(MSG_UNKNOWN_PART);
      // The message serves as a printf format only if m_format_ok accepts it for a string
      // argument; otherwise the detail is just the type name.
      if (fmt && m_format_ok(fmt, "s")) std::snprintf(g_detail, sizeof g_detail, fmt, tok);
      else std::snprintf(g_detail, sizeof g_detail, "%s", tok);
      g_has_detail = true;
      return skip(CRS_UNKNOWN_TYPE);
    }
    kind = get_component_kind(comp);
  } else {
    if (letter != 'C') return skip(CRS_BAD_KIND);
    // The full range of long is allowed here so that the two errors stay apart: "-1" is a bad
    // kind, while "abc" is a missing number.
    if (!read_int(&p, LONG_MIN, LONG_MAX, &kind)) return skip(CRS_BAD_NUMBERS);
    if (kind < 0 || kind >= BUILTIN_KIND_COUNT) return skip(CRS_BAD_KIND);
    if (!read_int(&p, 0, 3, &rotation) || !read_int(&p, -POSITION_LIMIT, POSITION_LIMIT, &x) ||
        !read_int(&p, -POSITION_LIMIT, POSITION_LIMIT, &y))
      return skip(CRS_BAD_NUMBERS);
    comp = create_component(&Component_class, parent, int(x), int(y), get_kind_record(int(kind)),
                            int(rotation));
    if (!comp) return skip(CRS_NOT_MADE);
  }
  // From here on the component exists, so every error return has to go through fail, which frees
  // it; a plain skip would leave it in memory.
  auto fail = [&](ComponentReadStatus st) {
    o_free(comp);
    return skip(st);
  };

  // " V=%lf" and " U=%s ": without them the kind's defaults stand. A kind
  // with parameters still gets its private model then, as a record without
  // a model reference does, so that the part saves as it reads back.
  auto with_defaults = [&]() -> Component* {
    const ParamBlock* block = get_kind_params(int(kind));
    if (comp->model) return comp;  // an extension type's own default model
    if (block && block->size > 0) {
      ModelRec* m = find_model(int(kind), "");
      if (!m) return fail(CRS_BAD_MODEL);
      use_model(m);
      comp->model = m;
    }
    return comp;
  };
  double v0 = 0;
  char units[COMPONENT_TOKEN_MAX] = "";
  {
    // A missing or unreadable V= or U= is not an error: the component is returned with its
    // defaults and the rest of the line is ignored.
    const char* q = p;
    skip_blanks(&q);
    if (!starts(q, "V=")) return with_defaults();
    q += 2;
    if (!read_double(&q, &v0)) return with_defaults();
    skip_blanks(&q);
    if (!starts(q, "U=")) return with_defaults();
    q += 2;
    int n = 0;
    while (*q && *q != ' ' && *q != '\t') {
      if (n >= int(sizeof units) - 1) return fail(CRS_TOKEN_TOO_LONG);
      units[n++] = *q++;
    }
    units[n] = 0;
    if (!n) return with_defaults();
    p = q;
  }

  // D (extension types only), F, M, S, L, each optional, in this order.
  bool has_ref = false, has_state = false, has_label = false;
  char ref[COMPONENT_TOKEN_MAX] = "", label[COMPONENT_TOKEN_MAX] = "";
  long state = 1;
  // before marks where the current token began. A token that matches no field is given back
  // through it: in "S=0 5 7" the 5 is read while looking for L= and must be read again as a value.
  const char* before = p;
  int tl = read_token_text(&p, tok, sizeof tok);
  if (tl < 0) return fail(CRS_TOKEN_TOO_LONG);
  // Each field is tested once, in this order. A field out of order is therefore not recognised and
  // is left to be read as a further value.
  if (tl > 0 && letter == 'X' && starts(tok, "D=")) {
    if (!app_services.ext_set_component_data || !app_services.ext_set_component_data(comp, tok + 2))
      return fail(CRS_NO_MEMORY);
    before = p;
    if ((tl = read_token_text(&p, tok, sizeof tok)) < 0) return fail(CRS_TOKEN_TOO_LONG);
  }
  if (tl > 0 && starts(tok, "F=")) {
    if (!set_component_fault(comp, tok + 2)) return fail(CRS_NO_MEMORY);
    before = p;
    if ((tl = read_token_text(&p, tok, sizeof tok)) < 0) return fail(CRS_TOKEN_TOO_LONG);
  }
  if (tl > 0 && starts(tok, "M=")) {
    has_ref = true;
    // The copy fits because ref is as large as tok and the text is two characters shorter.
    std::strcpy(ref, tok + 2);
    before = p;
    if ((tl = read_token_text(&p, tok, sizeof tok)) < 0) return fail(CRS_TOKEN_TOO_LONG);
  }
  if (tl > 0 && starts(tok, "S=")) {
    const char* q = tok + 2;
    // The test of *q refuses trailing characters, so "S=1x" is an error and not state 1.
    if (!read_int(&q, INT32_MIN, INT32_MAX, &state) || *q) return fail(CRS_BAD_VALUE);
    has_state = true;
    before = p;
    if ((tl = read_token_text(&p, tok, sizeof tok)) < 0) return fail(CRS_TOKEN_TOO_LONG);
  }
  if (tl > 0 && starts(tok, "L=")) {
    has_label = true;
    std::strcpy(label, tok + 2);
    before = p;
  }
  // What follows are the further values.
  p = before;

  const ParamBlock* block = get_kind_params(int(kind));
  if (block && block->size > 0) {
    if (std::strlen(ref) > size_t(MODEL_REF_MAX)) return fail(CRS_BAD_MODEL);
    // The pointer is cleared along with the release, so if find_model fails, the component being
    // freed no longer refers to the released model.
    if (comp->model) {
      // The record names the model: the type's default one goes.
      release_model(comp->model);
      comp->model = nullptr;
    }
    ModelRec* m = find_model(int(kind), has_ref ? ref : "");
    if (!m) return fail(CRS_BAD_MODEL);
    use_model(m);
    comp->model = m;
    // V=, U= and the further values apply only to a private model. A named one keeps its own, so
    // reading a component cannot change it.
    if (!named(m)) {
      m->values[0] = v0;
      const char* q = units;
      // The list may be shorter than the number of values, and the remaining prefixes then stay as
      // the model has them. "1,-2" sets the first two.
      for (int i = 0; i < block->count && *q; i++) {
        long prefix;
        if (!read_int(&q, -4, 4, &prefix)) return fail(CRS_BAD_VALUE);
        // The prefix counts from the row's base and the sum must also lie within -4 to 4: with a
        // base of 1, a prefix of 4 makes 5 and is refused.
        if (prefix + block->rows[i].base < -4 || prefix + block->rows[i].base > 4)
          return fail(CRS_BAD_VALUE);
        m->info->prefix[i] = int32_t(prefix);
        if (*q == ',') q++;
        else if (*q) return fail(CRS_BAD_VALUE);
      }
      for (int i = 1; i < block->count; i++) {
        skip_blanks(&p);
        // Values missing at the end of the line keep what the model already holds.
        if (!*p) break;
        double v;
        if (!read_double(&p, &v)) return fail(CRS_BAD_VALUE);
        m->values[i] = v;
      }
    }
  }

  if (has_state) {
    // Bits 8 to 15 of the state carry the older fault encoding. S=257 is 0x101: for a kind with
    // the single pair (1,0) it sets the fault "O1" and leaves state 1.
    if (state & 0xFF00) {
      char fault[64];
      old_fault_string(int(kind), int(state), fault, sizeof fault);
      // An empty string means that the bits describe no fault for this kind, and a fault already
      // set from F= then stays.
      if (fault[0] && !set_component_fault(comp, fault)) return fail(CRS_NO_MEMORY);
      state &= ~0xFF00L;
    }
    // For a key switch anything but 1 becomes 2, including 0; other kinds have state 1 whatever
    // the record says.
    comp->state = kind == KIND_KEY_SWITCH ? (state == 1 ? 1 : 2) : 1;
  } else {
    comp->state = 1;
    // Without S=, a meter with a private model gets a first value of 1 and a fixed prefix,
    // replacing what V= and U= have just set.
    if ((kind == KIND_AMMETER || kind == KIND_VOLTMETER) && comp->model && !named(comp->model)) {
      comp->model->values[0] = 1.0;
      comp->model->info->prefix[0] = kind == KIND_AMMETER ? 1 : 3;
    }
  }
  comp->shown_state = comp->state;

  if (has_label && label[0]) {
    // The file's OEM text is converted in place before it reaches the component, the reverse of
    // what writing does.
    label_from_oem(label);
    if (!setComponentLabel(comp, label)) return fail(CRS_NO_MEMORY);
  }
  return comp;
}
