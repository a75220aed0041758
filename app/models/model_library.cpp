// Model libraries: the library list, references, P records, the plain and
// encoded library files and the merge of a circuit's models.
#include "app/models/model_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/files/app_message.h"
#include "app/files/safe_write.h"
#include "app/files/scramble.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/files/tempfile.h"
#include "messages/wvyr_msg.h"

namespace {

// The name with a special part in this file: it sorts first in a library, it supplies the starting
// values when a missing model is created, and an empty reference of KIND_EXT_DIGITAL is read as
// it.
constexpr char kIdeal[] = "ideal";
constexpr char kDefault[] = "default";
constexpr char kTmpDirText[] = "TMP DIR";
constexpr int kHeaderLength = sizeof MODEL_FILE_HEADER - 1;
// The 12 is CR LF after the header, eight hex digits of checksum, and CR LF after those: 2 + 8 +
// 2. Encoder and decoder both depend on this exact layout.
constexpr int kHeaderCopy = kHeaderLength + 12;  // header line and checksum line, each with CR LF
constexpr int kLineMax = 2048;  // a P record line at most
constexpr int kQuestionsMax = 64;  // conflict questions about one record at most

ModelFile* g_libs = nullptr;
// Source of the next library index. It is an identity stored in models and in g_default, not a
// position, so lookups go through model_library. It goes back to 0 when the whole list is reset.
int g_count = 0;
// References that a circuit read settled on another library or name. They last from read_p_record
// until commit_circuit_models, and find_model consults them before the libraries themselves.
ModelAlias* g_aliases = nullptr;
int32_t g_default[BUILTIN_KIND_COUNT];
// The library that the records being read belong to. It stays set from one P record to the next,
// so one record naming it covers those that follow, until begin_circuit_models clears it.
char g_file_lib[261];
ModelConflictHook g_conflict = nullptr;
CircuitModelsHook g_circuit_hook = nullptr;
GeneratorFrequencySource g_generator = nullptr;

// A library is identified by name and kind together, so libraries of different kinds may share a
// name such as "default".
ModelFile* find_library(const char* name, int kind) {
  for (ModelFile* f = g_libs; f; f = static_cast<ModelFile*>(f->next))
    if (f->kind == kind && std::strcmp(f->name, name) == 0) return f;
  return nullptr;
}

// Nameless models sit in the same list but are passed over, so an empty name finds nothing. A null
// library is accepted and also gives NULL.
ModelRec* find_in(ModelFile* lib, int kind, const char* name) {
  for (ModelRec* m = lib ? lib->models : nullptr; m; m = static_cast<ModelRec*>(m->next))
    if (m->kind == kind && m->name[0] && std::strcmp(m->name, name) == 0) return m;
  return nullptr;
}

// The library a bare reference of the kind means, and its name.
int default_for(int kind, const char** name) {
  // When the default index leads to no library, the result is -1 but the name is still filled in:
  // the first library's name, or "default" while the list is empty. Callers use that name to
  // create the library.
  int index = default_model_library(kind);
  if (ModelFile* f = model_library(index)) {
    *name = f->name;
    return index;
  }
  *name = g_libs ? g_libs->name : kDefault;
  return -1;
}

// Splits "library:name" (has_library set) or "name".
bool split_reference(const char* ref, char library[261], char name[MODEL_REF_MAX + 1],
                     bool* has_library) {
  // The split is at the first colon: "a:b" gives library "a" and name "b", while "b" alone leaves
  // the library empty. An empty name passes here and is left to the caller; ":b" fails, because an
  // empty library name is not valid.
  const char* colon = std::strchr(ref, ':');
  *has_library = colon != nullptr;
  library[0] = 0;
  if (colon) {
    size_t n = (size_t)(colon - ref);
    // The length is checked before the copy, since the part before the colon has no end mark of
    // its own and must fit the caller's buffer with one added.
    if (n > (size_t)MODEL_LIBRARY_NAME_MAX) {
      set_model_error_detail("library name \"%.40s...\" too long", ref);
      return false;
    }
    std::memcpy(library, ref, n);
    library[n] = 0;
    if (!valid_library_name(library)) {
      set_model_error_detail("\"%s\" is not a library name", library);
      return false;
    }
    ref = colon + 1;
  }
  if (std::strlen(ref) > (size_t)MODEL_NAME_MAX) {
    set_model_error_detail("model name \"%.40s\" longer than %d characters", ref, MODEL_NAME_MAX);
    return false;
  }
  std::strcpy(name, ref);
  return true;
}

// A library made here starts as modified, so that save_model_libraries writes it. An existing one
// is returned with its state untouched.
int get_or_create_library(const char* name, int kind) {
  if (ModelFile* f = find_library(name, kind)) return f->index;
  ModelFile* f = create_model_library(name, kind);
  if (!f) return -1;
  f->modified = 1;
  return f->index;
}

// The prefix belongs to the value it was chosen for, so it is cleared along with each replaced
// value. Marking the library modified is left to the caller.
void set_values(ModelRec* m, const double* values, int n) {
  for (int i = 0; i < n; ++i) {
    m->values[i] = values[i];
    m->info->prefix[i] = 0;
  }
}

// The comparison is exact, without tolerance: a difference in the last bit already counts as a
// different model and can lead to a conflict question.
bool values_equal(const ModelRec* m, const double* values, int n) {
  for (int i = 0; i < n; ++i)
    if (m->values[i] != values[i]) return false;
  return true;
}

// The "ideal" model comes before all others; the rest follow in strcmp order, so capitals precede
// small letters. Two records named "ideal" fall through to strcmp and compare equal.
int compare_models(const void* a, const void* b) {
  const auto* x = static_cast<const ModelRec*>(a);
  const auto* y = static_cast<const ModelRec*>(b);
  bool xi = std::strcmp(x->name, kIdeal) == 0, yi = std::strcmp(y->name, kIdeal) == 0;
  if (xi != yi) return xi ? -1 : 1;
  return std::strcmp(x->name, y->name);
}

// Frees the named models nobody uses (a library that is read again later).
void drop_unused_models(ModelFile* lib) {
  ModelRec* m = lib->models;
  while (m) {
    // The successor is fetched before free_model, after which the record may no longer be read.
    // Models still in use stay in the list, so pointers held elsewhere remain valid.
    ModelRec* next = static_cast<ModelRec*>(m->next);
    if (m->name[0] && m->info->uses == 0) free_model(m);
    m = next;
  }
}

// Gives a text for messages in every case: the full path when one can be built, otherwise the bare
// file name.
void file_text(const FileSpec* spec, char out[FS_PATH_SIZE]) {
  if (!fs_spec_path(spec, out)) std::snprintf(out, FS_PATH_SIZE, "%s", spec->name);
}

// ---- P records ----

// Reads the rest of the line (CR LF taken off the stream). 0 when it is
// longer than the buffer; the line is then skipped to its end.
bool read_line(FILE* in, char* buf, int size) {
  int n = 0;
  bool fits = true;
  for (;;) {
    int c = std::fgetc(in);
    if (c == EOF || c == '\n') break;
    // A lone CR ends the line too. The character after it belongs to the next line and is pushed
    // back unless it is the LF of a CR LF pair.
    if (c == '\r') {
      int d = std::fgetc(in);
      if (d != '\n' && d != EOF) std::ungetc(d, in);
      break;
    }
    // One place is kept for the end mark, so a buffer of 2048 takes 2047 characters. Excess
    // characters are still consumed, which leaves the stream at the start of the next line.
    if (n + 1 < size) buf[n++] = (char)c;
    else fits = false;
  }
  buf[n] = 0;
  return fits;
}

// One token: spaces skipped, then up to the next space; a double quote
// starts a part that runs to the next double quote (quotes not kept).
// -1 when longer than max.
int take_token(const char*& p, char* out, int max) {
  while (*p == ' ' || *p == '\t') ++p;
  int n = 0;
  bool quoted = false;
  // Inside quotes a space does not end the token: "my lib:npn" in quotes, followed by a space and
  // 7, gives my lib:npn and leaves p at the space before the 7. A missing closing quote lets the
  // token run to the end of the line.
  while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
    if (*p == '"') {
      quoted = !quoted;
      ++p;
      continue;
    }
    if (n >= max) return -1;
    out[n++] = *p++;
  }
  out[n] = 0;
  return n;
}

