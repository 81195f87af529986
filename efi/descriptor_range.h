#pragma once

#include "efi/uefi/memory.h"

// The descriptors of a memory map, which lie as far apart as the firmware says.
class descriptor_range {
public:
    descriptor_range(EFI_MEMORY_DESCRIPTOR* map, UINTN map_size, UINTN descriptor_size)
        : next_{reinterpret_cast<std::byte*>(map)}, left_{map_size}, stride_{descriptor_size}
    {
    }

    // The range is its own iterator.
    struct sentinel {};
    descriptor_range begin() const { return *this; }
    static sentinel end() { return {}; }
    bool operator==(sentinel /*end*/) const { return left_ < stride_; }

    EFI_MEMORY_DESCRIPTOR& operator*() const
    {
        return *reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(next_);
    }

    descriptor_range& operator++()
    {
        next_ += stride_;
        left_ -= stride_;
        return *this;
    }

private:
    std::byte* next_;
    UINTN left_;
    UINTN stride_;
};

inline bool is_runtime_region(const EFI_MEMORY_DESCRIPTOR& region)
{
    return (region.Attribute & EFI_MEMORY_RUNTIME) != 0;
}

inline UINT64 region_size(const EFI_MEMORY_DESCRIPTOR& region)
{
    return region.NumberOfPages * EFI_PAGE_SIZE;
}
