// The decoder's heap: a bump allocator between `heap_base` and `heap_limit` that gets its space
// back all at once, when the last live block is released.
#pragma once

#include <cstdint>

// A block on a 4-byte boundary, or null. A request that does not fit also uses up the rest.
void* boot_heap_alloc(int32_t size);

void boot_heap_free(void* block);
