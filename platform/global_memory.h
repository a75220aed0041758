// Kernel global memory: handles to blocks that are locked to get at their
// bytes, and the memory status of the machine.
#pragma once
#include "platform/win_types.h"

typedef size_t SIZE_T;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A fixed block's handle is its address; a moveable block's handle is not.
// NULL on failure (ERROR_NOT_ENOUGH_MEMORY).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address (counts a lock for moveable blocks); NULL for a bad handle.
LPVOID GlobalLock(HGLOBAL mem);
// TRUE while the block is still locked.
BOOL GlobalUnlock(HGLOBAL mem);
// NULL on success, else the handle.
HGLOBAL GlobalFree(HGLOBAL mem);
// Bytes of the block; 0 for a bad handle.
SIZE_T GlobalSize(HGLOBAL mem);
// The new handle (a fixed block keeps its handle unless GMEM_MOVEABLE lets it
// move); NULL on failure, the old block then stays as it was.
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent of physical memory in use
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
// From /proc/meminfo (physical memory and swap) and the address-space limit.
void GlobalMemoryStatus(MEMORYSTATUS* status);

// The handle of the block that holds `p`, and how many bytes of the block
// lie from `p` to its end; NULL and 0 when `p` lies in no block. Readers of
// records that callers hand over inside global blocks (dialog templates)
// use it to stay inside the block.
HGLOBAL global_block_at(const void* p, SIZE_T* bytes_from_p);
