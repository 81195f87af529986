/*
 * Thin wrappers that reach the firmware through one global system table pointer, which must be set
 * before the first call. A handle list is filled in a fixed order: `probe` learns the byte count,
 * `allocate` makes a buffer of that size, and `locate` fills it.
 */
#include "efi/firmware.h"

#include <span>

EFI_SYSTEM_TABLE* firmware_system_table = nullptr;

EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, UINTN size, void*& buffer)
{
    const EFI_STATUS status = boot_services().AllocatePool(type, size, &buffer);
    if (status != EFI_SUCCESS)
        buffer = nullptr;
    return status;
}

void free_pool(void* buffer)
{
    boot_services().FreePool(buffer);
}

EFI_STATUS handle_protocol(EFI_HANDLE handle, const EFI_GUID& guid, void** interface)
{
    return boot_services().HandleProtocol(handle, &guid, interface);
}

EFI_STATUS handle_list::probe(const EFI_GUID& protocol, UINTN& size)
{
    size = 0;
    return boot_services().LocateHandle(ByProtocol, &protocol, nullptr, &size, nullptr);
}

EFI_STATUS handle_list::allocate(UINTN size)
{
    size_ = size;
    return buffer_.allocate(size);
}

EFI_STATUS handle_list::locate(const EFI_GUID& protocol)
{
    // `size_` goes in as the room in the buffer and comes back as the bytes used, so `end()` is
    // right even if the list has shrunk since the probe.
    return boot_services().LocateHandle(ByProtocol, &protocol, nullptr, &size_, buffer_.get());
}

void* find_configuration_table(EFI_GUID guid)
{
    const std::span entries{firmware_system_table->ConfigurationTable,
                            firmware_system_table->NumberOfTableEntries};
    for (const EFI_CONFIGURATION_TABLE& entry : entries) {
        if (entry.VendorGuid == guid)
            return entry.VendorTable;
    }
    return nullptr;
}

EFI_STATUS set_configuration_table(const EFI_GUID& guid, void* table)
{
    return boot_services().InstallConfigurationTable(&guid, table);
}

void withdraw_configuration_table(const EFI_GUID& guid, void* record)
{
    // The entry goes before the memory, or the table would for a moment point to a freed record.
    set_configuration_table(guid, nullptr);
    free_pool(record);
}
