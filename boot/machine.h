// What C++ code needs of the machine itself. The host tests link a machine of their own.
#pragma once

#include "boot/processor.h"

#include <cstdint>

extern "C" {

// The wrapper's character output. There is no device behind it.
void boot_putc(char character);

// Loops for ever on one instruction, with the reason in r0 for a debugger to read.
[[noreturn]] void stop_processor(const char* reason);

uint32_t read_cpsr();

// HSCTLR in HYP mode, SCTLR in any other.
uint32_t read_control_register();

uint32_t read_id_mmfr0();
}
