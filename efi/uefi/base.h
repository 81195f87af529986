// UEFI's basic types and status codes, for a 32-bit machine. The declarations in this folder cover
// what the stub uses; a member that it does not use is a mere placeholder of the right size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

using UINT8 = uint8_t;
using UINT16 = uint16_t;
using UINT32 = uint32_t;
using UINT64 = uint64_t;
using UINTN = uint32_t;
using BOOLEAN = bool;
using CHAR16 = char16_t;

using EFI_HANDLE = void*;
using EFI_EVENT = void*;
using EFI_TPL = UINTN;
using EFI_PHYSICAL_ADDRESS = UINT64;
using EFI_VIRTUAL_ADDRESS = UINT64;

using unused_pointer = void*;

// Pins a member to the offset that UEFI gives it, wherever pointers have the machine's width.
#define UEFI_ASSERT_OFFSET(type, member, offset) \
    static_assert(sizeof(void*) != sizeof(UINTN) || offsetof(type, member) == (offset))

enum EFI_STATUS : UINTN {
    EFI_SUCCESS = 0,
    EFI_LOAD_ERROR = 0x80000001,
    EFI_INVALID_PARAMETER = 0x80000002,
    EFI_UNSUPPORTED = 0x80000003,
    EFI_BUFFER_TOO_SMALL = 0x80000005,
    EFI_OUT_OF_RESOURCES = 0x80000009,
    EFI_NOT_FOUND = 0x8000000e,
    EFI_TIMEOUT = 0x80000012,
};

struct EFI_GUID {
    UINT32 Data1;
    UINT16 Data2;
    UINT16 Data3;
    std::array<UINT8, 8> Data4;

    bool operator==(const EFI_GUID& other) const
    {
        return memcmp(this, &other, sizeof(other)) == 0;
    }
};
static_assert(sizeof(EFI_GUID) == 16);

// From the usual notation, "01234567-89AB-CDEF-0123-456789ABCDEF".
consteval EFI_GUID make_guid(const char (&text)[37])
{
    const char* next = text;
    const auto take = [&next](auto& field) {
        if (*next == '-')
            ++next;
        UINT32 value = 0;
        for (size_t digit = 0; digit < 2 * sizeof(field); ++digit, ++next)
            value = value * 16 + (*next <= '9' ? *next - '0' : *next - 'A' + 10);
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    };

    EFI_GUID guid{};
    take(guid.Data1);
    take(guid.Data2);
    take(guid.Data3);
    for (UINT8& byte : guid.Data4)
        take(byte);
    return guid;
}

struct EFI_TABLE_HEADER {
    UINT64 Signature;
    UINT32 Revision;
    UINT32 HeaderSize;
    UINT32 CRC32;
    UINT32 Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24);
