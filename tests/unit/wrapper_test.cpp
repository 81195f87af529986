/*
 * Tests the code that runs ahead of the kernel: its heap, the decoding of the payload, the halt on
 * faults and the choice of a RAM start from a device tree. The Wrapper tests work through shared
 * state: pointer_slots holds the payload's bounds, the heap counters and the error callback, while
 * machine collects the output. That state outlives a case, so the loops clear machine before each
 * one. The RamStart tests compile small trees and check when the guess gives way to an address
 * from the tree.
 */
#include "boot/decompress.h"
#include "boot/halt.h"
#include "boot/heap.h"
#include "boot/ram_start.h"
#include "lib/address.h"
#include "tests/support/boot_heap.h"
#include "tests/support/shell.h"

#include <gmock/gmock.h>

namespace {

using Wrapper = with_boot_heap;

std::string halt_text(const std::string& message)
{
    return "\n\n" + message + "\n\n -- System halted";
}

TEST_F(Wrapper, TheHeapAlignsBlocksAndIsReclaimedWithTheLastOne)
{
    EXPECT_EQ(boot_heap_alloc(5), to_pointer(heap));
    // Refused without using any room: the next block still lands at heap + 8, the first aligned
    // place behind 5 bytes.
    EXPECT_EQ(boot_heap_alloc(-1), nullptr);
    EXPECT_EQ(boot_heap_alloc(0), to_pointer(heap + 8));
    // A free lowers a count and does not depend on the pointer. Two blocks are live here, so this
    // call reclaims nothing, and the second one below empties the heap.
    boot_heap_free(nullptr);
    EXPECT_EQ(boot_heap_alloc(BOOT_HEAP_SIZE - 8), nullptr) << "the last byte is never handed out";
    EXPECT_EQ(boot_heap_alloc(1), nullptr) << "a refusal uses up the rest";
    boot_heap_free(nullptr);
    EXPECT_EQ(boot_heap_alloc(BOOT_HEAP_SIZE - 1), to_pointer(heap));
}

TEST_F(Wrapper, DecodesThePayloadWithin29KiBOfHeap)
{
    const uint32_t output = heap + mib;
    const bytes kernel = arm_like_code(10'000);
    // Four bytes with the unpacked size follow the XZ stream, so the decoder has to stop at the
    // stream's own end.
    const bytes payload = xz_compress(kernel) + little_endian(kernel.size(), 4);
    pointer_slots.payload_start = payload.data();
    pointer_slots.payload_end = payload.data() + payload.size();
    low_memory::hand_out(output, kernel.size());
    reset_heap(29 * kib);

    host_machine::run([&] { run_decompression(output, heap, heap + 29 * kib); });
    ASSERT_EQ(machine.output, "Uncompressing Zorvo... done, booting the kernel.\n");
    EXPECT_TRUE(std::equal(kernel.begin(), kernel.end(), to_pointer<uint8_t>(output)));
    EXPECT_EQ(*pointer_slots.heap_next, heap);
}

TEST_F(Wrapper, EachDecodingFailureGivesOneMessageAndLeavesTheHeapEmpty)
{
    const bytes kernel = arm_like_code(1000);
    const bytes sound = xz_compress(kernel);
    const char* no_memory = "XZ decompressor ran out of memory";
    const char* unsupported =
        "Input was encoded with settings that are not supported by this XZ decoder";
    // This decoder knows CRC32 or no check, and the ARM filter only, so CRC64 and the x86 filter
    // are unsupported and not corrupt. The last case lacks one byte of the footer magic, which is
    // corrupt data. In the small heaps, whatever was obtained before the refusal must be given
    // back.
    const struct {
        bytes payload;
        uint32_t heap_size;
        const char* message;
    } cases[] = {
        {sound, 8, no_memory},
        {sound, 64, no_memory},
        {sound, 4096, no_memory},
        {kernel, BOOT_HEAP_SIZE, "Input is not in the XZ format (wrong magic bytes)"},
        {xz_compress(kernel, {.check = LZMA_CHECK_CRC64}), BOOT_HEAP_SIZE, unsupported},
        {xz_compress(kernel, {{LZMA_FILTER_X86}}), BOOT_HEAP_SIZE, unsupported},
        {{sound.begin(), sound.end() - 1}, BOOT_HEAP_SIZE, "XZ-compressed data is corrupt"},
    };
    for (const auto& [payload, heap_size, message] : cases) {
        machine = {};
        reset_heap(heap_size);
        bytes output(kernel.size());
        EXPECT_EQ(unpack_payload_xz(payload, output.data(), boot_puts), -1);
        EXPECT_EQ(machine.output, message);
        EXPECT_EQ(*pointer_slots.heap_live_count, 0);
    }
}

TEST_F(Wrapper, EveryFaultEndsInTheHalt)
{
    // Equal bounds make an empty payload, so decoding fails, and this callback returns where
    // halt_with_message would stop. run_decompression() must then halt by itself.
    const auto fail_with_a_callback_that_returns = [] {
        pointer_slots.payload_end = pointer_slots.payload_start;
        pointer_slots.on_error = [](const char*) {};
        run_decompression(heap + mib, heap, heap + BOOT_HEAP_SIZE);
    };
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {on_divide_by_zero, "Attempting division by 0!"},
        {on_stack_smash, "stack-protector: Kernel stack is corrupted\n"},
        {[] { on_buffer_overflow("strnlen"); }, "detected buffer overflow"},
        {fail_with_a_callback_that_returns, "decompressor returned an error"},
    };
    for (const auto& [fault, message] : cases) {
        machine = {};
        host_machine::run(fault);
        EXPECT_TRUE(machine.stopped);
        EXPECT_THAT(machine.output, testing::EndsWith(halt_text(message)));
    }
    // The slots are shared state, so a later failure needs the callback that halts again.
    pointer_slots.on_error = halt_with_message;
}

constexpr uint32_t guess = 0x48000000;

std::string memory(const std::string& properties, const std::string& name = "m")
{
    return name + R"({ device_type = "memory"; )" + properties + "};";
}

// The guess stays if a region holds it or none is usable. Otherwise the lowest start wins, rounded
// up to 2 MiB: 0x50100000 becomes 0x50200000. A region's end is exclusive, so 0x8000000 bytes at
// 0x40000000 stop just short of the guess.
TEST(RamStart, FollowsTheMemoryNodes)
{
    const std::string wide = "#address-cells = <2>; #size-cells = <2>;";
    // Empty regions, an incomplete last entry and a region that starts at 4 GiB are skipped. Sizes
    // may run past 32 or even 64 bits: 0x40000000 + 0xd0000000 is 0x110000000 and still holds the
    // guess. The property zorvo,usable-memory replaces reg, even when it is empty and leaves no
    // region. Cell counts of 3 or 0 leave the guess, while a count that is not a whole word is
    // replaced by 1.
    const std::vector<std::pair<std::string, uint32_t>> cases{
        {memory("reg = <0x10000000 0x1000 0x48000000 1>;"), guess},
        {memory("reg = <0x40000000 0x8000000>;"), 0x40000000},
        {memory("reg = <0x60000000 1>;") + memory("reg = <0x50100000 1>;", "n"), 0x50200000},
        {memory("reg = <0 0x1000>;"), 0},
        {memory("reg = <0x10000000 0 0x60000000 1 0x20000000>;"), 0x60000000},
        {memory("reg = <0x40000000 0xd0000000>;"), guess},
        {"bus {" + memory("reg = <0x60000000 1>;") + "};", 0x60000000},
        {memory("reg = <0x48000000 1>; zorvo,usable-memory = <0x60000000 1>;"), 0x60000000},
        {memory("reg = <0x60000000 1>; zorvo,usable-memory;"), guess},
        {R"(m { device_type = "Memory"; reg = <0x60000000 1>; }; n { reg = <0 1>; };)", guess},
        {wide + memory("reg = <1 0 0 0x50000000 0 0x60000000 0 1>;"), 0x60000000},
        {wide + memory("reg = <0 0x200000 1 0>;"), guess},
        {wide + memory("reg = <0 0x200000 0xffffffff 0xffffffff>;"), guess},
        {"#address-cells = <3>;" + memory("reg = <0 0 0x60000000 1>;"), guess},
        {"#size-cells = <0>;" + memory("reg = <0x60000000 1>;"), guess},
        {"#address-cells = [02];" + memory("reg = <0x60000000 1>;"), 0x60000000},
    };
    for (const auto& [root, start] : cases)
        EXPECT_EQ(choose_ram_start_from_dtb(guess, compile_tree(root).data()), start) << root;
}

TEST(RamStart, TheGuessStandsWithoutAUsableTree)
{
    const bytes tree = compile_tree(memory("reg = <0x60000000 1>;"));
    bytes wrong_version = tree;
    // The low byte of the big-endian word at offset 24, which names the oldest version that a
    // reader has to understand.
    wrong_version[27] = 99;
    bytes endless = compile_tree("first;" + memory("reg = <0x60000000 1>;"));
    // The length word is at 0x44 and the value starts at 0x4c. A length of -12 leads back to 0x40,
    // where the property's token stands, so a walk that follows it never ends.
    overwrite(endless, 0x44, {0xff, 0xff, 0xff, 0xf4}); // a property that ends where it starts

    EXPECT_EQ(choose_ram_start_from_dtb(guess, nullptr), guess);
    EXPECT_EQ(choose_ram_start_from_dtb(guess, noise(4).data()), guess);
    EXPECT_EQ(choose_ram_start_from_dtb(guess, to_pointer(4)), guess)
        << "misaligned: not even read";
    EXPECT_EQ(choose_ram_start_from_dtb(guess, endless.data()), guess);
    EXPECT_EQ(read_root_cell_count(wrong_version.data(), "#size-cells"), 1U);
}

TEST(RamStart, TakesAPropertyOfNegativeLengthAsEmpty)
{
    constexpr uint32_t high = 0xf8000000; // no two words of these trees make a region that holds it
    const struct {
        std::string root;
        size_t length_word;
        uint32_t start;
    } cases[] = {
        {R"(m { reg; device_type = "memory"; };)", 0x4c, high},
        {R"(m { zorvo,usable-memory; device_type = "memory"; reg = <0 1>; };)", 0x4c, high},
        {"#size-cells; a;" + memory("reg = <0x60000000 1>;"), 0x44, 0x60000000},
    };
    for (const auto& [root, length_word, start] : cases) {
        // Rounded up to a multiple of four, these lengths become 0, so the walk can go on at the
        // next token as it does after an empty property.
        for (const int length : {-1, -2, -3}) {
            bytes tree = compile_tree(root);
            overwrite(tree, length_word, big_endian_word(length));
            EXPECT_EQ(choose_ram_start_from_dtb(high, tree.data()), start) << root << length;
        }
    }
}

} // namespace
