#pragma once

#include "efi/uefi/base.h"

inline constexpr EFI_GUID EFI_LOADED_IMAGE_PROTOCOL_GUID =
    make_guid("5B1B31A1-9562-11D2-8E3F-00A0C969723B");

struct EFI_LOADED_IMAGE_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_LOADED_IMAGE_PROTOCOL_GUID;

    UINT32 Revision;
    EFI_HANDLE ParentHandle;
    unused_pointer SystemTable;
    EFI_HANDLE DeviceHandle;
    unused_pointer FilePath, Reserved;
    UINT32 LoadOptionsSize;
    const void* LoadOptions;
};
UEFI_ASSERT_OFFSET(EFI_LOADED_IMAGE_PROTOCOL, DeviceHandle, 0x0c);
UEFI_ASSERT_OFFSET(EFI_LOADED_IMAGE_PROTOCOL, LoadOptionsSize, 0x18);
