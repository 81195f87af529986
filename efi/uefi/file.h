// Files: on a volume, or from whoever offers one by Load File 2.
#pragma once

#include "efi/uefi/base.h"
#include "efi/uefi/device_path.h"

inline constexpr UINT64 EFI_FILE_MODE_READ = 1;

inline constexpr EFI_GUID EFI_FILE_INFO_ID = make_guid("09576E92-6D3F-11D2-8E39-00A0C969723B");

using EFI_TIME = std::array<UINT32, 4>;

// The file's name follows.
struct EFI_FILE_INFO {
    UINT64 Size;
    UINT64 FileSize;
    UINT64 PhysicalSize;
    EFI_TIME CreateTime, LastAccessTime, ModificationTime;
    UINT64 Attribute;
};
static_assert(sizeof(EFI_FILE_INFO) == 80);

struct EFI_FILE_PROTOCOL {
    UINT64 Revision;
    EFI_STATUS (*Open)(EFI_FILE_PROTOCOL* This, EFI_FILE_PROTOCOL** NewHandle,
                       const CHAR16* FileName, UINT64 OpenMode, UINT64 Attributes);
    EFI_STATUS (*Close)(EFI_FILE_PROTOCOL* This);
    unused_pointer Delete;
    EFI_STATUS (*Read)(EFI_FILE_PROTOCOL* This, UINTN* BufferSize, void* Buffer);
    unused_pointer Write, GetPosition, SetPosition;
    EFI_STATUS (*GetInfo)(EFI_FILE_PROTOCOL* This, const EFI_GUID* InformationType,
                          UINTN* BufferSize, void* Buffer);
};
UEFI_ASSERT_OFFSET(EFI_FILE_PROTOCOL, Read, 0x14);
UEFI_ASSERT_OFFSET(EFI_FILE_PROTOCOL, GetInfo, 0x24);

inline constexpr EFI_GUID EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID =
    make_guid("964E5B22-6459-11D2-8E39-00A0C969723B");

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;

    UINT64 Revision;
    EFI_STATUS (*OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* This, EFI_FILE_PROTOCOL** Root);
};
UEFI_ASSERT_OFFSET(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, OpenVolume, 8);

inline constexpr EFI_GUID EFI_LOAD_FILE2_PROTOCOL_GUID =
    make_guid("4006C0C1-FCB3-403E-996D-4A6C8724E06D");

struct EFI_LOAD_FILE2_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_LOAD_FILE2_PROTOCOL_GUID;

    EFI_STATUS (*LoadFile)(EFI_LOAD_FILE2_PROTOCOL* This, const EFI_DEVICE_PATH_PROTOCOL* FilePath,
                           BOOLEAN BootPolicy, UINTN* BufferSize, void* Buffer);
};
