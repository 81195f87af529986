#pragma once

#include "efi/uefi/system_table.h"

// The entry point of the PE image. Returns only if the kernel cannot be started.
extern "C" EFI_STATUS stub_main(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table);
