/*
 * Steps ARM code through Unicorn and stands in for the instructions whose effects the tests want
 * to see. The hook that runs before each instruction lets emulate either take it over, and name
 * the address to go on from, or leave it to Unicorn. The hook on memory accesses records loads and
 * marks cache lines dirty. Memory in Unicorn holds every store at once, so staleness exists only
 * as line numbers in dirty_lines_. Tests set the public state, such as registers and in_hyp_mode,
 * before a run and inspect it with writes and executed afterwards.
 */
#include "tests/cpu/emulator.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t ram_size = 0x2000000;
constexpr uint32_t data_cache_on = 1 << 2;
constexpr uint32_t zero_flag = 1 << 30;
constexpr uint32_t masks_and_mode = 0x1ff;
constexpr uint32_t unmasked_supervisor_mode = 0x13;

int unicorn_register(int number)
{
    // Unicorn's numbers for these three do not follow those of r0 to r12, so 14 takes
    // special.at(1), which is LR.
    constexpr std::array special{UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC};
    return number < emulator::sp ? UC_ARM_REG_R0 + number : special.at(number - emulator::sp);
}

void check(uc_err error)
{
    if (error != UC_ERR_OK)
        throw std::runtime_error{uc_strerror(error)};
}

int field(uint32_t instruction, int shift, int width = 4)
{
    return static_cast<int>(instruction >> shift & ((1U << width) - 1));
}

} // namespace

emulator::emulator(uint32_t midr, uint32_t load_address, const built_image& boot_image)
    : image{boot_image}, base{load_address}, registers{{cp15::midr, midr},
                                                       {cp15::ctr, 0x8444c004},
                                                       {cp15::id_mmfr0, 0x10201105}}
{
    check(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &engine_));
    // Rounds down to a multiple of 32 MiB: an image at 0x81000000 gets the RAM from 0x80000000 to
    // 0x81ffffff.
    add_ram(base / ram_size * ram_size, ram_size);
    write(base, image.file);
    // The mode comes before the registers, since SP and LR are banked by mode.
    set_cpsr(unmasked_supervisor_mode);
    // Distinct values, 0x01010100 for r0 up to 0x0f0f0f00 for LR, so that a mixed-up register
    // shows.
    for (int number = 0; number < pc; ++number)
        set_reg(number, 0x01010100 * (number + 1));

    uc_cb_hookcode_t code_hook = [](uc_engine*, uint64_t address, uint32_t, void* self) {
        static_cast<emulator*>(self)->on_instruction(address);
    };
    uc_cb_hookmem_t memory_hook = [](uc_engine*, uc_mem_type type, uint64_t address, int size,
                                     int64_t, void* self) {
        static_cast<emulator*>(self)->on_access(type == UC_MEM_WRITE, address, size);
    };
    uc_hook hook;
    // A range whose start, 1, lies above its end, 0, makes the hook apply to all addresses. The
    // hooks keep this pointer, which is why the class cannot be copied.
    check(
        uc_hook_add(engine_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(code_hook), this, 1, 0));
    check(uc_hook_add(engine_, &hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                      reinterpret_cast<void*>(memory_hook), this, 1, 0));
}

emulator::~emulator()
{
    uc_close(engine_);
}

uint32_t emulator::reg(int number) const
{
    uint32_t value = 0;
    uc_reg_read(engine_, unicorn_register(number), &value);
    return value;
}

void emulator::set_reg(int number, uint32_t value)
{
    uc_reg_write(engine_, unicorn_register(number), &value);
}

uint32_t emulator::cpsr() const
{
    uint32_t value = 0;
    uc_reg_read(engine_, UC_ARM_REG_CPSR, &value);
    return value;
}

void emulator::set_cpsr(uint32_t value)
{
    uc_reg_write(engine_, UC_ARM_REG_CPSR, &value);
}

void emulator::add_ram(uint32_t address, uint32_t size)
{
    check(uc_mem_map(engine_, address, size, UC_PROT_ALL));
}

