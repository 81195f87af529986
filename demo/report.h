// The stand-in kernel reports what it was handed, as lines of "name: value" through semihosting.
#pragma once

#include "efi/descriptor_range.h"
#include "efi/uefi/system_table.h"

#include <cstdint>
#include <span>

// The kernel's first byte.
extern "C" const uint8_t demo_start[];

void report(const char* format, ...);

[[noreturn]] void exit_emulator(bool success);

// Written apart from the decoder's, so that the two cannot be wrong together.
uint32_t checksum(std::span<const uint8_t> bytes);

// /chosen, and what it points at.
void report_device_tree(const void* tree);

// The runtime regions and the configuration tables.
void report_uefi(const EFI_SYSTEM_TABLE& system_table, descriptor_range memory_map);
