// SPDX-License-Identifier: MIT
// Memory freed in bulk (a lookup's rows, undo steps let go) given back to the system.
#pragma once

#include <malloc.h>

/// Gives the memory freed so far back to the system, where the allocator would keep it for rows
/// to come that may never come: after a lookup pass or an emptied list, the window would
/// otherwise stay as large as it ever was. Takes a few milliseconds on a large heap.
inline void GiveBackFreedMemory() {
    malloc_trim(0);
}
