// The firmware's memory map, and whole pages of EfiLoaderData. Nothing here prints.
#pragma once

#include "efi/descriptor_range.h"
#include "efi/firmware.h"

#include <utility>

// One reading of the memory map, and the buffer that holds it.
struct memory_map_handle {
    pool_buffer<EFI_MEMORY_DESCRIPTOR> buffer;
    UINTN map_size = 0;
    UINTN descriptor_size = 0;
    UINT32 descriptor_version = 0;
    UINTN key = 0;
    UINTN buffer_size = 0;

    // Reads the map into the buffer as it is, without allocating.
    EFI_STATUS read();

    descriptor_range descriptors() const { return {buffer.get(), map_size, descriptor_size}; }
};

// Reads the map into a new buffer with room for at least eight more descriptors.
EFI_STATUS fetch_memory_map(memory_map_handle& map);

constexpr UINTN pages_for(uint32_t size)
{
    return size / EFI_PAGE_SIZE + (size % EFI_PAGE_SIZE != 0 ? 1 : 0);
}

inline constexpr uint32_t any_address = UINT32_MAX;

// The three allocators write `address` only on success.

// Pages that end at or below `max`, which lies above the first page.
EFI_STATUS alloc_pages_below(uint32_t size, uint32_t& address, uint32_t max);

// Pages that start exactly at `wanted`.
EFI_STATUS alloc_pages_at(uint32_t size, uint32_t& address, uint32_t wanted);

// Pages in the first free range, in the order of the map, that holds them between `min` and 4 GiB.
// The alignment is a power of two.
EFI_STATUS alloc_first_fit_pages(uint32_t size, uint32_t alignment, uint32_t& address,
                                 uint32_t min);

// Does nothing for a size of 0.
void release_pages(uint32_t size, uint32_t address);

// Pages that go back to the firmware when the scope ends. Empty while its size is 0.
struct page_block {
    uint32_t address = 0;
    uint32_t size = 0;

    page_block() = default;
    page_block(const page_block&) = delete;
    page_block& operator=(const page_block&) = delete;
    ~page_block() { release_pages(size, address); }

    // Only for an empty block.
    EFI_STATUS allocate_below(uint32_t bytes, uint32_t max);

    // Leaves the pages allocated for good.
    void keep() { size = 0; }

    void swap(page_block& other)
    {
        std::swap(address, other.address);
        std::swap(size, other.size);
    }
};
