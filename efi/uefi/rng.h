#pragma once

#include "efi/uefi/base.h"

inline constexpr EFI_GUID EFI_RNG_PROTOCOL_GUID = make_guid("3152BCA5-EADE-433D-862E-C01CDC291F44");
inline constexpr EFI_GUID EFI_RNG_ALGORITHM_RAW = make_guid("E43176D7-B6E8-4827-B784-7FFDC4B68561");

struct EFI_RNG_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_RNG_PROTOCOL_GUID;

    unused_pointer GetInfo;
    EFI_STATUS (*GetRNG)(EFI_RNG_PROTOCOL* This, const EFI_GUID* RNGAlgorithm, UINTN RNGValueLength,
                         UINT8* RNGValue);
};
UEFI_ASSERT_OFFSET(EFI_RNG_PROTOCOL, GetRNG, 4);
