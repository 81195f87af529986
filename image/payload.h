// The compressed kernel that the image carries.
#pragma once

#include <cstdint>

// One XZ stream and, in the last four bytes, the size that it decodes to.
extern "C" const uint8_t payload_start[], payload_end[];

// The memory that the kernel takes from its first byte on: its decoded size plus its bss.
uint64_t kernel_footprint();