// The question about a record that differs from the library's model.
// Returns the answer, with the target library or the name changed for
// answers 3 and 4.
int ask_conflict(int kind, char* name, int* target) {
  // An unusable answer puts the question again, with a fresh record each time. The limit stops a
  // hook that keeps giving unusable answers from looping for ever; running out of rounds counts as
  // an abort.
  for (int round = 0; round < kQuestionsMax; ++round) {
    ModelFile* lib = model_library(*target);
    ModelConflict q{kind, name, lib ? lib->name : "", -1, ""};
    // Without a hook the library's own values win, so nothing is changed and nobody is asked.
    int answer = g_conflict ? g_conflict(&q) : MODEL_USE_LIBRARY;
    switch (answer) {
      case MODEL_USE_LIBRARY:
      case MODEL_USE_CIRCUIT:
      case MODEL_ABORT: return answer;
      case MODEL_OTHER_LIBRARY: {
        ModelFile* other = model_library(q.new_library);
        // The chosen library must exist and hold the same kind. Whether it already has a model of
        // this name is examined by read_p_record, which searches again with the new target.
        if (other && other->kind == kind) {
          *target = other->index;
          return answer;
        }
        break;
      }
      case MODEL_RENAME: {
        // The entered name need not end within its field: room for the end mark.
        char cleaned[sizeof q.new_name + 1];
        int n = 0;
        // Quotes and spaces are dropped from the entered name, so "my npn" becomes "mynpn". The
        // field's size bounds the loop, because a completely filled field has no end mark.
        for (const char* s = q.new_name; s < q.new_name + sizeof q.new_name && *s; ++s)
          if (*s != '"' && *s != ' ') cleaned[n++] = *s;
        cleaned[n] = 0;
        if (!n) {
          app_message(MSGT_PROGRAM, MSG_EMPTY_NAME, MSGS_ERROR);
          break;
        }
        if (n > MODEL_NAME_MAX || std::strchr(cleaned, ':')) break;
        // A name already taken by another model of the library is refused and asked again. Keeping
        // the current name is accepted, and the caller then meets the same conflict once more.
        if (std::strcmp(cleaned, name) != 0 && find_in(lib, kind, cleaned)) break;
        std::strcpy(name, cleaned);
        return answer;
      }
      default: break;
    }
  }
  return MODEL_ABORT;
}

// ---- encoded library files ----

struct LineWriter {
  FILE* out;
  int32_t seed;
  // Bytes that the line being gathered must hold. The first line may be short; each later one
  // takes LETTER_CHUNK bytes.
  int want;
  int have;
  uint8_t buf[LETTER_CHUNK];
  bool failed;
};

// Gathers bytes across calls and writes a line whenever it is complete. An incomplete line stays
// in the buffer, so the caller must size the first line such that the last byte completes one.
// After a failed write nothing more is written.
void put_bytes(LineWriter* w, const uint8_t* bytes, long n) {
  char line[LETTER_LINE];
  for (long i = 0; i < n && !w->failed; ++i) {
    w->buf[w->have++] = bytes[i];
    if (w->have == w->want) {
      int len = encode_letter_line(w->buf, w->have, w->seed, line);
      if (std::fwrite(line, 1, (size_t)len, w->out) != (size_t)len) w->failed = true;
      w->have = 0;
      w->want = LETTER_CHUNK;
    }
  }
}

// The running sum is passed in and returned, so a file can be added up in pieces. It wraps modulo
// 2^32, which suits a checksum of eight hex digits.
uint32_t byte_sum(const void* p, long n, uint32_t sum) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (long i = 0; i < n; ++i) sum += b[i];
  return sum;
}

