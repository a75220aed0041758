// Resource archives: loading, lookup and nested reading of entries.
#include "gprim/files/resource.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "platform/kernel_files.h"

char* res_file_option = nullptr;

namespace {

// Newest first, so an entry in a later archive hides one of the same name in an earlier one.
ResArchive* g_archives = nullptr;
long g_last_size = 0;  // size of the most recently opened entry
ResStatus g_status = RES_OK;

// An open entry: a stream of its own that reads the archive's shared stream
// within the entry's bounds, so no reader runs into the next entry or the
// directory, whatever it reads with.
struct EntryStream {  // tag "res_entry"
  EntryStream* next;
  FILE* stream;  // the bounded stream handed to the reader
  ResArchive* archive;
  FILE* shared;  // the archive's stream, held in use while the entry is open
  long start;  // file offset of the entry
  long size;
  long pos;  // within the entry
};
EntryStream* g_entries = nullptr;

// Builds the value byte by byte, low byte first, whatever the alignment or the host's byte order:
// 0x34 0x12 gives 0x1234.
uint32_t get16(const uint8_t* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8); }
uint32_t get32(const uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }

void free_archive(ResArchive* a) {
  // Entries still open read nothing more once their archive is gone.
  for (EntryStream* e = g_entries; e; e = e->next)
    if (e->archive == a) {
      // entry_read tests archive before it touches the shared stream, which is closed below. The
      // record itself stays until res_close.
      e->archive = nullptr;
      e->size = e->pos;
    }
  while (ResPosition* p = a->stack) {
    a->stack = p->next;
    mem_free(p);
  }
  if (a->file) o_free(a->file);
  mem_free(a->dir);
  mem_free(a);
}

// Reads and checks trailer and directory; the stream is in use.
ResStatus read_archive(ResArchive* a, FILE* s) {
  // The archive is read from its end: trailer last, the directory before it, the data before that.
  // On a failure whatever was allocated stays in a, for load to free through free_archive.
  if (fseek(s, 0, SEEK_END) != 0) return RES_OPEN_FAILED;
  long length = ftell(s);
  if (length < 0) return RES_OPEN_FAILED;
  if (length < RES_TRAILER_SIZE) return RES_SHORT_FILE;
  uint8_t t[RES_TRAILER_SIZE];
  if (fseek(s, length - RES_TRAILER_SIZE, SEEK_SET) != 0 || fread(t, 1, sizeof t, s) != sizeof t)
    return RES_OPEN_FAILED;
  a->trailer.count = (uint16_t)get16(t);
  a->trailer.data_size = get32(t + 2);
  a->trailer.version = t[6];
  a->trailer.checksum = t[7];
  a->trailer.magic = (uint16_t)get16(t + 8);
  if (a->trailer.magic != RES_MAGIC) return RES_BAD_MAGIC;
  if (a->trailer.version > 2) return RES_BAD_VERSION;
  long long dir_size = (long long)a->trailer.count * RES_ENTRY_SIZE;
  // Worked in long long so that sizes too large for the file give a negative start rather than
  // wrap. If directory and trailer took 100 bytes of a 1000-byte file and data_size were 600,
  // start would be 300; bytes in front of it are left alone.
  long long start = (long long)length - RES_TRAILER_SIZE - dir_size - a->trailer.data_size;
  if (start < 0) return RES_BAD_LAYOUT;
  a->data_start = (long)start;
  long dir_start = length - RES_TRAILER_SIZE - (long)dir_size;

  if (a->trailer.version == 2) {
    if (fseek(s, a->data_start, SEEK_SET) != 0) return RES_OPEN_FAILED;
    uint8_t buf[4096];
    uint8_t x = 0;
    // The checksum covers data and directory but not the trailer that holds it. It is the XOR of
    // the bytes, so 0x12 and 0x34 give 0x26. Versions below 2 are not checked.
    long left = dir_start + (long)dir_size - a->data_start;
    while (left > 0) {
      size_t want = left < (long)sizeof buf ? (size_t)left : sizeof buf;
      if (fread(buf, 1, want, s) != want) return RES_OPEN_FAILED;
      for (size_t i = 0; i < want; ++i) x ^= buf[i];
      left -= (long)want;
    }
    if (x != a->trailer.checksum) return RES_BAD_CHECKSUM;
  }

  // Entries are kept unpacked; mem_alloc limits how many fit in one block.
  a->dir =
      static_cast<ResEntry*>(mem_alloc((unsigned)(a->trailer.count * sizeof(ResEntry)), "res_dir"));
  if (!a->dir) return RES_NO_MEMORY;
  if (fseek(s, dir_start, SEEK_SET) != 0) return RES_OPEN_FAILED;
  for (unsigned i = 0; i < a->trailer.count; ++i) {
    uint8_t e[RES_ENTRY_SIZE];
    if (fread(e, 1, sizeof e, s) != sizeof e) return RES_OPEN_FAILED;
    // res_find compares names as C strings, so a name field without a terminator would be read
    // past its end.
    if (!memchr(e, 0, sizeof a->dir[i].name)) return RES_BAD_NAME;
    memcpy(a->dir[i].name, e, sizeof a->dir[i].name);
    a->dir[i].offset = (int32_t)get32(e + 13);
    a->dir[i].size = (int32_t)get32(e + 17);
    // Values above 0x7FFFFFFF turn negative in the casts and are refused. The sum is taken in 64
    // bits and cannot wrap: offset 90 with size 20 fails against 100 bytes of data.
    if (a->dir[i].offset < 0 || a->dir[i].size < 0 ||
        (uint64_t)a->dir[i].offset + (uint64_t)a->dir[i].size > a->trailer.data_size)
      return RES_BAD_ENTRY;
  }
  return RES_OK;
}

