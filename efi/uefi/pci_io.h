#pragma once

#include "efi/uefi/base.h"

struct EFI_PCI_IO_PROTOCOL;

enum EFI_PCI_IO_PROTOCOL_WIDTH : UINT32 { EfiPciIoWidthUint16 = 1 };

using EFI_PCI_IO_PROTOCOL_CONFIG = EFI_STATUS (*)(EFI_PCI_IO_PROTOCOL* This,
                                                  EFI_PCI_IO_PROTOCOL_WIDTH Width, UINT32 Offset,
                                                  UINTN Count, void* Buffer);

struct EFI_PCI_IO_PROTOCOL_CONFIG_ACCESS {
    EFI_PCI_IO_PROTOCOL_CONFIG Read;
    EFI_PCI_IO_PROTOCOL_CONFIG Write;
};

inline constexpr EFI_GUID EFI_PCI_IO_PROTOCOL_GUID =
    make_guid("4CF5B200-68B8-4CA5-9EEC-B23E3F50029A");

struct EFI_PCI_IO_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_PCI_IO_PROTOCOL_GUID;

    unused_pointer PollMem, PollIo;
    std::array<unused_pointer, 2> Mem, Io;
    EFI_PCI_IO_PROTOCOL_CONFIG_ACCESS Pci;
    unused_pointer CopyMem, Map, Unmap, AllocateBuffer, FreeBuffer, Flush;
    EFI_STATUS (*GetLocation)(EFI_PCI_IO_PROTOCOL* This, UINTN* SegmentNumber, UINTN* BusNumber,
                              UINTN* DeviceNumber, UINTN* FunctionNumber);
};
UEFI_ASSERT_OFFSET(EFI_PCI_IO_PROTOCOL, Pci, 0x18);
UEFI_ASSERT_OFFSET(EFI_PCI_IO_PROTOCOL, GetLocation, 0x38);