// Rewrites the plain file f (just written) in the encoded form. 1 done;
// 2 left plain (no temporary file); 0 a write failed (message 773 shown).
int encode_library_file(FILE* f, const FileSpec* spec) {
  char shown[FS_PATH_SIZE];
  file_text(spec, shown);
  // The stream was being written until now; the flush and the seek are needed before it may be
  // read, and the end position gives the length of the plain text.
  if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_END) != 0) {
    app_message(MSGT_PROGRAM, MSG_LIBRARY_WRITE_FAILED, MSGS_ERROR, shown);
    return 0;
  }
  long plain = std::ftell(f);
  FileSpec temp;
  FILE* t = nullptr;
  if (plain < 0 || !fs_temp_name(&temp, "TMC") || !(t = fs_open(&temp, "w+b"))) {
    app_message(MSGT_PROGRAM, MSG_CANNOT_WRITE, MSGS_ERROR, kTmpDirText);
    return 2;
  }
  // The plain text moves to the temporary file first, because the encoded form is then written
  // over the same stream f from its start.
  std::rewind(f);
  bool ok = fs_copy_stream(f, t) != 0;
  char head[kHeaderCopy + 1];
  uint32_t sum = 0;
  uint8_t buf[512];
  if (ok) {
    std::rewind(t);
    std::snprintf(head, sizeof head, "%s\r\n", MODEL_FILE_HEADER);
    // The sum covers the header line with its CR LF and then the plain records. The checksum line
    // is left out, since its text depends on the result.
    sum = byte_sum(head, kHeaderLength + 2, 0);
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, t)) > 0;) sum = byte_sum(buf, (long)n, sum);
    ok = !std::ferror(t);
  }
  long body = kHeaderCopy + plain;
  // The size the finished file will have is computed beforehand and serves as the encoding seed.
  // The decoder takes its seed from the actual file size, so a file that grows or shrinks
  // afterwards no longer decodes. The 3 counts CR, LF and the 0x1A byte after the header.
  int32_t seed = letter_file_size(kHeaderLength + 3, body);
  if (seed < 0) ok = false;
  if (ok) {
    std::snprintf(head, sizeof head, "%s\r\n%08lx\r\n", MODEL_FILE_HEADER, (unsigned long)sum);
    std::rewind(f);
    // The header stands in readable form ahead of the encoded body, where load_model_library
    // recognises it; the 0x1A tells the decoder where the body begins.
    ok = std::fputs(MODEL_FILE_HEADER, f) >= 0 && std::fputs("\r\n\x1a", f) >= 0;
  }
  if (ok) {
    // The remainder goes into the first line so that all later ones are full. With a chunk of 45,
    // for example, a body of 100 bytes is split into 10, 45 and 45; a body of 90 has no remainder
    // and starts with a full 45.
    LineWriter w{f, seed, (int)(body % LETTER_CHUNK ? body % LETTER_CHUNK : LETTER_CHUNK),
                 0, {},   false};
    put_bytes(&w, reinterpret_cast<const uint8_t*>(head), kHeaderCopy);
    std::rewind(t);
    for (size_t n; !w.failed && (n = std::fread(buf, 1, sizeof buf, t)) > 0;)
      put_bytes(&w, buf, (long)n);
    // An empty buffer at the end proves that exactly the announced number of bytes arrived.
    // Leftover bytes would mean the temporary file gave another length than was measured.
    ok = !w.failed && w.have == 0 && !std::ferror(t) && std::fflush(f) == 0 && !std::ferror(f);
  }
  std::clearerr(t);
  wipe_file(t);
  std::fclose(t);
  fs_remove(&temp);
  if (!ok) {
    app_message(MSGT_PROGRAM, MSG_LIBRARY_WRITE_FAILED, MSGS_ERROR, shown);
    return 0;
  }
  return 1;
}

// Receives the decoded bytes: the first kHeaderCopy of them stay in head for checking, the rest go
// to the output as plain records, and sum runs over both.
struct LibrarySink {
  FILE* out;
  uint8_t head[kHeaderCopy];
  int have;
  uint32_t sum;
  bool failed;
};

// Called by read_letter_lines with each decoded piece. The header may be spread over several
// pieces, so it is filled up from each until complete. Returning 0 reports that the write failed.
int library_bytes(const uint8_t* bytes, int n, void* ctx) {
  auto* s = static_cast<LibrarySink*>(ctx);
  s->sum = byte_sum(bytes, n, s->sum);
  int i = 0;
  while (i < n && s->have < kHeaderCopy) s->head[s->have++] = bytes[i++];
  if (i < n && std::fwrite(bytes + i, 1, (size_t)(n - i), s->out) != (size_t)(n - i)) {
    s->failed = true;
    return 0;
  }
  return 1;
}

