// The kernel's tree and the exit from boot services, seen from the hand-over.

#include "efi/boot_exit.h"
#include "lib/bytes.h"
#include "tests/support/fake_devices.h"
#include "tests/support/kernel_view.h"
#include "tests/support/shell.h"

using namespace std::string_literals;

namespace {

using addresses = std::vector<uint64_t>;

bytes board_tree()
{
    return compile_tree(R"(#address-cells = <1>; uart { status = "okay"; };
                           chosen { bootargs = "old"; keep = <7>; zorvo,uefi-mmap-size = <1 2>; };)",
                        "/memreserve/ 0x1000 0x1000; /memreserve/ 0x8000 0x1000;");
}

addresses runtime_addresses(const std::vector<EFI_MEMORY_DESCRIPTOR>& map)
{
    addresses found;
    for (const auto& range : map) {
        if (is_runtime_region(range))
            found.push_back(range.VirtualStart);
    }
    return found;
}

TEST(KernelTree, IsMadeFromNothingIfNeedBe)
{
    fake_firmware firmware;
    firmware.set_load_options(u"root=é");
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);

    EXPECT_EQ(fdt_check_full(kernel_tree(), machine.handoff->tree_size), 0);
    EXPECT_LT(machine.handoff->tree_size, 1000U) << "the size is that of the packed tree";
    EXPECT_EQ(number<uint32_t>("#address-cells", "/"), 2U);
    EXPECT_EQ(number<uint32_t>("#size-cells", "/"), 2U);
    EXPECT_EQ(property("/chosen", "bootargs"), "root=é\0"s);
    EXPECT_EQ(property("/chosen", "zorvo,initrd-start"), std::nullopt);
    EXPECT_EQ(number<uint64_t>("zorvo,uefi-system-table"), address_of(firmware.system_table));
    EXPECT_EQ(number<uint32_t>("zorvo,uefi-mmap-desc-ver"), 1U);
    EXPECT_EQ(kernel_memory_map().size(), firmware.memory_map.size());
}

TEST(KernelTree, KeepsWhatTheFirmwaresTreeHasButItsReservations)
{
    fake_firmware firmware;
    const bytes tree = board_tree();
    firmware.add_table(uefi::device_tree, tree);
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);

    EXPECT_THAT(firmware, says("Using DTB from configuration table\n"));
    EXPECT_EQ(fdt_num_mem_rsv(kernel_tree()), 0);
    EXPECT_EQ(number<uint32_t>("#address-cells", "/"), 1U);
    EXPECT_EQ(property("/uart", "status"), "okay\0"s);
    EXPECT_EQ(property("/chosen", "bootargs"), "old\0"s);
    EXPECT_EQ(number<uint32_t>("keep"), 7U);
    EXPECT_EQ(number<uint32_t>("zorvo,uefi-mmap-size"), firmware.memory_map.size() * 48);
    EXPECT_EQ(bytes_at(address_of(find_configuration_table(uefi::device_tree)), tree.size()), tree);
}

TEST(KernelTree, IgnoresAFirmwareTreeWithABadHeader)
{
    fake_firmware firmware;
    firmware.add_table(uefi::device_tree, noise(64));
    EXPECT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_THAT(firmware, says("ERROR: Invalid header detected on UEFI supplied FDT, ignoring ...\n"
                               "Generating empty DTB\n"));
}

TEST(KernelTree, EndsTheBootIfAFileIsNoTreeThatFits)
{
    const bytes tree = board_tree();
    write_scratch_file("filler", bytes(size_t{2} * mib));
    const std::vector<std::pair<bytes, std::string>> cases{
        {noise(100), "ERROR: Device Tree header not valid!\n"},
        {{tree.begin(), tree.end() - 1}, "ERROR: Truncated device tree! foo!\n"},
        {compile_tree(R"(large = /incbin/("filler");)"), ""},
        {with_block_moved(tree, tree_block::structure, 2), ""},
        {with_block_moved(tree, tree_block::reservations, 1), ""},
        {with_block_moved(tree, tree_block::reservations, 4), ""},
    };
    for (const auto& [file, message] : cases) {
        fake_firmware firmware;
        const fake_volume volume{{{u"a", {file}}}};
        firmware.set_load_options(u"dtb=a");
        EXPECT_EQ(firmware.boot(), uefi::load_error);
        EXPECT_THAT(firmware, says("Exiting boot services...\n" + message +
                                   "ERROR: Unable to construct new device tree.\n"
                                   "ERROR: Failed to update FDT and exit boot services\n"));
        EXPECT_TRUE(firmware.lent_pages().empty());
    }
}

TEST(KernelTree, SurvivesAnyDamageToTheFirmwaresTree)
{
    const bytes tree = board_tree();
    std::vector<bytes> damaged_trees;
    for (size_t offset = 0; offset + 4 <= tree.size(); offset += 4) {
        const uint32_t sound = from_big_endian(word_at(tree, offset));
        for (const uint32_t word : {sound + 4, sound ^ 1, 0U, 0x7fffffffU, -1U, -4U, -12U})
            overwrite(damaged_trees.emplace_back(tree), offset, big_endian_word(word));
    }
    for (bytes& damaged : damaged_trees) {
        SCOPED_TRACE(&damaged - damaged_trees.data());
        overwrite(damaged, 4, {&tree[4], &tree[8]}); // only its size says which bytes are its own

        fake_firmware firmware;
        firmware.add_table(uefi::device_tree, damaged);
        if (const EFI_STATUS status = firmware.boot(); status == EFI_SUCCESS) {
            EXPECT_EQ(kernel_memory_map().size(), firmware.memory_map.size());
        } else {
            EXPECT_EQ(status, uefi::load_error);
            EXPECT_TRUE(firmware.lent_pages().empty());
        }
    }
}

