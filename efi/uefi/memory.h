#pragma once

#include "efi/uefi/base.h"

inline constexpr UINTN EFI_PAGE_SIZE = 4096;
inline constexpr UINT64 EFI_MEMORY_RUNTIME = UINT64{1} << 63;

enum EFI_ALLOCATE_TYPE : UINT32 {
    AllocateMaxAddress = 1,
    AllocateAddress = 2,
};

enum EFI_MEMORY_TYPE : UINT32 {
    EfiLoaderData = 2,
    EfiRuntimeServicesData = 6,
    EfiConventionalMemory = 7,
    EfiACPIReclaimMemory = 9,
};

// In a memory map these lie as far apart as the firmware says, which may be more than their size.
struct EFI_MEMORY_DESCRIPTOR {
    EFI_MEMORY_TYPE Type;
    EFI_PHYSICAL_ADDRESS PhysicalStart;
    EFI_VIRTUAL_ADDRESS VirtualStart;
    UINT64 NumberOfPages;
    UINT64 Attribute;
};
static_assert(sizeof(EFI_MEMORY_DESCRIPTOR) == 40);
UEFI_ASSERT_OFFSET(EFI_MEMORY_DESCRIPTOR, PhysicalStart, 8);
