// Resource archives: files of named entries with a directory and a trailer
// at their end. Readers open data files through res_open, which looks in the
// loaded archives first and falls back to the disk file of that name.
//
// Layout (little-endian, no padding): data (D bytes), n directory entries of
// 21 bytes (name[13] NUL-padded, int32 offset into the data, int32 size),
// then the 10-byte trailer (uint16 n, uint32 D, uint8 version 0..2, uint8
// XOR of data and directory, checked for version 2, uint16 magic 0xAAAA).
#pragma once
#include <cstdint>
#include <cstdio>
#include "gprim/files/ofile.h"

constexpr uint16_t RES_MAGIC = 0xAAAA;
constexpr int RES_TRAILER_SIZE = 10;
constexpr int RES_ENTRY_SIZE = 21;

struct ResTrailer {
  uint16_t count;
  uint32_t data_size;
  uint8_t version;
  uint8_t checksum;
  uint16_t magic;
};

struct ResEntry {
  char name[13];
  int32_t offset;  // from the start of the data part
  int32_t size;
};

struct ResPosition {  // tag "Resource position stack"
  ResPosition* next;
  long offset;
};

struct ResArchive {  // tag "res_file"
  ResArchive* next;  // most recently loaded first
  FILE* stream;  // the shared stream the entries read through
  Ofile* file;
  ResTrailer trailer;
  long data_start;  // file offset of the data part
  ResEntry* dir;  // trailer.count entries, tag "res_dir"
  char path[FS_PATH_SIZE];
  ResPosition* stack;
};

// Why the last res_load failed (or RES_OK).
enum ResStatus {
  RES_OK,
  RES_NOT_FOUND,  // no such file
  RES_OPEN_FAILED,  // it could not be opened or read
  RES_SHORT_FILE,  // shorter than a trailer
  RES_BAD_MAGIC,
  RES_BAD_VERSION,  // version above 2
  RES_BAD_LAYOUT,  // directory and data do not fit in the file
  RES_BAD_CHECKSUM,  // version 2 only
  RES_BAD_NAME,  // an entry name without its terminator
  RES_BAD_ENTRY,  // an entry outside the data part
  RES_NO_MEMORY,
};

// The option "ResFile": archives to load at the first lookup, joined by "+".
extern char* res_file_option;

int res_load(const char* name);
ResStatus res_load_status();
const char* res_status_text(ResStatus status);
int res_unload(const char* path);
// Unloads every archive (their Ofiles are destroyed).
void res_unload_all();
// path_out (260 bytes), offset_out and size_out may be NULL.
ResArchive* res_find(const char* name, char* path_out, long* offset_out, long* size_out);
// A stream of the entry alone: reads, seeks and its end are the entry's,
// whatever reads it. Closed with res_close.
FILE* res_open_entry(const char* name);
FILE* res_open(const char* name);
// The entry of the file spec's name, else the file spec's file (found without regard
// to case when the exact name is missing).
FILE* res_open_spec(const FileSpec* spec);
void res_close(FILE* stream);
long res_size(FILE* stream);
