#include "tests/support/host_machine.h"

#include "boot/handoff.h"
#include "boot/machine.h"
#include "boot/stack_guard.h"
#include "image/payload.h"
#include "lib/address.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <stdexcept>

host_machine machine;

namespace {

// Not an exception: on the real machine no destructor runs either.
std::jmp_buf way_out;

bool is_low_memory(uint64_t address, uint64_t length)
{
    return address >= low_memory::start && address + length <= low_memory::start + low_memory::size;
}

} // namespace

void host_machine::run(const std::function<void()>& code)
{
    if (setjmp(way_out) == 0)
        code();
}

// A test that wants a payload points the pointer slots at its own.
const uint8_t payload_start[1]{};
const uint8_t payload_end[1]{};

uint64_t kernel_footprint()
{
    return machine.kernel_footprint;
}

void boot_putc(char character)
{
    machine.output += character;
}

void stop_processor(const char* /*reason*/)
{
    machine.stopped = true;
    std::longjmp(way_out, 1);
}

void uefi_handoff(uint32_t kernel_address, uint32_t tree_address, uint32_t tree_size)
{
    machine.handoff = {kernel_address, tree_address, tree_size};
    std::longjmp(way_out, 1);
}

void point_at_stack_guard()
{
    machine.stack_guard_set = true;
}

uint32_t read_cpsr()
{
    return machine.cpsr;
}

uint32_t read_control_register()
{
    return machine.control_register;
}

uint32_t read_id_mmfr0()
{
    return machine.id_mmfr0;
}

low_memory::low_memory()
{
    if (mmap(to_pointer(start), size, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) == MAP_FAILED)
        throw std::runtime_error{"no memory at a 32-bit address"};
    take_back(start, size);
}

low_memory::~low_memory()
{
    munmap(to_pointer(start), size);
}

void low_memory::hand_out(uint64_t address, uint64_t length)
{
    if (!is_low_memory(address, length))
        return;
    ASAN_UNPOISON_MEMORY_REGION(to_pointer(address), length);
    memset(to_pointer(address), 0xa5, std::min<uint64_t>(length, 64 * uint64_t{kib}));
}

void low_memory::take_back(uint64_t address, uint64_t length)
{
    if (is_low_memory(address, length))
        ASAN_POISON_MEMORY_REGION(to_pointer(address), length);
}