// Decodes an encoded library into a temporary file; NULL (message shown) on
// damage or a bad checksum.
FILE* decode_library_file(FILE* in, const FileSpec* spec, FileSpec* temp) {
  char shown[FS_PATH_SIZE];
  file_text(spec, shown);
  // An empty name tells the caller that there is no temporary file to remove. It is set back to
  // empty on each failing path below.
  temp->name[0] = 0;
  int c;
  do c = std::fgetc(in);
  while (c != EOF && c != 0x1A);
  long start = std::ftell(in), size = -1;
  // The size must fit a signed 32-bit number because it is the decoding seed. After measuring, the
  // stream returns to the byte behind the 0x1A.
  if (c == EOF || start < 0 || std::fseek(in, 0, SEEK_END) != 0 ||
      (size = std::ftell(in)) < start || size > 0x7FFFFFFFL ||
      std::fseek(in, start, SEEK_SET) != 0) {
    app_message(MSGT_PROGRAM, MSG_LIBRARY_DAMAGED, MSGS_ERROR, shown, "no body");
    return nullptr;
  }
  FILE* out = nullptr;
  if (!fs_temp_name(temp, "TMC") || !(out = fs_open(temp, "wb"))) {
    temp->name[0] = 0;
    app_message(MSGT_PROGRAM, MSG_CANNOT_WRITE, MSGS_ERROR, kTmpDirText);
    return nullptr;
  }
  LibrarySink sink{out, {}, 0, 0, false};
  int r = read_letter_lines(in, size, (int32_t)size, library_bytes, &sink);
  if (std::fflush(out) != 0) sink.failed = true;
  // The checks run from the root cause outwards: a failed write also disturbs the decoding result,
  // so it is named first. The header is compared only once enough bytes have arrived to fill it.
  const char* damage = nullptr;
  char expect[kHeaderCopy + 1];
  if (sink.failed) damage = "the temporary file cannot be written";
  else if (r != 1) damage = "damaged letter lines";
  else if (sink.have < kHeaderCopy) damage = "no header";
  else {
    std::snprintf(expect, sizeof expect, "%s\r\n", MODEL_FILE_HEADER);
    char hex[9];
    std::memcpy(hex, sink.head + kHeaderLength + 2, 8);
    hex[8] = 0;
    char* end = nullptr;
    unsigned long stated = std::strtoul(hex, &end, 16);
    // The decoded sum includes the checksum line itself, which the encoder did not count, so its
    // ten bytes (eight digits, CR, LF) are taken off again. Unsigned wrap-around keeps the
    // difference right.
    uint32_t own = sink.sum - byte_sum(sink.head + kHeaderLength + 2, 10, 0);
    if (std::memcmp(sink.head, expect, kHeaderLength + 2) != 0) damage = "wrong header";
    else if (end != hex + 8 || sink.head[kHeaderCopy - 2] != '\r' ||
             sink.head[kHeaderCopy - 1] != '\n')
      damage = "no checksum";
    else if ((uint32_t)stated != own) damage = "wrong checksum";
  }
  if (damage) {
    std::clearerr(out);
    wipe_file(out);
    std::fclose(out);
    fs_remove(temp);
    temp->name[0] = 0;
    app_message(MSGT_PROGRAM, MSG_LIBRARY_DAMAGED, MSGS_ERROR, shown, damage);
    set_model_error_detail("%s", damage);
    return nullptr;
  }
  // Closing can still fail when buffered data is written out, so its result counts. The reopened
  // stream is writable because load_model_library wipes it after reading.
  if (std::fclose(out) != 0 || !(out = fs_open(temp, "r+b"))) {
    wipe_and_remove(temp);
    temp->name[0] = 0;
    return nullptr;
  }
  return out;
}

// The library file's records: P records; other lines are skipped.
bool read_library_records(FILE* in, int index) {
  for (;;) {
    int c = std::fgetc(in);
    // A 0x1A ends the records just as the end of the file does. Success then depends on the stream
    // having had no read error.
    if (c == EOF || c == 0x1A) return !std::ferror(in);
    if (c == 'P') {
      // The library index is given, so records land in this library without questions, and the
      // values in the file replace those of a model that is already there.
      if (!read_p_record(in, 0, index, nullptr)) return false;
      continue;
    }
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    while (c != EOF && c != '\n') c = std::fgetc(in);
  }
}

}  // namespace

// ---- the library list ----

ModelFile* model_libraries() { return g_libs; }

ModelFile* model_library(int index) {
  if (index < 0) return nullptr;
  for (ModelFile* f = g_libs; f; f = static_cast<ModelFile*>(f->next))
    if (f->index == index) return f;
  return nullptr;
}

int default_model_library(int kind) {
  // Built-in kinds use the table filled by register_model_libraries. Other kinds have no entry
  // there and are looked up by the name "default", with -1 when none exists.
  if (kind >= 0 && kind < BUILTIN_KIND_COUNT) return g_default[kind];
  ModelFile* f = find_library(kDefault, kind);
  return f ? f->index : -1;
}

// The name becomes part of a file name, a "library:name" reference and a quoted P record, hence
// the ban on path separators, colons and double quotes. Control characters, "." and ".." are
// refused as well; spaces are allowed.
int valid_library_name(const char* name) {
  if (!name || !name[0] || std::strlen(name) > (size_t)MODEL_LIBRARY_NAME_MAX) return 0;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return 0;
  for (const char* p = name; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':' || c == '"') return 0;
  }
  return 1;
}

namespace {

constexpr char kUserFolderName[] = "wvyr32";  // the program's folder under the user's data folder

// A folder that exists but may not be written: an installed program's.
// Cleared write bits count for the superuser too.
bool read_only_folder(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // A folder without any write bit counts as read-only even where access would succeed, as it does
  // for the superuser.
  return (st.st_mode & 0222) == 0 || access(path, W_OK) != 0;
}

// $XDG_DATA_HOME/wvyr32, else ~/.local/share/wvyr32, made when missing.
bool user_data_folder(DirSpec* out) {
  std::string path;
  // A relative path is ignored, as it would depend on the current folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    path = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    path = std::string(home) + "/.local/share";
  } else {
    return false;
  }
  path += '/';
  path += kUserFolderName;
  // Each parent is made in turn, because mkdir creates one level at a time. For /home/u/data the
  // loop tests /home, then /home/u, then the whole path.
  for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) {
    std::string part = path.substr(0, path.find('/', at + 1));
    if (!fs_is_dir(part.c_str()) && mkdir(part.c_str(), 0700) != 0) return false;
  }
  return fs_is_dir(path.c_str()) && ds_make(out, path.c_str());
}

}  // namespace

// Location 0 is where libraries are written, location 1 the "models" folder under the program's
// own. A Config directory takes over location 0 if it is a single existing folder other than the
// program's; a list with ';' does not qualify.
int model_directory(int location, DirSpec* out) {
  out->path[0] = 0;
  if (location == 0 && fs_config_dirs && fs_config_dirs[0] && !std::strchr(fs_config_dirs, ';') &&
      fs_is_dir(fs_config_dirs)) {
    DirSpec config;
    if (ds_make(&config, fs_config_dirs) && std::strcmp(config.path, fs_program_dir.path) != 0) {
      *out = config;
      return 1;
    }
  }
  if (!fs_program_dir.path[0]) return 0;
  if (!fs_sub_dir(&fs_program_dir, "models", out)) return 0;
  // Without a Config directory the user's libraries live in the program's
  // folder, unless that is not writable (an installed program): then in
  // the user's data folder.
  DirSpec user;
  if (location == 0 && read_only_folder(out->path) && user_data_folder(&user)) *out = user;
  return 1;
}

