// Reading the part terminal file into the kind table.
#include "app/circuit/part_pictures.h"

#include "app/circuit/display_settings.h"
#include "gprim/draw/bitmap.h"
#include "gprim/core/memory.h"
#include "gprim/files/resource.h"
#include "app/circuit/app_services.h"

namespace {

// Loads pictures, selection marks and terminal tables from one stream into the kind records.
// Entries follow each other without an index, so every read must leave the stream exactly at the
// next item. load_part_terminals opens the file, read_part_terminals walks the kinds in order, and
// read_part_icons handles one entry with the help of read_picture. These two variables keep the
// outcome of the last load for the status functions; a direct call of read_part_icons does not
// change them.
PartFileStatus g_status = PA_OK;
int g_failed_kind = -1;

// Low byte first, and the cast keeps the sign: bytes FF FF give -1. That is why sizes are tested
// with <= 0 and the picture kind is masked back to 16 bits.
int get16(const unsigned char* p) { return int16_t(p[0] | (p[1] << 8)); }

// One picture. A required picture must be there; an optional one with a zero
// size in its header is none (*out NULL) and reading goes on.
PartFileStatus read_picture(FILE* stream, bool required, Bitmap** out) {
  *out = nullptr;
  unsigned char h[BM_FILE_HEADER];
  if (std::fread(h, 1, sizeof h, stream) != sizeof h) return PA_TRUNCATED;
  int kind = get16(h) & 0xFFFF;
  int width = get16(h + 4), height = get16(h + 6);
  // Tested before the kind field, so a missing rotation may carry any kind. Only its header has
  // been consumed, which leaves the stream at the next picture.
  if (width <= 0 || height <= 0) return required ? PA_BAD_PICTURE : PA_OK;
  if (kind != BM_2 && kind != BM_16) return PA_BAD_PICTURE;
  if (width > PART_PICTURE_MAX || height > PART_PICTURE_MAX) return PA_PICTURE_TOO_LARGE;
  // A picture the rest of the file cannot hold is a cut file, not a lack
  // of memory.
  long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return PA_TRUNCATED;
  long end = std::ftell(stream);
  // Rows are rounded up to whole bytes and counted once per unit of depth: at depth 4, a picture
  // 10 wide and 6 high needs 4 * 6 * 2 = 48 bytes.
  long need = long(b_depth(kind)) * height * ((width + 7) / 8);
  if (end < here || end - here < need) return PA_TRUNCATED;
  // Let the bitmap reader take the whole picture, header included.
  if (std::fseek(stream, here - long(sizeof h), SEEK_SET) != 0) return PA_TRUNCATED;
  Bitmap* b = b_load(stream);
  // The successful seek above cleared the end-of-file flag, so if it is set now, b_load itself ran
  // into the end.
  if (!b) return std::feof(stream) || std::ferror(stream) ? PA_TRUNCATED : PA_NO_MEMORY;
  *out = b;
  return PA_OK;
}

bool valid_side(unsigned side) {
  return side == 0 || side == 1 || side == 2 || side == 4 || side == 8;
}

}  // namespace

// The pointers are cleared after freeing because a failed load comes here twice for the same kind,
// once from read_part_icons and once from read_part_terminals. The name is left alone.
void free_part_icons(PartKind* kind) {
  for (int r = 0; r < 4; r++) {
    b_free(kind->bitmaps[r]);
    b_free(kind->select_bitmaps[r]);
    mem_free(kind->terms[r]);
    kind->bitmaps[r] = kind->select_bitmaps[r] = nullptr;
    kind->terms[r] = nullptr;
  }
  kind->term_count = 0;
}

PartFileStatus read_part_icons(FILE* stream, PartKind* kind) {
  free_part_icons(kind);
  PartFileStatus st = PA_OK;
  for (int set = 0; set < 2 && st == PA_OK; set++) {
    Bitmap** pics = set == 0 ? kind->bitmaps : kind->select_bitmaps;
    // Rotation 0 is required in both sets, the other three are optional.
    for (int r = 0; r < 4 && st == PA_OK; r++) st = read_picture(stream, r == 0, &pics[r]);
  }
  if (st == PA_OK) {
    int n = std::fgetc(stream);
    if (n == EOF) {
      st = PA_TRUNCATED;
    } else {
      kind->term_count = n;
      for (int r = 0; r < 4 && st == PA_OK && n > 0; r++) {
        auto* table =
            static_cast<TermEntry*>(mem_alloc(unsigned(n * sizeof(TermEntry)), "partTerm"));
        if (!table) {
          st = PA_NO_MEMORY;
          break;
        }
        // Stored in the kind before its entries are read, so that the cleanup at the end also
        // frees a table that was only partly filled.
        kind->terms[r] = table;
        for (int i = 0; i < n; i++) {
          unsigned char e[3];
          if (std::fread(e, 1, 3, stream) != 3) {
            st = PA_TRUNCATED;
            break;
          }
          if (!valid_side(e[2])) {
            st = PA_BAD_SIDE;
            break;
          }
          // Stored minus 2, modulo 256.
          table[i].x = (e[0] + 2) % 256;
          // The sum wraps into 0..255: a stored 10 gives 12, 254 gives 0 and 255 gives 1.
          table[i].y = (e[1] + 2) % 256;
          table[i].side = e[2];
        }
      }
    }
  }
  if (st != PA_OK) free_part_icons(kind);
  return st;
}

int read_part_terminals(FILE* stream) {
  g_status = PA_OK;
  g_failed_kind = -1;
  for (int k = 0; k < BUILTIN_KIND_COUNT; k++) {
    PartFileStatus st = read_part_icons(stream, &part_kinds[k]);
    if (st != PA_OK) {
      g_status = st;
      g_failed_kind = k;
      // Nothing half-loaded: every kind goes back to empty.
      for (int j = 0; j < BUILTIN_KIND_COUNT; j++) free_part_icons(&part_kinds[j]);
      return 0;
    }
  }
  if (!set_kind_names(app_services.program_message)) {
    // No entry of the file is at fault here, so the failed kind stays -1.
    g_status = PA_NO_MEMORY;
    for (int j = 0; j < BUILTIN_KIND_COUNT; j++) free_part_icons(&part_kinds[j]);
    return 0;
  }
  return 1;
}

int load_part_terminals() {
  FILE* stream = res_open(PART_TERMINAL_FILE);
  if (!stream) {
    g_status = PA_NOT_FOUND;
    g_failed_kind = -1;
    return 0;
  }
  int ok = read_part_terminals(stream);
  res_close(stream);
  return ok;
}

PartFileStatus part_terminals_status() { return g_status; }
int part_terminals_failed_kind() { return g_failed_kind; }

const char* part_file_status_text(PartFileStatus status) {
  switch (status) {
    case PA_OK: return "no error";
    case PA_NOT_FOUND: return "the part terminal file cannot be opened";
    case PA_TRUNCATED: return "the part terminal file ends inside an entry";
    case PA_BAD_PICTURE: return "a part picture is missing or of an unknown kind";
    case PA_PICTURE_TOO_LARGE: return "a part picture is too large";
    case PA_BAD_SIDE: return "a part terminal has an unknown side";
    case PA_NO_MEMORY: return "no memory for the part pictures";
  }
  return "unknown error";
}
