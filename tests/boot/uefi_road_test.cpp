#include "tests/boot/qemu.h"
#include "tests/support/shell.h"

#include <regex>

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

namespace {

const std::string board =
    "-machine virt,highmem=off -cpu cortex-a15 -m 512 -serial chardev:console ";

std::string boot_edk2(const std::string& options, const std::string& devices,
                      const built_image& image = demo_image())
{
    const std::string flash = "-drive if=pflash,format=raw,file=/usr/share/AAVMF/AAVMF32_";
    return run_qemu(board + flash + "CODE.fd,readonly=on " + flash + "VARS.fd,snapshot=on " +
                    "-kernel '" + image.path + "' -append '" + options + "' " + devices);
}

// A script on the disk starts the image, and turns the machine off if that returns. The disk also
// holds any *.dtb of the scratch folder.
std::string boot_u_boot(const std::string& options, const std::string& devices,
                        const built_image& image = demo_image())
{
    write_scratch_file("script", to_bytes("setenv bootargs '" + options + "'\n" +
                                          "load virtio 0 $kernel_addr_r zorvo.efi\n"
                                          "bootefi $kernel_addr_r\n"
                                          "poweroff\n"));
    write_scratch_file("zorvo.efi", image.file);

    // The firmware looks for scripts in partitions only. This is one of 15 MiB at 1 MiB.
    bytes disk(16 << 20);
    overwrite(disk, 0x1be,
              bytes{0x80, 0, 0, 0, 0x0e, 0, 0, 0} + little_endian(2048, 4) +
                  little_endian(30720, 4));
    overwrite(disk, 0x1fe, {0x55, 0xaa});
    write_scratch_file("disk", disk);
    must_run(
        "mkimage -A arm -T script -C none -d script boot.scr && mformat -i disk@@1M -T 30720 && "
        "mcopy -i disk@@1M boot.scr zorvo.efi $(find . -name '*.dtb') ::");
    return run_qemu(board + "-bios /usr/lib/u-boot/qemu_arm/u-boot.bin " +
                    "-drive if=none,id=disk,format=raw,file=disk " +
                    "-device virtio-blk-device,drive=disk " + devices);
}

std::string stub_messages(const std::string& report)
{
    std::string messages;
    const std::regex message{"EFI stub: (.*\n)"};
    for (std::sregex_iterator next{report.begin(), report.end(), message}, end; next != end; ++next)
        messages += (*next)[1];
    return messages;
}

// The numbers in a line, in their order.
std::vector<uint64_t> numbers_in(const std::string& line)
{
    std::vector<uint64_t> numbers;
    const std::regex number{R"(\b(0x[0-9a-f]+|\d+)\b)"};
    for (std::sregex_iterator next{line.begin(), line.end(), number}, end; next != end; ++next)
        numbers.push_back(std::stoull(next->str(), nullptr, 0));
    return numbers;
}

std::vector<std::vector<uint64_t>> runtime_regions(const std::string& report)
{
    std::vector<std::vector<uint64_t>> regions;
    std::istringstream lines{report};
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("runtime region"))
            regions.push_back(numbers_in(line));
    }
    EXPECT_FALSE(regions.empty()) << report;
    return regions;
}

struct firmware {
    const char* name;
    decltype(&boot_edk2) start;
    bool in_hyp_mode;
};

class EachFirmware : public testing::TestWithParam<firmware> {
protected:
    static std::string boot(const std::string& options, const std::string& devices = "",
                            const built_image& image = demo_image())
    {
        const std::string mode = GetParam().in_hyp_mode ? " -machine virtualization=on" : "";
        std::string report = GetParam().start(options, devices + mode, image);
        expect_entry(report, image, {0x40008000, 0xffffffff, std::nullopt, GetParam().in_hyp_mode});
        return report;
    }

    const std::string entry_message = GetParam().in_hyp_mode
                                          ? "Entering in HYP mode with MMU enabled\n"
                                          : "Entering in SVC mode with MMU enabled\n";
};

