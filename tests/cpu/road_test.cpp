// Whole boots, watched more closely than QEMU allows.

#include "tests/cpu/emulator.h"
#include "tests/support/shell.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

constexpr uint32_t ram = 0x80000000;
constexpr uint32_t kernel = ram + 0x8000;
constexpr uint32_t tree = ram + 0x1f00000;

// Small enough to step through many times, and of an odd size.
const built_image& small_image()
{
    // Built once and kept to the end of the program, since an emulator holds only a reference to
    // its image.
    static const built_image image = make_image(arm_like_code(6001));
    return image;
}

void expect_kernel_in_memory(const emulator& cpu, uint32_t address = kernel)
{
    // Ends this helper on a mismatch, but not the test that called it.
    ASSERT_EQ(hex(cpu.reg(emulator::pc)), hex(address));
    EXPECT_EQ(cpu.read(address, cpu.image.kernel.size()), cpu.image.kernel);
    // The kernel starts with the data cache off, so a line still dirty would mean that it sees old
    // bytes.
    EXPECT_FALSE(cpu.is_dirty(address, cpu.image.kernel.size()));
}

// Where the image stood when it entered the kernel.
uint32_t final_place(const emulator& cpu)
{
    // SP still points at the top of the image's own stack, so taking off that symbol's offset
    // leaves the address of the image.
    return cpu.reg(emulator::sp) - cpu.image["stack_top"];
}

TEST(Road, TheHeaderChangesNoRegister)
{
    emulator cpu;
    const uint32_t r5 = cpu.reg(5);
    cpu.run(cpu.base, cpu["raw_boot_entry"]);
    EXPECT_EQ(cpu.reg(5), r5);
    // Counts distinct addresses, so an instruction that ran twice would count once.
    EXPECT_EQ(cpu.executed.size(), 9U);
}

TEST(Road, TheKernelIsOutOfTheCacheBeforeItGoesOff)
{
    for (const uint32_t midr : {cortex_a15, 0x4117b363U, 0x41069265U}) {
        // The first address is well clear of the kernel's place; the second, 0x80008100, lies
        // within it.
        for (const uint32_t load_address : {ram + 0x1000000, kernel + 0x100}) {
            SCOPED_TRACE(hex(midr) + " " + hex(load_address));
            emulator cpu{midr, load_address, small_image()};
            // A zero in r2 means that no tree is passed.
            cpu.set_reg(2, 0);
            cpu.run(cpu.base, kernel);
            expect_kernel_in_memory(cpu);
            const auto turns_cache_on = [](const auto& write) {
                // Bit 2 is the data cache. Turning it on a second time after a move would make the
                // count 2.
                return write.first == cp15::sctlr && (write.second & 4) != 0;
            };
            EXPECT_EQ(std::ranges::count_if(cpu.writes, turns_cache_on), 1);
        }
    }
}