bytes emulator::read(uint32_t address, size_t size) const
{
    bytes data(size);
    check(uc_mem_read(engine_, address, data.data(), size));
    return data;
}

// Goes past the memory hook and so makes no line dirty; a test that wants that calls make_dirty.
void emulator::write(uint32_t address, const bytes& data)
{
    check(uc_mem_write(engine_, address, data.data(), data.size()));
}

void emulator::run(uint32_t start, uint32_t end)
{
    // Ends a run that never arrives. Unicorn reports no error then, so the caller has to look at
    // the PC, as call does.
    constexpr size_t instruction_limit = 50'000'000;
    check(uc_emu_start(engine_, start, end, 0, instruction_limit));
}

uint32_t emulator::call(const std::string& routine)
{
    // The image's base serves as return address and as the end of the run. LR is set before the
    // registers are saved, so this does not count as a change.
    set_reg(lr, base);
    std::array<uint32_t, pc> before{};
    for (int number = 0; number < pc; ++number)
        before.at(number) = reg(number);

    records_loads_ = true;
    run((*this)[routine], base);
    EXPECT_EQ(reg(pc), base) << routine << " does not return";

    uint32_t changed = 0;
    // Bit n stands for register n, so a routine that changes r0 and r1 gives 3. A register that is
    // restored before the return does not count.
    for (int number = 0; number < pc; ++number)
        changed |= reg(number) != before.at(number) ? 1U << number : 0;
    return changed;
}

std::string emulator::written() const
{
    std::string names;
    for (const auto& [name, value] : writes)
        names += (names.empty() ? "" : " ") + name;
    return names;
}

std::vector<uint32_t> emulator::operands_of(const std::string& operation) const
{
    std::vector<uint32_t> operands;
    for (const auto& [name, value] : writes) {
        if (name == operation)
            operands.push_back(value);
    }
    return operands;
}

bool emulator::is_dirty(uint32_t address, size_t size) const
{
    const auto next = dirty_lines_.lower_bound(address / line_size);
    return next != dirty_lines_.end() && *next <= (address + size - 1) / line_size;
}

void emulator::make_dirty(uint32_t address, size_t size)
{
    for (uint32_t line = address / line_size; line <= (address + size - 1) / line_size; ++line)
        dirty_lines_.insert(line);
}

void emulator::on_access(bool is_write, uint32_t address, uint32_t size)
{
    if (address % size != 0)
        ADD_FAILURE() << "an unaligned access at " << hex(reg(pc));
    if (!is_write) {
        // Only a store with the data cache on makes a line dirty. The control register is that of
        // the current mode, and one that was never set reads as 0, which means off.
        if (records_loads_)
            loads.push_back(address);
    } else if ((registers[in_hyp_mode ? cp15::hsctlr : cp15::sctlr] & data_cache_on) != 0) {
        make_dirty(address, size);
    }
}

void emulator::on_instruction(uint32_t address)
{
    constexpr uint32_t branch_to_itself = 0xeafffffe;

    // The insertion has to come first, as it records the address; the cache is looked at only when
    // an address runs for the first time.
    if (executed.insert(address).second && is_dirty(address, 4))
        ADD_FAILURE() << "the instruction at " << hex(address) << " is still in the data cache";
    // Skips values outside the image's RAM, such as the 0x0e0e0e00 that SP holds until the code
    // sets up its stack.
    if (const uint32_t stack = reg(sp); stack / ram_size == base / ram_size)
        lowest_stack_pointer = std::min(lowest_stack_pointer, stack);

    uint32_t instruction = 0;
    uc_mem_read(engine_, address, &instruction, sizeof(instruction));
    // Stopping here leaves the PC on the branch, where a test can find it.
    if (instruction == branch_to_itself)
        uc_emu_stop(engine_);
    else if (const auto next = emulate(address, instruction))
        set_reg(pc, *next);
}

