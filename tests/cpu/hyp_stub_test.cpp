/*
 * Runs the HYP stub's routines one at a time on the emulator, which keeps HYP mode and its
 * registers as plain fields. Each test sets the state that the firmware would leave, calls a
 * routine and compares the recorded writes, the changed registers and the mode afterwards.
 */
#include "tests/cpu/emulator.h"

#include <gmock/gmock.h>

namespace {

const std::string icc_hsre = "4:c12,c9,5";
const std::string ich_hcr = "4:c12,c11,0";

TEST(HypStub, DoesNothingOutsideHypMode)
{
    emulator cpu;
    EXPECT_EQ(cpu.call("prepare_hyp_stub"), register_set({4}));
    EXPECT_EQ(cpu.written(), "");
}

TEST(HypStub, LeavesTheLowerModesAMachineWithoutTraps)
{
    emulator cpu;
    cpu.in_hyp_mode = true;
    cpu.registers["c0,c0,5"] = 0x80000102;
    // Only the low five bits, 6, may survive in the value written back.
    cpu.registers["4:c1,c1,1"] = 0xffffffe6;
    // All ones but for bit 5. The expected 0xffe7fe7f has that bit set and bits 7, 8, 19 and 20
    // cleared, so changes in both directions show.
    cpu.registers[cp15::sctlr] = 0xffffffdf;
    EXPECT_EQ(cpu.call("prepare_hyp_stub") & ~register_set({4, 7}), 0U);
    cpu.call("enter_supervisor_mode");

    const decltype(cpu.writes) expected{{cp15::hvbar, cpu["stub_hyp_vector_table"]},
                                        {"4:c1,c1,0", 0},
                                        {"4:c1,c1,2", 0},
                                        {"4:c1,c1,3", 0},
                                        {cp15::hsctlr, 0},
                                        {"4:c1,c1,1", 6},
                                        {cp15::sctlr, 0xffe7fe7f},
                                        {"4:c0,c0,0", cortex_a15},
                                        {"4:c0,c0,5", 0x80000102},
                                        {"spsr_hyp", 0x1d3}}; // aborts, IRQ and FIQ masked
    EXPECT_EQ(cpu.writes, expected);
}

TEST(HypStub, OpensTheGicSystemRegistersAsFarAsItMay)
{
    for (const bool locked : {false, true}) {
        emulator cpu;
        cpu.in_hyp_mode = true;
        cpu.registers[cp15::id_pfr1] = 0x10000000;
        cpu.registers[icc_hsre] = 6;
        cpu.registers[ich_hcr] = 1;
        // The write is then recorded but has no effect: the register still reads 6, and the other
        // one must keep its 1. Otherwise 6 becomes 15 and 1 becomes 0.
        if (locked)
            cpu.read_only.insert(icc_hsre);
        cpu.call("prepare_hyp_stub");
        EXPECT_EQ(cpu.registers[icc_hsre], locked ? 6U : 15U);
        EXPECT_EQ(cpu.registers[ich_hcr], locked ? 1U : 0U);
        EXPECT_THAT(cpu.written(), testing::HasSubstr(icc_hsre + " isb"));
    }
}

class HypCall : public testing::Test {
protected:
    // Without this, an HVC would go to a vector near address 0 instead of the stub.
    HypCall() { cpu.registers[cp15::hvbar] = cpu["stub_hyp_vector_table"]; }

    emulator cpu;
};

TEST_F(HypCall, MovesTheVectors)
{
    cpu.set_reg(0, 0x12345660);
    EXPECT_EQ(cpu.call("hvc_move_vectors"), register_set({0, 1}));
    EXPECT_EQ(cpu.reg(0), 0U);
    EXPECT_EQ(cpu.registers[cp15::hvbar], 0x12345660U);
    EXPECT_FALSE(cpu.in_hyp_mode);
}

TEST_F(HypCall, JumpsInHypMode)
{
    // The jump goes to the address at which call stops the run. No ERET comes in between, so HYP
    // mode stays on.
    cpu.set_reg(0, cpu.base);
    EXPECT_EQ(cpu.call("hvc_jump_in_hyp"), register_set({0, 1}));
    EXPECT_EQ(cpu.reg(0), 1U);
    EXPECT_TRUE(cpu.in_hyp_mode);
}

TEST_F(HypCall, RefusesAnUnknownFunction)
{
    // Replaces the image's first instruction; the run ends at the one after it, to which the stub
    // returns.
    cpu.write(cpu.base, little_endian(0xe1400070, 4)); // HVC
    cpu.set_reg(0, 2);
    cpu.run(cpu.base, cpu.base + 4);
    EXPECT_EQ(cpu.reg(0), 0x0badca11U);
    EXPECT_EQ(cpu.written(), "");
    EXPECT_FALSE(cpu.in_hyp_mode);
}

} // namespace
