#include "tests/cpu/emulator.h"

#include <gmock/gmock.h>

namespace {

constexpr uint32_t kernel = 0x80008000;
constexpr uint32_t caches_off_flag = 1;

constexpr uint32_t arm720 = 0x41807202, arm740 = 0x41807400, arm946 = 0x41059461;
constexpr uint32_t arm926 = 0x41069265, sa1110 = 0x6901b119, fa526 = 0x66015261;
constexpr uint32_t arm920 = 0x41129200, arm1136 = 0x4117b363;

uint32_t turn_on(emulator& cpu, uint32_t kernel_address = kernel)
{
    cpu.set_reg(4, kernel_address);
    return cpu.call("turn_caches_on");
}

uint32_t clean(emulator& cpu, uint32_t start = 0x1000, uint32_t end = 0x1040, uint32_t flag = 0)
{
    cpu.set_reg(0, start);
    cpu.set_reg(1, end);
    cpu.set_reg(4, kernel | flag);
    return cpu.call("clean_invalidate_span");
}

std::string routines_run(const emulator& cpu)
{
    std::string names;
    for (const auto& [name, offset] : cpu.image.symbols) {
        if (name.starts_with("caches_") && cpu.executed.contains(cpu.base + offset))
            names += name.substr(7) + " ";
    }
    return names;
}

TEST(Caches, EachProcessorGetsItsRoutinesAndKeepsTheRegisterContracts)
{
    const std::string v4 = "clean_v4 off_v4 on_v4 ";
    const std::string v5tej = "clean_v5tej off_v4 on_v4 ";
    const std::string v7 = "clean_v7 off_v7 on_v7 ";
    const std::vector<std::pair<uint32_t, std::string>> cases{
        {0x41560610, ""},
        {0x41027100, ""},
        {arm720, "off_v4 on_v4 "},
        {arm740, "clean_pmsa740 off_pmsa740 on_pmsa740 "},
        {arm946, "clean_pmsa940 off_pmsa940 on_pmsa940 "},
        {arm926, v5tej},
        {0x54027000, ""},
        {0x4401a11b, v4},
        {sa1110, v4},
        {0x56056935, v4},
        {0x56158000, v5tej},
        {0x56251311, v5tej},
        {fa526, "clean_fa526 off_v4 on_fa526 "},
        {arm920, v4},
        {0x69054117, v4},
        {0x4106a262, v5tej},
        {arm1136, "clean_v6 off_v4 on_v4 on_v6 "},
        {0x413fc090, v7},
        {0x560f5840, v7},
        {0x5107a000, ""},
    };
    for (const auto& [midr, routines] : cases) {
        SCOPED_TRACE(hex(midr));
        emulator cpu{midr};
        EXPECT_EQ(turn_on(cpu) & register_set({4, 5, 7, 8, emulator::sp}), 0U);
        cpu.set_reg(6, 0x66666666);
        EXPECT_EQ(clean(cpu) & register_set({4, 5, 6, 7, 8, emulator::sp, emulator::lr}), 0U);
        EXPECT_EQ(cpu.call("turn_caches_off") & ~register_set({0, 1, 2, 3, 9, 12}), 0U);
        EXPECT_EQ(routines_run(cpu), routines);
        EXPECT_EQ(cpu.writes.empty(), routines.empty());
    }
}

// No emulator would notice a missing invalidation or barrier, and real processors need them.
TEST(Caches, GoOnAndOffWithTheMaintenanceThatEachFamilyNeeds)
{
    const std::string mmu_on = "c7,c10,4 c8,c7,0 c2,c0,0 c3,c0,0 c1,c0,0 c8,c7,0";
    const std::string mmu_off = "c1,c0,0 c7,c7,0 c8,c7,0";
    const struct {
        uint32_t midr, id_mmfr0, control_on, control_off;
        std::string on, off;
    } cases[] = {
        {arm926, 0, 0x1000503f, 0x10005032, mmu_on, mmu_off},
        {arm1136, 0, 0x1040503d, 0x10405030, "c1,c0,0 " + mmu_on, mmu_off},
        {fa526, 0, 0x1000100f, 0x10001002, "c7,c7,0 " + mmu_on, mmu_off},
        {cortex_a15, 0x05, 0x0040503d, 0x00405038,
         "c1,c0,0 isb c7,c10,4 c8,c7,0 c2,c0,0 c3,c0,0 c2,c0,2 c7,c5,4 c1,c0,0 c7,c5,4",
         "c1,c0,0 c8,c7,0 c7,c5,6 c7,c10,4 c7,c5,4"},
        {0x411fc153, 0x30, 0x0040503c, 0x00405038, "c1,c0,0 isb c7,c10,4 c7,c5,4 c1,c0,0 c7,c5,4",
         "c1,c0,0 c7,c5,6 c7,c10,4 c7,c5,4"},
        {arm946, 0, 0x1000102f, 0x10001022,
         "c6,c7,0 c6,c7,1 c2,c0,0 c2,c0,1 c3,c0,0 c5,c0,1 c5,c0,0 c7,c10,4 c7,c5,0 c7,c6,0 c1,c0,0 "
         "c7,c5,0 c7,c6,0",
         "c1,c0,0 c7,c10,4 c7,c6,0 c7,c5,0"},
        {arm740, 0, 0x1000000f, 0x10000002,
         "c6,c7,0 c2,c0,0 c3,c0,0 c5,c0,0 c7,c0,0 c1,c0,0 c7,c0,0", "c1,c0,0 c7,c0,0"},
    };
    for (const auto& [midr, id_mmfr0, control_on, control_off, on, off] : cases) {
        SCOPED_TRACE(hex(midr));
        emulator cpu{midr};
        cpu.registers[cp15::id_mmfr0] = id_mmfr0;
        cpu.registers[cp15::sctlr] = 0x10000002;
        turn_on(cpu);
        EXPECT_EQ(cpu.written(), on);
        EXPECT_EQ(hex(cpu.registers[cp15::sctlr]), hex(control_on));
        cpu.writes.clear();
        cpu.call("turn_caches_off");
        EXPECT_EQ(cpu.written(), off);
        EXPECT_EQ(hex(cpu.registers[cp15::sctlr]), hex(control_off));
    }
}

TEST(Caches, TheTableMapsAllToItselfAndCachesTheWindowAndTheCode)
{
    const struct {
        uint32_t midr, image, kernel;
        uint32_t first_in_window, last_in_window;
        std::set<uint32_t> code_sections;
    } cases[] = {
        {cortex_a15, 0x81000000, kernel, 0x800, 0x8ff, {}},
        {arm926, 0x10100000, kernel, 0x800, 0x8ff, {0x101, 0x102}},
        {cortex_a15, 0x10100000, 0x80088000, 0x801, 0x900, {0x101, 0x102}},
        {cortex_a15, 0x100fef00, kernel, 0x800, 0x8ff, {0x100, 0x101}},
        {cortex_a15, 0x10100000, 0xf8008000, 0xf80, 0xfff, {0x101, 0x102}},
        {cortex_a15, 0xfff00000, kernel, 0x800, 0x8ff, {0xfff}},
    };
    for (const auto& [midr, image, kernel_address, first, last, code_sections] : cases) {
        SCOPED_TRACE(hex(image) + " " + hex(kernel_address));
        emulator cpu{midr, image};
        if (image >> 28 != kernel_address >> 28)
            cpu.add_ram(kernel_address - 0x4000, 0x4000); // and not a byte more
        cpu.registers[cp15::ttbcr] = 0xffffffff;
        turn_on(cpu, kernel_address);

        const bool v7 = midr == cortex_a15;
        EXPECT_EQ(cpu.registers[cp15::ttbr0], kernel_address - 0x4000);
        EXPECT_EQ(cpu.registers[cp15::dacr], v7 ? 0xfffffffd : 0xffffffff);
        EXPECT_EQ(cpu.registers[cp15::ttbcr], v7 ? 0x7fffffe8 : 0xffffffff);
        const bytes table = cpu.read(kernel_address - 0x4000, 0x4000);
        for (uint32_t i = 0; i < 4096; ++i) {
            const bool cached = (first <= i && i <= last) || code_sections.contains(i);
            const uint32_t attributes = !cached ? 0xc12 : v7 ? 0xc0e : 0xc1e;
            ASSERT_EQ(hex(word_at(table, size_t{4} * i)), hex(i << 20 | attributes));
        }
    }
}

TEST(Caches, AProtectionUnitGetsOneRegionOverEverything)
{
    for (const uint32_t midr : {arm740, arm946}) {
        emulator cpu{midr};
        turn_on(cpu);
        const std::map<std::string, uint32_t> by_register{
            {"c6", 0x3f}, {"c2", 0x80}, {"c3", 0x80}, {"c5", 0xc000}, {"c7", 0}};
        for (const auto& [name, value] : cpu.writes) {
            if (name != cp15::sctlr) {
                EXPECT_EQ(value, by_register.at(name.substr(0, 2))) << name;
            }
        }
    }
}

TEST(Caches, CleaningLeavesTheDataCacheAloneWhileTheFlagIsSet)
{
    const std::string v7_sync = "c7,c10,4 c7,c5,0 c7,c10,4 c7,c5,4";
    const struct {
        uint32_t midr, id_mmfr1;
        std::string caches_on, caches_off;
    } cases[] = {
        {cortex_a15, 0, "c1,c0,0 isb c7,c14,1 " + v7_sync, "c1,c0,0 isb " + v7_sync},
        {0x410fb767, 0x30000, "c1,c0,0 isb c7,c14,0 " + v7_sync, "c1,c0,0 isb " + v7_sync},
        {arm1136, 0, "c7,c14,0 c7,c5,0 c7,c15,0 c7,c10,4", "c7,c5,0 c7,c10,4"},
        {arm926, 0, "c7,c5,0 c7,c10,4", ""},
        {sa1110, 0, "c7,c5,0 c7,c6,0 c7,c10,4", ""},
        {fa526, 0, "c7,c14,0 c7,c5,0 c7,c10,4", ""},
        {arm740, 0, "c7,c0,0", ""},
    };
    for (const auto& [midr, id_mmfr1, caches_on, caches_off] : cases) {
        for (const uint32_t flag : {0U, caches_off_flag}) {
            emulator cpu{midr};
            cpu.registers[cp15::id_mmfr1] = id_mmfr1;
            clean(cpu, 0x1000, 0x1040, flag);
            EXPECT_EQ(cpu.written(), flag != 0 ? caches_off : caches_on) << hex(midr);
        }
    }
}

TEST(Caches, CleaningByAddressTakesEveryLineOfTheRangeAndNoOther)
{
    const struct {
        uint32_t ctr, start, end;
        std::vector<uint32_t> lines;
    } cases[] = {
        {0x40000, 0x1004, 0x1041, {0x1000, 0x1040}},
        {0x30000, 0x1000, 0x1040, {0x1000, 0x1020}},
        {0x40000, 0x7fffffc0, 0x80000041, {0x7fffffc0, 0x80000000, 0x80000040}},
        {0x40000, 0xffffff80, 0xffffffff, {0xffffff80, 0xffffffc0}},
    };
    for (const auto& [ctr, start, end, lines] : cases) {
        emulator cpu;
        cpu.registers[cp15::ctr] = ctr;
        clean(cpu, start, end);
        EXPECT_EQ(cpu.operands_of("c7,c14,1"), lines);
    }
}

TEST(Caches, CleaningOnArmv4ReadsTwiceTheCachesSize)
{
    const struct {
        uint32_t ctr, size, line;
    } cases[] = {
        {arm920, 0x10000, 32}, {5 << 18 | 2 << 12, 0x8000, 32}, {3 << 18 | 5 << 12, 0x3000, 16}};
    for (const auto& [ctr, size, line] : cases) {
        emulator cpu{arm920};
        cpu.registers[cp15::ctr] = ctr;
        clean(cpu);
        ASSERT_GT(cpu.loads.size(), size / line);
        const std::span sweep = std::span{cpu.loads}.last(size / line);
        EXPECT_EQ(sweep[0] % 64, 0U);
        EXPECT_NE(cpu.loads[cpu.loads.size() - sweep.size() - 1], sweep[0] - line);
        for (size_t i = 0; i < sweep.size(); ++i)
            ASSERT_EQ(sweep[i], sweep[0] + i * line);
    }
}

TEST(Caches, CleaningOnThe940ClassTakesEveryEntry)
{
    std::vector<uint32_t> entries;
    for (uint32_t segment = 8; segment-- != 0;) {
        for (uint32_t index = 64; index-- != 0;)
            entries.push_back(index << 26 | segment << 5);
    }
    emulator cpu{arm946};
    clean(cpu, 0x1000, 0x1040, caches_off_flag);
    clean(cpu);
    EXPECT_EQ(cpu.operands_of("c7,c14,2"), entries);
    EXPECT_THAT(cpu.written(), testing::EndsWith("c7,c14,2 c7,c5,0 c7,c10,4"));
}

} // namespace