TEST(RuntimeMap, GivesEachRuntimeRegionItsVirtualAddress)
{
    const addresses physical{0x43800000, 0x50003000, 0x5001f000,
                             0x60200000, 0x60400000, 0x61010000};
    const addresses packed{0x20000000, 0x20803000, 0x2081f000, 0x20830000, 0x20a00000, 0x20c00000};
    const bytes non_executable_data = bytes(8) + little_endian(1, 8);
    const struct {
        std::u16string options;
        EFI_GUID table;
        bytes contents;
        addresses expected;
        bool firmware_is_told;
    } cases[] = {
        {u"", uefi::properties, bytes(8) + little_endian(~1, 8), packed, true},
        {u"", uefi::properties, non_executable_data, physical, true},
        {u"", uefi::rt_properties, bytes(4) + little_endian(0x80, 4), packed, true},
        {u"", uefi::rt_properties, bytes(4) + little_endian(~0x80, 4), physical, false},
        {u"efi=novamap", uefi::rt_properties, bytes(8, 0xff), physical, false},
    };
    for (const auto& [options, table, contents, expected, firmware_is_told] : cases) {
        fake_firmware firmware;
        firmware.memory_map.insert(
            firmware.memory_map.end(),
            {runtime_range(0x50003000, 0x2000), runtime_range(0x5001f000, 0x2000),
             runtime_range(0x60200000, 0x1000), runtime_range(0x60400000, 0x200000),
             runtime_range(0x61010000, 0x200000)});
        firmware.set_load_options(options);
        firmware.add_table(table, contents);
        ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
        EXPECT_EQ(runtime_addresses(kernel_memory_map()), expected);
        ASSERT_EQ(firmware.virtual_map.has_value(), firmware_is_told);
        if (firmware_is_told) {
            EXPECT_EQ(runtime_addresses(*firmware.virtual_map), expected);
        }
    }
}

TEST(RuntimeMap, IsWithdrawnIfTheFirmwareRefusesIt)
{
    fake_firmware firmware;
    firmware.fail("SetVirtualAddressMap", uefi::unsupported);
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_EQ(runtime_addresses(kernel_memory_map()), addresses{0});
}

TEST(BootExit, SurvivesOneChangeOfTheMap)
{
    fake_firmware firmware;
    firmware.map_changes_before_exit = 1;
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_EQ(runtime_addresses(kernel_memory_map()), (addresses{0x20000000, 0x20800000}));
    EXPECT_EQ(firmware.virtual_map->size(), 2U);
}

TEST(BootExit, GivesUpAfterTwoChangesOfTheMap)
{
    fake_firmware firmware;
    firmware.map_changes_before_exit = 2;
    EXPECT_EQ(firmware.boot(), uefi::load_error);
    EXPECT_THAT(firmware, says("ERROR: Exit boot services failed.\n"));
}

TEST(BootExit, TheCallbackFailsRatherThanDropARegionOrAProperty)
{
    const std::string three = "zorvo,uefi-mmap-start = <0 0>; zorvo,uefi-mmap-size = <0>;"
                              "zorvo,uefi-mmap-desc-size = <0>;";
    const std::string all = "chosen {" + three + "zorvo,uefi-mmap-desc-ver = <0>; };";
    const struct {
        std::string root;
        UINTN capacity;
        EFI_STATUS status;
    } cases[] = {{all, 48, EFI_SUCCESS},
                 {all, 47, uefi::load_error},
                 {"chosen {" + three + "};", 48, uefi::load_error},
                 {"", 48, uefi::load_error}};
    for (const auto& [root, capacity, status] : cases) {
        fake_firmware firmware;
        auto* buffer = static_cast<EFI_MEMORY_DESCRIPTOR*>(firmware.place(bytes(capacity)));
        runtime_map_context context{{buffer, capacity}, firmware.place(compile_tree(root))};
        memory_map_handle map;
        EXPECT_EQ(leave_boot_services(&firmware.loaded_image, map, context, patch_chosen_memmap),
                  status);
        EXPECT_EQ(firmware.exited, status == EFI_SUCCESS);
        EXPECT_EQ(firmware.pool.empty(), status != EFI_SUCCESS);
        map.buffer.keep();
    }
}

TEST(BootExit, StopsDmaBehindBridgesOnlyOnRequest)
{
    for (const bool requested : {true, false}) {
        fake_firmware firmware;
        fake_pci_function failing_bridge{0, 0x0604}, bridge{0, 0x0604}, idle_bridge{1, 0x0604, 3};
        fake_pci_function on_bus_0{0, 0x0200}, vga{1, 0x0300}, other_display{1, 0x0380};
        firmware.add_protocol(&firmware, uefi::pci_io, nullptr);
        firmware.fail("Pci.Write", uefi::device_error);
        firmware.set_load_options(requested ? u"efi=disable_early_pci_dma" : u"");
        ASSERT_EQ(firmware.boot(), EFI_SUCCESS);

        EXPECT_TRUE(bridge.has_driver && on_bus_0.has_driver && vga.has_driver);
        EXPECT_EQ(idle_bridge.has_driver, !requested);
        EXPECT_EQ(other_display.has_driver, !requested);
        EXPECT_EQ(bridge.command, requested ? 3 : 7);
        EXPECT_EQ(firmware.count_of("Pci.Write"), requested ? 2U : 0U);
        EXPECT_EQ(Value(firmware, says("ERROR: Failed to disable PCI busmastering\n")), requested);
    }
}

} // namespace
