/*
 * Finds memory for the kernel in two ways. One reserves a range at a fixed offset from a 2 MiB
 * boundary, by allocating 2 MiB too much and giving back both ends. The other allocates a new
 * range and copies a finished image there. Both write the kernel's address only after their
 * allocation has succeeded.
 */
#include "efi/kernel_region.h"

#include "efi/console.h"
#include "image/layout.h"
#include "image/payload.h"
#include "lib/address.h"

#include <cstring>

namespace {

constexpr uint32_t kernel_text_offset = KERNEL_TEXT_OFFSET;
constexpr uint32_t kernel_base_alignment = 2 * mib;

// Holds an aligned reservation wherever it starts.
constexpr uint32_t block_size = UEFI_RESERVATION_SIZE + kernel_base_alignment;

static_assert(UEFI_RESERVATION_OFFSET + TRANSLATION_TABLE_SIZE <= kernel_text_offset,
              "The reservation must hold the translation table below the kernel");

// The reservation starts a little above the base, so the base itself may lie below the block.
uint32_t choose_kernel_base(uint32_t block)
{
    if (block % kernel_base_alignment <= UEFI_RESERVATION_OFFSET)
        return align_down(block, kernel_base_alignment);

    // The block starts r bytes past a boundary, with r above the reservation's offset. The
    // reservation then begins 2 MiB - r + offset into the block, which is less than 2 MiB, so it
    // still fits. With r at 0x180000 the base moves up by 0x80000.
    const uint32_t kernel_base = align_up(block, kernel_base_alignment);
    log_info("Free memory starts at 0x%lx, setting kernel_base to 0x%lx\n", block, kernel_base);
    return kernel_base;
}

} // namespace

EFI_STATUS reserve_kernel_region(uint32_t& image_addr, page_block& reservation)
{
    uint32_t block = 0;
    // A kernel that is too large is refused before anything is allocated, so there is nothing to
    // undo.
    const EFI_STATUS status = kernel_footprint() > UEFI_KERNEL_ROOM
                                  ? EFI_OUT_OF_RESOURCES
                                  : alloc_first_fit_pages(block_size, EFI_PAGE_SIZE, block, 0);
    if (status != EFI_SUCCESS) {
        log_error("Unable to allocate memory for uncompressed kernel.\n");
        return status;
    }

    const uint32_t kernel_base = choose_kernel_base(block);
    // `reservation` now owns the middle of the block. Its fields are overwritten, so it must come
    // empty, or the pages it held would be lost.
    reservation.address = kernel_base + UEFI_RESERVATION_OFFSET;
    reservation.size = UEFI_RESERVATION_SIZE;

    const uint32_t head_size = reservation.address - block;
    release_pages(head_size, block);
    // Head and tail together make up the 2 MiB of surplus. Either can be 0, which `release_pages`
    // ignores.
    release_pages(block_size - head_size - reservation.size,
                  reservation.address + reservation.size);

    image_addr = kernel_base + kernel_text_offset;
    log_debug("image addr == 0x%lx, reserve_addr == 0x%lx\n", image_addr, reservation.address);
    return EFI_SUCCESS;
}

EFI_STATUS move_image_to_preferred_address(uint32_t& image_addr, uint32_t image_size,
                                           uint32_t allocation_size, uint32_t preferred_address,
                                           uint32_t alignment, uint32_t min_address)
{
    if (image_size == 0 || image_size > allocation_size)
        return EFI_INVALID_PARAMETER;

    uint32_t new_address = 0;
    // `min_address` and `alignment` bind only the fallback. The preferred address is tried as it
    // is.
    EFI_STATUS status = alloc_pages_at(allocation_size, new_address, preferred_address);
    if (status != EFI_SUCCESS)
        status = alloc_first_fit_pages(allocation_size, alignment, new_address, min_address);
    if (status != EFI_SUCCESS) {
        log_error("Failed to allocate usable memory for kernel.\n");
        return status;
    }

    // Only `image_size` bytes are copied, and the rest of the allocation keeps whatever it held.
    memcpy(to_pointer(new_address), to_pointer(image_addr), image_size);
    image_addr = new_address;
    return EFI_SUCCESS;
}
