// Global memory over malloc. Every live block is in one table keyed by its
// handle, so that a stale or foreign handle is refused instead of used.
#include "platform/global_memory.h"
#include "platform/kernel_misc.h"

#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

struct GlobalBlock {
  void* data;
  SIZE_T size;
  UINT flags;
  unsigned locks;
};

// Moveable handles are addresses of these cells, never of the data.
struct MoveableCell {
  char tag;
};

// Never destroyed, so that blocks still live at exit stay reachable and a
// late GlobalFree finds its table.
std::unordered_map<HGLOBAL, GlobalBlock>& blocks() {
  static auto* table = new std::unordered_map<HGLOBAL, GlobalBlock>;
  return *table;
}

GlobalBlock* find_block(HGLOBAL mem) {
  auto it = blocks().find(mem);
  if (it == blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

void* allocate_bytes(SIZE_T bytes, UINT flags) {
  // malloc(0) may give NULL; a zero-byte block still needs an address.
  SIZE_T n = bytes ? bytes : 1;
  return (flags & GMEM_ZEROINIT) ? std::calloc(1, n) : std::malloc(n);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  void* data = allocate_bytes(bytes, flags);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HGLOBAL handle = data;
  if (flags & GMEM_MOVEABLE) {
    handle = new MoveableCell{0};
  }
  blocks()[handle] = GlobalBlock{data, bytes, flags, 0};
  return handle;
}

LPVOID GlobalLock(HGLOBAL mem) {
  GlobalBlock* b = find_block(mem);
  if (!b) return nullptr;
  if (b->flags & GMEM_MOVEABLE) b->locks++;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  GlobalBlock* b = find_block(mem);
  if (!b) return FALSE;
  if (b->locks) b->locks--;
  return b->locks ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  auto it = blocks().find(mem);
  if (it == blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  std::free(it->second.data);
  if (it->second.flags & GMEM_MOVEABLE) delete static_cast<MoveableCell*>(mem);
  blocks().erase(it);
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  GlobalBlock* b = find_block(mem);
  return b ? b->size : 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  GlobalBlock* b = find_block(mem);
  if (!b) return nullptr;
  if (flags & GMEM_MODIFY) {
    // Only attributes would change; a block keeps its kind, since a fixed
    // block's handle is its address.
    return mem;
  }
  bool moveable = (b->flags & GMEM_MOVEABLE) != 0;
  if (bytes <= b->size && !moveable) {
    // A fixed block shrinks in place and keeps its address.
    b->size = bytes;
    return mem;
  }
  if (!moveable && !(flags & GMEM_MOVEABLE)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (moveable && b->locks && !(flags & GMEM_MOVEABLE) && bytes > b->size) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = std::realloc(b->data, bytes ? bytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & GMEM_ZEROINIT) && bytes > b->size) {
    std::memset(static_cast<char*>(data) + b->size, 0, bytes - b->size);
  }
  GlobalBlock moved{data, bytes, b->flags, b->locks};
  if (moveable) {
    *b = moved;
    return mem;
  }
  // A fixed block that moved gets its new address as handle.
  blocks().erase(mem);
  blocks()[data] = moved;
  return data;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  unsigned long long total_kb = 0, avail_kb = 0, free_kb = 0, swap_total_kb = 0, swap_free_kb = 0;
  bool have_avail = false;
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      char key[64];
      unsigned long long value = 0;
      if (std::sscanf(line, "%63[^:]: %llu", key, &value) != 2) continue;
      if (!std::strcmp(key, "MemTotal")) total_kb = value;
      else if (!std::strcmp(key, "MemAvailable")) {
        avail_kb = value;
        have_avail = true;
      } else if (!std::strcmp(key, "MemFree")) free_kb = value;
      else if (!std::strcmp(key, "SwapTotal")) swap_total_kb = value;
      else if (!std::strcmp(key, "SwapFree")) swap_free_kb = value;
    }
    std::fclose(f);
  }
  if (!have_avail) avail_kb = free_kb;
  if (avail_kb > total_kb) avail_kb = total_kb;
  status->dwLength = sizeof(MEMORYSTATUS);
  status->dwTotalPhys = (SIZE_T)(total_kb * 1024);
  status->dwAvailPhys = (SIZE_T)(avail_kb * 1024);
  status->dwMemoryLoad = total_kb ? (DWORD)((total_kb - avail_kb) * 100 / total_kb) : 0;
  status->dwTotalPageFile = (SIZE_T)((total_kb + swap_total_kb) * 1024);
  status->dwAvailPageFile = (SIZE_T)((avail_kb + swap_free_kb) * 1024);
  // The address space: the process limit when one is set, else the 47-bit user space.
  SIZE_T total_virtual = (SIZE_T)1 << 47;
  struct rlimit lim;
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
    total_virtual = (SIZE_T)lim.rlim_cur;
  status->dwTotalVirtual = total_virtual;
  status->dwAvailVirtual = total_virtual;
}

HGLOBAL global_block_at(const void* p, SIZE_T* bytes_from_p) {
  if (bytes_from_p) *bytes_from_p = 0;
  auto* c = static_cast<const char*>(p);
  for (auto& [handle, b] : blocks()) {
    auto* start = static_cast<const char*>(b.data);
    if (c >= start && c < start + b.size) {
      if (bytes_from_p) *bytes_from_p = b.size - (SIZE_T)(c - start);
      return handle;
    }
  }
  return nullptr;
}
