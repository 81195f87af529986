#pragma once

#include "efi/uefi/base.h"

enum class secure_boot_state : uint32_t { undetermined = 1, disabled = 2, enabled = 3 };

// Under this GUID a first-stage loader keeps what the machine's owner has told it.
inline constexpr EFI_GUID mok_state_variable_guid =
    make_guid("605DAB50-E046-4300-ABB6-3DD810DD8B23");

// Prints a message unless the state is `disabled`.
secure_boot_state query_secure_boot();
