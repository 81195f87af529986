// Leaving the firmware's boot services.
#pragma once

#include "efi/memory.h"
#include "efi/runtime_map.h"

struct runtime_map_context {
    runtime_map_buffer runtime_map;
    void* tree;
};

// Acts on the final memory map, and again if the exit is retried. It must not allocate or free.
using exit_callback = EFI_STATUS (*)(const memory_map_handle& map, runtime_map_context& context);

// Reads the final memory map into `map` and exits, with one retry if the map has changed since.
// Whatever buffer `map` holds afterwards must not be freed: even a failed exit may have shut down
// part of the firmware.
EFI_STATUS leave_boot_services(EFI_HANDLE image_handle, memory_map_handle& map,
                               runtime_map_context& context, exit_callback callback);

// The stub's exit callback: lays out the runtime regions and points the tree's /chosen at `map`.
EFI_STATUS patch_chosen_memmap(const memory_map_handle& map, runtime_map_context& context);
