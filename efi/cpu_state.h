// The processor's state at the two ends of the stub, recorded for the kernel.
#pragma once

#include "efi/uefi/base.h"

// Installs the CPU-state table and refuses a processor without LPAE, which the kernel needs. A
// failure has printed its message and left nothing behind.
EFI_STATUS check_cpu_and_publish_cpu_state();

// Completes the table, after a successful check. Needs no boot service.
void record_exit_cpu_state();
