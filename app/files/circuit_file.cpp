// The circuit-file container: writing with in-place encoding, decoding into
// a temporary file, and opening by extension.
#include "app/files/circuit_file.h"

#include <cstdlib>
#include <cstring>

#include "app/files/app_message.h"
#include "app/files/safe_write.h"
#include "app/files/scramble.h"
#include "gprim/files/tempfile.h"
#include "messages/wvyr_msg.h"

namespace {

constexpr char kTempPrefix[] = "TMC";
// Shown in place of a directory path when the temporary file cannot be made.
constexpr char kTmpDirText[] = "TMP DIR";
constexpr char kDefaultCircuit[] = "default.ca4";

// Null until set_old_circuit_converter is called; until then convert_old_circuit refuses every
// file.
OldCircuitConverter g_converter = nullptr;

// Appends decoded bytes to the temporary file.
struct TempSink {
  FILE* out;
  // Tells a failed write from damaged input: decode_circuit_file shows a message for damage but
  // stays silent when this is set.
  bool failed;
};

// The callback both decoders deliver plain bytes to. 0 asks for a stop after a short write; an
// empty piece counts as written.
int append_bytes(const uint8_t* bytes, int n, void* ctx) {
  auto* sink = static_cast<TempSink*>(ctx);
  if (n > 0 && std::fwrite(bytes, 1, (size_t)n, sink->out) != (size_t)n) {
    sink->failed = true;
    return 0;
  }
  return 1;
}

// Older form: raw blocks of 512 bytes, each scrambled on its own.
int read_blocks(FILE* in, int32_t seed, TempSink* sink) {
  uint8_t block[CIRCUIT_BLOCK_SIZE];
  for (;;) {
    size_t got = std::fread(block, 1, sizeof block, in);
    // A remainder of one or two bytes is dropped and taken as the end. Only a stream error makes
    // the result 0.
    if (got < 3) return std::ferror(in) ? 0 : 1;
    scramble_words(block, (int)got, seed);
    reverse_bytes(block, (int)got);
    // -1 rather than 0, since the caller takes 0 for a bad input file.
    if (!append_bytes(block, (int)got, sink)) return -1;
  }
}

// The body as the writer gives it, in memory: the plain text never
// reaches the disk, so a save cut short leaves no readable circuit behind.
struct PlainBody {
  // open_memstream allocates this buffer and sets both fields; the destructor frees it on every
  // return path of write_circuit_file.
  char* data = nullptr;
  size_t size = 0;
  ~PlainBody() {
    if (data) std::memset(data, 0, size);
    std::free(data);
  }
};

// Writes the body's letter lines: the short line (length mod 32) first,
// then full lines.
bool write_letter_lines(FILE* f, const PlainBody& body, int32_t seed) {
  char line[LETTER_LINE];
  size_t at = 0;
  // With chunks of 32, a body of 70 bytes gives lines of 6, 32 and 32; one of 64 has no remainder
  // and gives two full lines. An empty body writes no line.
  size_t first = body.size % LETTER_CHUNK;
  while (at < body.size) {
    size_t n = at == 0 && first ? first : LETTER_CHUNK;
    int len =
        encode_letter_line(reinterpret_cast<const uint8_t*>(body.data + at), (int)n, seed, line);
    if (std::fwrite(line, 1, (size_t)len, f) != (size_t)len) return false;
    at += n;
  }
  return true;
}

// Wipes through the open stream, closes it, then removes the file. Either argument may be null,
// and clearing the name marks the file as gone.
void discard_temp(FILE* f, FileSpec* temp) {
  if (f) {
    std::clearerr(f);
    wipe_file(f);
    std::fclose(f);
  }
  if (temp && temp->name[0]) {
    fs_remove(temp);
    temp->name[0] = 0;
  }
}

void read_failed(const char* detail) {
  app_message(MSGT_PROGRAM, MSG_READ_FAILED, MSGS_INFO, detail);
}

}  // namespace

void set_old_circuit_converter(OldCircuitConverter convert) { g_converter = convert; }

