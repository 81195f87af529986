#include "boot/ram_start.h"

#include "lib/address.h"
#include "lib/bytes.h"
#include "lib/tree_check.h"

#include <libfdt.h>

#include <algorithm>
#include <cstring>
#include <span>

namespace {

constexpr uint32_t ram_start_alignment = 2 * mib;
constexpr uint32_t no_region = UINT32_MAX;

// libfdt would refuse a misaligned tree too, but by an instruction that ARMv4 lacks.
bool looks_like_tree(const void* fdt)
{
    return fdt != nullptr && is_aligned(fdt, 8) &&
           from_big_endian(*static_cast<const fdt32_t*>(fdt)) == FDT_MAGIC;
}

// The whole cells of a property; `data()` is null if the node lacks it. libfdt's length is
// negative then, and also where the tree's own length word is damaged.
std::span<const fdt32_t> property_cells(const void* fdt, int node, const char* name)
{
    int length = 0;
    const auto* cells = static_cast<const fdt32_t*>(fdt_getprop(fdt, node, name, &length));
    return {cells, length > 0 ? length / sizeof(fdt32_t) : 0};
}

std::span<const fdt32_t> memory_regions(const void* fdt, int node)
{
    const auto* type = static_cast<const char*>(fdt_getprop(fdt, node, "device_type", nullptr));
    if (type == nullptr || strcmp(type, "memory") != 0)
        return {};
    const auto usable = property_cells(fdt, node, "zorvo,usable-memory");
    return usable.data() != nullptr ? usable : property_cells(fdt, node, "reg");
}

uint64_t take_number(std::span<const fdt32_t>& cells, uint32_t count)
{
    uint64_t number = 0;
    for (const fdt32_t cell : cells.first(count))
        number = number << 32 | from_big_endian(cell);
    cells = cells.subspan(count);
    return number;
}

bool is_supported_cell_count(uint32_t count)
{
    return count == 1 || count == 2;
}

} // namespace

uint32_t read_root_cell_count(const void* fdt, const char* name)
{
    const int root = fdt_path_offset(fdt, "/");
    if (root < 0)
        return 1;
    const auto cells = property_cells(fdt, root, name);
    return cells.empty() ? 1 : from_big_endian(cells.front());
}

uint32_t choose_ram_start_from_dtb(uint32_t guess, const void* fdt)
{
    if (!looks_like_tree(fdt) || !tree_is_walkable(fdt))
        return guess;
    const uint32_t address_cells = read_root_cell_count(fdt, "#address-cells");
    const uint32_t size_cells = read_root_cell_count(fdt, "#size-cells");
    if (!is_supported_cell_count(address_cells) || !is_supported_cell_count(size_cells))
        return guess;

    uint32_t lowest = no_region;
    for (int node = -1; (node = fdt_next_node(fdt, node, nullptr)) >= 0;) {
        auto cells = memory_regions(fdt, node);
        while (cells.size() >= address_cells + size_cells) {
            const uint64_t start = take_number(cells, address_cells);
            const uint64_t size = take_number(cells, size_cells);
            if (size == 0 || start > UINT32_MAX)
                continue;
            if (start <= guess && guess - start < size)
                return guess;
            lowest = std::min(lowest, static_cast<uint32_t>(start));
        }
    }
    return lowest == no_region ? guess : align_up(lowest, ram_start_alignment);
}
