/*
 * Checks fetching the memory map, allocating pages, and placing the kernel. Each test lays out a
 * fake memory map, calls one allocation routine and compares the address and the pages lent with
 * values worked out by hand. Addresses are 32 bits wide while the map may reach beyond 4 GiB, so
 * many cases sit at that edge or at a rounding step. The page_block passed for a reservation owns
 * it, so lent pages are checked while it is alive.
 */
#include "efi/kernel_region.h"
#include "efi/memory.h"
#include "tests/support/fake_firmware.h"

namespace {

using runs = std::vector<fake_firmware::page_run>;

TEST(MemoryMap, ComesWithRoomForEightMoreDescriptors)
{
    const struct {
        size_t count;
        UINTN descriptor_size;
        bool size_reported_early;
        // The size is that of the map plus eight descriptors: 24 * 40 + 320 = 1280 and 30 * 48 +
        // 384 = 1824. The firmware's descriptor size has to be used even if it is not reported
        // early.
        UINTN buffer_size;
    } cases[] = {
        {24, 40, true, 1280}, {25, 40, true, 1320}, {30, 48, true, 1824}, {30, 48, false, 1824}};
    for (const auto& [count, descriptor_size, size_reported_early, buffer_size] : cases) {
        fake_firmware firmware;
        firmware.memory_map.assign(count, runtime_range(0, 4096));
        firmware.descriptor_size = descriptor_size;
        firmware.reports_descriptor_size_early = size_reported_early;

        memory_map_handle map;
        ASSERT_EQ(fetch_memory_map(map), EFI_SUCCESS);
        EXPECT_EQ(map.map_size, count * descriptor_size);
        EXPECT_EQ(map.buffer_size, buffer_size);
        // Buffers from attempts that proved too small must have been freed.
        EXPECT_EQ(firmware.pool.size(), 1U);
        EXPECT_EQ(firmware.pool.at(map.buffer.get()).size, buffer_size);
    }
}

TEST(Pages, EndAtOrBelowTheirLimitAndGoBackWhole)
{
    // The 4097 bytes take two pages. A limit of 0x20000000 puts their end exactly there, while
    // 0x20000fff admits one more page. For 0xffffffff the end is 4 GiB, which no longer fits in 32
    // bits.
    const std::map<uint32_t, uint32_t> start_by_limit{
        {0x20000000, 0x1fffe000}, {0x20000fff, 0x1ffff000}, {0xffffffff, 0xffffe000}};
    for (const auto& [limit, start] : start_by_limit) {
        fake_firmware firmware;
        firmware.memory_map = {free_range(0x10000000, 0x200000000)};
        uint32_t address = 0;
        ASSERT_EQ(alloc_pages_below(4097, address, limit), EFI_SUCCESS);
        EXPECT_EQ(firmware.lent_pages(), (runs{{start, 8192}}));
        // A size of zero releases nothing; the real size is then rounded up as in the allocation,
        // so both pages go back.
        release_pages(0, address);
        release_pages(4097, address);
        EXPECT_TRUE(firmware.lends_nothing());
    }
}

TEST(Pages, ASizeThatWrapsWhenRoundedIsRefused)
{
    const fake_firmware firmware;
    uint32_t address = 1;
    // Rounded up to whole pages this is 4 GiB, which is 0 in 32 bits. The address must stay as it
    // was.
    EXPECT_EQ(alloc_pages_below(0xfffff001, address, any_address), uefi::out_of_resources);
    EXPECT_EQ(alloc_first_fit_pages(0xfffff001, 0, address, 0), uefi::out_of_resources);
    EXPECT_EQ(address, 1U);
}

TEST(Pages, FirstFitGoesByTheOrderOfTheMapAndStaysBelow4GiB)
{
    // An alignment below a page counts as a page, and the minimum is rounded up. With 0x4000, the
    // range at 0x30001000 would start at 0x30004000 and end at 0x30006000, past its end of
    // 0x30005000, so the next range serves. A start of 0 stands for not found.
    const struct {
        uint32_t size, alignment, min;
        bool first_refused;
        uint32_t start;
    } cases[] = {
        {1, 0, 0, false, 0xfffff000},           {0x2000, 512, 0, false, 0x30001000},
        {0x2000, 0, 0, true, 0x10000000},       {0x2000, 0, 0x30001001, false, 0x30002000},
        {0x2000, 0x4000, 0, false, 0x10000000}, {0x2000, 0, 0x30003001, false, 0},
    };
    for (const auto& [size, alignment, min, first_refused, start] : cases) {
        fake_firmware firmware;
        firmware.memory_map = {runtime_range(0x50000000, mib), free_range(0x110000000, mib),
                               free_range(0xfffff000, mib), free_range(0x30001000, 0x4000),
                               free_range(0x10000000, mib)};
        if (first_refused)
            firmware.fail("AllocatePages", uefi::out_of_resources);
        uint32_t address = 0;
        EXPECT_EQ(alloc_first_fit_pages(size, alignment, address, min),
                  start != 0 ? EFI_SUCCESS : uefi::not_found);
        EXPECT_EQ(hex(address), hex(start));
        EXPECT_TRUE(firmware.pool.empty());
    }
}

TEST(KernelRegion, Is32MiBAboveA2MiBBoundary)
{
    const std::map<uint32_t, uint32_t> base_by_free_memory{{0x40000000, 0x40000000},
                                                           {0x40003000, 0x40000000},
                                                           {0x40004000, 0x40200000},
                                                           {0xfde00000, 0xfde00000}};
    for (const auto& [start, base] : base_by_free_memory) {
        fake_firmware firmware;
        // The low range must not be chosen: base 0 is not used, and base 0x200000 would need
        // memory up to 0x2203000, just past the range's end at 0x2200000.
        firmware.memory_map = {free_range(0x1000, 0x21ff000), free_range(start, 0x2200000)};
        uint32_t image_addr = 0;
        page_block reservation;
        ASSERT_EQ(reserve_kernel_region(image_addr, reservation), EFI_SUCCESS);
        EXPECT_EQ(image_addr, base + 0x8000);
        // The reservation starts 0x3000 above the base, so free memory from 0x40003000 still
        // allows base 0x40000000, while 0x40004000 forces the next 2 MiB step.
        EXPECT_EQ(firmware.lent_pages(), (runs{{base + 0x3000, 32 * mib}}));
        EXPECT_EQ(firmware.console(),
                  base > start
                      ? "Free memory starts at 0x40004000, setting kernel_base to 0x40200000\n"
                      : "");
    }
}

TEST(KernelRegion, IsRefusedToAKernelThatWouldOverrunIt)
{
    fake_firmware firmware;
    uint32_t image_addr = 0;
    page_block reservation;
    // The region ends at base + 0x2003000 and the image starts at base + 0x8000, which leaves
    // 0x1ffb000 bytes; this is one too many.
    machine.kernel_footprint = 0x1ffb001;
    EXPECT_EQ(reserve_kernel_region(image_addr, reservation), uefi::out_of_resources);
    EXPECT_EQ(firmware.console(), "ERROR: Unable to allocate memory for uncompressed kernel.\n");
    EXPECT_TRUE(firmware.lends_nothing());

    machine.kernel_footprint = 0x1ffb000;
    EXPECT_EQ(reserve_kernel_region(image_addr, reservation), EFI_SUCCESS);
}

TEST(KernelRegion, AnImageMovesToItsPreferredAddressOrElseToTheFirstFit)
{
    fake_firmware firmware;
    const bytes image = noise(5000);
    uint32_t address = address_of(firmware.place(image));
    // The address is captured by reference, so each move starts from where the last one left the
    // image.
    const auto move = [&address](uint32_t image_size, uint32_t allocation_size) {
        return move_image_to_preferred_address(address, image_size, allocation_size, 0x41000000,
                                               mib, 0x40000001);
    };

    EXPECT_EQ(move(0, 0x3000), uefi::invalid_parameter);
    EXPECT_EQ(move(5000, 4999), uefi::invalid_parameter);
    EXPECT_EQ(move(5000, 0x3000), EFI_SUCCESS);
    EXPECT_EQ(address, 0x41000000U);
    // The preferred address is now taken by the previous move, so the first fit is used: the
    // minimum 0x40000001 rounded up to 1 MiB gives 0x40100000.
    EXPECT_EQ(move(5000, 0x3000), EFI_SUCCESS);
    EXPECT_EQ(move(5000, 100 * mib), uefi::not_found);
    EXPECT_EQ(firmware.console(), "ERROR: Failed to allocate usable memory for kernel.\n");
    // A move does not release the place it came from, so both blocks are still lent, and the
    // failed move has changed neither them nor the address.
    EXPECT_EQ(firmware.lent_pages(), (runs{{0x40100000, 0x3000}, {0x41000000, 0x3000}}));
    EXPECT_EQ(address, 0x40100000U);
    EXPECT_EQ(bytes_at(address, image.size()), image);
}

} // namespace