int write_circuit_file(FileSpec* spec, CircuitBodyWriter writer, void* ctx) {
  if (!fs_has_ext(spec, CIRCUIT_FILE_EXT)) {
    // A name without a dot, such as "amp", gets the extension silently; "amp.txt" is announced
    // first. The caller's spec itself is changed.
    if (std::strchr(spec->name, '.'))
      app_message(MSGT_PROGRAM, MSG_EXTENSION_CHANGED, MSGS_INFO, spec->name);
    if (!fs_add_ext(spec, CIRCUIT_FILE_EXT)) {
      app_message(MSGT_PROGRAM, MSG_CANNOT_WRITE, MSGS_ERROR, spec->dir.path);
      return 0;
    }
  }
  PlainBody body;
  // The whole body is built before any file is opened: its length is needed for the seed, and a
  // failing writer then leaves the old file untouched.
  FILE* mem = open_memstream(&body.data, &body.size);
  if (!mem) {
    app_message(MSGT_PROGRAM, MSG_CANNOT_WRITE, MSGS_ERROR, spec->dir.path);
    return 0;
  }
  bool error = !writer(mem, ctx);
  // Closing brings body.data and body.size up to date, so neither may be used before this.
  if (std::fclose(mem) != 0) error = true;
  if (error) {
    app_message(MSGT_PROGRAM, MSG_CANNOT_WRITE, MSGS_ERROR, spec->dir.path);
    return 0;
  }
  // The seed is the size the finished file will have. decode_circuit_file measures the file to get
  // the same number, so the header and line lengths must match this calculation exactly.
  int32_t seed = letter_file_size(CIRCUIT_FILE_HEADER_SIZE, (long)body.size);
  if (seed < 0) {
    app_message(MSGT_PROGRAM, MSG_CANNOT_WRITE, MSGS_ERROR, spec->dir.path);
    return 0;
  }
  FileSpec temp;
  FILE* f = open_file_via_temp(spec, "w+b", nullptr, 1, &temp);
  if (!f) return 0;
  // 16 title characters, 2 for CR LF, 1 separator and 4 version characters make 23. A different
  // header length would give a seed that does not match the file.
  static_assert(sizeof CIRCUIT_FILE_TITLE - 1 + 2 + 1 + sizeof CIRCUIT_FILE_VERSION - 1 ==
                CIRCUIT_FILE_HEADER_SIZE);
  if (std::fputs(CIRCUIT_FILE_TITLE, f) < 0 || std::fputs("\r\n/", f) < 0 ||
      std::fputs(CIRCUIT_FILE_VERSION, f) < 0)
    error = true;
  if (!error && !write_letter_lines(f, body, seed)) error = true;
  // Brings out delayed write errors while the old file can still be kept; close_file_via_temp
  // comes only after this.
  if (!error && (std::fflush(f) != 0 || std::ferror(f))) error = true;
  if (error) {
    app_message(MSGT_PROGRAM, MSG_CANNOT_WRITE, MSGS_ERROR, spec->dir.path);
    discard_temp(f, &temp);
    return 0;
  }
  return close_file_via_temp(spec, f, &temp, 1);
}

FILE* decode_circuit_file(FILE* in, FileSpec* temp) {
  temp->name[0] = 0;
  // The separator tells the form; what comes before it is not examined.
  int c;
  // Either separator ends the search, so the title must contain neither '/' nor byte 26.
  do c = std::fgetc(in);
  while (c != EOF && c != '/' && c != 26);
  if (c == EOF) {
    std::fclose(in);
    read_failed("not a circuit file: no separator after the header");
    return nullptr;
  }
  bool letters = c == '/';
  // A missing version reads as "", which is older than every version.
  char version[5] = "";
  if (std::fscanf(in, "%4s", version) != 1) version[0] = 0;
  // Compared as text, character by character: "5.00" is refused as newer, while "4.09" passes as
  // older.
  if (std::strcmp(version, CIRCUIT_FILE_VERSION) > 0) {
    std::fclose(in);
    app_message(MSGT_PROGRAM, MSG_NEWER_VERSION, MSGS_ERROR, version);
    return nullptr;
  }
  long body = std::ftell(in);
  long size = -1;
  // The size is assigned inside the condition, before the tests that use it. It must fit in 31
  // bits because it becomes the seed, and the last seek returns to the body.
  if (body < 0 || std::fseek(in, 0, SEEK_END) != 0 || (size = std::ftell(in)) < body ||
      size > 0x7FFFFFFFL || std::fseek(in, body, SEEK_SET) != 0) {
    std::fclose(in);
    read_failed("the circuit file cannot be read");
    return nullptr;
  }
  int32_t seed = (int32_t)size;
  // Space to ask for: letter lines are reckoned at two file characters per plain byte, so 101
  // bytes need 51; raw blocks decode one to one.
  long room = letters ? (size - body + 1) / 2 : size - body + 1;
  FILE* out = nullptr;
  if (!fs_temp_name_space(temp, kTempPrefix, (int)(room > 0x7FFFFFFFL ? 0x7FFFFFFFL : room)) ||
      !(out = fs_open(temp, "wb"))) {
    std::fclose(in);
    temp->name[0] = 0;
    app_message(MSGT_PROGRAM, MSG_CANNOT_WRITE, MSGS_ERROR, kTmpDirText);
    return nullptr;
  }
  TempSink sink{out, false};
  int r = letters ? read_letter_lines(in, size, seed, append_bytes, &sink)
                  : read_blocks(in, seed, &sink);
  std::fclose(in);
  // Flushed before the result is judged, so that a full disk counts as a write error and not as a
  // damaged circuit.
  if (std::fflush(out) != 0) sink.failed = true;
  if (r == 0 && !sink.failed) {
    discard_temp(out, temp);
    read_failed("the circuit file is damaged or cut short");
    return nullptr;
  }
  if (std::fclose(out) != 0) sink.failed = true;
  // Reopened for update: the reader starts at the beginning, and discard_temp can later wipe
  // through the same stream.
  out = sink.failed ? nullptr : fs_open(temp, "r+b");
  if (!out) {
    // A write error on the temporary file: nothing further is shown.
    if (FILE* f = fs_open(temp, "r+b")) discard_temp(f, temp);
    else discard_temp(nullptr, temp);
    return nullptr;
  }
  return out;
}