// Where to go on, or nothing for an instruction that is left to Unicorn.
std::optional<uint32_t> emulator::emulate(uint32_t address, uint32_t instruction)
{
    const auto is = [instruction](uint32_t pattern, uint32_t mask = UINT32_MAX) {
        return (instruction & mask) == pattern;
    };
    // The mask leaves out the condition, so conditional accesses match too. One whose condition
    // fails is still stepped over.
    if (is(0x0e000f10, 0x0f000f10)) { // MRC or MCR
        if (condition_holds(instruction))
            access_coprocessor(instruction);
    } else if (is(0xe10f0000, 0xffff0fff) && in_hyp_mode) { // MRS from CPSR
        // Unicorn itself is not in HYP mode, so the mode bits are replaced: 0x60000013 reads as
        // 0x6000001a.
        set_reg(field(instruction, 12), (cpsr() & ~0x1f) | 0x1a);
    } else if (is(0xe16ff000, 0xfffffff0) && in_hyp_mode) { // MSR to all of SPSR
        writes.emplace_back("spsr_hyp", reg(field(instruction, 0)) & masks_and_mode);
        return std::nullopt;
    } else if (is(0xf57ff06f)) { // ISB
        writes.emplace_back("isb", 0);
    } else if (is(0xe1400070)) { // HVC
        elr_hyp_ = address + 4;
        // The exchange enters HYP mode and tells where the call came from: the vector at 0x08
        // serves calls from HYP mode itself, the one at 0x14 those from a lower mode.
        return registers[cp15::hvbar] + (std::exchange(in_hyp_mode, true) ? 0x08 : 0x14);
    } else if (is(0xe12ef300, 0xfffffff0)) { // MSR to ELR_hyp
        elr_hyp_ = reg(field(instruction, 0));
    } else if (is(0xe160006e)) { // ERET
        in_hyp_mode = false;
        return elr_hyp_;
    } else {
        return std::nullopt;
    }
    return address + 4;
}

bool emulator::condition_holds(uint32_t instruction) const
{
    const bool zero = (cpsr() & zero_flag) != 0;
    // Only EQ, NE and AL are known; at throws on another condition.
    const std::map<int, bool> known{{0x0, zero}, {0x1, !zero}, {0xe, true}};
    return known.at(field(instruction, 28));
}

void emulator::access_coprocessor(uint32_t instruction)
{
    const int opc1 = field(instruction, 21, 3);
    // For example, 0xee070f3e gives "c7,c14,1" and 0xee8c0f10 gives "4:c12,c0,0".
    const std::string name = (opc1 != 0 ? std::to_string(opc1) + ":c" : "c") +
                             std::to_string(field(instruction, 16)) + ",c" +
                             std::to_string(field(instruction, 0)) + "," +
                             std::to_string(field(instruction, 5, 3));
    EXPECT_TRUE(opc1 == 0 || in_hyp_mode) << name << " is used outside HYP mode";
    const int number = field(instruction, 12);

    if (name == "c7,c14,3") { // cleans one line a time, and sets Z when none is left
        // With two dirty lines, the first pass leaves one and clears Z, and the second sets Z and
        // so ends the caller's loop. The result goes to the flags, and no register is written.
        if (!dirty_lines_.empty())
            dirty_lines_.erase(dirty_lines_.begin());
        set_cpsr((cpsr() & ~zero_flag) | (dirty_lines_.empty() ? zero_flag : 0));
    } else if (field(instruction, 20, 1) != 0) {
        set_reg(number, registers[name]);
    } else {
        // Recorded even if the register is read-only, so that a test sees the attempt while the
        // old value stays.
        writes.emplace_back(name, reg(number));
        if (!read_only.contains(name))
            registers[name] = reg(number);
        if (name == "c7,c14,0")
            dirty_lines_.clear();
        // The operand may be any address within the line.
        if (name == "c7,c14,1")
            dirty_lines_.erase(reg(number) / line_size);
    }
}
