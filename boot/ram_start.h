// Where RAM starts, according to the boot loader's device tree. This runs before the image has its
// final place, its pointer slots or its bss, and writes nothing but the stack.
#pragma once

#include <cstdint>

// The guess if a memory region holds it, else the lowest region's start rounded up to 2 MiB.
// `fdt` may point at anything: without a usable tree the guess stands.
extern "C" uint32_t choose_ram_start_from_dtb(uint32_t guess, const void* fdt);

// The first cell of a property of the root node, or 1 if there is none.
uint32_t read_root_cell_count(const void* fdt, const char* name);
