// The paged record array and its swap file.
#include "engine/results/varray.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/analysis/sim_host.h"
#include "gprim/files/tempfile.h"

namespace {

constexpr long long ONE_GB = 1LL << 30;
constexpr int MAX_GROUPS = 16000;

void report(const char* text) { sim_host().std_info(text); }

// Recency list of the blocks in memory: most recent at the front.
void unlink_block(varray* a, VBlockEntry* e)
{
    if (e->newer) e->newer->older = e->older;
    else a->most_recent = e->older;
    if (e->older) e->older->newer = e->newer;
    else a->least_recent = e->newer;
    e->newer = e->older = nullptr;
}

void push_front(varray* a, VBlockEntry* e)
{
    e->newer = nullptr;
    e->older = a->most_recent;
    if (a->most_recent) a->most_recent->newer = e;
    a->most_recent = e;
    if (!a->least_recent) a->least_recent = e;
}

void touch(varray* a, VBlockEntry* e, int change)
{
    e->last_use = ++a->use_counter;
    if (change) e->dirty = 1;
    if (a->most_recent != e) {
        unlink_block(a, e);
        push_front(a, e);
    }
}

bool alloc_global(size_t bytes, HGLOBAL* handle, char** memory)
{
    HGLOBAL h = GlobalAlloc(GHND, bytes);
    if (!h) return false;
    auto* p = static_cast<char*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return false;
    }
    *handle = h;
    *memory = p;
    return true;
}

void free_global(HGLOBAL handle)
{
    if (!handle) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

// Opens the swap file: a new temporary file "data" + 4 hex digits + ".$$$",
// or "data.$$$" when no temporary name can be made. The file is made for this
// process alone (exclusive creation, owner-only access, no symbolic link), so
// that nobody else can read the results or plant a file under the name.
int open_swap_file(varray* a)
{
    FileSpec spec;
    char path[FS_PATH_SIZE];
    int fd = -1;
    bool named = false;
    for (int tries = 0; tries < 16; ++tries) {
        if (!fs_temp_name(&spec, "data") || !fs_spec_path(&spec, path)) break;
        named = true;
        fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) break;  // EEXIST: taken meanwhile, try the next name
    }
    if (!named) {
        if (fs_parse_spec(&spec, "data.$$$") && fs_spec_path(&spec, path))
            fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    FILE* f = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!f) {
        if (fd >= 0) {
            close(fd);
            unlink(path);
        }
        report("ARRAY: could not open file");
        return VA_OPEN_FAILED;
    }
    // Unbuffered: every block goes to the file at once, so that a full disk
    // shows at the write that failed.
    setvbuf(f, nullptr, _IONBF, 0);
    a->file = f;
    a->spec = spec;
    a->file_end = 0;
    fs_tmp_add(&spec);  // deleted at stop even if the array is never freed
    return VA_OK;
}

// Frees the least recently used block in memory, writing it to the swap file
// when it changed; its zeroed memory is handed to the caller.
int evict(varray* a, HGLOBAL* handle, char** memory)
{
    VBlockEntry* e = a->least_recent;
    if (!e) return VA_NO_MEMORY;
    if (e->dirty) {
        if (a->write_failed) return VA_WRITE_FAILED;
        int64_t pos;
        if (e->file_pos1 == 0) {
            if (a->file_end + a->block_bytes > a->file_limit) {
                a->limit_reached = 1;
                return VA_FILE_LIMIT;
            }
            pos = a->file_end;
        } else {
            pos = e->file_pos1 - 1;
        }
        if (!a->file) {
            int code = open_swap_file(a);
            if (code) return code;
        }
        if (fseeko(a->file, pos, SEEK_SET) != 0 ||
            fwrite(e->memory, 1, a->block_bytes, a->file) != (size_t)a->block_bytes) {
            // The block stays in memory; its copy in the file can no longer be trusted.
            clearerr(a->file);
            a->write_failed = 1;
            e->file_pos1 = 0;
            return VA_WRITE_FAILED;
        }
        if (e->file_pos1 == 0) {
            e->file_pos1 = pos + 1;
            a->file_end = pos + a->block_bytes;
        }
        e->dirty = 0;
    }
    unlink_block(a, e);
    *handle = e->handle;
    *memory = e->memory;
    e->handle = nullptr;
    e->memory = nullptr;
    std::memset(*memory, 0, a->block_bytes);
    return VA_OK;
}

