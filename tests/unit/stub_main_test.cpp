/*
 * Boots the stub against fake firmware and checks what it prints, how it ends and which memory it
 * leaves allocated. A full_machine supplies devices, files, variables and options, and a test may
 * alter it before boot() runs the stub. Two helpers then compare the fake's pool and page records
 * with what may remain after a success or after a failure. fail_each_call() repeats the boot with
 * one failing call at a time, so these leak checks also run on the error paths.
 */
#include "demo/table_guids.h"
#include "tests/support/fake_devices.h"
#include "tests/support/kernel_view.h"
#include "tests/support/shell.h"

#include <random>
#include <set>

namespace {

// The root property from-file marks this tree, so a test can tell from the final tree whether the
// files were used. The static keeps it compiled once for the many boots.
const bytes& file_tree()
{
    static const bytes tree = compile_tree("from-file;");
    return tree;
}

// A machine on which the stub takes every step that it has.
struct full_machine {
    fake_firmware firmware;
    // The header of a tree alone has 40 bytes, so with the 4090 of b the files exceed one page of
    // 4096 and need two. That is the 0x2000 expected below for from-file; the initrd's 5000 bytes
    // round up to the same size.
    fake_volume volume{{{u"a", {file_tree()}}, {u"b", {noise(4090)}}}};
    fake_initrd initrd{noise(5000)};
    fake_display display{{video_mode(640, 480), video_mode(800, 600)}};
    fake_keyboard keyboard{true};
    fake_pci_function bridge{0, 0x0604}, card{1, 0x0200};
    fake_rng rng;
    fake_tpm tpm{uefi::tcg2_log, tcg2_header_event(), tcg2_event({1})};

    explicit full_machine(const std::u16string& video = u"auto")
    {
        firmware.set_load_options(u"dtb=a dtb=b efi=debug,disable_early_pci_dma video=efifb:" +
                                  video);
        firmware.variables = {{u"SecureBoot", {uefi::global_variable, {0}}}};
        firmware.memory_map.insert(firmware.memory_map.end(), 30, runtime_range(0x50000000, 4096));
        // UEFI refuses an exit with the key of an outdated map, so a change at this point means
        // that the map has to be read again.
        firmware.map_changes_before_exit = 1;
    }
};

size_t tables_installed(const fake_firmware& firmware)
{
    return firmware.system_table->NumberOfTableEntries;
}

// The kernel gets the tables, the command line and two maps; its region, its tree, the files that
// the tree came from and the initrd.
void expect_only_what_the_kernel_gets(const fake_firmware& firmware)
{
    // A table counts as one pool block, so five tables make eight blocks in all.
    EXPECT_EQ(firmware.pool.size(), tables_installed(firmware) + 3);
    // A multiset, because the files and the initrd both take 0x2000 and must then be counted
    // twice.
    std::multiset<uint64_t> expected{0x2000000, 0x200000};
    if (property("/", "from-file"))
        expected.insert(0x2000);
    if (property("/chosen", "zorvo,initrd-start"))
        expected.insert(0x2000);
    std::multiset<uint64_t> lent;
    for (const auto& [address, size] : firmware.lent_pages())
        lent.insert(size);
    EXPECT_EQ(lent, expected);
}

// The tables but the display's stay, and so does a map that an attempt to exit has seen.
void expect_only_what_a_failure_keeps(const fake_firmware& firmware)
{
    // One map at most, however often the exit was tried: a retry must not leave a second block
    // behind.
    const size_t final_map = firmware.count_of("ExitBootServices") != 0 ? 1 : 0;
    EXPECT_EQ(firmware.pool.size(), tables_installed(firmware) + final_map);
    EXPECT_EQ(find_configuration_table(table_guid::display), nullptr);
    EXPECT_TRUE(firmware.lent_pages().empty());
}

TEST(Stub, TakesItsStepsInOrderAndHandsOver)
{
    full_machine full;
    ASSERT_EQ(full.firmware.boot(), EFI_SUCCESS);
    EXPECT_EQ(full.firmware.console(),
              "Entering in SVC mode with MMU enabled\n"
              "Booting Zorvo Kernel...\n"
              "DEBUG: image addr == 0x40008000, reserve_addr == 0x40003000\n"
              "Using DTB from command line\n"
              "Loaded initrd from ZORVO_EFI_INITRD_MEDIA_GUID device path\n"
              "Exiting boot services...\n");
    EXPECT_EQ(machine.handoff->kernel_address, 0x40008000U);
    EXPECT_EQ(tables_installed(full.firmware), 5U);
    EXPECT_EQ(full.firmware.table_contents(table_guid::memreserve), bytes(16));
    expect_only_what_the_kernel_gets(full.firmware);
}

TEST(Stub, DoesNothingWithAWrongSystemTable)
{
    fake_firmware firmware;
    // Changes one bit in the upper half of the signature, which a comparison of the low 32 bits
    // would miss.
    firmware.system_table->Hdr.Signature ^= uint64_t{1} << 60;
    EXPECT_EQ(firmware.boot(), uefi::invalid_parameter);
    EXPECT_TRUE(firmware.calls.empty());
}

// Fails each call of a boot in turn, and returns the sequences of errors that this has printed,
// each followed by how the boot ended.
std::set<std::string> fail_each_call(const std::u16string& video, EFI_STATUS injected)
{
    std::set<std::string> outcomes;
    // The loop has no bound of its own. Once index reaches the number of calls made, nothing was
    // failed, and that clean boot ends the loop without being recorded. A fresh machine per round
    // keeps one failure from affecting the next.
    for (size_t index = 0;; ++index) {
        full_machine full{video};
        fake_firmware& firmware = full.firmware;
        firmware.fail_call(index, injected);
        const EFI_STATUS status = firmware.boot();
        if (index >= firmware.calls.size())
            return outcomes;

        SCOPED_TRACE(firmware.calls[index] + " fails as call " + std::to_string(index));
        if (status == EFI_SUCCESS)
            expect_only_what_the_kernel_gets(firmware);
        else
            expect_only_what_a_failure_keeps(firmware);

        std::string outcome;
        std::istringstream lines{firmware.console()};
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("ERROR: "))
                outcome += line.substr(7) + " / ";
        }
        // A boot that gives up must have named a reason; one that goes on may stay silent, which
        // gives the bare outcome "boots".
        EXPECT_TRUE(status == EFI_SUCCESS || !outcome.empty());
        outcomes.insert(outcome + (status == EFI_SUCCESS ? "boots"
                                   : status == injected  ? "passed on"
                                                         : hex(status)));
    }
}

