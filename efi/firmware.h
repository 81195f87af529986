// The way to the firmware, and owners for what it lends.
#pragma once

#include "efi/uefi/system_table.h"

#include <memory>

// Set by `stub_main` before all else. It stays valid after the exit from boot services.
extern EFI_SYSTEM_TABLE* firmware_system_table;

inline EFI_BOOT_SERVICES& boot_services()
{
    return *firmware_system_table->BootServices;
}

inline EFI_RUNTIME_SERVICES& runtime_services()
{
    return *firmware_system_table->RuntimeServices;
}

template <auto function>
struct call {
    void operator()(auto* pointer) const { function(pointer); }
};

// Hands its pointer to `give_back` when its scope ends.
template <class T, auto give_back>
using owned = std::unique_ptr<T, call<give_back>>;

// `buffer` is null after a failure.
EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, UINTN size, void*& buffer);

void free_pool(void* buffer);

template <class T>
struct pool_buffer : owned<T, free_pool> {
    EFI_STATUS allocate(UINTN size = sizeof(T), EFI_MEMORY_TYPE type = EfiLoaderData)
    {
        void* memory;
        const EFI_STATUS status = allocate_pool(type, size, memory);
        this->reset(static_cast<T*>(memory));
        return status;
    }

    // Leaves the memory allocated for good, and this owner null.
    void keep() { static_cast<void>(this->release()); }
};

template <class Protocol>
EFI_STATUS locate_protocol(Protocol*& protocol)
{
    return boot_services().LocateProtocol(&Protocol::guid, nullptr,
                                          reinterpret_cast<void**>(&protocol));
}

EFI_STATUS handle_protocol(EFI_HANDLE handle, const EFI_GUID& guid, void** interface);

template <class Protocol>
EFI_STATUS handle_protocol(EFI_HANDLE handle, Protocol*& protocol,
                           const EFI_GUID& guid = Protocol::guid)
{
    return handle_protocol(handle, guid, reinterpret_cast<void**>(&protocol));
}

// The handles that carry a protocol. It takes three steps, since callers report them differently.
class handle_list {
public:
    // EFI_BUFFER_TOO_SMALL means that there are some, and that `size` bytes hold them.
    static EFI_STATUS probe(const EFI_GUID& protocol, UINTN& size);

    EFI_STATUS allocate(UINTN size);
    EFI_STATUS locate(const EFI_GUID& protocol);

    const EFI_HANDLE* begin() const { return buffer_.get(); }
    const EFI_HANDLE* end() const { return begin() + size_ / sizeof(EFI_HANDLE); }

private:
    pool_buffer<EFI_HANDLE> buffer_;
    UINTN size_ = 0;
};

// Null if there is no such table.
void* find_configuration_table(EFI_GUID guid);

template <class Table>
Table* find_configuration_table(const EFI_GUID& guid)
{
    return static_cast<Table*>(find_configuration_table(guid));
}

// A null table removes the entry.
EFI_STATUS set_configuration_table(const EFI_GUID& guid, void* table);

// On success the record belongs to the table, no longer to `record`.
template <class Record>
EFI_STATUS install_configuration_table(const EFI_GUID& guid, pool_buffer<Record>& record)
{
    const EFI_STATUS status = set_configuration_table(guid, record.get());
    if (status == EFI_SUCCESS)
        record.keep();
    return status;
}

// Undoes `install_configuration_table`, and frees the record.
void withdraw_configuration_table(const EFI_GUID& guid, void* record);
