// The system table, and the firmware's configuration tables that hang from it.
#pragma once

#include "efi/uefi/base.h"
#include "efi/uefi/console.h"
#include "efi/uefi/services.h"

inline constexpr UINT64 EFI_SYSTEM_TABLE_SIGNATURE = 0x5453595320494249; // "IBI SYST"

struct EFI_CONFIGURATION_TABLE {
    EFI_GUID VendorGuid;
    void* VendorTable;
};
UEFI_ASSERT_OFFSET(EFI_CONFIGURATION_TABLE, VendorTable, 16);

struct EFI_SYSTEM_TABLE {
    EFI_TABLE_HEADER Hdr;
    unused_pointer FirmwareVendor;
    UINT32 FirmwareRevision;
    EFI_HANDLE ConsoleInHandle;
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* ConIn;
    EFI_HANDLE ConsoleOutHandle;
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut;
    EFI_HANDLE StandardErrorHandle;
    unused_pointer StdErr;
    EFI_RUNTIME_SERVICES* RuntimeServices;
    EFI_BOOT_SERVICES* BootServices;
    UINTN NumberOfTableEntries;
    EFI_CONFIGURATION_TABLE* ConfigurationTable;
};
UEFI_ASSERT_OFFSET(EFI_SYSTEM_TABLE, ConIn, 0x24);
UEFI_ASSERT_OFFSET(EFI_SYSTEM_TABLE, ConOut, 0x2c);
UEFI_ASSERT_OFFSET(EFI_SYSTEM_TABLE, RuntimeServices, 0x38);
UEFI_ASSERT_OFFSET(EFI_SYSTEM_TABLE, ConfigurationTable, 0x44);

inline constexpr EFI_GUID EFI_DTB_TABLE_GUID = make_guid("B1B621D5-F19C-41A5-830B-D9152C69AAE0");

inline constexpr EFI_GUID EFI_PROPERTIES_TABLE_GUID =
    make_guid("880AACA3-4ADC-4A04-9079-B747340825E5");
inline constexpr UINT64 EFI_PROPERTIES_RUNTIME_MEMORY_PROTECTION_NON_EXECUTABLE_PE_DATA = 0x1;

struct EFI_PROPERTIES_TABLE {
    UINT32 Version;
    UINT32 Length;
    UINT64 MemoryProtectionAttribute;
};
UEFI_ASSERT_OFFSET(EFI_PROPERTIES_TABLE, MemoryProtectionAttribute, 8);

inline constexpr EFI_GUID EFI_RT_PROPERTIES_TABLE_GUID =
    make_guid("EB66918A-7EEF-402A-842E-931D21C38AE9");
inline constexpr UINT32 EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP = 0x80;

struct EFI_RT_PROPERTIES_TABLE {
    UINT16 Version;
    UINT16 Length;
    UINT32 RuntimeServicesSupported;
};
UEFI_ASSERT_OFFSET(EFI_RT_PROPERTIES_TABLE, RuntimeServicesSupported, 4);
