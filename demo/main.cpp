#include "boot/machine.h"
#include "boot/stack_guard.h"
#include "demo/report.h"
#include "lib/address.h"
#include "lib/bytes.h"

extern "C" {

// What tools/make-demo-kernel appends: a length, that much data, and a CRC-32 of the whole file.
extern const uint8_t demo_trailer[];

// 0 on a processor that has none.
uint64_t read_virtual_counter();

[[noreturn]] void demo_main(uint32_t r0, uint32_t r1, uint32_t r2);
}

namespace {

const char* on_or_off(uint32_t bit)
{
    return bit != 0 ? "on" : "off";
}

void report_processor()
{
    const uint32_t cpsr = read_cpsr();
    const uint32_t mode = cpsr & PSR_MODE_MASK;
    report("mode: %s\n", mode == MODE_HYP ? "HYP" : mode == MODE_SVC ? "SVC" : "other");
    report("interrupts: IRQ %s, FIQ %s\n", on_or_off(~cpsr & PSR_I), on_or_off(~cpsr & PSR_F));

    const uint32_t control = read_control_register();
    report("memory system: MMU %s, data cache %s\n", on_or_off(control & SCTLR_M),
           on_or_off(control & SCTLR_C));
}

bool report_own_bytes()
{
    const uint8_t* crc = demo_trailer + sizeof(uint32_t) + load_le32(demo_trailer);
    const std::span bytes{demo_start, crc};
    const bool intact = checksum(bytes) == load_le32(crc);
    report("own bytes: %u, %s\n", bytes.size() + sizeof(uint32_t), intact ? "intact" : "DAMAGED");
    return intact;
}

} // namespace

void demo_main(uint32_t r0, uint32_t r1, uint32_t r2)
{
    const uint64_t ticks = read_virtual_counter();

    report("demo kernel at: 0x%08x\n", address_of(demo_start));
    report("registers: r0 0x%08x, r1 0x%08x, r2 0x%08x\n", r0, r1, r2);
    report_processor();
    if (ticks != 0)
        report("counter at entry: %llu\n", ticks);
    const bool intact = report_own_bytes();

    point_at_stack_guard(); // only now, since it changes one of those bytes
    report_device_tree(to_pointer(r2));
    exit_emulator(intact);
}