FILE* convert_old_circuit(FILE* in, FileSpec* temp, const char* name) {
  temp->name[0] = 0;
  FILE* out = nullptr;
  if (!g_converter) {
    std::fclose(in);
    read_failed("older circuit files cannot be converted");
    return nullptr;
  }
  if (!fs_temp_name(temp, name) || !(out = fs_open(temp, "wb"))) {
    std::fclose(in);
    temp->name[0] = 0;
    app_message(MSGT_PROGRAM, MSG_CANNOT_WRITE, MSGS_ERROR, kTmpDirText);
    return nullptr;
  }
  int ok = g_converter(in, out, name);
  std::fclose(in);
  // A converter that reports success still fails here if its output did not reach the file.
  if (std::fflush(out) != 0 || std::ferror(out)) ok = 0;
  if (!ok) {
    discard_temp(out, temp);
    return nullptr;
  }
  if (std::fclose(out) != 0 || !(out = fs_open(temp, "rb"))) {
    // No stream is open any more, so the file is wiped by its name.
    wipe_and_remove(temp);
    temp->name[0] = 0;
    return nullptr;
  }
  return out;
}

int program_file_spec(FileSpec* spec, const char* name) {
  // The spec is filled in even when the program directory is unknown; only the result tells
  // whether it is usable.
  fs_make_spec(spec, &fs_program_dir, name);
  return fs_program_dir.path[0] != 0;
}

int read_circuit_file(FileSpec* spec, CircuitBodyReader reader, void* ctx) {
  // decode_circuit_file and convert_old_circuit close f themselves; the "ca" and plain branches
  // must close it here.
  FILE* f = open_file_via_temp(spec, "rb", nullptr, 0, nullptr);
  if (!f) return 0;
  FileSpec temp;
  temp.name[0] = 0;
  if (fs_has_ext(spec, CIRCUIT_FILE_EXT)) {
    FILE* text = decode_circuit_file(f, &temp);
    if (!text) return 0;
    // The reader gets the circuit's own spec, not the temporary one, so libraries are looked for
    // beside the circuit.
    int ok = reader(text, spec, CIRCUIT_FORM_CA4, ctx);
    discard_temp(text, &temp);
    return ok;
  }
  if (fs_has_ext(spec, "cd") || fs_has_ext(spec, "cd3")) {
    char base[FS_PATH_SIZE];
    std::snprintf(base, sizeof base, "%s", spec->name);
    // Only the last extension goes: "amp.v2.cd3" becomes "amp.v2", which names the temporary file.
    if (char* dot = std::strrchr(base, '.')) *dot = 0;
    FILE* text = convert_old_circuit(f, &temp, base);
    if (!text) return 0;
    int ok = reader(text, spec, CIRCUIT_FORM_PLAIN, ctx);
    // This stream is read-only, so it is closed first and the file wiped by name, unlike the "ca4"
    // branch.
    std::fclose(text);
    wipe_and_remove(&temp);
    return ok;
  }
  if (fs_has_ext(spec, "ca")) {
    FileSpec def;
    FILE* d = nullptr;
    if (!program_file_spec(&def, kDefaultCircuit) || !(d = fs_open(&def, "rb"))) {
      std::fclose(f);
      read_failed(kDefaultCircuit);
      return 0;
    }
    FILE* text = decode_circuit_file(d, &temp);
    if (!text) {
      std::fclose(f);
      return 0;
    }
    // Takes the default circuit's spec, so a library it names is looked for in the program
    // directory first.
    int ok = reader(text, &def, CIRCUIT_FORM_PLAIN, ctx);
    discard_temp(text, &temp);
    // Both bodies go to the same ctx, the old file's on top of the default's; it is not read if
    // the default failed.
    if (ok) ok = reader(f, spec, CIRCUIT_FORM_OLD_CA, ctx);
    std::fclose(f);
    return ok;
  }
  int ok = reader(f, spec, CIRCUIT_FORM_PLAIN, ctx);
  std::fclose(f);
  return ok;
}