// Memory for a block about to come in: a new block while under the budget,
// else one taken from the least recently used block.
int obtain_block(varray* a, HGLOBAL* handle, char** memory)
{
    if (a->resident_blocks < a->resident_limit) {
        if (alloc_global(a->block_bytes, handle, memory)) {
            a->resident_blocks++;
            return VA_OK;
        }
        // Less memory than the budget promised: live with what is in use.
        int code = evict(a, handle, memory);
        if (code == VA_OK) a->resident_limit = a->resident_blocks;
        return code;
    }
    return evict(a, handle, memory);
}

// Reads a block's bytes from its place in the swap file.
int read_block(varray* a, const VBlockEntry* e, char* memory)
{
    if (!a->file || fseeko(a->file, e->file_pos1 - 1, SEEK_SET) != 0) {
        report("ARRAY: fseek failed");
        return VA_SEEK_FAILED;
    }
    if (fread(memory, 1, a->block_bytes, a->file) != (size_t)a->block_bytes) {
        clearerr(a->file);
        report("ARRAY: read failed");
        return VA_READ_FAILED;
    }
    return VA_OK;
}

// Brings a block that is not in memory in; its old contents come back from
// the swap file when it was ever written.
int load_block(varray* a, VBlockEntry* e)
{
    HGLOBAL handle;
    char* memory;
    int code = obtain_block(a, &handle, &memory);
    if (code) return code;
    if (e->file_pos1 != 0) {
        code = read_block(a, e, memory);
        if (code) {
            free_global(handle);
            a->resident_blocks--;
            return code;
        }
    }
    e->memory = memory;
    e->handle = handle;
    e->dirty = 0;
    if (a->scratch_owner == e) a->scratch_owner = nullptr;  // the scratch copy may go stale now
    push_front(a, e);
    return VA_OK;
}

void wipe_and_delete_swap_file(varray* a)
{
    if (!a->file) return;
    // Zero every byte the file holds before it goes, so that no results are
    // left readable on the disk.
    int64_t size = a->file_end;
    struct stat st;
    if (fstat(fileno(a->file), &st) == 0 && st.st_size > size) size = st.st_size;
    static const char zeros[8192] = {};
    if (fseeko(a->file, 0, SEEK_SET) == 0) {
        for (int64_t done = 0; done < size;) {
            size_t n = size - done < (int64_t)sizeof zeros ? (size_t)(size - done) : sizeof zeros;
            if (fwrite(zeros, 1, n, a->file) != n) break;
            done += n;
        }
        fflush(a->file);
        fsync(fileno(a->file));
    }
    fclose(a->file);
    a->file = nullptr;
    char path[FS_PATH_SIZE];
    if (fs_spec_path(&a->spec, path)) unlink(path);
    fs_tmp_forget(&a->spec);
    a->file_end = 0;
}

}  // namespace

varray::~varray() { varray_free(this); }

void varray_init(varray* a, int record_size, int block_bytes, long long memory_bytes,
                 double fraction, long long file_limit)
{
    varray_free(a);
    if (record_size < 1) record_size = 1;
    int bytes = block_bytes / record_size * record_size;
    if (bytes < record_size) bytes = record_size;
    if (bytes < 16) bytes = (16 + record_size - 1) / record_size * record_size;
    a->record_size = record_size;
    a->block_bytes = bytes;
    a->records_per_block = bytes / record_size;
    a->blocks_per_group = bytes / 16;
    a->records_per_group = a->records_per_block * a->blocks_per_group;
    a->file_limit = file_limit < 0 ? ONE_GB : file_limit;

    long long resident;
    if (memory_bytes > 0) {
        resident = memory_bytes / bytes;
    } else {
        MEMORYSTATUS status{};
        GlobalMemoryStatus(&status);
        resident = (long long)(fraction * (double)status.dwAvailPhys / bytes);
    }
    if (resident < 1) resident = 1;
    if (resident > INT_MAX) resident = INT_MAX;
    a->resident_limit = (int32_t)resident;

    long long cover = a->file_limit + resident * bytes;
    if (cover < ONE_GB) cover = ONE_GB;
    long long group_bytes = (long long)a->records_per_group * record_size;
    long long groups = cover / group_bytes + 1;
    a->group_capacity = groups > MAX_GROUPS ? MAX_GROUPS : (int32_t)groups;
}