int model_library_spec(const ModelFile* library, int location, FileSpec* out) {
  DirSpec dir;
  char name[FS_PATH_SIZE];
  // The file is the library name with the kind as its extension, two digits at least: "default" of
  // kind 7 is default.M07. On failure, a truncated name included, out becomes an empty spec.
  if (!valid_library_name(library->name) || !model_directory(location, &dir) ||
      std::snprintf(name, sizeof name, "%s.M%02d", library->name, library->kind) >=
          (int)sizeof name) {
    fs_make_spec(out, nullptr, "");
    return 0;
  }
  fs_make_spec(out, &dir, name);
  char path[FS_PATH_SIZE];
  return fs_spec_path(out, path);
}

ModelFile* create_model_library(const char* name, int kind) {
  if (!valid_library_name(name)) {
    set_model_error_detail("\"%.60s\" is not a library name", name ? name : "");
    return nullptr;
  }
  auto* f = static_cast<ModelFile*>(mem_alloc(sizeof(ModelFile), "ModelFile"));
  if (!f) {
    set_model_error_detail("out of memory");
    return nullptr;
  }
  f->cls = nullptr;
  f->next = nullptr;
  std::snprintf(f->name, sizeof f->name, "%s", name);
  f->models = nullptr;
  f->index = g_count++;
  // A new library has no file yet, so loading it succeeds without reading anything.
  // register_model_library clears the flag for libraries that stand for a file, and saving clears
  // it too.
  f->in_memory = 1;
  f->kind = kind;
  g_libs = static_cast<ModelFile*>(l_append(g_libs, f));
  return f;
}

int register_model_library(const char* name, int location, int kind) {
  // The first registration of a name and kind wins, and later calls return its index with the
  // location unchanged. The scan of the folders relies on this.
  if (ModelFile* f = find_library(name, kind)) return f->index;
  ModelFile* f = create_model_library(name, kind);
  if (!f) return -1;
  f->in_memory = 0;
  f->location = location;
  return f->index;
}

void register_model_libraries() {
  for (int kind = 0; kind < BUILTIN_KIND_COUNT; ++kind) {
    if (!has_model_libraries(kind)) continue;
    ModelFile probe{};
    std::strcpy(probe.name, kDefault);
    probe.kind = kind;
    FileSpec spec;
    // The default library is taken from location 0 when its file exists there, otherwise from
    // location 1. It is registered even if that file is missing too, so each kind with libraries
    // gets a default.
    int location = model_library_spec(&probe, 0, &spec) && fs_exists(&spec) ? 0 : 1;
    int index = register_model_library(kDefault, location, kind);
    if (index >= 0) g_default[kind] = index;
  }
  // Location 0 is scanned first, so a library there hides one of the same name and kind in
  // location 1.
  for (int location = 0; location < 2; ++location) {
    DirSpec dir;
    if (!model_directory(location, &dir)) continue;
    for (int kind = 0; kind < BUILTIN_KIND_COUNT; ++kind) {
      if (!has_model_libraries(kind)) continue;
      char pattern[16];
      std::snprintf(pattern, sizeof pattern, "*.M%02d", kind);
      ds_file* files = fs_list_files(&dir, pattern);
      // Sorting makes the order of registration, and with it the indices, independent of the order
      // in which the folder lists its files.
      files = static_cast<ds_file*>(l_sort(files, [](const void* a, const void* b) {
        return std::strcmp(static_cast<const ds_file*>(a)->name,
                           static_cast<const ds_file*>(b)->name);
      }));
      for (ds_file* d = files; d; d = static_cast<ds_file*>(d->next)) {
        char name[FS_PATH_SIZE];
        std::snprintf(name, sizeof name, "%s", d->name);
        if (char* dot = std::strchr(name, '.')) *dot = 0;
        if (valid_library_name(name)) register_model_library(name, location, kind);
      }
      l_free(files);
    }
  }
}

// ---- references ----

ModelRec* find_model(int kind, const char* reference) {
  if (!reference) reference = "";
  if (!reference[0] && kind == KIND_EXT_DIGITAL) reference = kIdeal;
  char libname[261], name[MODEL_REF_MAX + 1];
  bool has_library;
  if (!split_reference(reference, libname, name, &has_library)) return nullptr;
  const char* default_name;
  int index = default_for(kind, &default_name);
  if (has_library) {
    ModelFile* f = find_library(libname, kind);
    index = f ? f->index : -1;
  } else {
    std::snprintf(libname, sizeof libname, "%s", default_name);
  }
  if (name[0]) {
    // Aliases come first, so a component that refers to a model by the name in its circuit gets
    // the model chosen when the conflict was settled.
    for (ModelAlias* a = g_aliases; a; a = static_cast<ModelAlias*>(a->next))
      if (a->kind == kind && std::strcmp(a->model, name) == 0 &&
          std::strcmp(a->library, libname) == 0)
        return a->target;
  }
  if (index < 0) {
    // For kinds from 100 upwards no library is created; the model belongs to none, which the index
    // -1 expresses.
    if (kind >= 100) return create_model(kind, nullptr, -1, name);
    ModelFile* f = create_model_library(libname, kind);
    if (!f) return nullptr;
    f->modified = 1;
    index = f->index;
    ModelRec* ideal = nullptr;
    // The new library starts with its own "ideal" model, copied from the default library's if
    // there is one. When the search finds nothing, ideal stays NULL and create_model gets no
    // pattern.
    find_library_model(kind, default_model_library(kind), kIdeal, &ideal);
    if (!create_model(kind, ideal, index, kIdeal)) return nullptr;
  }
  // An empty name gives a new nameless model on each call, so such models are not shared through
  // this lookup.
  if (!name[0]) return create_model(kind, nullptr, default_model_library(kind), "");
  ModelRec* found = nullptr;
  if (find_library_model(kind, index, name, &found)) return found;
  ModelRec* ideal = nullptr;
  find_library_model(kind, index, kIdeal, &ideal);
  // An unknown name is no error: the model is created from the library's "ideal", so NULL comes
  // from a malformed reference or a failed creation.
  return create_model(kind, ideal, index, name);
}