TEST(Stub, WhicheverCallFailsItSaysSoAndLeaksNothing)
{
    const std::string no_region = "Unable to allocate memory for uncompressed kernel. / "
                                  "Failed to relocate kernel / ";
    const std::string no_tree = " / Failed to load device tree! / passed on";
    const std::string no_exit = " / Failed to update FDT and exit boot services / ";
    // The comparison is exact in both directions: a message that disappears fails the test, and so
    // does a new one. The hex endings are those where the stub returns a status of its own instead
    // of the injected one.
    const std::set<std::string> expected{
        "boots",
        "allocate_pool() failed / passed on",
        "install_configuration_table() failed / passed on",
        "Failed to get loaded image protocol / passed on",
        "getting command line via LOADED_IMAGE_PROTOCOL / 0x80000009",
        "Failed to parse options / passed on",
        "Failed to set requested mode / boots",
        no_region + "passed on",
        no_region + "0x8000000e",
        "Unable to allocate memory for event log / boots",
        "Could not determine UEFI Secure Boot status. / Ignoring DTB from command line. / boots",
        "Failed to handle fs_proto" + no_tree,
        "Failed to open volume" + no_tree,
        "Failed to open file: a" + no_tree,
        "Failed to open file: b" + no_tree,
        "Failed to get file info" + no_tree,
        "Failed to allocate memory for files" + no_tree,
        "Failed to read file" + no_tree,
        "Failed to load initrd! / boots",
        "Failed to allocate memreserve entry! / boots",
        "Failed to install memreserve config table! / boots",
        "Unable to retrieve UEFI memory map." + no_exit + "passed on",
        "Unable to allocate memory for new device tree." + no_exit + "0x80000001",
        "Failed to locate PCI I/O handles' / boots",
        "Failed to allocate memory for 'pci_handle' / boots",
        "Failed to disable PCI busmastering / boots",
        "Exit boot services failed." + no_exit + "0x80000001",
    };
    EXPECT_THAT(fail_each_call(u"auto", uefi::device_error), testing::ContainerEq(expected));
}