void varray_free(varray* a)
{
    if (a->groups) {
        for (int g = 0; g < a->group_capacity; ++g) {
            VGroup& group = a->groups[g];
            if (!group.entries) continue;
            for (int b = 0; b < a->blocks_per_group; ++b)
                if (group.entries[b].memory) free_global(group.entries[b].handle);
            free_global(group.handle);
        }
        free_global(a->groups_handle);
        a->groups = nullptr;
        a->groups_handle = nullptr;
    }
    free_global(a->scratch_handle);
    a->scratch = nullptr;
    a->scratch_handle = nullptr;
    a->scratch_owner = nullptr;
    wipe_and_delete_swap_file(a);
    a->most_recent = a->least_recent = nullptr;
    a->record_count = 0;
    a->resident_blocks = 0;
    a->use_counter = 0;
    a->limit_reached = 0;
    a->write_failed = 0;
}

int varray_append(varray* a, void** record)
{
    *record = nullptr;
    if (a->write_failed) return VA_WRITE_FAILED;
    if (a->limit_reached) return VA_FILE_LIMIT;
    if (a->record_size <= 0) return VA_NO_MEMORY;  // never initialised
    if (!a->groups) {
        char* table;
        if (!alloc_global(sizeof(VGroup) * a->group_capacity, &a->groups_handle, &table))
            return VA_NO_MEMORY;
        a->groups = reinterpret_cast<VGroup*>(table);
        if (!alloc_global(a->block_bytes, &a->scratch_handle, &a->scratch)) {
            free_global(a->groups_handle);
            a->groups = nullptr;
            a->groups_handle = nullptr;
            return VA_NO_MEMORY;
        }
    }
    int index = a->record_count;
    if (index == INT32_MAX) return VA_GROUPS_FULL;
    int g = index / a->records_per_group;
    if (g >= a->group_capacity) return VA_GROUPS_FULL;
    VGroup& group = a->groups[g];
    if (!group.entries) {
        size_t bytes = sizeof(VBlockEntry) * a->blocks_per_group;
        char* entries;
        if (!alloc_global(bytes, &group.handle, &entries)) {
            // Trade a block's memory for the group.
            HGLOBAL h;
            char* m;
            int code = evict(a, &h, &m);
            if (code) return code;
            free_global(h);
            a->resident_blocks--;
            if (!alloc_global(bytes, &group.handle, &entries)) return VA_NO_MEMORY;
        }
        group.entries = reinterpret_cast<VBlockEntry*>(entries);
    }
    int within = index % a->records_per_group;
    VBlockEntry* e = &group.entries[within / a->records_per_block];
    if (!e->memory) {
        int code = load_block(a, e);
        if (code) return code;
    }
    a->record_count++;
    touch(a, e, 1);
    char* p = e->memory + (size_t)(within % a->records_per_block) * a->record_size;
    std::memset(p, 0, a->record_size);
    *record = p;
    return VA_OK;
}

int varray_get(varray* a, int index, int mode, void** record)
{
    *record = nullptr;
    if (index < 0 || index >= a->record_count || !a->groups) return VA_RANGE;
    int within = index % a->records_per_group;
    VGroup& group = a->groups[index / a->records_per_group];
    if (!group.entries) {
        report("ARRAY: entry not found");
        return VA_NOT_FOUND;
    }
    VBlockEntry* e = &group.entries[within / a->records_per_block];
    size_t offset = (size_t)(within % a->records_per_block) * a->record_size;
    if (!e->memory) {
        if (e->file_pos1 == 0) {
            report("ARRAY: entry not found");
            return VA_NOT_FOUND;
        }
        if (mode == 0 && a->scratch_owner == e) {
            *record = a->scratch + offset;
            return VA_OK;
        }
        int code = load_block(a, e);
        if (code == VA_FILE_LIMIT || code == VA_WRITE_FAILED) {
            // Nothing can leave memory: a read can still be served from the scratch block.
            if (mode != 0 || !a->scratch) return code;
            a->scratch_owner = nullptr;
            int rc = read_block(a, e, a->scratch);
            if (rc) return rc;
            a->scratch_owner = e;
            *record = a->scratch + offset;
            return VA_OK;
        }
        if (code) return code;
    }
    touch(a, e, mode == 1);
    *record = e->memory + offset;
    return VA_OK;
}

void varray_set_limit(varray* a, long long bytes)
{
    if (bytes < 0) bytes = ONE_GB;
    if (bytes > a->file_limit) a->limit_reached = 0;
    a->file_limit = bytes;
    a->scratch_owner = nullptr;
}
