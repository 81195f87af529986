#include "demo/report.h"
#include "lib/address.h"

#include <libfdt.h>

#include <cstring>

namespace {

uint64_t number_in(const void* value, int length)
{
    uint64_t number = 0;
    for (int i = 0; i < length; ++i)
        number = number << 8 | static_cast<const uint8_t*>(value)[i];
    return number;
}

// 0 if the property is missing.
uint32_t read_number(const void* tree, int node, const char* name)
{
    int length = 0;
    const void* value = fdt_getprop(tree, node, name, &length);
    return value != nullptr ? static_cast<uint32_t>(number_in(value, length)) : 0;
}

void report_property(const void* tree, int offset)
{
    const char* name = nullptr;
    int length = 0;
    const void* value = fdt_getprop_by_offset(tree, offset, &name, &length);
    if (strcmp(name, "bootargs") == 0 || strcmp(name, "stdout-path") == 0)
        report("/chosen/%s: %s\n", name, value);
    else if (strncmp(name, "zorvo,", strlen("zorvo,")) == 0)
        report("/chosen/%s: 0x%0*llx\n", name, 2 * length, number_in(value, length));
    else
        report("/chosen/%s: %d bytes\n", name, length); // it may be a seed
}

} // namespace

void report_device_tree(const void* tree)
{
    if (tree == nullptr || !is_aligned(tree, 8) || fdt_magic(tree) != FDT_MAGIC) {
        report("device tree: none\n");
        return;
    }
    report("device tree: %u bytes\n", fdt_totalsize(tree));

    const int node = fdt_path_offset(tree, "/chosen");
    if (node < 0)
        return;
    for (int property = fdt_first_property_offset(tree, node); property >= 0;
         property = fdt_next_property_offset(tree, property))
        report_property(tree, property);

    const auto number = [&](const char* name) { return read_number(tree, node, name); };
    if (const uint32_t start = number("zorvo,initrd-start"); start != 0) {
        const std::span initrd{to_pointer<uint8_t>(start), number("zorvo,initrd-end") - start};
        report("initrd: %u bytes, CRC-32 0x%08x\n", initrd.size(), checksum(initrd));
    }
    if (const uint32_t system_table = number("zorvo,uefi-system-table"); system_table != 0) {
        report_uefi(*to_pointer<EFI_SYSTEM_TABLE>(system_table),
                    {to_pointer<EFI_MEMORY_DESCRIPTOR>(number("zorvo,uefi-mmap-start")),
                     number("zorvo,uefi-mmap-size"), number("zorvo,uefi-mmap-desc-size")});
    }
}