// Loads the library on first use. A result of 0 covers both a missing model and a library that
// could not be read, and out is NULL in either case.
int find_library_model(int kind, int library, const char* name, ModelRec** out) {
  *out = nullptr;
  if (!name || !name[0]) return 0;
  ModelFile* lib = model_library(library);
  if (!lib || !load_model_library(lib)) return 0;
  *out = find_in(lib, kind, name);
  return *out != nullptr;
}

void mark_library_modified(ModelRec* model) {
  if (!model || !model->name[0]) return;
  if (ModelFile* lib = model_library(model->library)) lib->modified = 1;
}

// The list ends with NULL and must be given back through free_model_list with the same library,
// which also clears list_open. The position stays -1 when current is not in the library.
ModelRec** list_library_models(ModelRec* current, int kind, int library, int* position) {
  *position = -1;
  ModelFile* lib = model_library(library);
  if (!lib || !load_model_library(lib)) return nullptr;
  int n = 0;
  for (ModelRec* m = lib->models; m; m = static_cast<ModelRec*>(m->next))
    if (m->kind == kind && m->name[0]) ++n;
  auto** list =
      static_cast<ModelRec**>(mem_alloc((unsigned)(sizeof(ModelRec*) * (n + 1)), "mlist"));
  if (!list) return nullptr;
  n = 0;
  for (ModelRec* m = lib->models; m; m = static_cast<ModelRec*>(m->next))
    if (m->kind == kind && m->name[0]) {
      if (m == current) *position = n;
      list[n++] = m;
    }
  list[n] = nullptr;
  lib->list_open = 1;
  return list;
}

// Without a model, or with one whose library is not of this kind, the position is 0 and the
// library is the kind's default.
ModelFile** list_kind_libraries(ModelRec* model, int kind, int* position, int* library) {
  *position = 0;
  *library = default_model_library(kind);
  int n = 0;
  for (ModelFile* f = g_libs; f; f = static_cast<ModelFile*>(f->next))
    if (f->kind == kind) ++n;
  auto** list =
      static_cast<ModelFile**>(mem_alloc((unsigned)(sizeof(ModelFile*) * (n + 1)), "mlist"));
  if (!list) return nullptr;
  n = 0;
  for (ModelFile* f = g_libs; f; f = static_cast<ModelFile*>(f->next))
    if (f->kind == kind) {
      if (model && model->library == f->index) {
        *position = n;
        *library = f->index;
      }
      list[n++] = f;
    }
  list[n] = nullptr;
  return list;
}

void free_model_list(void* list, int library) {
  mem_free(list);
  if (ModelFile* lib = model_library(library)) lib->list_open = 0;
}

// ---- P records ----

int read_p_record(FILE* stream, int ask, int library, const char* file_library) {
  // The caller has already consumed the leading P; the line then holds the reference, the kind and
  // the values.
  char line[kLineMax];
  if (!read_line(stream, line, sizeof line)) {
    set_model_error_detail("P record longer than %d characters", kLineMax - 1);
    return 0;
  }
  const char* p = line;
  char ref[MODEL_REF_MAX + 1];
  if (take_token(p, ref, MODEL_REF_MAX) < 0) {
    set_model_error_detail("model reference longer than %d characters", MODEL_REF_MAX);
    return 0;
  }
  char* end = nullptr;
  long kind = std::strtol(p, &end, 10);
  if (end == p || kind < 0 || kind > 0x7FFFFFFFL) {
    set_model_error_detail("P record \"%.40s\" without a kind", ref);
    return 0;
  }
  p = end;
  const ParamBlock* block = get_kind_params((int)kind);
  if (!block) {
    set_model_error_detail("P record \"%.40s\" of kind %ld, which has no models", ref, kind);
    return 0;
  }
  int n = block->count;
  // Checked before anything is stored, since values below has room for MODEL_PARAM_MAX numbers.
  if (n > MODEL_PARAM_MAX) {
    set_model_error_detail("kind %ld has more than %d parameters", kind, MODEL_PARAM_MAX);
    return 0;
  }
  double values[MODEL_PARAM_MAX] = {};
  // Values are read until one is missing, malformed or not finite; the remaining ones keep 0. A
  // record with two numbers for a kind of four thus gives those two and then two zeros.
  for (int i = 0; i < n && *p; ++i) {
    ++p;  // exactly one separator
    double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) break;
    values[i] = v;
    p = end;
  }
  char libname[261], name[MODEL_REF_MAX + 1];
  bool has_library;
  if (!split_reference(ref, libname, name, &has_library)) return 0;
  if (!name[0]) {
    set_model_error_detail("P record without a model name");
    return 0;
  }
  // The library the file being read stands for.
  int file_lib = -1;
  // Only a caller without a library index gets here. The file's library is created on first
  // mention and marked from_circuit, so that commit_circuit_models saves it.
  if (library < 0) {
    if (file_library && file_library[0])
      std::snprintf(g_file_lib, sizeof g_file_lib, "%s", file_library);
    if (g_file_lib[0]) {
      ModelFile* f = find_library(g_file_lib, (int)kind);
      if (!f && (f = create_model_library(g_file_lib, (int)kind))) {
        f->modified = 1;
        f->from_circuit = 1;
      }
      if (!f) return 0;
      file_lib = f->index;
    }
  }
  // True when neither the caller nor the file names a library. Only such records may raise a
  // conflict question; the others overwrite differing values directly.
  bool from_circuit = library < 0 && file_lib < 0;
  bool may_add = from_circuit && !is_value_kind((int)kind);
  const char* default_name;
  int target = library >= 0    ? library
               : file_lib >= 0 ? file_lib
                               : default_for((int)kind, &default_name);
  if (has_library) {
    // A library written in the reference takes precedence over the one chosen above and is created
    // if unknown.
    target = get_or_create_library(libname, (int)kind);
  } else if (!model_library(target)) {
    default_for((int)kind, &default_name);
    target = get_or_create_library(default_name, (int)kind);
  }
  if (target < 0) return 0;
  if (!has_library) std::snprintf(libname, sizeof libname, "%s", model_library(target)->name);
  // Corrections of the values as read.
  for (int i = 0; i < n; ++i)
    if (values[i] == 0.0 && (block->rows[i].flags & PF_ZERO_IS_075)) values[i] = 0.75;
  // A positive fifth value is a total span, split evenly into a positive and a negative half: 30
  // becomes 15 in values[3] and -15 in values[4].
  if (kind == KIND_OPAMP && n >= 5 && values[4] > 0) {
    double v = values[4];
    values[3] = v / 2;
    values[4] = -v / 2;
  }
  // The target and name as read are kept, since a conflict answer may change both. Comparing them
  // with the final model shows whether an alias is needed.
  const int read_target = target;
  char used_name[MODEL_REF_MAX + 1];
  std::strcpy(used_name, name);
  bool reentered = false;
  ModelRec* model = nullptr;
  // Each pass looks for the current name in the current target. Choosing another library or a new
  // name starts another pass, because the new place may hold a differing model too.
  for (int round = 0; !model; ++round) {
    if (round > kQuestionsMax) {
      set_model_error_detail("model \"%s\" not settled", name);
      return 0;
    }
    ModelFile* lib = model_library(target);
    if (!lib || !load_model_library(lib)) {
      set_model_error_detail("model library %s cannot be read", lib ? lib->name : "?");
      return 0;
    }
    ModelRec* found = find_in(lib, (int)kind, used_name);
    if (found) {
      // A found model whose values are all zero is filled from the record without a question.
      if (model_values_zero(found)) set_values(found, values, n);
      else if (!values_equal(found, values, n)) {
        if (!from_circuit) set_values(found, values, n);
        else if (ask) {
          int answer = ask_conflict((int)kind, used_name, &target);
          if (answer == MODEL_ABORT) {
            set_model_error_detail("reading cancelled");
            return 0;
          }
          if (answer == MODEL_USE_CIRCUIT) {
            lib->modified = 1;
            set_values(found, values, n);
          }
          if (answer == MODEL_OTHER_LIBRARY || answer == MODEL_RENAME) {
            reentered = true;
            continue;
          }
        }
      }
      model = found;
    } else {
      // A model added to a library with a file must be saved later. After a new name or library
      // was entered the mark is set in any case.
      if ((may_add && !lib->in_memory) || reentered) lib->modified = 1;
      model = create_model((int)kind, nullptr, target, used_name);
      if (!model) return 0;
      set_values(model, values, n);
    }
  }
  if (model->library != read_target || std::strcmp(model->name, name) != 0) {
    auto* alias = static_cast<ModelAlias*>(mem_alloc(sizeof(ModelAlias), "mmap"));
    if (!alias) {
      set_model_error_detail("out of memory");
      return 0;
    }
    alias->cls = nullptr;
    // Both names were checked against their limits when the reference was split.
    std::memcpy(alias->library, libname, std::strlen(libname) + 1);
    std::memcpy(alias->model, name, std::strlen(name) + 1);
    alias->kind = (int)kind;
    alias->target = model;
    // The alias counts as a user of its model, so the model survives until the circuit's
    // components have looked it up. commit_circuit_models gives this use back.
    use_model(model);
    g_aliases = static_cast<ModelAlias*>(l_add(g_aliases, alias));
  }
  return 1;
}

