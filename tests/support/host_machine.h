// Stands in for the ARM machine: its registers, its character output and the ways out of C++.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct handoff_arguments {
    uint32_t kernel_address;
    uint32_t tree_address;
    uint32_t tree_size;
};

struct host_machine {
    uint32_t cpsr = 0x600001d3;
    uint32_t control_register = 0x00c5187d;
    uint32_t id_mmfr0 = 0x10201105;
    uint64_t kernel_footprint = 0x100000;

    std::string output;
    bool stack_guard_set = false;
    bool stopped = false;
    std::optional<handoff_arguments> handoff;

    // Runs code that may end in the halt or in the hand-over, neither of which returns.
    static void run(const std::function<void()>& code);
};

extern host_machine machine;

// Memory that a 32-bit address reaches. To the sanitizer it is poisoned until it is handed out.
class low_memory {
public:
    static constexpr uint32_t start = 0x40000000;
    static constexpr uint32_t size = 0x4000000;

    low_memory();
    ~low_memory();
    low_memory(const low_memory&) = delete;
    low_memory& operator=(const low_memory&) = delete;

    // Both ignore a range outside this memory. What is handed out holds anything but zeros.
    static void hand_out(uint64_t address, uint64_t length);
    static void take_back(uint64_t address, uint64_t length);
};
