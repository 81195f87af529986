// What a kernel finds in the tree that the stub has handed over.
#pragma once

#include "efi/descriptor_range.h"
#include "lib/address.h"
#include "tests/support/host_machine.h"

#include <libfdt.h>

#include <vector>

inline const void* kernel_tree()
{
    return to_pointer(machine.handoff.value().tree_address);
}

inline std::optional<std::string> property(const char* path, const char* name)
{
    int length = 0;
    const void* value =
        fdt_getprop(kernel_tree(), fdt_path_offset(kernel_tree(), path), name, &length);
    if (value == nullptr)
        return std::nullopt;
    return std::string{static_cast<const char*>(value), static_cast<size_t>(length)};
}

// Nothing unless the property has the size of a Number.
template <class Number>
std::optional<Number> number(const char* name, const char* path = "/chosen")
{
    const auto value = property(path, name);
    if (!value || value->size() != sizeof(Number))
        return std::nullopt;
    Number result = 0;
    for (const char byte : *value)
        result = result << 8 | static_cast<uint8_t>(byte);
    return result;
}

inline std::vector<EFI_MEMORY_DESCRIPTOR> kernel_memory_map()
{
    const descriptor_range map{
        to_pointer<EFI_MEMORY_DESCRIPTOR>(number<uint64_t>("zorvo,uefi-mmap-start").value()),
        number<uint32_t>("zorvo,uefi-mmap-size").value(),
        number<uint32_t>("zorvo,uefi-mmap-desc-size").value()};
    std::vector<EFI_MEMORY_DESCRIPTOR> ranges;
    for (const EFI_MEMORY_DESCRIPTOR& range : map)
        ranges.push_back(range);
    return ranges;
}
