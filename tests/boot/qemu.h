// Boots in QEMU, and what the demo kernel reports of them.
#pragma once

#include "tests/support/built_image.h"

#include <gmock/gmock.h>

// The console's text and the kernel's report. Fails the test unless QEMU exits with success in
// time.
std::string run_qemu(const std::string& arguments);

// The argument that puts a file into the machine's memory, with a blank in front.
std::string load_at(uint32_t address, const std::string& file);

// The rest of the first line that holds "NAME: "; empty if there is none.
std::string value_of(const std::string& report, const std::string& name);

struct kernel_entry {
    uint32_t address;
    uint32_t machine_type;
    std::optional<uint32_t> tree; // nothing: any address at which there is a tree
    bool in_hyp_mode;
};

// That the kernel ran at its address, intact and under the entry convention.
void expect_entry(const std::string& report, const built_image& image, const kernel_entry& entry);

// For a parameterised test whose parameters have a `name`.
inline constexpr auto by_name = [](const auto& test) { return std::string{test.param.name}; };
