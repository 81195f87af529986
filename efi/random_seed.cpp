/*
 * Gathers random bytes from the firmware and publishes them in a configuration table, merged with
 * a seed that an earlier stage left there. The new table is complete before it is installed, and
 * only then is the merged one wiped and freed. `read_rng_bytes` stands apart and just fills the
 * caller's buffer.
 */
#include "efi/random_seed.h"

#include "efi/console.h"
#include "efi/firmware.h"
#include "efi/kernel_tables.h"
#include "efi/uefi/rng.h"

#include <cstring>

namespace {

constexpr uint32_t fresh_size = 32;
constexpr uint32_t max_merged_size = 512;

// Through a volatile pointer, or the compiler could drop stores to memory that is about to go.
void wipe(void* memory, size_t size)
{
    auto* bytes = static_cast<volatile uint8_t*>(memory);
    while (size-- != 0)
        *bytes++ = 0;
}

EFI_STATUS draw_fresh_seed(EFI_RNG_PROTOCOL* rng, uint8_t* seed)
{
    // Only EFI_UNSUPPORTED leads to the default algorithm. Other errors go straight to the caller.
    const EFI_STATUS status = rng->GetRNG(rng, &EFI_RNG_ALGORITHM_RAW, fresh_size, seed);
    return status == EFI_UNSUPPORTED ? rng->GetRNG(rng, nullptr, fresh_size, seed) : status;
}

EFI_STATUS install_seed(EFI_RNG_PROTOCOL* rng, std::span<const uint8_t> merged)
{
    // The caller merges at most 512 bytes, so the sum is at most 544 and the cast loses nothing.
    const uint32_t seed_size = fresh_size + static_cast<uint32_t>(merged.size());
    const UINTN table_size = sizeof(seed_table) + seed_size;
    pool_buffer<seed_table> table;
    // An operating system leaves memory of this type alone until it has finished with the tables
    // in it, unlike loader data.
    if (auto status = table.allocate(table_size, EfiACPIReclaimMemory); status != EFI_SUCCESS) {
        log_warning("Failed to allocate memory for RNG seed.\n");
        return status;
    }

    EFI_STATUS status = draw_fresh_seed(rng, table->seed());
    if (status == EFI_SUCCESS) {
        table->size = seed_size;
        if (!merged.empty())
            memcpy(table->seed() + fresh_size, merged.data(), merged.size());
        status = install_configuration_table(random_seed_table_guid, table);
    }
    if (status != EFI_SUCCESS) {
        // Wiping comes before `reset`, which frees the memory and would otherwise leave seed bytes
        // in the pool. A successful installation never gets here, as `table` is null by then.
        wipe(table.get(), table_size);
        table.reset();
        log_warning("Failed to obtain seed from EFI_RNG_PROTOCOL\n");
    }
    return status;
}

} // namespace

EFI_STATUS publish_rng_seed()
{
    EFI_RNG_PROTOCOL* rng;
    if (auto status = locate_protocol(rng); status != EFI_SUCCESS)
        return status;

    // This must come before the installation, which replaces the entry under the same GUID and
    // with it the way to the old table.
    auto* previous = find_configuration_table<seed_table>(random_seed_table_guid);
    std::span<uint8_t> merged;
    // A larger seed is not merged: `merged` stays empty, and the new table holds the 32 fresh
    // bytes alone.
    if (previous != nullptr && previous->size <= max_merged_size)
        merged = {previous->seed(), previous->size};

    if (auto status = install_seed(rng, merged); status != EFI_SUCCESS) {
        if (previous != nullptr)
            log_warning("Retaining bootloader-supplied seed only");
        return status;
    }
    // By now the bytes live on in the new table, and the entry no longer points to the old one.
    if (!merged.empty()) {
        wipe(merged.data(), merged.size());
        free_pool(previous);
    }
    return EFI_SUCCESS;
}

EFI_STATUS read_rng_bytes(std::span<uint8_t> buffer)
{
    EFI_RNG_PROTOCOL* rng;
    if (auto status = locate_protocol(rng); status != EFI_SUCCESS)
        return status;
    return rng->GetRNG(rng, nullptr, static_cast<UINTN>(buffer.size()), buffer.data());
}
