// The tables of CPU state, random seed and TPM log.

#include "demo/table_guids.h"
#include "efi/cpu_state.h"
#include "efi/random_seed.h"
#include "efi/tpm_log.h"
#include "tests/support/fake_devices.h"

namespace {

TEST(CpuState, IsRecordedAtBothEnds)
{
    fake_firmware firmware;
    // The low five bits of the CPSR give the mode, 0x1a for HYP and 0x13 for SVC, and bit 0 of the
    // control register enables the MMU. The console line below can therefore only come from these
    // entry values, not from the later ones.
    machine.cpsr = 0x1da;
    machine.control_register = 0x30;
    ASSERT_EQ(check_cpu_and_publish_cpu_state(), EFI_SUCCESS);
    machine.cpsr = 0x1d3;
    machine.control_register = 0x31;
    record_exit_cpu_state();

    EXPECT_EQ(firmware.console(), "Entering in HYP mode with MMU disabled\n");
    // Each half is the CPSR and then the control register, four bytes each, so one 8-byte number
    // holds both with the CPSR in its low word. The entry state comes first, the exit state
    // second.
    EXPECT_EQ(firmware.table_contents(table_guid::cpu_state),
              little_endian(0x30'000001da, 8) + little_endian(0x31'000001d3, 8));
}

TEST(CpuState, AProcessorWithoutLpaeIsRefused)
{
    // Only 5 and 7 in the low four bits pass. The values 8 and 15 would slip through a plain "at
    // least 5".
    for (const uint32_t vmsa : {0, 4, 5, 7, 8, 15}) {
        fake_firmware firmware;
        machine.id_mmfr0 = 0x10201100 | vmsa;
        const bool lpae = vmsa == 5 || vmsa == 7;
        EXPECT_EQ(firmware.boot(), lpae ? EFI_SUCCESS : uefi::unsupported);
        if (!lpae) {
            EXPECT_EQ(firmware.console(), "Entering in SVC mode with MMU enabled\n"
                                          "ERROR: This LPAE kernel is not supported by your CPU\n");
            // A refusal has to give back whatever was allocated before it.
            EXPECT_TRUE(firmware.lends_nothing());
        }
    }
}

// The layout is a four-byte length followed by the seed itself.
bytes seed_table_of(const bytes& seed)
{
    return little_endian(seed.size(), 4) + seed;
}

void install_earlier_seed(fake_firmware& firmware, const bytes& seed)
{
    const bytes table = seed_table_of(seed);
    // The table lives in the pool, so publish_rng_seed can free it once it has taken the seed in.
    auto* block = static_cast<uint8_t*>(firmware.lend_pool(table.size(), uefi::acpi_reclaim));
    std::ranges::copy(table, block);
    firmware.boot_services.InstallConfigurationTable(&table_guid::random_seed, block);
}

TEST(RandomSeed, TakesInAnEarlierOneOfUpTo512BytesAndWipesIt)
{
    for (const size_t size : {0, 1, 512, 513}) {
        fake_firmware firmware;
        const fake_rng rng;
        install_earlier_seed(firmware, noise(size));
        ASSERT_EQ(publish_rng_seed(), EFI_SUCCESS);

        // An empty seed and one of 513 bytes are left out, and their table is not freed. With 512
        // bytes the new table holds 32 + 512 = 544 bytes of seed, the fresh ones first.
        const bool merged = size == 1 || size == 512;
        EXPECT_EQ(firmware.table_contents(table_guid::random_seed),
                  seed_table_of(bytes(32, fake_rng::raw_byte) + noise(merged ? size : 0)));
        EXPECT_EQ(firmware.pool.at(find_configuration_table(table_guid::random_seed)).type,
                  uefi::acpi_reclaim);
        // The contents are those at the moment of freeing, so the seed must be wiped before the
        // block goes back. Its length stays, and only the seed bytes turn to zero.
        EXPECT_EQ(firmware.freed_contents,
                  std::vector(merged ? 1 : 0, little_endian(size, 4) + bytes(size)));
    }
}

TEST(RandomSeed, FallsBackOnTheDefaultAlgorithm)
{
    fake_firmware firmware;
    bytes drawn(5);
    EXPECT_EQ(read_rng_bytes(drawn), uefi::not_found);

    const fake_rng rng;
    // The refusal hits the request for raw bytes; the default algorithm is then tried, and its own
    // byte value shows which of the two supplied the seed.
    firmware.fail("GetRNG", uefi::unsupported);
    EXPECT_EQ(publish_rng_seed(), EFI_SUCCESS);
    EXPECT_EQ(firmware.table_contents(table_guid::random_seed),
              seed_table_of(bytes(32, fake_rng::default_byte)));
    EXPECT_EQ(read_rng_bytes(drawn), EFI_SUCCESS);
    EXPECT_EQ(drawn, bytes(5, fake_rng::default_byte));
}

TEST(RandomSeed, AFailureKeepsTheEarlierOneAndLeavesNoCopy)
{
    const std::string no_seed = "Failed to obtain seed from EFI_RNG_PROTOCOL\n";
    const std::map<std::string, std::string> warning_by_service{
        {"AllocatePool", "Failed to allocate memory for RNG seed.\n"},
        {"GetRNG", no_seed},
        {"InstallConfigurationTable", no_seed}};
    for (const auto& [service, warning] : warning_by_service) {
        fake_firmware firmware;
        const fake_rng rng;
        install_earlier_seed(firmware, noise(8));
        // This comes after the earlier seed is installed, so that the failure strikes
        // publish_rng_seed and not the preparation.
        firmware.fail(service, uefi::device_error);

        EXPECT_EQ(publish_rng_seed(), uefi::device_error);
        EXPECT_EQ(firmware.console(),
                  "WARNING: " + warning + "WARNING: Retaining bootloader-supplied seed only");
        EXPECT_EQ(firmware.table_contents(table_guid::random_seed), seed_table_of(noise(8)));
        // Once the new table is allocated, a failure must wipe it whole, length included: 4 + 32 +
        // 8 = 44 zero bytes. If the allocation itself fails, there is nothing to free.
        EXPECT_EQ(firmware.freed_contents, std::vector(warning == no_seed ? 1 : 0, bytes(44)));
    }
}

constexpr auto tcg1 = uefi::tcg1_log;
constexpr auto tcg2 = uefi::tcg2_log;

// Nine bytes of header precede the log and three zero bytes trail it, so a record with an empty
// log is 12 bytes long.
bytes log_record(uint8_t format, const bytes& log, size_t final_events_size = 0)
{
    return little_endian(log.size(), 4) + little_endian(final_events_size, 4) + bytes{format} +
           log + bytes(3);
}

// Works on its own copy, so one event can serve as the base of several damaged ones.
bytes changed(bytes data, size_t offset, const bytes& to)
{
    overwrite(data, offset, to);
    return data;
}

TEST(TpmLog, IsCopiedUpToTheEndOfItsLastSoundEvent)
{
    const bytes header = tcg2_header_event();
    const bytes event = tcg2_event(noise(7));
    // The copy runs to the start of the last event plus that event's size, and an event that can't
    // be sized adds nothing. In the header, the digest ends at offset 27 and the signature at 47.
    // In an event, the second algorithm is at 12 + 2 + 32 = 46 and the data length at 46 + 2 + 20
    // = 68, with the data from 72. A length of -71 would make the 32-bit size 72 - 71 = 1.
    const struct {
        const char* name;
        EFI_TCG2_EVENT_LOG_FORMAT format;
        bytes earlier, last;
        bool last_is_copied;
    } cases[] = {
        {"TCG 1.2", tcg1, tcg1_event(noise(3)), tcg1_event(noise(9)), true},
        {"TCG 2", tcg2, header + event, event, true},
        {"no data", tcg2, header, tcg2_event({}), true},
        {"no type and no data", tcg2, header, tcg2_event({}, 0), false},
        {"header with a PCR", tcg2, changed(header, 0, {1}), event, false},
        {"header of another type", tcg2, changed(header, 4, {1}), event, false},
        {"header with a digest", tcg2, changed(header, 27, {1}), event, false},
        {"header's signature", tcg2, changed(header, 47, {'!'}), event, false},
        {"digest count", tcg2, header, changed(event, 8, {1}), false},
        {"unknown algorithm", tcg2, header, changed(event, 46, {0x0c}), false},
        {"length wraps", tcg2, header, changed(event, 68, little_endian(-71, 4)), false},
    };
    for (const auto& [name, format, earlier, last, last_is_copied] : cases) {
        const fake_firmware firmware;
        const fake_tpm tpm{format, earlier, last};
        preserve_tpm_event_log();
        EXPECT_EQ(firmware.table_contents(table_guid::tpm_log),
                  log_record(format, last_is_copied ? earlier + last : earlier))
            << name;
    }
}

TEST(TpmLog, CountsTheFinalEventsUpToTheFirstUnsoundOne)
{
    const bytes event = tcg2_event(noise(5));
    const bytes beyond_4_gib = changed(event, 68, little_endian(0xf0000000, 4));
    // The number is taken as a signed 32-bit value: 0x80000000 is negative and counts nothing,
    // while 0x100000001 is cut to 1. A number larger than the events present is harmless when an
    // unsound event stops the count, here after two.
    const struct {
        uint64_t number;
        bytes third_event;
        size_t counted;
    } cases[] = {{0, event, 0},           {2, event, 2},     {0x80000000, event, 0},
                 {0x100000001, event, 1}, {9, bytes(12), 2}, {9, beyond_4_gib, 2}};
    for (const auto& [number, third_event, counted] : cases) {
        fake_firmware firmware;
        fake_tpm tpm{tcg2, tcg2_header_event(), {}};
        // No last entry means an empty log, yet the final events are still measured. The header
        // event stays in place because it lists the digest sizes needed for that.
        tpm.last_entry = 0;
        firmware.add_table(uefi::final_events, little_endian(1, 8) + little_endian(number, 8) +
                                                   event + event + third_event);
        preserve_tpm_event_log();
        EXPECT_EQ(firmware.table_contents(table_guid::tpm_log),
                  log_record(tcg2, {}, counted * event.size()));
    }
}

TEST(TpmLog, ThatEndsBeforeItsStartIsNotCopied)
{
    const fake_firmware firmware;
    fake_tpm tpm{tcg1, tcg1_event({}) + tcg1_event({}), tcg1_event({})};
    // The last entry now lies below the start, so their difference would be negative.
    std::swap(tpm.location, tpm.last_entry);
    preserve_tpm_event_log();
    EXPECT_EQ(firmware.count_of("AllocatePool"), 0U);
}

TEST(TpmLog, WhoseSizeWrapsIsNotCopied)
{
    const fake_firmware firmware;
    // The last event starts at 32 and claims 32 - 70 bytes, which makes the log -6 bytes long, or
    // 0xfffffffa. Adding the record's own 12 bytes would wrap to an allocation of 6.
    const fake_tpm tpm{tcg1, tcg1_event({}), changed(tcg1_event({}), 28, little_endian(-70, 4))};
    preserve_tpm_event_log();
    EXPECT_EQ(firmware.count_of("AllocatePool"), 0U);
}

} // namespace
