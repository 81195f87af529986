// The virtual addresses at which the kernel will map the firmware's runtime regions.
#pragma once

#include "efi/memory.h"

// The firmware's regions depend on their distances from one another, so they stay where they are.
extern bool keep_runtime_layout;

// Copies of the memory map's runtime descriptors, in a buffer that someone else owns.
struct runtime_map_buffer {
    EFI_MEMORY_DESCRIPTOR* descriptors;
    UINTN capacity; // in bytes
    uint32_t count = 0;
};

// Fills in VirtualStart of the runtime regions of `map` and, unless `virtual_map_disabled`, copies
// them into `runtime_map`. False if they do not all fit.
bool assign_runtime_virtual_addresses(const memory_map_handle& map,
                                      runtime_map_buffer& runtime_map);

// Tells the firmware these addresses, after the exit from boot services. If it refuses them they
// are set to 0 in `map`, from which the kernel learns that it has no runtime services.
void set_virtual_address_map(const memory_map_handle& map, const runtime_map_buffer& runtime_map);