TEST(Road, TheImageMovesOnlyOutOfTheKernelsWay)
{
    const built_image& image = small_image();
    const uint32_t ram_start = ram + 0x400000;
    const uint32_t start = ram_start + 0x8000;
    const uint32_t end = start + image.kernel.size();
    // The lowest word-aligned load address at which fixup_and_decompress lies at or above the
    // kernel's end; 4 bytes less and the image has to move.
    const uint32_t clear_above = (end - image["fixup_and_decompress"] + 3) & ~3;
    // Puts the top of the stack at 0x803f4000, which is 0x14000 below the kernel's start at
    // 0x80408000. Four bytes more and the image has to move.
    const uint32_t clear_below = start - 0x14000 - image["stack_top"];
    // Puts the end of the BSS at 0x80304008. Up to here the caches go on before relocated_restart;
    // 4 bytes higher they wait.
    const uint32_t at_deferral_bound = start - 0x103ff8 - image["bss_end"];
    const struct {
        uint32_t load_address;
        bool moves, caches_wait;
    } cases[] = {
        {clear_above, false, false},          {clear_above - 4, true, false},
        {start - 0x1000, true, false},        {start - 0x1100, true, true},
        {clear_below + 4, true, true},        {clear_below, false, true},
        {at_deferral_bound + 4, false, true}, {at_deferral_bound, false, false},
    };
    const bytes memory_node =
        compile_tree(R"(m { device_type = "memory"; reg = <)" + hex(ram_start) + " 0x1000000>; };");

    for (const auto& [load_address, moves, caches_wait] : cases) {
        SCOPED_TRACE(hex(load_address));
        emulator cpu{cortex_a15, load_address, image};
        // The emulator's RAM starts as zeros, which would hide code that relies on them without
        // clearing this memory itself.
        cpu.write(cpu["data_end"], bytes(0x1000, 0xff));
        cpu.write(tree, memory_node);
        cpu.set_reg(2, tree);
        // Stops at relocated_restart in the place where the image was loaded, before any move, to
        // see whether a coprocessor write has happened yet.
        cpu.run(cpu.base, cpu["relocated_restart"]);
        EXPECT_EQ(cpu.writes.empty(), caches_wait);

        cpu.run(cpu["relocated_restart"], start);
        expect_kernel_in_memory(cpu, start);
        const uint32_t source = cpu["relocated_restart"] & ~31;
        // The copy starts from a multiple of 32 and lands on a multiple of 256 above the kernel:
        // an end of 0x80409771 gives 0x8040a000. The image shifts by the difference of the two.
        EXPECT_EQ(final_place(cpu) - load_address, moves ? ((end + 0x900) & ~0xff) - source : 0);
    }
}

TEST(Road, FollowsATreeOnlyIfItsStructureIsAligned)
{
    const bytes sound = compile_tree(R"(m { device_type = "memory"; reg = <0x80400000 1>; };)");
    for (const size_t misalignment : {1, 2, 4}) {
        emulator cpu{cortex_a15, ram + 0x1000000, small_image()};
        cpu.write(tree, with_block_moved(sound, tree_block::structure, misalignment));
        cpu.set_reg(2, tree);
        cpu.run(cpu.base, cpu["relocated_restart"]);
        // Moved by 4 bytes, the structure is still aligned to a word, and the tree's memory puts
        // the kernel at 0x80408000. Moved by 1 or 2, the tree is passed over and r4 holds
        // 0x80008000.
        EXPECT_EQ(hex(cpu.reg(4)), hex(misalignment == 4 ? kernel + 0x400000 : kernel));
    }
}

TEST(Road, AQuarterOfTheStackSuffices)
{
    emulator cpu;
    cpu.write(tree, compile_tree(R"(a { b { device_type = "memory"; reg = <0x80000000 1>; }; };)"));
    cpu.set_reg(2, tree);
    cpu.run(cpu.base, kernel);
    expect_kernel_in_memory(cpu);

    // If SP never entered the RAM, the lowest value is still UINT32_MAX and the check below fails
    // instead of passing on nothing.
    const uint32_t used = cpu["stack_top"] - cpu.lowest_stack_pointer;
    std::cout << "The raw road uses " << used << " bytes of stack.\n";
    EXPECT_LE(used, 1024U);
}

TEST(Road, ABadPayloadEndsInTheHaltWithItsMessageInR0)
{
    const uint32_t payload = small_image()["payload_start"];
    const struct {
        uint32_t offset;
        bytes damage;
        std::string message;
    } cases[] = {
        {payload, {0}, "Input is not in the XZ format (wrong magic bytes)"},
        {payload + 500, noise(4), "XZ-compressed data is corrupt"},
        {payload, xz_compress({1}, {.check = LZMA_CHECK_SHA256}),
         "Input was encoded with settings that are not supported by this XZ decoder"},
    };
    for (const auto& [offset, damage, message] : cases) {
        emulator cpu{cortex_a15, kernel + 0x100, small_image()};
        // The damage is done at the load address before the start, so it goes along if the image
        // moves.
        cpu.write(cpu.base + offset, damage);
        cpu.set_reg(2, 0);
        // The kernel is not reached; the run ends at the branch to itself, whose code is
        // 0xeafffffe.
        cpu.run(cpu.base, kernel);
        EXPECT_EQ(word_at(cpu.read(cpu.reg(emulator::pc), 4), 0), 0xeafffffe);
        // One byte more than the text, to see that the string ends there.
        EXPECT_EQ(to_text(cpu.read(cpu.reg(0), message.size() + 1)), message + '\0');
    }
}

