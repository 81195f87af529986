// What the fake firmware may have besides memory. Each device joins the current firmware when it is
// made, and is its own handle.
#pragma once

#include "efi/uefi/file.h"
#include "efi/uefi/graphics.h"
#include "efi/uefi/pci_io.h"
#include "efi/uefi/rng.h"
#include "efi/uefi/tcg2.h"
#include "tests/support/fake_firmware.h"

#include <list>

// The volume that the image came from. It fails the test if anything stays open.
struct fake_volume : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
    struct file {
        bytes contents;
        std::optional<uint64_t> claimed_size{};
    };

    struct handle : EFI_FILE_PROTOCOL {
        fake_volume* volume;
        const file* opened;
        size_t position;
    };

    explicit fake_volume(std::map<std::u16string, file> contents);
    ~fake_volume();

    EFI_FILE_PROTOCOL* open(const file* opened);

    std::map<std::u16string, file> files;
    std::list<handle> open_handles;
};

struct fake_initrd : EFI_LOAD_FILE2_PROTOCOL {
    explicit fake_initrd(bytes data);

    bytes contents;
    size_t announced_size = contents.size();
};

using mode_info = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

mode_info video_mode(uint32_t width, uint32_t height, EFI_GRAPHICS_PIXEL_FORMAT format = uefi::bgr,
                     EFI_PIXEL_BITMASK masks = {});

struct fake_display : EFI_GRAPHICS_OUTPUT_PROTOCOL {
    explicit fake_display(std::vector<mode_info> all_modes, uint32_t current = 0);

    std::vector<mode_info> modes;
    EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE state{};
};

// With the timer events that a wait for it needs. It fails the test if one stays open.
struct fake_keyboard : EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
    explicit fake_keyboard(bool has_key);
    ~fake_keyboard();

    bool key_waiting;
    int open_timers = 0;
    uint64_t timer_ticks = 0;
};

struct fake_pci_function : EFI_PCI_IO_PROTOCOL {
    fake_pci_function(UINTN on_bus, uint16_t class_code, uint16_t command_register = 0x0007);

    UINTN bus;
    uint16_t device_class;
    uint16_t command;
    bool has_driver = true;
};

// Fills with `raw_byte` under the raw algorithm and with `default_byte` under the default one.
// It supports no other.
struct fake_rng : EFI_RNG_PROTOCOL {
    static constexpr uint8_t raw_byte = 0x11;
    static constexpr uint8_t default_byte = 0x22;

    fake_rng();
};

// The logs of a TPM with SHA-1 and SHA-256.
bytes tcg1_event(const bytes& data, uint32_t type = 1);
bytes tcg2_header_event();
bytes tcg2_event(const bytes& data, uint32_t type = 1);

struct fake_tpm : EFI_TCG2_PROTOCOL {
    fake_tpm(EFI_TCG2_EVENT_LOG_FORMAT log_format, const bytes& earlier_events,
             const bytes& last_event);

    EFI_TCG2_EVENT_LOG_FORMAT format;
    EFI_PHYSICAL_ADDRESS location;
    EFI_PHYSICAL_ADDRESS last_entry;
};