TEST_P(EachFirmware, TheKernelReceivesItsTreeMapAndTables)
{
    const std::string report =
        boot("root=/dev/a efi=debug", "", make_image(demo_kernel_carrying(arm_like_code(1 << 20))));
    SCOPED_TRACE(report);
    EXPECT_EQ(stub_messages(report),
              entry_message + "Booting Zorvo Kernel...\n"
                              "DEBUG: image addr == 0x40008000, reserve_addr == 0x40003000\n"
                              "Using DTB from configuration table\n"
                              "Exiting boot services...\n");
    EXPECT_EQ(value_of(report, "/chosen/bootargs"), "root=/dev/a efi=debug");
    EXPECT_EQ(value_of(report, "/chosen/zorvo,uefi-mmap-desc-ver"), "0x00000001");
    EXPECT_EQ(value_of(report, "kernel region"), "0x40003000, 8192 pages of type 2");
    EXPECT_EQ(value_of(report, "memory reservation table"), "size 0, count 0, next 0x0");

    const auto state = numbers_in(value_of(report, "CPU state table"));
    ASSERT_EQ(state.size(), 4U);
    for (const size_t cpsr : {0, 2}) {
        EXPECT_EQ(state[cpsr] & 0x1f, GetParam().in_hyp_mode ? 0x1aU : 0x13U);
        EXPECT_EQ(state[cpsr + 1] & 1, 1U);
    }

    uint64_t free_from = 0x20000000;
    for (const auto& region : runtime_regions(report)) {
        const uint64_t physical = region.at(0), pages = region.at(1), mapped = region.at(2);
        EXPECT_TRUE(mapped >= free_from && mapped < free_from + 0x200000) << hex(mapped);
        EXPECT_EQ(mapped % 0x10000, physical % 0x10000);
        free_from = mapped + pages * 4096;
    }
}

TEST_P(EachFirmware, FollowsQuietAndNovamap)
{
    const std::string report = boot("quiet efi=novamap");
    EXPECT_EQ(stub_messages(report), entry_message);
    for (const auto& region : runtime_regions(report))
        EXPECT_EQ(region.at(2), region.at(0));
}

TEST_P(EachFirmware, PassesOnASeedAndTheTpmLog)
{
    must_run("mkdir -p tpm && swtpm socket --tpm2 --daemon --terminate --tpmstate dir=$PWD/tpm "
             "--ctrl type=unixio,path=$PWD/tpm/socket");
    const std::string report =
        boot("", "-device virtio-rng-pci -chardev socket,id=tpm,path=tpm/socket "
                 "-tpmdev emulator,id=tpm,chardev=tpm -device tpm-tis-device,tpmdev=tpm");
    SCOPED_TRACE(report);
    EXPECT_THAT(
        value_of(report, "random seed table"),
        testing::AllOf(testing::StartsWith("32 bytes"), Not(HasSubstr(hex(crc32_of(bytes(32)))))));
    EXPECT_THAT(value_of(report, "TPM log table"),
                MatchesRegex(R"(format 2, [0-9]{3,} bytes, .*header "Spec ID Event03")"));
}

INSTANTIATE_TEST_SUITE_P(UefiRoad, EachFirmware,
                         testing::Values(firmware{"edk2", boot_edk2, false},
                                         firmware{"u_boot", boot_u_boot, false},
                                         firmware{"u_boot_in_hyp_mode", boot_u_boot, true}),
                         by_name);

