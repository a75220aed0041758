#include "engine/circuit/sim_alloc.h"

#include "engine/circuit/run_state.h"
#include "gprim/core/memory.h"

void* sim_alloc(std::size_t size, const char* tag)
{
    if (SimError != 0) return nullptr;
    void* p = nullptr;
    // Larger requests cannot be met by the allocator; fail the same way.
    if (size <= MEM_MAX_BLOCK) p = mem_alloc(static_cast<unsigned>(size), tag ? tag : "");
    if (!p) sim_set_error(SIM_NO_MEMORY);
    return p;
}

void sim_free(void* p)
{
    if (p) mem_free(p);
}
