#include "boot/heap.h"

#include "boot/pointer_slots.h"
#include "lib/address.h"

void* boot_heap_alloc(int32_t size)
{
    if (size < 0)
        return nullptr;

    uint32_t& next = *pointer_slots.heap_next;
    const uint32_t start = align_up(next != 0 ? next : *pointer_slots.heap_base, 4);
    next = start + size;
    if (next >= *pointer_slots.heap_limit)
        return nullptr;

    ++*pointer_slots.heap_live_count;
    return to_pointer(start);
}

void boot_heap_free(void* /*block*/)
{
    if (--*pointer_slots.heap_live_count == 0)
        *pointer_slots.heap_next = *pointer_slots.heap_base;
}