TEST(Stub, NorDoesItLeakOnAFailureThatMeansSomethingToIt)
{
    // The stub may take these statuses as an answer and not as an error, so the outcomes are not
    // listed in full. Most of the testing is done by the leak checks inside fail_each_call().
    for (const EFI_STATUS status : {uefi::not_found, uefi::unsupported, uefi::invalid_parameter}) {
        EXPECT_THAT(fail_each_call(u"list", status),
                    testing::Contains("Unable to read key, continuing in 10 seconds / boots"));
    }
}

TEST(Stub, LoadsTreeFilesOnlyWhereSecureBootIsKnownToBeOff)
{
    const std::string enabled = "UEFI Secure Boot is enabled.\n";
    // SecureBoot absent or 0 means off, and so does 1 with a SetupMode of 1. A MokSBStateRT of 1
    // also lifts the refusal, but only with the lowest attribute bit clear: 6 and ~1U pass, 7 does
    // not. Two-byte values of SetupMode and MokSBStateRT are disregarded, while a two-byte
    // SecureBoot leaves the state unknown, which is refused like an enabled one.
    const struct {
        bytes secure_boot, setup_mode, mok_state; // empty: no such variable
        UINT32 mok_attributes;
        std::string refusal;
    } cases[] = {
        {{}, {}, {}, 0, ""},
        {{0}, {0}, {}, 0, ""},
        {{1}, {1}, {}, 0, ""},
        {{1}, {0}, {1}, 6, ""},
        {{1}, {0}, {1}, ~1U, ""},
        {{2}, {}, {}, 0, enabled},
        {{1}, {2}, {0}, 6, enabled},
        {{1}, {0}, {1}, 7, enabled},
        {{1}, {1, 0}, {1, 0}, 6, enabled},
        {{0, 0}, {}, {}, 0, "ERROR: Could not determine UEFI Secure Boot status.\n"},
    };
    for (const auto& [secure_boot, setup_mode, mok_state, mok_attributes, refusal] : cases) {
        full_machine full;
        full.firmware.variables = {
            {u"SecureBoot", {uefi::global_variable, secure_boot}},
            {u"SetupMode", {uefi::global_variable, setup_mode}},
            {u"MokSBStateRT", {uefi::mok_variable, mok_state, mok_attributes}}};
        // Erasing makes the variable missing, which is a different case from one that exists
        // without content.
        std::erase_if(full.firmware.variables,
                      [](auto& entry) { return entry.second.value.empty(); });
        ASSERT_EQ(full.firmware.boot(), EFI_SUCCESS);

        EXPECT_EQ(property("/", "from-file").has_value(), refusal.empty());
        if (!refusal.empty()) {
            EXPECT_THAT(full.firmware, says(refusal + "ERROR: Ignoring DTB from command line.\n"));
        }
    }
}

TEST(Stub, StaysInsideLoadOptionsOfAnyContent)
{
    // The units \xd800 and \xdc00 are halves of a surrogate pair, valid only side by side in this
    // order; random picks can give them alone or paired. The euro sign grows from one UTF-16 unit
    // to three UTF-8 bytes, and the 200 x's help to pass the limit of 1024 bytes.
    const std::vector<std::u16string> pieces{
        u"dtb=", u"/",     u" ",      u"\"",     u"=", u",",    u"efi=", u"video=efifb:",
        u"8x",   u"mode=", u"\xd800", u"\xdc00", u"€", u"\xa0", u"--",   std::u16string(200, 'x')};
    std::mt19937 random{1};
    for (int round = 0; round < 500; ++round) {
        std::u16string options;
        for (size_t count = random() % (round % 2 == 0 ? 6 : 120); count != 0; --count)
            options += pieces[random() % pieces.size()];
        fake_firmware firmware;
        // An empty volume, so a dtb= that names a file can only fail to open it, which is the one
        // failure accepted below.
        const fake_volume volume{{}};
        firmware.set_load_options(options);
        if (firmware.boot() == EFI_SUCCESS)
            EXPECT_LE(property("/chosen", "bootargs").value_or("").size(), 1024U);
        else
            EXPECT_THAT(firmware, says("ERROR: Failed to open file: "));
    }

    fake_firmware firmware;
    firmware.loaded_image.LoadOptionsSize = 100; // of a null pointer
    EXPECT_EQ(firmware.boot(), EFI_SUCCESS);
}

} // namespace
