// The engine's allocation: the toolkit's tagged allocator, but it yields null
// at once while the run's error code is set, and a failure sets error 3.
#pragma once
#include <cstddef>

// Null while SimError is set, or when memory runs out (SimError becomes 3).
// tag may be null (devices are allocated without a tag). Blocks are zero-filled
// and at most 65,518 bytes.
void* sim_alloc(std::size_t size, const char* tag);
// Always frees, whatever the error code; null is ignored.
void sim_free(void* p);

// Class-level allocation for the engine's own objects (devices, the circuit):
// a non-throwing operator new, so that a null result skips the constructor and
// the new-expression yields null. The rest of the program keeps the global heap.
#define SIM_ALLOCATED_CLASS                                                                   \
    static void* operator new(std::size_t size) noexcept { return sim_alloc(size, nullptr); } \
    static void operator delete(void* p) noexcept { sim_free(p); }                            \
    static void* operator new[](std::size_t) = delete;                                        \
    static void operator delete[](void*) = delete;
