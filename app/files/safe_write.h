// The safe save: a file is written as "<name>.$$$" beside the old one and
// takes the old one's place only when everything was written and closed.
// The old file is never touched by a failed save, and a partly written
// output is overwritten with zero bytes before it is deleted.
#pragma once
#include <cstdio>

#include "gprim/files/filespec.h"

// Opens spec with the C mode. With a temp spec the "$$$" file beside it is
// opened instead (temp receives its name); a file that exists but may not
// be written is refused first (toolkit message 78), and a "$$$" file left
// by an earlier save that was cut short is wiped and deleted. With ask_overwrite an
// existing file is written over only when the user says Yes to toolkit
// message 40. A failed open shows the last file error's text (else toolkit
// message 12). When dir_out is given it receives the file spec's directory.
// NULL on failure.
FILE* open_file_via_temp(FileSpec* spec, const char* mode, DirSpec* dir_out, int ask_overwrite,
                         FileSpec* temp);

// Closes the stream. With a temp spec and ok, the "$$$" file is synced to
// the disk and replaces the old file: the old one is first moved aside, the new one renamed to the
// file's name (on failure the old one is moved back), then the old one is
// deleted and the directory synced; 1 when the file now holds the new
// contents. A failed close,
// ok = 0 or a failed rename: the last error is shown, the "$$$" file is
// wiped and deleted, the old file stays as it was, 0. Without a temp spec
// the stream is simply closed (1; 0 when the close fails).
int close_file_via_temp(FileSpec* spec, FILE* stream, FileSpec* temp, int ok);

// Rewinds the stream and overwrites the whole file with zero bytes; 1 when
// every byte was written and flushed.
int wipe_file(FILE* stream);

// Wipes the named file and deletes it; 1 when it is gone.
int wipe_and_remove(const FileSpec* spec);

// Fault injection for tests: the hook is asked before each step and a
// nonzero answer makes that step fail as a full disk or a refused rename
// would.
enum SafeWriteStep {
  SAFE_WRITE_CLOSE = 1,  // closing the "$$$" file
  SAFE_WRITE_MOVE_OLD = 2,  // moving the old file aside
  SAFE_WRITE_RENAME_NEW = 3,  // giving the "$$$" file the file's name
};
typedef int (*SafeWriteFaultHook)(int step);
SafeWriteFaultHook safe_write_set_fault_hook(SafeWriteFaultHook hook);
