/*
 * Allocates and frees whole pages, and reads the memory map. The allocators end in
 * `allocate_pages`, which narrows the firmware's 64-bit address to the 32 bits used here. The
 * first-fit search reads a fresh map, computes a candidate start in each free region and asks for
 * exactly that address, so the firmware has the last word.
 */
#include "efi/memory.h"

#include "lib/address.h"

#include <algorithm>

namespace {

constexpr UINTN first_guess_descriptors = 32;
constexpr UINTN spare_descriptors = 8;

// The largest size that can be rounded up to pages in 32 bits.
constexpr uint32_t max_block_size = align_down(uint32_t{UINT32_MAX}, EFI_PAGE_SIZE);
constexpr uint64_t address_space_end = uint64_t{1} << 32;

// `where` is the highest allowed byte for AllocateMaxAddress and the exact start for
// AllocateAddress. Either way the result fits in 32 bits.
EFI_STATUS allocate_pages(EFI_ALLOCATE_TYPE type, uint32_t size, uint32_t& address, uint32_t where)
{
    if (size > max_block_size)
        return EFI_OUT_OF_RESOURCES;
    EFI_PHYSICAL_ADDRESS memory = where;
    const EFI_STATUS status =
        boot_services().AllocatePages(type, EfiLoaderData, pages_for(size), &memory);
    if (status == EFI_SUCCESS)
        address = static_cast<uint32_t>(memory);
    return status;
}

} // namespace

EFI_STATUS memory_map_handle::read()
{
    // The firmware overwrites `map_size` with the size of the map, so it must be set to the room
    // in the buffer before each reading.
    map_size = buffer_size;
    return boot_services().GetMemoryMap(&map_size, buffer.get(), &key, &descriptor_size,
                                        &descriptor_version);
}

EFI_STATUS fetch_memory_map(memory_map_handle& map)
{
    map.buffer_size = first_guess_descriptors * sizeof(EFI_MEMORY_DESCRIPTOR);
    for (;;) {
        if (auto status = map.buffer.allocate(map.buffer_size); status != EFI_SUCCESS)
            return status;

        map.descriptor_size = 0; // a firmware need not report it along with EFI_BUFFER_TOO_SMALL
        const EFI_STATUS status = map.read();
        // The spare room lets a later `read()` succeed after the map has grown a little, without
        // an allocation that would change the map again.
        if (status == EFI_SUCCESS &&
            (map.buffer_size - map.map_size) / map.descriptor_size >= spare_descriptors)
            return EFI_SUCCESS;

        map.buffer.reset();
        if (status != EFI_SUCCESS && status != EFI_BUFFER_TOO_SMALL)
            return status;
        // A map of 40 descriptors of 48 bytes asks for 1920 + 8 * 48 = 2304 bytes. If the
        // descriptor size was left at 0, no spare is added yet; a later round that reads the map
        // learns the size and adds it.
        map.buffer_size = map.map_size + spare_descriptors * map.descriptor_size;
    }
}

EFI_STATUS alloc_pages_below(uint32_t size, uint32_t& address, uint32_t max)
{
    // Rounds down to the last byte of a whole page: 0x12345678 gives 0x12344fff. For UINT32_MAX
    // the sum wraps to 0 and the subtraction wraps back, so the limit stays 0xffffffff.
    const uint32_t last_byte = align_down(max + 1, EFI_PAGE_SIZE) - 1;
    return allocate_pages(AllocateMaxAddress, size, address, last_byte);
}

EFI_STATUS alloc_pages_at(uint32_t size, uint32_t& address, uint32_t wanted)
{
    return allocate_pages(AllocateAddress, size, address, wanted);
}

EFI_STATUS alloc_first_fit_pages(uint32_t size, uint32_t alignment, uint32_t& address, uint32_t min)
{
    // Keeps the rounding of `size` in the loop below from wrapping to 0.
    if (size > max_block_size)
        return EFI_OUT_OF_RESOURCES;
    memory_map_handle map;
    if (auto status = fetch_memory_map(map); status != EFI_SUCCESS)
        return status;

    for (const EFI_MEMORY_DESCRIPTOR& region : map.descriptors()) {
        if (region.Type != EfiConventionalMemory)
            continue;
        const uint64_t start = align_up(std::max<uint64_t>(region.PhysicalStart, min),
                                        std::max(alignment, EFI_PAGE_SIZE));
        const uint64_t end =
            std::min(region.PhysicalStart + region_size(region), address_space_end);
        // `start < end` must come first, since the unsigned difference would wrap if alignment or
        // `min` had pushed the start past the end. If the firmware refuses the address, the search
        // goes on with the next region.
        if (start < end && align_up(size, EFI_PAGE_SIZE) <= end - start &&
            alloc_pages_at(size, address, static_cast<uint32_t>(start)) == EFI_SUCCESS)
            return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

void release_pages(uint32_t size, uint32_t address)
{
    if (size != 0)
        boot_services().FreePages(address, pages_for(size));
}

EFI_STATUS page_block::allocate_below(uint32_t bytes, uint32_t max)
{
    const EFI_STATUS status = alloc_pages_below(bytes, address, max);
    // The destructor releases by `size`, so a failed allocation must leave it at 0.
    if (status == EFI_SUCCESS)
        size = bytes;
    return status;
}