TEST(UefiRoad, LoadsTheInitrd)
{
    const bytes initrd = noise(100'001);
    const std::string report = boot_edk2("", "-initrd " + write_scratch_file("initrd", initrd));
    EXPECT_THAT(report, HasSubstr("Loaded initrd from ZORVO_EFI_INITRD_MEDIA_GUID device path"));
    EXPECT_EQ(value_of(report, "initrd"), "100001 bytes, CRC-32 " + hex(crc32_of(initrd)));
}

TEST(UefiRoad, SetsTheRequestedGraphicsMode)
{
    const std::map<std::string, std::string> cases{
        {"640x480-bgr", "640x480, depth 32, red at bit 16, 2560 bytes a line"},
        {"auto", "1024x768, depth 32, red at bit 16, 4096 bytes a line"}};
    for (const auto& [request, display] : cases) {
        EXPECT_THAT(value_of(boot_edk2("video=efifb:" + request, "-device ramfb"), "display table"),
                    testing::StartsWith(display));
    }
}

TEST(UefiRoad, ListsTheGraphicsModesAndGoesOnAfterThePause)
{
    // QEMU now and then oversleeps the timer of a machine that idles. This skips the idle time.
    const std::string report =
        boot_edk2("video=efifb:list", "-device ramfb -icount shift=0,sleep=off");
    EXPECT_THAT(report, HasSubstr("Mode   2   : Resolution 1024x768-bgr\n"));
    EXPECT_THAT(report, Not(HasSubstr("ERROR")));
}

TEST(UefiRoad, LeavesNoTableForADisplayWithoutAFrameBuffer)
{
    const std::string report = boot_edk2("", "-device virtio-gpu-pci");
    EXPECT_NE(value_of(report, "CPU state table"), "");
    EXPECT_EQ(value_of(report, "display table"), "");
}

TEST(UefiRoad, StopsBusMasteringOnABridgeOnRequest)
{
    for (const bool requested : {true, false}) {
        boot_edk2(
            requested ? "efi=disable_early_pci_dma" : "",
            "-device pci-bridge,id=bridge,chassis_nr=1 -device virtio-rng-pci,bus=bridge,addr=1 "
            "-trace pci_cfg_write -D trace");
        const std::string last_write = must_run("grep 'pci-bridge.* @0x4 <-' trace | tail -n 1");
        const uint64_t command = numbers_in(last_write.substr(last_write.find("<-"))).at(0);
        EXPECT_EQ(command & 6, requested ? 2U : 6U) << last_write;
    }
}

TEST(UefiRoad, TakesTheTreeFromAFile)
{
    write_scratch_file("board.dtb", compile_tree("chosen { zorvo,mark = <0x1234>; };"));
    const std::string report = boot_u_boot("dtb=/board.dtb", "");
    EXPECT_THAT(report, HasSubstr("Using DTB from command line"));
    EXPECT_EQ(value_of(report, "/chosen/zorvo,mark"), "0x00001234");
}

TEST(UefiRoad, ReturnsToTheFirmwareWithAKernelThatIsTooLarge)
{
    const bytes& kernel = demo_image().kernel;
    const std::string report = boot_u_boot("", "", make_image(kernel, 0x1ffb001 - kernel.size()));
    EXPECT_THAT(stub_messages(report),
                testing::EndsWith("ERROR: Unable to allocate memory for uncompressed kernel.\n"
                                  "ERROR: Failed to relocate kernel\n"));
    EXPECT_THAT(report, HasSubstr("Application failed, r = 9"));
}

// Before ARMv7, a move into pc does not change between ARM and Thumb state.
TEST(UefiRoad, RefusesAnOldProcessorUnderFirmwareThatIsThumbCode)
{
    constexpr uint32_t address = 0x100000;
    write_scratch_file("firmware", read_file(arm_build_path("test_thumb_firmware.bin")) +
                                       little_endian(address + demo_image()["stub_main"], 4));
    for (const std::string cpu : {"arm1136", "arm1176"}) {
        EXPECT_EQ(run_qemu("-machine none -m 16M -cpu " + cpu + load_at(0, "firmware") +
                           load_at(address, demo_image().path)),
                  "EFI stub: Entering in SVC mode with MMU disabled\n"
                  "EFI stub: ERROR: This LPAE kernel is not supported by your CPU\n");
    }
}

} // namespace