// Runs the hand-over up to the point where the caches go off.
void hand_over(emulator& cpu, uint32_t tree_size)
{
    // The hand-over takes the kernel's address in r0, the tree's in r1 and the tree's size in r2.
    cpu.set_reg(0, kernel);
    cpu.set_reg(1, tree);
    cpu.set_reg(2, tree_size);
    cpu.run(cpu["uefi_handoff"], cpu["turn_caches_off"]);
}

TEST(Road, TheHandOverTurnsTheCachesOnOnlyIfTheFirmwareHasNot)
{
    for (const bool hyp : {false, true}) {
        // Bit 0, the MMU, tells the two apart: it is set in 0x40001025, which also has the data
        // cache on, and clear in 0x20.
        for (const uint32_t firmware_control : {0x40001025, 0x20}) {
            SCOPED_TRACE(hex(firmware_control) + (hyp ? " in HYP mode" : ""));
            emulator cpu{cortex_a15, ram + 0x1000000, small_image()};
            cpu.in_hyp_mode = hyp;
            cpu.registers[hyp ? cp15::hsctlr : cp15::sctlr] = firmware_control;
            hand_over(cpu, 8);
            EXPECT_EQ(cpu.executed.contains(cpu["turn_caches_on"]), (firmware_control & 1) == 0);

            cpu.run(cpu["turn_caches_off"], kernel);
            expect_kernel_in_memory(cpu);
            EXPECT_EQ(cpu.in_hyp_mode, hyp);
            // 5 covers the MMU and the data cache; the mask for HYP mode adds bit 30, which the
            // firmware's first value had set.
            EXPECT_EQ(cpu.registers[cp15::sctlr] & 5, 0U);
            EXPECT_EQ(cpu.registers[cp15::hsctlr] & 0x40000005, 0U);
            // The stub's vectors have to be in place, and turning off HYP mode's caches has to be
            // the last write of all.
            if (hyp && (firmware_control & 1) != 0) {
                EXPECT_THAT(cpu.written(), testing::HasSubstr(cp15::hvbar + " isb"));
                EXPECT_THAT(cpu.written(), testing::EndsWith(cp15::hsctlr + " isb"));
            }
        }
    }
}

TEST(Road, TheHandOverCleansTheTreeAndAllCodeThatRunsWithTheMmuOff)
{
    emulator cpu{cortex_a15, ram + 0x1000000, small_image()};
    cpu.registers[cp15::sctlr] = 0x1025;
    // 0x1001 bytes reach one byte into a 65th line, which a loop that rounds the size down would
    // miss.
    cpu.make_dirty(tree, 0x1001);
    hand_over(cpu, 0x1001);
    EXPECT_FALSE(cpu.is_dirty(tree, 0x1001));

    // Taken before the rest runs, so that only cleaning done ahead of turn_caches_off counts.
    const std::vector<uint32_t> cleaned = cpu.operands_of("c7,c14,1");
    // From here on the set holds just the code that runs from turn_caches_off to the kernel.
    cpu.executed.clear();
    cpu.run(cpu["turn_caches_off"], kernel);
    // Rounds down to the start of the line, 0x81000474 to 0x81000440, so the operands have to be
    // starts of lines too.
    for (const uint32_t address : cpu.executed)
        EXPECT_THAT(cleaned, testing::Contains(address & -emulator::line_size)) << hex(address);
}

} // namespace
