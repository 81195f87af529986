// Randomness from the firmware's RNG protocol.
#pragma once

#include "efi/uefi/base.h"

#include <span>

// Installs the seed table: 32 fresh bytes, then the seed of an earlier boot stage, if there is one
// of at most 512 bytes. After a failure the earlier table is still in place.
EFI_STATUS publish_rng_seed();

// With the protocol's default algorithm.
EFI_STATUS read_rng_bytes(std::span<uint8_t> buffer);
