// A UEFI firmware as strict as a real one may be. It fails the test on a wrong or double free and
// on a boot service after the exit; the sanitizer catches a use of what it has not lent.
#pragma once

#include "efi/firmware.h"
#include "efi/uefi/loaded_image.h"
#include "lib/address.h"
#include "tests/support/data.h"
#include "tests/support/host_machine.h"
#include "tests/support/uefi_values.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

EFI_MEMORY_DESCRIPTOR free_range(uint64_t start, uint64_t size);
EFI_MEMORY_DESCRIPTOR runtime_range(uint64_t start, uint64_t size);

// One exists at a time. Making it also resets the stub's globals and the host machine.
class fake_firmware {
public:
    fake_firmware();
    ~fake_firmware();
    fake_firmware(const fake_firmware&) = delete;
    fake_firmware& operator=(const fake_firmware&) = delete;

    static fake_firmware& current();

    // Setting the scene. Only the ranges inside `low_memory` can be read and written.

    std::vector<EFI_MEMORY_DESCRIPTOR> memory_map;
    UINTN descriptor_size = 48;
    bool reports_descriptor_size_early = true;
    int map_changes_before_exit = 0; // each adds these ranges and spoils one attempt to exit
    std::vector<EFI_MEMORY_DESCRIPTOR> late_ranges{runtime_range(0x70000000, 0x1000)};

    struct variable {
        EFI_GUID vendor;
        bytes value;
        UINT32 attributes = 0;
    };
    std::map<std::u16string, variable> variables;

    EFI_LOADED_IMAGE_PROTOCOL loaded_image{};
    EFI_SYSTEM_TABLE* system_table;

    // A copy in the firmware's own memory, with not a byte to spare.
    void* place(const bytes& data);
    void set_load_options(const std::u16string& text);
    void add_table(const EFI_GUID& guid, const bytes& data);
    void add_protocol(EFI_HANDLE handle, const EFI_GUID& guid, void* interface);

    // Counting from now, and from 0.
    void fail(const std::string& service, EFI_STATUS status, size_t occurrence = 0);
    void fail_call(size_t index, EFI_STATUS status);

    // Runs `stub_main`; EFI_SUCCESS stands for the hand-over.
    EFI_STATUS boot();

    // What came of it.

    struct pool_block {
        UINTN size;
        EFI_MEMORY_TYPE type;
    };
    std::map<const void*, pool_block> pool;
    std::vector<bytes> freed_contents;
    std::vector<std::string> calls;
    std::vector<std::u16string> console_writes;
    std::optional<std::vector<EFI_MEMORY_DESCRIPTOR>> virtual_map;
    bool exited = false;
    uint64_t stalled_microseconds = 0;

    using page_run = std::pair<uint64_t, uint64_t>; // address and size
    std::vector<page_run> lent_pages() const;
    bool lends_nothing() const { return pool.empty() && lent_pages().empty(); }
    size_t count_of(const std::string& service) const;

    // In ASCII, without the carriage returns and the stub's prefix.
    std::string console() const;

    // Empty if there is no such table in pool memory.
    bytes table_contents(const EFI_GUID& guid) const;

    // For the devices: each boot-time function starts here, and fails with what this returns.
    EFI_STATUS enter(const std::string& service);
    void* lend_pool(UINTN size, EFI_MEMORY_TYPE type);
    EFI_BOOT_SERVICES boot_services{};

private:
    friend struct fake_services;

    struct protocol_entry {
        EFI_HANDLE handle;
        EFI_GUID guid;
        void* interface;
    };

    EFI_STATUS note_call(const std::string& service);
    void* carve(size_t size);
    bool retype(uint64_t start, uint64_t size, EFI_MEMORY_TYPE from, EFI_MEMORY_TYPE to);
    void set_table(const EFI_GUID& guid, void* table);

    low_memory memory_;
    uint32_t next_free_;
    UINTN map_key_ = 1;
    EFI_RUNTIME_SERVICES runtime_services_{};
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL console_out_{};
    std::vector<EFI_CONFIGURATION_TABLE> tables_;
    std::vector<protocol_entry> protocols_;
    std::map<std::pair<std::string, size_t>, EFI_STATUS> failing_services_;
    std::map<size_t, EFI_STATUS> failing_calls_;
};

// Matches the fake's console if it holds this text.
inline auto says(const std::string& text)
{
    return testing::Property("console", &fake_firmware::console, testing::HasSubstr(text));
}

void PrintTo(const fake_firmware& firmware, std::ostream* out);

bytes bytes_at(uint32_t address, size_t size);
