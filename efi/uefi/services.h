#pragma once

#include "efi/uefi/base.h"
#include "efi/uefi/device_path.h"
#include "efi/uefi/memory.h"

enum EFI_LOCATE_SEARCH_TYPE : UINT32 { ByProtocol = 2 };
enum EFI_TIMER_DELAY : UINT32 { TimerRelative = 2 };

inline constexpr UINT32 EVT_TIMER = 0x80000000;

struct EFI_BOOT_SERVICES {
    EFI_TABLE_HEADER Hdr;
    unused_pointer RaiseTPL, RestoreTPL;
    EFI_STATUS (*AllocatePages)(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                                EFI_PHYSICAL_ADDRESS* Memory);
    EFI_STATUS (*FreePages)(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages);
    EFI_STATUS (*GetMemoryMap)(UINTN* MemoryMapSize, EFI_MEMORY_DESCRIPTOR* MemoryMap,
                               UINTN* MapKey, UINTN* DescriptorSize, UINT32* DescriptorVersion);
    EFI_STATUS (*AllocatePool)(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer);
    EFI_STATUS (*FreePool)(void* Buffer);
    EFI_STATUS (*CreateEvent)(UINT32 Type, EFI_TPL NotifyTpl, unused_pointer NotifyFunction,
                              void* NotifyContext, EFI_EVENT* Event);
    EFI_STATUS (*SetTimer)(EFI_EVENT Event, EFI_TIMER_DELAY Type, UINT64 TriggerTime);
    EFI_STATUS (*WaitForEvent)(UINTN NumberOfEvents, const EFI_EVENT* Event, UINTN* Index);
    unused_pointer SignalEvent;
    EFI_STATUS (*CloseEvent)(EFI_EVENT Event);
    unused_pointer CheckEvent;
    unused_pointer InstallProtocolInterface, ReinstallProtocolInterface, UninstallProtocolInterface;
    EFI_STATUS (*HandleProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface);
    unused_pointer Reserved, RegisterProtocolNotify;
    EFI_STATUS (*LocateHandle)(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID* Protocol,
                               void* SearchKey, UINTN* BufferSize, EFI_HANDLE* Buffer);
    EFI_STATUS (*LocateDevicePath)(const EFI_GUID* Protocol,
                                   const EFI_DEVICE_PATH_PROTOCOL** DevicePath, EFI_HANDLE* Device);
    EFI_STATUS (*InstallConfigurationTable)(const EFI_GUID* Guid, void* Table);
    unused_pointer LoadImage, StartImage, Exit, UnloadImage;
    EFI_STATUS (*ExitBootServices)(EFI_HANDLE ImageHandle, UINTN MapKey);
    unused_pointer GetNextMonotonicCount;
    EFI_STATUS (*Stall)(UINTN Microseconds);
    unused_pointer SetWatchdogTimer, ConnectController;
    EFI_STATUS (*DisconnectController)(EFI_HANDLE ControllerHandle, EFI_HANDLE DriverImageHandle,
                                       EFI_HANDLE ChildHandle);
    unused_pointer OpenProtocol, CloseProtocol, OpenProtocolInformation;
    unused_pointer ProtocolsPerHandle, LocateHandleBuffer;
    EFI_STATUS (*LocateProtocol)(const EFI_GUID* Protocol, void* Registration, void** Interface);
};
UEFI_ASSERT_OFFSET(EFI_BOOT_SERVICES, AllocatePages, 0x20);
UEFI_ASSERT_OFFSET(EFI_BOOT_SERVICES, CloseEvent, 0x44);
UEFI_ASSERT_OFFSET(EFI_BOOT_SERVICES, HandleProtocol, 0x58);
UEFI_ASSERT_OFFSET(EFI_BOOT_SERVICES, LocateHandle, 0x64);
UEFI_ASSERT_OFFSET(EFI_BOOT_SERVICES, ExitBootServices, 0x80);
UEFI_ASSERT_OFFSET(EFI_BOOT_SERVICES, Stall, 0x88);
UEFI_ASSERT_OFFSET(EFI_BOOT_SERVICES, DisconnectController, 0x94);
UEFI_ASSERT_OFFSET(EFI_BOOT_SERVICES, LocateProtocol, 0xac);

inline constexpr EFI_GUID EFI_GLOBAL_VARIABLE = make_guid("8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
inline constexpr UINT32 EFI_VARIABLE_NON_VOLATILE = 0x1;

struct EFI_RUNTIME_SERVICES {
    EFI_TABLE_HEADER Hdr;
    unused_pointer GetTime, SetTime, GetWakeupTime, SetWakeupTime;
    EFI_STATUS (*SetVirtualAddressMap)(UINTN MemoryMapSize, UINTN DescriptorSize,
                                       UINT32 DescriptorVersion, EFI_MEMORY_DESCRIPTOR* VirtualMap);
    unused_pointer ConvertPointer;
    EFI_STATUS (*GetVariable)(const CHAR16* VariableName, const EFI_GUID* VendorGuid,
                              UINT32* Attributes, UINTN* DataSize, void* Data);
};
UEFI_ASSERT_OFFSET(EFI_RUNTIME_SERVICES, SetVirtualAddressMap, 0x28);
UEFI_ASSERT_OFFSET(EFI_RUNTIME_SERVICES, GetVariable, 0x30);
