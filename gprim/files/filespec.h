// File specs: a file named by a directory and a name, normalised absolute
// paths, the search path, directory listings and the checked opening of
// files.
//
// Paths are POSIX paths: absolute, '/'-separated, case preserved, no
// trailing '/' except the root. A '\' in a path given to these functions is
// taken as a separator (paths kept by older files). Extensions compare
// without regard to case. A path is at most 259 characters (260-byte buffers).
#pragma once
#include <cstdint>
#include <cstdio>
#include "gprim/core/object.h"

constexpr int FS_PATH_SIZE = 260;

struct DirSpec {
  char path[FS_PATH_SIZE];  // normalised absolute directory path
};

// A plain record (class word 0) so that a copy can stand in a list.
struct FileSpec : ListNode {
  char name[FS_PATH_SIZE];  // file name with extension; empty = no file
  DirSpec dir;
};

// One directory entry (plain record, tag "ds_file").
struct ds_file : ListNode {
  int32_t attributes;  // 1 read-only, 2 hidden, 4 system, 0x10 directory, 0x20 archive
  char name[FS_PATH_SIZE];
  int32_t is_dir;
  int16_t hour, minute, second;  // local time, even seconds
  int16_t year, month, day;
  int32_t size;  // bytes (low 32 bits)
};

// Process-wide settings, set at start-up.
extern DirSpec fs_temp_dir;  // temporary files (option "Tmp"); empty = not set yet
extern DirSpec fs_program_dir;  // the program's directory; empty = none
extern char* fs_config_dirs;  // option "Config": ';'-separated search directories
extern int fs_dbcs_system;  // the system runs with a double-byte character set

// The temporary directory from TMP, else TEMP; without either a private
// directory of this process is made under the system's temporary directory
// (removed again by fs_tmp_remove_all, and at the latest when the process
// exits, with the temporary files recorded in it). 0 when none can be had.
int fs_temp_dir_from_env();

// Paths and specs.
char* fs_normalise(char* path);
int fs_full_path(const char* name, char out[FS_PATH_SIZE]);
int fs_join(const char* dir, const char* name, char out[FS_PATH_SIZE]);
int ds_make(DirSpec* ds, const char* path);
int ds_path(const DirSpec* ds, char out[FS_PATH_SIZE]);
void fs_make_spec(FileSpec* spec, const DirSpec* dir, const char* name);
// 0 (both outputs empty) when a part does not fit its 260-byte buffer.
int fs_split_path(const char* path, char dir_out[FS_PATH_SIZE], char name_out[FS_PATH_SIZE]);
int fs_parse_spec(FileSpec* spec, const char* path);
int fs_parse_spec_ext(FileSpec* spec, const char* path, const char* ext);
int fs_spec_path(const FileSpec* spec, char out[FS_PATH_SIZE]);
// 0 and an empty out when the path would be too long.
int fs_sub_dir(const DirSpec* dir, const char* name, DirSpec* out);
int fs_dir_cmp(const DirSpec* a, const DirSpec* b);

// Extensions: the part of the name after its last dot.
int fs_has_ext(const FileSpec* spec, const char* ext);
void fs_get_ext(const FileSpec* spec, char out[FS_PATH_SIZE]);
int fs_set_ext(FileSpec* spec, const char* ext);
int fs_add_ext(FileSpec* spec, const char* ext);

// Wildcards '*' and '?', case-insensitive for single-byte characters.
int fs_match(const char* name, const char* pattern);

// Files.
int fs_access(const FileSpec* spec, int mode);  // 0 exists, 2 write, 4 read, 6 both
int fs_exists(const FileSpec* spec);
int fs_is_dir(const char* path);
int fs_stat(const char* path, ds_file* out);
// A mode that begins with "w" first proves that the disk takes data; an
// existing file is not changed unless that succeeds.
FILE* fs_open(const FileSpec* spec, const char* mode);
int fs_remove(const FileSpec* spec);
int fs_rename(const FileSpec* from, const FileSpec* to);
int fs_copy_stream(FILE* in, FILE* out);
// An absolute name as given. A relative name in each "Config" directory,
// else in the program's directory, else in the directory of the environment
// variable VYR_DATA, else in the current directory (last, so that a change
// of the current directory never changes which data file is found); at each
// place a name whose exact spelling is missing is found without regard to
// case.
int fs_search(FileSpec* spec, const char* name);
FILE* fs_search_open(const char* name, const char* mode);
unsigned fs_free_space(const DirSpec* dir);
ds_file* fs_list_files(const DirSpec* dir, const char* pattern);
