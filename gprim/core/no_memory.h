// The out-of-memory exception of dialog code: constructors of dialogs and
// controls raise it instead of returning NULL, and every dialog that runs
// under a handler catches it, frees what it made and answers "cancelled".
#pragma once
#include "platform/exceptions.h"

struct NoMemory {
  DWORD code = STATUS_NO_MEMORY;
};

[[noreturn]] inline void raise_no_memory() { throw NoMemory{}; }