int write_p_record(FILE* stream, ModelRec* model, int bare_name) {
  char ref[MODEL_REF_MAX + 1];
  if (bare_name) std::snprintf(ref, sizeof ref, "%s", model->name);
  else format_model_ref(model, ref);
  // The quotes let a library name contain spaces. Each value follows after a single space, which
  // is the one separator read_p_record steps over.
  bool ok = std::fprintf(stream, "P \"%s\" %d", ref, model->kind) > 0;
  const ParamBlock* block = get_kind_params(model->kind);
  for (int i = 0; ok && block && i < block->count; ++i)
    ok = std::fprintf(stream, " %g", get_param_value(model, i)) > 0;
  ok = ok && std::fputs("\r\n", stream) >= 0;
  model->written = 1;
  return ok;
}

void clear_written_marks() {
  for (ModelFile* f = g_libs; f; f = static_cast<ModelFile*>(f->next))
    for (ModelRec* m = f->models; m; m = static_cast<ModelRec*>(m->next)) m->written = 0;
}

// ---- library files ----

int load_model_library(ModelFile* library) {
  if (!library) return 0;
  // A library is read once; one without a file has its whole content in memory already.
  if (library->loaded || library->in_memory) return 1;
  FileSpec spec;
  FILE* in = nullptr;
  if (!model_library_spec(library, library->location, &spec) || !(in = fs_open(&spec, "rb"))) {
    set_model_error_detail("model library %s cannot be opened", library->name);
    return 0;
  }
  char first[80];
  int n = 0;
  // At most 79 characters of the first line are examined, with CR left out. An encoded file shows
  // the header there; any other beginning is read as plain text.
  for (int c; n < 79 && (c = std::fgetc(in)) != EOF && c != '\n' && c != 0x1A;)
    if (c != '\r') first[n++] = (char)c;
  first[n] = 0;
  std::rewind(in);
  FileSpec temp;
  temp.name[0] = 0;
  FILE* text = in;
  if (std::strncmp(first, MODEL_FILE_HEADER, MODEL_FILE_HEADER_MATCH) == 0) {
    text = decode_library_file(in, &spec, &temp);
    std::fclose(in);
    if (!text) return 0;
  }
  // Set before reading, because read_p_record calls this function for the same library. Without it
  // each record would start the load again.
  library->loaded = 1;
  bool ok = read_library_records(text, library->index);
  if (temp.name[0]) {
    wipe_file(text);
    std::fclose(text);
    fs_remove(&temp);
  } else {
    std::fclose(text);
  }
  // Sorted once after all records are in, which puts "ideal" first for the lists handed out later.
  library->models = static_cast<ModelRec*>(l_sort(library->models, compare_models));
  if (!ok) {
    // Nothing stays half-read: the library is read again when next needed.
    char shown[FS_PATH_SIZE];
    file_text(&spec, shown);
    char detail[400];
    std::snprintf(detail, sizeof detail, "%s", model_error_detail());
    app_message(MSGT_PROGRAM, MSG_LIBRARY_DAMAGED, MSGS_ERROR, shown, detail);
    // Models in use cannot be freed here; they stay, and the next read sets their values from the
    // file.
    drop_unused_models(library);
    library->loaded = 0;
    return 0;
  }
  return 1;
}

