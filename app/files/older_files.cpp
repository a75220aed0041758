// Conversion of "cd" and "cd3" circuits, and the position offsets of old
// "ca" circuits.
#include "app/files/older_files.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/app_message.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/files/component_record.h"
#include "gprim/files/filespec.h"
#include "gprim/files/resource.h"
#include "messages/wvyr_msg.h"

namespace {

// Rewrites circuits of an older record set, record by record, and supplies position offsets for
// old components from a table loaded on first use. A conversion reads the input twice: the first
// pass gathers the word-generator columns, which lie in records of their own, and the second
// writes the new records and inserts the finished pattern after its instrument. The second pass
// recurses into libraries and definitions, and each level keeps its own list of element names,
// because wires name their ends by place in that list. Failures put their reason in one shared
// buffer and travel up as -1 until the whole-file entry shows the message.
constexpr char kPatchFile[] = "patcha.dat";
constexpr char kDigitalInclude[] = "digcvt.inc";
constexpr char kDefaultOldLibrary[] = "VYRD";
constexpr int kOffsetLimit = 1000;  // a larger offset is damage
// Compared directly: the magnitude of the most negative int does not exist.
constexpr bool offset_in_range(int v) { return v >= -kOffsetLimit && v <= kOffsetLimit; }

// Indexed by kind, then rotation, then 0 for dx and 1 for dy. It holds either a complete table or
// zeros.
int g_offsets[OLD_PATCH_KINDS][4][2];
bool g_offsets_loaded = false;
char g_error[RECORD_DETAIL_MAX + 1];

int fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Always returns -1, so a caller can report and leave in one statement. A text longer than the
// buffer is cut, and a later failure replaces an earlier one.
int fail(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(g_error, sizeof g_error, fmt, ap);
  va_end(ap);
  return -1;
}

// A data file of the program: the resource archives, the program's
// directory, then the search path.
FILE* open_data_file(const char* name) {
  FileSpec spec;
  FILE* f = nullptr;
  if (fs_program_dir.path[0]) {
    fs_make_spec(&spec, &fs_program_dir, name);
    f = res_open_spec(&spec);
  }
  if (!f && fs_search(&spec, name)) f = res_open_spec(&spec);
  return f;
}

void load_offsets() {
  // Set before the file is tried, so a missing or damaged file leaves zeros and is not searched
  // for again on each call.
  g_offsets_loaded = true;
  std::memset(g_offsets, 0, sizeof g_offsets);
  FILE* f = open_data_file(kPatchFile);
  if (!f) return;
  int table[OLD_PATCH_KINDS][4][2];
  bool good = true;
  for (int k = 0; k < OLD_PATCH_KINDS && good; k++)
    for (int r = 0; r < 4 && good; r++) {
      // Each of the 84 pairs must be two readable numbers within -1000..1000. The first bad pair
      // ends both loops, and nothing read so far is used.
      good = std::fscanf(f, "%d %d", &table[k][r][0], &table[k][r][1]) == 2 &&
             offset_in_range(table[k][r][0]) && offset_in_range(table[k][r][1]);
    }
  res_close(f);
  // A damaged table is not half used.
  if (good) std::memcpy(g_offsets, table, sizeof g_offsets);
}

// The rest of the line after the letter, its line end included.
bool rest_of_line(FILE* in, std::string* out) {
  out->clear();
  int c;
  while ((c = std::fgetc(in)) != EOF) {
    out->push_back(char(c));
    if (c == '\n') break;
    if (c == '\r') {
      // A CR may stand alone or begin a CR LF pair. The character after it is looked at and,
      // unless it is LF, pushed back, since it is the letter of the next record.
      int d = std::fgetc(in);
      if (d == '\n') out->push_back('\n');
      else if (d != EOF) std::ungetc(d, in);
      break;
    }
    if (out->size() > size_t(RECORD_LINE_MAX)) return false;
  }
  return true;
}

// A copied line keeps its end; one cut off by the end of the file gets CR LF.
bool put_line(FILE* out, const std::string& text) {
  if (std::fputs(text.c_str(), out) < 0) return false;
  if (text.empty() || (text.back() != '\n' && text.back() != '\r'))
    return std::fputs("\r\n", out) >= 0;
  return true;
}

// Moves *p past the number only on success. The limits are symmetric, so -2147483648 is refused as
// well as anything above 2147483647.
bool take_int(const char** p, long* out) {
  char* end = nullptr;
  long v = std::strtol(*p, &end, 10);
  if (end == *p || v < -0x7FFFFFFFL || v > 0x7FFFFFFFL) return false;
  *p = end;
  *out = v;
  return true;
}

// Skips blanks before comparing, and these stay skipped even when the prefix does not match.
bool take_prefix(const char** p, const char* prefix) {
  while (**p == ' ') (*p)++;
  size_t n = std::strlen(prefix);
  if (std::strncmp(*p, prefix, n) != 0) return false;
  *p += n;
  return true;
}

const char* const kInstrumentNames[6] = {nullptr, nullptr, nullptr, "WGen", "Logic", "Converter"};

// Searches by type name because the element list keeps names, not kinds. NULL means that terminal
// numbers stay as they are: this covers "", the instrument names and digital types without a map.
const char* pin_map_of(const std::string& name) {
  for (int k = 0; k < 22; k++) {
    OldDigitalKind d = old_digital_kind(k);
    if (d.name && name == d.name) return d.pins;
  }
  return nullptr;
}

// The pattern of the old P records: character i of the string is the bit of
// that column in word i.
int prescan_pattern(FILE* in, char pattern[OLD_PATTERN_WORDS][OLD_WORD_BITS + 1]) {
  std::string rest;
  for (;;) {
    int c = read_record_letter(in);
    if (c == 0) return 0;
    if (!rest_of_line(in, &rest))
      return fail("a record is longer than %d characters", RECORD_LINE_MAX);
    // The line has been consumed before this test, so the next read starts at a record letter.
    // Nested levels are not told apart here: P records anywhere in the file fill the one pattern.
    if (c != 'P') continue;
    const char* p = rest.c_str();
    long column;
    char bits[COMPONENT_TOKEN_MAX];
    if (!take_int(&p, &column) || column < 0 || column >= OLD_WORD_BITS)
      return fail("a word-generator column outside 0..7: \"P%.40s\"", rest.c_str());
    int n = read_token_text(&p, bits, sizeof bits);
    if (n < 0) return fail("a word-generator pattern is too long");
    // Column 0 is the rightmost character of a word. With "P 2 01", bits[1] is '1' and goes to
    // pattern[1][5], so word 1 reads 00000100. Words beyond the token's length keep their digits.
    for (int i = 0; i < OLD_PATTERN_WORDS && i < n; i++)
      pattern[i][OLD_WORD_BITS - 1 - column] = bits[i];
  }
}

// The text of the library that the converted inline libraries begin with.
int copy_digital_include(FILE* out) {
  FILE* f = open_data_file(kDigitalInclude);
  if (!f) return fail("the data file %s is missing", kDigitalInclude);
  long size = res_size(f);
  std::vector<char> buf(size_t(size > 0 ? size : 0));
  // An empty file counts as success and adds nothing; a short read is a failure.
  bool ok = size <= 0 || std::fread(buf.data(), 1, buf.size(), f) == buf.size();
  res_close(f);
  if (!ok) return fail("the data file %s cannot be read", kDigitalInclude);
  if (!buf.empty() && std::fwrite(buf.data(), 1, buf.size(), out) != buf.size())
    return fail("the output cannot be written");
  return 0;
}

// An old library file "<name>.LD", program directory first. Only the file's
// own name is taken from the circuit.
FILE* open_old_library(const char* name) {
  const char* base = name;
  // Leaves base after the last separator: "C:\LIBS\GATES" gives "GATES". A name ending in a
  // separator leaves it empty and is refused below.
  for (const char* p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  FileSpec spec;
  spec.cls = nullptr;
  spec.next = nullptr;
  std::snprintf(spec.name, sizeof spec.name, "%s", base);
  if (!base[0] || !fs_set_ext(&spec, "LD")) return nullptr;
  FILE* f = nullptr;
  FileSpec at;
  if (fs_program_dir.path[0]) {
    fs_make_spec(&at, &fs_program_dir, spec.name);
    f = res_open_spec(&at);
  }
  if (!f && fs_search(&at, spec.name)) f = res_open_spec(&at);
  return f;
}

int convert_level(FILE* in, FILE* out, char pattern[OLD_PATTERN_WORDS][OLD_WORD_BITS + 1], int lib,
                  int def, bool* closed);

// A deeper level whose text ended without its "$" is closed, so that the
// records after it stay outside.
int convert_deeper(FILE* in, FILE* out, char pattern[OLD_PATTERN_WORDS][OLD_WORD_BITS + 1], int lib,
                   int def) {
  // This limit also ends the recursion when a library file names itself, directly or through
  // another one.
  if (lib + def > RECORD_NESTING_MAX)
    return fail("libraries and definitions nested deeper than %d levels", RECORD_NESTING_MAX);
  bool closed = false;
  int n = convert_level(in, out, pattern, lib, def, &closed);
  if (n >= 0 && !closed && std::fputs("$\r\n", out) < 0)
    return fail("the output cannot be written");
  return n;
}

int convert_level(FILE* in, FILE* out, char pattern[OLD_PATTERN_WORDS][OLD_WORD_BITS + 1], int lib,
                  int def, bool* closed) {
  *closed = false;
  // The position in this list is the place number that wires use, so every element record written
  // must add exactly one entry, even an empty one. The list is local: wires cannot reach elements
  // of another level.
  std::vector<std::string> elements;  // the type name of each element record ("" for none)
  std::string rest;
  int count = 0;
  char buf[COMPONENT_TOKEN_MAX + 160];
  for (;;) {
    long at = std::ftell(in);
    int c = read_record_letter(in);
    if (c == 0) return count;
    // Counts every record read at this level, including dropped ones and the closing "$". Records
    // inside a nested library or definition are not added.
    count++;
    auto add_element = [&](const std::string& name) {
      if (elements.size() >= size_t(OLD_ELEMENTS_MAX)) return false;
      elements.push_back(name);
      return true;
    };
    if (c == 'B') {
      char name[FS_PATH_SIZE];
      int n = read_token(name, sizeof name, in);
      skip_line(in);
      if (n < 0) return fail("the library name is too long");
      if (!name[0]) std::snprintf(name, sizeof name, "%s", kDefaultOldLibrary);
      // Both forms of library reference become an inline library, so the result no longer depends
      // on the old library file.
      if (std::fputs("B \"$\"\r\n", out) < 0) return fail("the output cannot be written");
      // For "$" the library's records follow in this same stream, and the shared include text is
      // put in front of them. For another name they are read from that library's own file, without
      // the include text.
      if (std::strcmp(name, "$") == 0) {
        if (copy_digital_include(out) < 0) return -1;
        if (convert_deeper(in, out, pattern, lib + 1, def) < 0) return -1;
      } else {
        FILE* f = open_old_library(name);
        if (!f) return fail("the library file %s.LD is not found", name);
        int r = convert_deeper(f, out, pattern, lib + 1, def);
        res_close(f);
        if (r < 0) return -1;
      }
      continue;
    }
    if (!rest_of_line(in, &rest))
      return fail("record '%c' at byte %ld is longer than %d characters", c, at, RECORD_LINE_MAX);
    std::string line = std::string(1, char(c)) + rest;
    const char* p = rest.c_str();
    bool ok = true;
    switch (c) {
      case '$':
        if (!put_line(out, line)) return fail("the output cannot be written");
        *closed = true;
        return count;
      case 'C': {
        // Skipped parts are not added to the element list either. Inside a definition of a library
        // def is above 0, and components are converted as usual.
        if (lib > 0 && def == 0) break;  // the parts of a library's bins
        long kind, x, y, rot, value, unit;
        char label[COMPONENT_TOKEN_MAX];
        if (!take_int(&p, &kind) || !take_int(&p, &x) || !take_int(&p, &y) || !take_int(&p, &rot) ||
            !take_prefix(&p, "V=") || !take_int(&p, &value) || !take_prefix(&p, "U=") ||
            !take_int(&p, &unit) || !take_prefix(&p, "L="))
          return fail("the old component record \"C%.60s\" is incomplete", rest.c_str());
        if (read_token_text(&p, label, sizeof label) < 0)
          return fail("an old component label is too long");
        // The label is written between double quotes below, so a quote inside it would end it
        // early.
        for (char* q = label; *q; q++)
          if (*q == '"') *q = '\'';
        OldDigitalKind d =
            kind >= 0 && kind < 22 ? old_digital_kind(int(kind)) : OldDigitalKind{nullptr, nullptr};
        if (d.name) {
          // The rotation moves in front of the position, and the old value and unit are dropped.
          // "C 0 100 200 1 V=5 U=0 L=A" becomes X Digital:And2 1 100 200 V=0 U=0 M= S=0 L="A".
          std::snprintf(buf, sizeof buf, "X Digital:%s %ld %ld %ld V=0 U=0 M= S=0 L=\"%s\"\r\n",
                        d.name, rot, x, y, label);
        } else {
          // Kind 17 is the one built-in kind that changes its number; the others keep theirs, with
          // only the fields reordered.
          if (kind == 17) kind = 38;
          std::snprintf(buf, sizeof buf, "C %ld %ld %ld %ld V=%ld U=%ld L=\"%s\"\r\n", kind, rot, x,
                        y, value, unit, label);
        }
        if (!add_element(d.name ? d.name : ""))
          return fail("more than %d elements", OLD_ELEMENTS_MAX);
        ok = std::fputs(buf, out) >= 0;
        break;
      }
      // The old contents are discarded and a fixed record takes their place.
      case 'E': ok = std::fputs("E 3 0 0 A\r\n", out) >= 0; break;
      case 'F':
        ok = put_line(out, line);
        // The header line is already written, so the body follows it directly. The body has its
        // own element numbering, and its closing "$" is consumed there, not by this level.
        if (ok && convert_deeper(in, out, pattern, lib, def + 1) < 0) return -1;
        break;
      case 'I': {
        long index;
        if (!take_int(&p, &index) || index < 0 || index > 5)
          return fail("the old instrument record \"I%.40s\" has no index 0..5", rest.c_str());
        // Instruments take a place number like components, since wires may end on them.
        if (!add_element(kInstrumentNames[index] ? kInstrumentNames[index] : ""))
          return fail("more than %d elements", OLD_ELEMENTS_MAX);
        // Indexes 0 to 2 stay, while 3, 4 and 5 become 6, 7 and 8. The rest of the line is copied
        // behind the new code, its leading blank included.
        long code = index <= 2 ? index : index + 3;
        std::snprintf(buf, sizeof buf, "I %ld", code);
        ok = std::fputs(buf, out) >= 0 && put_line(out, p);
        // Index 3 is the word generator: its 16 words follow its record at once, for example "Q
        // 2 00000100".
        if (ok && index == 3)
          for (int i = 0; i < OLD_PATTERN_WORDS && ok; i++) {
            std::snprintf(buf, sizeof buf, "Q %4d %s\r\n", i, pattern[i]);
            ok = std::fputs(buf, out) >= 0;
          }
        break;
      }
      case 'M':
      case 'N':
        // These records need no conversion, but they must be counted or the wires to later
        // elements would point one place too low.
        if (!add_element("")) return fail("more than %d elements", OLD_ELEMENTS_MAX);
        ok = put_line(out, line);
        break;
      case 'O':
        // Only records whose second letter directly follows the first and is in the list are kept;
        // the rest are dropped without an error. The V records below work the same way.
        if (!rest.empty() && std::strchr("LTW", rest[0])) ok = put_line(out, line);
        break;
      case 'V':
        if (!rest.empty() && std::strchr("LWl", rest[0])) ok = put_line(out, line);
        break;
      // Already gathered by the first pass, and written as Q lines after the word generator.
      case 'P': break;
      case 'R': {
        long step, shown, labels;
        if (!take_int(&p, &step) || !take_int(&p, &shown) || !take_int(&p, &labels))
          return fail("the old options record \"R%.40s\" is incomplete", rest.c_str());
        // Only the three old values are carried over; the other fields are constants and the rest
        // of the old line is dropped.
        std::snprintf(buf, sizeof buf, "R 16 1 0 100 %ld %ld %ld 1 1\r\n", step, shown, labels);
        ok = std::fputs(buf, out) >= 0;
        break;
      }
      case 'U':
      case 'W': {
        long colour = 0, e0, t0, e1, t1;
        // U and W differ only in the colour in front, which is read just for U. The order of
        // evaluation matters, as each call moves p on.
        if ((c == 'U' && !take_int(&p, &colour)) || !take_int(&p, &e0) || !take_int(&p, &t0) ||
            !take_int(&p, &e1) || !take_int(&p, &t1))
          return fail("the old wire record \"%c%.40s\" is incomplete", c, rest.c_str());
        long ends[2] = {e0, e1}, terms[2] = {t0, t1};
        for (int i = 0; i < 2; i++) {
          // An end must name an element that was already read at this level, so a wire standing
          // before its element is refused.
          if (ends[i] < 0 || ends[i] >= long(elements.size()))
            return fail("an old wire names element %ld of %zu", ends[i], elements.size());
          if (const char* map = pin_map_of(elements[size_t(ends[i])])) {
            if (terms[i] < 0 || terms[i] >= long(std::strlen(map)))
              return fail("an old wire names terminal %ld of a %s", terms[i],
                          elements[size_t(ends[i])].c_str());
            // The digit at the old terminal's position is the new number. A wire "W 0 0 1 2" from
            // And2 ("102") to JK3 ("2103564") becomes "W 0 1 1 0"; the element numbers do not
            // change.
            terms[i] = map[terms[i]] - '0';
          }
        }
        if (c == 'U')
          std::snprintf(buf, sizeof buf, "U %ld %ld %ld %ld %ld ", colour, e0, terms[0], e1,
                        terms[1]);
        else std::snprintf(buf, sizeof buf, "W %ld %ld %ld %ld ", e0, terms[0], e1, terms[1]);
        while (*p == ' ') p++;
        // The remaining text is copied as read. Its leading blanks were skipped because the new
        // start already ends in one.
        ok = std::fputs(buf, out) >= 0 && put_line(out, p);
        break;
      }
      default:  // L, Z and every other letter
        ok = put_line(out, line);
        break;
    }
    // Write failures of the cases above meet here, so a case only has to leave its result in ok.
    if (!ok) return fail("the output cannot be written");
  }
}

int convert_old_file(FILE* in, FILE* out, const char*) { return convert_cd_file(in, out); }

// Installed whenever this module is part of the program.
struct Installer {
  Installer() { install_old_circuit_converter(); }
} g_installer;

}  // namespace

// Kinds without an entry (8, 9, 15 to 20 and numbers outside the table) give a NULL name. Each map
// must have one digit per old terminal, because its length is also the limit for terminal numbers
// in wires.
OldDigitalKind old_digital_kind(int kind) {
  switch (kind) {
    case 0: return {"And2", "102"};
    case 1: return {"Or2", nullptr};
    case 2: return {"Not", nullptr};
    case 3: return {"Nand2", nullptr};
    case 4: return {"Nor2", nullptr};
    case 5: return {"HA", "1032"};
    case 6: return {"RS", "1023"};
    case 7: return {"JK3", "2103564"};
    case 10: return {"XOR2", nullptr};
    case 11: return {"D", "0132"};
    case 12: return {"Volt", nullptr};
    case 13: return {"Probe", nullptr};
    case 14: return {"Seg7", nullptr};
    case 21: return {"Seg7D", nullptr};
  }
  return {nullptr, nullptr};
}

int old_position_offset(int kind, int rotation, int* dx, int* dy) {
  *dx = *dy = 0;
  // The offsets are zeroed before this test, so a caller may add them without looking at the
  // result. A result of 1 says only that the table covers the kind and rotation, not that the data
  // file was found.
  if (kind < 0 || kind >= OLD_PATCH_KINDS || rotation < 0 || rotation > 3) return 0;
  if (!g_offsets_loaded) load_offsets();
  *dx = g_offsets[kind][rotation][0];
  *dy = g_offsets[kind][rotation][1];
  return 1;
}

void reset_old_position_offsets() { g_offsets_loaded = false; }

const char* old_conversion_error() { return g_error; }

// Does not close its own level: when the input ends without "$", none is added. The pattern must
// be filled beforehand, since P records are only skipped here.
int convert_records(FILE* in, FILE* out, char pattern[OLD_PATTERN_WORDS][OLD_WORD_BITS + 1],
                    int library_depth, int definition_depth) {
  bool closed;
  return convert_level(in, out, pattern, library_depth, definition_depth, &closed);
}

int convert_cd_file(FILE* in, FILE* out) {
  g_error[0] = 0;
  char pattern[OLD_PATTERN_WORDS][OLD_WORD_BITS + 1];
  // Each word starts as eight '0' characters with a terminator, so columns without a P record read
  // as zero and the word can be printed as a string.
  for (auto& w : pattern) {
    std::memset(w, '0', OLD_WORD_BITS);
    w[OLD_WORD_BITS] = 0;
  }
  int r = prescan_pattern(in, pattern);
  if (r >= 0) {
    // The first pass ran to the end of the input, so its end and error marks are cleared before
    // the second pass.
    std::clearerr(in);
    if (std::fseek(in, 0, SEEK_SET) != 0) r = fail("the old circuit cannot be read again");
  }
  if (r >= 0) r = convert_records(in, out, pattern, 0, 0);
  if (r < 0) {
    // On failure, out may already hold the records converted up to that point.
    app_message(MSGT_PROGRAM, MSG_READ_FAILED, MSGS_INFO, g_error);
    return 0;
  }
  return 1;
}

void install_old_circuit_converter() { set_old_circuit_converter(convert_old_file); }
