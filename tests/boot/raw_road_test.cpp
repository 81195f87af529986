#include "tests/boot/qemu.h"
#include "tests/support/shell.h"

using namespace std::string_literals;

namespace {

constexpr uint32_t machine_type = 0x8e0;
constexpr uint32_t tree = 0x7000000;
constexpr uint32_t as_after_reset = 0, user_mode = 0x10, fiq_mode = 0x11, supervisor_mode = 0x13;
const std::string hyp_core = "cortex-a15,has_el3=off";

// QEMU's empty machine has RAM from address 0, and loader.S at the reset vector.
struct bare_machine {
    std::string core;
    const built_image& image;
    uint32_t load_address;
    uint32_t mode = as_after_reset;
    std::string ram_size = "256M";
    bytes tree_contents = noise(8);

    std::string boot(uint32_t entry, uint32_t r0, uint32_t r1, uint32_t r2) const
    {
        bytes loader = read_file(arm_build_path("test_loader.bin"));
        for (const uint32_t word : {r0, r1, r2, mode, load_address + entry})
            loader = loader + little_endian(word, 4);
        return run_qemu("-machine none -cpu " + core + " -m " + ram_size +
                        load_at(0, write_scratch_file("loader", loader)) +
                        load_at(tree, write_scratch_file("tree", tree_contents)) +
                        load_at(load_address, image.path));
    }

    void expect_boot(uint32_t kernel_address, uint32_t r2 = tree) const
    {
        SCOPED_TRACE("loaded at " + hex(load_address) + ", entered in mode " + hex(mode));
        expect_entry(boot(0, 0xdead, machine_type, r2), image,
                     {kernel_address, machine_type, r2, core == hyp_core});
    }

    bare_machine with_ram_from(uint32_t start) const
    {
        bare_machine changed = *this;
        changed.tree_contents = compile_tree(R"(memory { device_type = "memory"; reg = <)" +
                                             hex(start) + " 0x1000000>; };");
        return changed;
    }
};

struct core {
    const char* name;
    std::string cpu;
};

class EachCore : public testing::TestWithParam<core> {
protected:
    const std::string cpu = GetParam().cpu;
};

TEST_P(EachCore, BootsWhereverTheImageLies)
{
    const built_image image =
        make_image(demo_kernel_carrying(arm_like_code(200'001) + noise(70'000)));
    for (const uint32_t address : {0x2000000, 0x20000, 0x8000, 0x1000})
        bare_machine{cpu, image, address}.expect_boot(0x8000, 0);
}

TEST_P(EachCore, FollowsATreeThatMovesTheRamStart)
{
    for (const uint32_t address : {0x1000000, 0x21c0000, 0x2208000, 0x3000000})
        bare_machine{cpu, demo_image(), address}.with_ram_from(0x2100000).expect_boot(0x2208000);
}

TEST_P(EachCore, PassesOnAnR2ThatIsNoTree)
{
    bare_machine machine{cpu, demo_image(), 0x100000};
    machine.expect_boot(0x8000);
    machine.tree_contents = bytes(4) + machine.with_ram_from(0x2000000).tree_contents;
    machine.expect_boot(0x8000, tree + 4);
}

TEST_P(EachCore, BootsFromAnyMode)
{
    const auto modes = cpu == hyp_core ? std::vector{as_after_reset}
                                       : std::vector{user_mode, fiq_mode, supervisor_mode};
    for (const uint32_t mode : modes)
        bare_machine{cpu, demo_image(), 0x8000, mode}.expect_boot(0x8000);
}

INSTANTIATE_TEST_SUITE_P(RawRoad, EachCore,
                         testing::Values(core{"sa1110", "sa1110"}, core{"ti925t", "ti925t"},
                                         core{"arm926", "arm926"}, core{"arm946", "arm946"},
                                         core{"pxa270", "pxa270"}, core{"arm1136", "arm1136"},
                                         core{"arm1176", "arm1176"}, core{"cortex_r5", "cortex-r5"},
                                         core{"cortex_a9", "cortex-a9"},
                                         core{"cortex_a15", "cortex-a15"},
                                         core{"cortex_a15_in_hyp_mode", hyp_core}),
                         by_name);

TEST(RawRoad, BootsAtItsLinkAddress)
{
    const std::string report =
        run_qemu("-machine none -cpu arm926 -m 64M -device 'loader,file=" + demo_image().path +
                 ",force-raw=on,addr=0,cpu-num=0'");
    expect_entry(report, demo_image(), {0x8000, 0, 0, false});
}

TEST(RawRoad, MovesItselfPastAKernelOfOver16MiBInTheTopmost256MiB)
{
    const built_image image = make_image(demo_kernel_carrying(bytes(0x1300000)));
    bare_machine{"cortex-a15", image, 0xf8010000, as_after_reset, "4G"}.expect_boot(0xf8008000);
}

TEST(RawRoad, RunsOutsideTheCacheableWindowAcrossASectionBoundary)
{
    const uint32_t address = 0x1000000 - demo_image()["image_layout_words"];
    bare_machine{"cortex-a15", demo_image(), address}.with_ram_from(0x2000000).expect_boot(
        0x2008000);
}

TEST(RawRoad, BootsFromABoardsOwnLoader)
{
    for (const bool hyp : {false, true}) {
        const std::string report =
            run_qemu("-machine virt,virtualization="s + (hyp ? "on" : "off") +
                     " -cpu cortex-a15 -append 'a b' -kernel '" + demo_image().path + "'");
        expect_entry(report, demo_image(), {0x40008000, 0xffffffff, std::nullopt, hyp});
        EXPECT_EQ(value_of(report, "/chosen/bootargs"), "a b");
    }
}

TEST(RawRoad, TheDemoKernelNoticesDamage)
{
    bytes kernel = demo_kernel_carrying(noise(100));
    kernel[kernel.size() - 50] ^= 1;
    const command_result result =
        run_command("timeout 120 qemu-system-arm -machine virt -nodefaults -display none "
                    "-semihosting -kernel " +
                    make_image(kernel).path);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.errors, testing::HasSubstr("DAMAGED"));
}

// Neither real firmware hands over like this.
TEST(HandOver, WorksWithTheMmuOff)
{
    for (const std::string& cpu : {"cortex-a15"s, hyp_core}) {
        const bare_machine machine{cpu, demo_image(), 0x4000000};
        expect_entry(machine.boot(demo_image()["uefi_handoff"], 0x208000, tree, 8), demo_image(),
                     {0x208000, 0xffffffff, tree, cpu == hyp_core});
    }
}

} // namespace
