// The open-file pool: Ofile objects share at most 5 open C streams. The
// least recently used stream that is not in use is closed when another is
// needed, and reopened at its saved position when it is used again.
#pragma once
#include <cstdint>
#include <cstdio>
#include "gprim/files/filespec.h"
#include "gprim/core/object.h"

struct Ofile : ListNode {  // next: the pool, most recently (re)opened first
  FILE* stream;  // NULL while closed
  FileSpec spec;
  char mode[4];  // mode to reopen with; "w..." is kept as "r+..."
  int32_t uses;
  int32_t temporary;  // delete the file when the object is destroyed
  long saved_pos;  // offset kept while the stream is closed
};

// The class record ends with the pool's class variables.
struct OfileClassRec : ClassRec {
  Ofile* pool;
  int32_t limit;  // open streams at most (5)
  int32_t open_count;  // streams open now
};
extern OfileClassRec Ofile_class;

// NULL when the access check, the open or the mode fails.
Ofile* ofile_open(const FileSpec* spec, const char* mode);
// The stream for one use (reopened when closed); NULL when it cannot be had.
FILE* ofile_use(Ofile* f);
void ofile_release(Ofile* f);
void ofile_close_all();