ResStatus load(const char* name) {
  FileSpec spec;
  if (!name || !fs_search(&spec, name)) return RES_NOT_FOUND;
  char path[FS_PATH_SIZE];
  if (!fs_spec_path(&spec, path)) return RES_NOT_FOUND;
  // An archive already loaded counts as success and is not read again.
  for (ResArchive* a = g_archives; a; a = a->next)
    if (strcmp(a->path, path) == 0) return RES_OK;
  auto* a = static_cast<ResArchive*>(mem_alloc(sizeof(ResArchive), "res_file"));
  if (!a) return RES_NO_MEMORY;
  strcpy(a->path, path);
  a->file = ofile_open(&spec, "rb");
  FILE* s = a->file ? ofile_use(a->file) : nullptr;
  if (!s) {
    free_archive(a);
    return RES_OPEN_FAILED;
  }
  ResStatus st = read_archive(a, s);
  ofile_release(a->file);
  if (st != RES_OK) {
    free_archive(a);
    return st;
  }
  a->stream = s;
  a->next = g_archives;
  g_archives = a;
  return RES_OK;
}

void load_pending() {
  if (!res_file_option) return;
  std::string names = res_file_option;
  res_file_option = nullptr;  // once, at the first lookup
  size_t i = 0;
  // For "a+b" a is loaded first, then b, which is therefore searched first. A name that fails to
  // load does not stop the others; just the last status is kept.
  while (i <= names.size()) {
    size_t j = names.find('+', i);
    if (j == std::string::npos) j = names.size();
    std::string n = names.substr(i, j - i);
    if (!n.empty()) res_load(n.c_str());
    i = j + 1;
  }
}

// Returns the link that points at the record, so res_close can unhook it without looking for its
// predecessor. NULL marks a stream that is no archive entry.
EntryStream** entry_link(FILE* stream) {
  for (EntryStream** p = &g_entries; *p; p = &(*p)->next)
    if ((*p)->stream == stream) return p;
  return nullptr;
}

ssize_t entry_read(void* cookie, char* buf, size_t n) {
  auto* e = static_cast<EntryStream*>(cookie);
  // Returning 0 tells stdio that the entry has ended. With size 100 and pos 90, a request for 4096
  // bytes is cut to 10.
  long left = e->size - e->pos;
  if (left <= 0 || n == 0 || !e->archive) return 0;
  if ((unsigned long)left < n) n = (size_t)left;
  // Other entries of the archive may have moved the shared stream.
  if (fseek(e->shared, e->start + e->pos, SEEK_SET) != 0) return -1;
  size_t got = fread(buf, 1, n, e->shared);
  if (got == 0 && ferror(e->shared)) return -1;
  e->pos += (long)got;
  return (ssize_t)got;
}

int entry_seek(void* cookie, off64_t* offset, int whence) {
  auto* e = static_cast<EntryStream*>(cookie);
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? e->pos : e->size;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  long long to = base + *offset;
  if (to < 0) return -1;
  // Beyond the end reads nothing, as on a disk file.
  e->pos = to > e->size ? e->size : (long)to;
  *offset = to;
  return 0;
}

int entry_close(void*) { return 0; }  // the record is freed by res_close

// A bounded stream over [start, start + size) of the shared stream.
FILE* open_bounded(ResArchive* a, FILE* shared, long start, long size) {
  auto* e = static_cast<EntryStream*>(mem_alloc(sizeof(EntryStream), "res_entry"));
  if (!e) return nullptr;
  cookie_io_functions_t io = {entry_read, nullptr, entry_seek, entry_close};
  // The record is completed only after this call because it stores the new stream; fopencookie
  // merely keeps the pointer until the first read or seek.
  FILE* s = fopencookie(e, "rb", io);
  if (!s) {
    mem_free(e);
    return nullptr;
  }
  *e = EntryStream{g_entries, s, a, shared, start, size, 0};
  g_entries = e;
  return s;
}

}  // namespace

int res_load(const char* name) {
  g_status = load(name);
  return g_status == RES_OK;
}

ResStatus res_load_status() { return g_status; }