int save_model_library(ModelFile* library) {
  FileSpec spec, temp;
  // Saving goes to location 0 wherever the library was read from, so a library from location 1
  // gets a copy there and belongs to location 0 afterwards.
  if (!model_library_spec(library, 0, &spec)) {
    app_message(MSGT_PROGRAM, MSG_LIBRARY_WRITE_FAILED, MSGS_ERROR, library->name);
    return 0;
  }
  FILE* f = open_file_via_temp(&spec, "w+b", nullptr, 0, &temp);
  if (!f) return 0;
  int ok = 1;
  for (ModelRec* m = library->models; m && ok; m = static_cast<ModelRec*>(m->next))
    if (m->name[0]) ok = write_p_record(f, m, 1);
  if (!ok) {
    char shown[FS_PATH_SIZE];
    file_text(&spec, shown);
    app_message(MSGT_PROGRAM, MSG_LIBRARY_WRITE_FAILED, MSGS_ERROR, shown);
  }
  // Encoding works on the complete plain file. Its result 2 counts as success: the library stays
  // plain, a form the loader accepts.
  if (ok) ok = encode_library_file(f, &spec) != 0;
  // The flags below change only after the file has been put in place, so a failed save leaves the
  // library marked as modified.
  if (!close_file_via_temp(&spec, f, &temp, ok)) return 0;
  library->location = 0;
  library->modified = 0;
  library->in_memory = 0;
  return 1;
}

int save_model_libraries(int title, int discard) {
  // Marks from an earlier round that was cancelled or not carried out must not take effect now.
  for (ModelFile* f = g_libs; f; f = static_cast<ModelFile*>(f->next)) f->discard = 0;
  for (ModelFile* f = g_libs; f; f = static_cast<ModelFile*>(f->next)) {
    if (!f->modified) continue;
    // Libraries without a file are written without asking.
    if (f->in_memory) {
      save_model_library(f);
      continue;
    }
    int answer = app_message(MSGT_PROGRAM, MSG_LIBRARY, MSGS_YES_NO_CANCEL, f->name, nullptr,
                             nullptr, f->kind, title);
    // Cancel ends the round at once; libraries already saved in it stay saved.
    if (answer == MSG_ANSWER_CANCEL) return 0;
    if (answer == MSG_ANSWER_YES) save_model_library(f);
    else if (discard) {
      f->discard = 1;
      f->modified = 0;
    }
  }
  return 1;
}

void discard_marked_libraries() {
  for (ModelFile* f = g_libs; f; f = static_cast<ModelFile*>(f->next)) {
    if (!f->discard) continue;
    drop_unused_models(f);
    // The next use reads the file again, which restores the values of models that were in use and
    // so were not freed.
    f->loaded = 0;
    f->discard = 0;
  }
}

// ---- circuit reads ----

void begin_circuit_models() { g_file_lib[0] = 0; }

void set_circuit_models_hook(CircuitModelsHook hook) { g_circuit_hook = hook; }
void set_generator_frequency_source(GeneratorFrequencySource source) { g_generator = source; }
ModelConflictHook set_model_conflict_hook(ModelConflictHook hook) {
  ModelConflictHook old = g_conflict;
  g_conflict = hook;
  return old;
}

int commit_circuit_models(int form) {
  // The uses held by aliases are returned first. Otherwise the sweep below would still count them
  // and keep value-kind copies that no component uses.
  while (ModelAlias* a = g_aliases) {
    g_aliases = static_cast<ModelAlias*>(a->next);
    release_model(a->target);
    mem_free(a);
  }
  // The hook runs before the sweep, so whatever it changes in the use counts is taken into account
  // there.
  if (g_circuit_hook) g_circuit_hook(form);
  int ok = 1;
  for (ModelFile* f = g_libs; f; f = static_cast<ModelFile*>(f->next)) {
    f->list_open = 1;
    ModelRec* m = f->models;
    while (m) {
      ModelRec* next = static_cast<ModelRec*>(m->next);
      double value;
      int prefix;
      // An AC source with 0 as its second value takes the generator's value and prefix; without a
      // source function, or when that returns 0, the 0 stays.
      if ((m->kind == KIND_AC_VOLTAGE_SOURCE || m->kind == KIND_AC_CURRENT_SOURCE) &&
          m->values[1] == 0.0 && g_generator && g_generator(&value, &prefix)) {
        m->values[1] = value;
        m->info->prefix[1] = prefix;
      }
      // Value kinds keep their values in the components; a named copy that
      // nobody uses any more goes.
      if (m->name[0] && is_value_kind(m->kind) && m->info->uses == 0) free_model(m);
      m = next;
    }
    f->list_open = 0;
    if (f->from_circuit) {
      // Cleared before saving, so a failed write is not repeated at the next commit. The failure
      // shows in the result, and the other libraries are still handled.
      f->from_circuit = 0;
      if (!save_model_library(f)) ok = 0;
    }
  }
  return ok;
}

ModelAlias* model_aliases() { return g_aliases; }
const char* file_library_name() { return g_file_lib; }

// Frees all records directly, ignoring use counts, so no model pointer may be used afterwards.
// Aliases go without release_model because their targets are freed too. The hooks stay installed.
void reset_model_libraries() {
  while (ModelAlias* a = g_aliases) {
    g_aliases = static_cast<ModelAlias*>(a->next);
    mem_free(a);
  }
  while (ModelFile* f = g_libs) {
    g_libs = static_cast<ModelFile*>(f->next);
    while (ModelRec* m = f->models) {
      f->models = static_cast<ModelRec*>(m->next);
      mem_free(m->name);
      mem_free(m->info);
      mem_free(m);
    }
    mem_free(f);
  }
  g_count = 0;
  for (int32_t& d : g_default) d = 0;
  g_file_lib[0] = 0;
}
