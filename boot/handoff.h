#pragma once

#include <cstdint>

// Decodes the kernel to `kernel_address`, a multiple of 0x8000, and enters it with the given device
// tree. Boot services must have been left. The image does not move on this road: the caller keeps
// the kernel's memory, and the 16 KiB below it, clear of the image, its heap and the tree.
extern "C" [[noreturn]] void uefi_handoff(uint32_t kernel_address, uint32_t tree_address,
                                          uint32_t tree_size);