const char* res_status_text(ResStatus status) {
  switch (status) {
    case RES_OK: return "loaded";
    case RES_NOT_FOUND: return "archive not found";
    case RES_OPEN_FAILED: return "archive cannot be opened or read";
    case RES_SHORT_FILE: return "file shorter than an archive trailer";
    case RES_BAD_MAGIC: return "not an archive (bad magic number)";
    case RES_BAD_VERSION: return "unknown archive version";
    case RES_BAD_LAYOUT: return "directory and data larger than the file";
    case RES_BAD_CHECKSUM: return "archive checksum mismatch";
    case RES_BAD_NAME: return "entry name without terminator";
    case RES_BAD_ENTRY: return "entry outside the data part";
    case RES_NO_MEMORY: return "out of memory";
  }
  return "unknown";
}

int res_unload(const char* path) {
  if (!path) return 0;
  char full[FS_PATH_SIZE] = "";
  FileSpec found;
  char found_path[FS_PATH_SIZE] = "";
  // The archive may be named as a path or as res_load would search for it, so both spellings are
  // compared. A failed lookup leaves its buffer empty, and an empty buffer is passed over.
  fs_full_path(path, full);
  if (fs_search(&found, path)) fs_spec_path(&found, found_path);
  for (ResArchive** p = &g_archives; *p; p = &(*p)->next) {
    ResArchive* a = *p;
    if ((full[0] && strcmp(a->path, full) == 0) ||
        (found_path[0] && strcmp(a->path, found_path) == 0)) {
      *p = a->next;
      free_archive(a);
      return 1;
    }
  }
  return 0;
}

void res_unload_all() {
  while (ResArchive* a = g_archives) {
    g_archives = a->next;
    free_archive(a);
  }
}

ResArchive* res_find(const char* name, char* path_out, long* offset_out, long* size_out) {
  if (path_out) path_out[0] = 0;
  load_pending();
  FileSpec spec;
  // Just the file name counts: "data/x.dat" finds the entry "x.dat", in whatever case.
  if (!name || !fs_parse_spec(&spec, name) || !spec.name[0]) return nullptr;
  for (ResArchive* a = g_archives; a; a = a->next) {
    for (unsigned i = 0; i < a->trailer.count; ++i) {
      if (strcasecmp(a->dir[i].name, spec.name) != 0) continue;
      if (path_out) strcpy(path_out, a->path);
      // The offset is given from the start of the archive file: data_start 300 and entry offset 40
      // give 340.
      if (offset_out) *offset_out = a->data_start + a->dir[i].offset;
      if (size_out) *size_out = a->dir[i].size;
      return a;
    }
  }
  return nullptr;
}

FILE* res_open_entry(const char* name) {
  long offset = 0, size = 0;
  ResArchive* a = res_find(name, nullptr, &offset, &size);
  if (!a) return nullptr;
  // This use lasts until res_close, which keeps the pool from closing the shared stream under an
  // open entry. Every failure below gives it back.
  FILE* s = ofile_use(a->file);
  if (!s) return nullptr;
  auto* pos = static_cast<ResPosition*>(mem_alloc(sizeof(ResPosition), "Resource position stack"));
  if (!pos) {
    ofile_release(a->file);
    return nullptr;
  }
  // The position is saved so that res_close can move the shared stream back. Readers do not depend
  // on it, since entry_read seeks for itself, so entries may be closed in any order.
  pos->offset = ftell(s);
  if (pos->offset < 0 || fseek(s, offset, SEEK_SET) != 0) {
    mem_free(pos);
    ofile_release(a->file);
    return nullptr;
  }
  FILE* bounded = open_bounded(a, s, offset, size);
  if (!bounded) {
    fseek(s, pos->offset, SEEK_SET);
    mem_free(pos);
    ofile_release(a->file);
    return nullptr;
  }
  pos->next = a->stack;
  a->stack = pos;
  a->stream = s;
  g_last_size = size;
  return bounded;
}

FILE* res_open(const char* name) {
  if (FILE* s = res_open_entry(name)) return s;
  return name ? fs_search_open(name, "rb") : nullptr;
}

FILE* res_open_spec(const FileSpec* spec) {
  if (!spec) return nullptr;
  if (FILE* s = res_open_entry(spec->name)) return s;
  if (FILE* s = fs_open(spec, "rb")) return s;
  // A data file the program names is found without regard to case.
  char path[FS_PATH_SIZE], found[4096];
  if (!fs_spec_path(spec, path) || !platform_find_nocase(path, found, sizeof found)) return nullptr;
  return fopen(found, "rb");
}

void res_close(FILE* stream) {
  if (!stream) return;
  EntryStream** link = entry_link(stream);
  if (!link) {
    fclose(stream);
    return;
  }
  EntryStream* e = *link;
  *link = e->next;
  // The record is freed only after fclose, which still calls entry_close with it.
  fclose(e->stream);
  // With the archive unloaded there is no position to restore and no use to release.
  if (ResArchive* a = e->archive) {
    if (ResPosition* pos = a->stack) {
      a->stack = pos->next;
      fseek(e->shared, pos->offset, SEEK_SET);
      mem_free(pos);
    }
    ofile_release(a->file);
  }
  mem_free(e);
}

long res_size(FILE* stream) {
  if (!stream) return 0;
  if (entry_link(stream)) return g_last_size;
  struct stat st;
  if (fstat(fileno(stream), &st) != 0) return 0;
  return (long)st.st_size;
}
