// A paged array of fixed-size records: records live in blocks of global
// memory, and when more blocks are needed than the memory budget allows, the
// least recently used block goes to a swap file and is read back on demand.
// The result store keeps its time points here, the oscilloscope its samples.
#pragma once
#include <cstdint>
#include <cstdio>
#include "gprim/files/filespec.h"
#include "platform/global_memory.h"

// Result codes of the array operations.
enum VarrayCode : int {
    VA_OK = 0,
    VA_RANGE = 1,  // index outside 0 .. count-1
    VA_NO_MEMORY = 2,
    VA_FILE_LIMIT = 3,  // the swap file would pass its limit
    VA_WRITE_FAILED = 4,  // a write to the swap file failed (sticky)
    VA_GROUPS_FULL = 5,  // the group table is full
    VA_OPEN_FAILED = 6,  // "ARRAY: could not open file"
    VA_SEEK_FAILED = 7,  // "ARRAY: fseek failed"
    VA_READ_FAILED = 8,  // "ARRAY: read failed"
    VA_NOT_FOUND = 9,  // "ARRAY: entry not found"
};

// One block of records.
struct VBlockEntry {
    int32_t dirty;  // changed since read or written
    int64_t last_use;  // use stamp
    int64_t file_pos1;  // file position + 1; 0 = never written
    char* memory;  // the block's bytes; null while swapped out
    HGLOBAL handle;  // the global-memory block behind memory
    VBlockEntry* newer;  // recency list of the blocks in memory
    VBlockEntry* older;
};

// A group of blocks_per_group block entries.
struct VGroup {
    HGLOBAL handle;
    VBlockEntry* entries;  // null until the group is first used
};

struct varray {
    int32_t group_capacity = 0;  // size of the group table, at most 16000
    int32_t records_per_block = 0;
    int32_t blocks_per_group = 0;
    int32_t block_bytes = 0;
    int32_t record_size = 0;
    int32_t record_count = 0;
    int32_t records_per_group = 0;
    int32_t resident_blocks = 0;
    int32_t resident_limit = 0;
    int64_t file_limit = 0;  // most bytes in the swap file
    int64_t use_counter = 0;
    char* scratch = nullptr;  // read buffer when nothing can be evicted
    HGLOBAL scratch_handle = nullptr;
    VBlockEntry* scratch_owner = nullptr;
    FILE* file = nullptr;  // the swap file, opened on first need
    FileSpec spec{};
    int64_t file_end = 0;  // bytes written at the end of the file so far
    int32_t limit_reached = 0;  // sticky until freed or the limit is raised
    int32_t write_failed = 0;  // sticky until freed
    VGroup* groups = nullptr;  // the group table
    HGLOBAL groups_handle = nullptr;
    VBlockEntry* most_recent = nullptr;  // recency list of the blocks in memory
    VBlockEntry* least_recent = nullptr;

    varray() = default;
    ~varray();
    varray(const varray&) = delete;
    varray& operator=(const varray&) = delete;
};

// (Re)initialises: frees what the array held; block bytes become the largest
// multiple of the record size not above block_bytes (one record when the
// record is larger), at least 16; file_limit < 0 means 1 GB; memory_bytes 0
// takes fraction x available physical memory as the budget.
void varray_init(varray* a, int record_size, int block_bytes, long long memory_bytes,
                 double fraction, long long file_limit);
// Frees every block and table, wipes (zero bytes), closes and deletes the
// swap file, clears the flags and counts; the settings stay.
void varray_free(varray* a);
// Appends a zeroed record and gives its address in *record (valid until the
// next operation on the array). Returns a VarrayCode.
int varray_append(varray* a, void** record);
// The record at index: mode 0 to read, 1 to change it. *record is valid until
// the next operation on the array. Returns a VarrayCode.
int varray_get(varray* a, int index, int mode, void** record);
// A new swap-file limit (bytes < 0: 1 GB); a larger one clears the
// limit-reached flag.
void varray_set_limit(varray* a, long long bytes);
