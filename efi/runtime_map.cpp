#include "efi/runtime_map.h"

#include "efi/command_line.h"
#include "lib/address.h"

#include <cstring>

bool keep_runtime_layout = false;

namespace {

constexpr uint64_t runtime_va_base = uint64_t{512} * mib;

// A region keeps its offset within the largest page size that a kernel may use, and a large region
// its alignment too, so that it can be mapped in blocks.
constexpr uint32_t largest_page_size = 64 * kib;
constexpr uint32_t block_size = 2 * mib;

// Gives the region the next virtual address at or above `base`, and returns where it ends.
uint64_t place_region(EFI_MEMORY_DESCRIPTOR& region, uint64_t base)
{
    const uint64_t offset = region.PhysicalStart % largest_page_size;
    const uint64_t size = region_size(region) + offset;
    const bool in_blocks = region.PhysicalStart % block_size == 0 && size >= block_size;
    base = align_up(base, in_blocks ? block_size : largest_page_size);
    region.VirtualStart = base + offset;
    return base + size;
}

} // namespace

bool assign_runtime_virtual_addresses(const memory_map_handle& map, runtime_map_buffer& runtime_map)
{
    uint64_t base = runtime_va_base;
    descriptor_range free_slots{runtime_map.descriptors, runtime_map.capacity, map.descriptor_size};
    runtime_map.count = 0;

    for (EFI_MEMORY_DESCRIPTOR& region : map.descriptors()) {
        if (!is_runtime_region(region))
            continue;
        region.VirtualStart = region.PhysicalStart;
        if (virtual_map_disabled)
            continue;
        if (!keep_runtime_layout)
            base = place_region(region, base);

        if (free_slots == descriptor_range::end())
            return false;
        memcpy(&*free_slots, &region, map.descriptor_size);
        ++free_slots;
        ++runtime_map.count;
    }
    return true;
}

void set_virtual_address_map(const memory_map_handle& map, const runtime_map_buffer& runtime_map)
{
    if (virtual_map_disabled)
        return;
    const EFI_STATUS status = runtime_services().SetVirtualAddressMap(
        runtime_map.count * map.descriptor_size, map.descriptor_size, map.descriptor_version,
        runtime_map.descriptors);
    if (status == EFI_SUCCESS)
        return;

    for (EFI_MEMORY_DESCRIPTOR& region : map.descriptors()) {
        if (is_runtime_region(region))
            region.VirtualStart = 0;
    }
}
