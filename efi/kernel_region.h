// The memory into which the kernel will be decoded.
#pragma once

#include "efi/memory.h"

// Reserves 32 MiB near the start of the first free range that is large enough, for the kernel and
// the translation table below it. `image_addr` receives the kernel address. A kernel that needs
// more than that is refused with EFI_OUT_OF_RESOURCES.
EFI_STATUS reserve_kernel_region(uint32_t& image_addr, page_block& reservation);

// Copies an image into `allocation_size` bytes at the preferred address, or else in the first free
// range that holds them, and updates `image_addr`. The old copy's memory is not given back.
EFI_STATUS move_image_to_preferred_address(uint32_t& image_addr, uint32_t image_size,
                                           uint32_t allocation_size, uint32_t preferred_address,
                                           uint32_t alignment, uint32_t min_address);
