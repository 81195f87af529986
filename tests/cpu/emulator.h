// Runs the image's own instructions under Unicorn, with a model in the place of coprocessor 15, of
// HYP mode and of a write-back data cache, none of which QEMU shows to a test.
//
// A coprocessor register is named "CRn,CRm,opc2", with "4:" in front for those of HYP mode. Among
// the writes to them stand "isb" for that instruction and "spsr_hyp" for HYP mode's SPSR.
#pragma once

#include "tests/support/built_image.h"

#include <unicorn/unicorn.h>

#include <array>
#include <set>

namespace cp15 {
inline const std::string midr = "c0,c0,0", ctr = "c0,c0,1", id_pfr1 = "c0,c1,1";
inline const std::string id_mmfr0 = "c0,c1,4", id_mmfr1 = "c0,c1,5";
inline const std::string sctlr = "c1,c0,0", ttbr0 = "c2,c0,0", ttbcr = "c2,c0,2", dacr = "c3,c0,0";
inline const std::string hsctlr = "4:c1,c0,0", hvbar = "4:c12,c0,0";
} // namespace cp15

inline constexpr uint32_t cortex_a15 = 0x412fc0f1;

class emulator {
public:
    static constexpr uint32_t line_size = 64;
    static constexpr int sp = 13;
    static constexpr int lr = 14;
    static constexpr int pc = 15;

    // With 32 MiB of RAM around the image.
    explicit emulator(uint32_t midr = cortex_a15, uint32_t load_address = 0x81000000,
                      const built_image& boot_image = demo_image());
    ~emulator();
    emulator(const emulator&) = delete;
    emulator& operator=(const emulator&) = delete;

    uint32_t operator[](const std::string& symbol) const { return base + image[symbol]; }

    uint32_t reg(int number) const;
    void set_reg(int number, uint32_t value);
    void add_ram(uint32_t address, uint32_t size);
    bytes read(uint32_t address, size_t size) const;
    void write(uint32_t address, const bytes& data);

    // Until the processor reaches `end` or a branch to itself. Fails the test on an unaligned
    // access and on an instruction that is fetched from a dirty line.
    void run(uint32_t start, uint32_t end);

    // Returns the registers that the routine changed, as a set of bits.
    uint32_t call(const std::string& routine);

    // The coprocessor registers written so far, in order, with blanks between them.
    std::string written() const;
    std::vector<uint32_t> operands_of(const std::string& operation) const;

    bool is_dirty(uint32_t address, size_t size) const;
    void make_dirty(uint32_t address, size_t size);

    const built_image& image;
    const uint32_t base;
    bool in_hyp_mode = false;
    std::map<std::string, uint32_t> registers;
    std::set<std::string> read_only;

    std::vector<std::pair<std::string, uint32_t>> writes;
    std::set<uint32_t> executed;
    std::vector<uint32_t> loads; // during `call`
    uint32_t lowest_stack_pointer = UINT32_MAX;

private:
    void on_instruction(uint32_t address);
    void on_access(bool is_write, uint32_t address, uint32_t size);
    std::optional<uint32_t> emulate(uint32_t address, uint32_t instruction);
    void access_coprocessor(uint32_t instruction);
    bool condition_holds(uint32_t instruction) const;
    uint32_t cpsr() const;
    void set_cpsr(uint32_t value);

    uc_engine* engine_ = nullptr;
    std::set<uint32_t> dirty_lines_;
    uint32_t elr_hyp_ = 0;
    bool records_loads_ = false;
};

// Of r0 to r15.
constexpr uint32_t register_set(std::initializer_list<int> numbers)
{
    uint32_t set = 0;
    for (const int number : numbers)
        set |= 1U << number;
    return set;
}
