// The configuration tables that the stub installs for the kernel, as the kernel reads them.
#pragma once

#include "efi/uefi/base.h"

inline constexpr EFI_GUID cpu_state_table_guid = make_guid("EF79E4AA-3C3D-4989-B902-07A943E550D2");

// As the firmware started the stub, and just before the hand-over. In HYP mode the control
// register is HSCTLR.
struct cpu_state_record {
    uint32_t entry_cpsr;
    uint32_t entry_sctlr;
    uint32_t exit_cpsr;
    uint32_t exit_sctlr;
};
static_assert(sizeof(cpu_state_record) == 16);

inline constexpr EFI_GUID memreserve_table_guid = make_guid("888EB0C6-8EDE-4FF5-A8F0-9AEE5CB977C2");

// The head of a list of memory reservations, empty, for the kernel to extend.
struct memreserve_record {
    int32_t size;
    int32_t count;
    uint64_t next;
};
static_assert(sizeof(memreserve_record) == 16 && offsetof(memreserve_record, next) == 8);

inline constexpr EFI_GUID display_info_table_guid =
    make_guid("E03FC20A-85DC-406E-B90E-4AB502371D95");

inline constexpr uint8_t display_kind_uefi = 0x70;
inline constexpr uint32_t framebuffer_flag_always = 1 << 0;
inline constexpr uint32_t framebuffer_flag_above_4_gib = 1 << 1;

struct [[gnu::packed]] alignas(4) display_info_record {
    std::array<uint8_t, 15> zero_0x00;
    uint8_t display_kind;
    uint16_t zero_0x10;
    uint16_t width;
    uint16_t height;
    uint16_t depth;
    uint32_t framebuffer_base;
    uint32_t framebuffer_size;
    uint32_t zero_0x20;
    uint16_t line_length;
    uint8_t red_width, red_shift;
    uint8_t green_width, green_shift;
    uint8_t blue_width, blue_shift;
    uint8_t reserved_width, reserved_shift;
    uint32_t zero_0x2e;
    uint16_t one_0x32;
    uint16_t zero_0x34;
    uint32_t framebuffer_flags;
    uint32_t framebuffer_base_high;
    uint16_t zero_0x3e;
};
static_assert(sizeof(display_info_record) == 64 && offsetof(display_info_record, width) == 0x12 &&
              offsetof(display_info_record, line_length) == 0x24 &&
              offsetof(display_info_record, framebuffer_flags) == 0x36);

inline constexpr EFI_GUID random_seed_table_guid =
    make_guid("1CE1E5BC-7CEB-42F2-81E5-8AADF180F57B");

struct seed_table {
    uint32_t size; // of the bytes that follow

    uint8_t* seed() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(seed_table) == 4);

inline constexpr EFI_GUID tpm_event_log_table_guid =
    make_guid("B7799CB0-ECA2-4943-9667-1FAE07B747FA");

// The log starts right behind `log_format`, so the structure's padding ends up behind the log.
struct tpm_event_log_record {
    uint32_t log_size;
    uint32_t final_events_size; // what the firmware's final-events table held at the time
    uint8_t log_format;

    uint8_t* log_data()
    {
        return reinterpret_cast<uint8_t*>(this) + offsetof(tpm_event_log_record, log_format) + 1;
    }
};
static_assert(sizeof(tpm_event_log_record) == 12 &&
              offsetof(tpm_event_log_record, log_format) == 8);
