#pragma once

#include "efi/uefi/console.h"

// EFI_TIMEOUT if no key comes in time, EFI_UNSUPPORTED if the firmware has no console input.
EFI_STATUS read_key_with_timeout(uint32_t microseconds, EFI_INPUT_KEY& key);
