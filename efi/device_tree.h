// The device tree that the kernel receives.
#pragma once

#include "efi/uefi/base.h"

// The firmware's own tree, if it has one with a sound header; only then is `size_out` written.
const void* tree_from_config_table(uint32_t& size_out);

// Builds the kernel's tree from `old_tree`, or from nothing if that is null, and leaves boot
// services. `cmdline` may be null; a size of 0 means no initrd, or an old tree of unknown size.
// After a failure the new tree's pages have been given back.
EFI_STATUS finalize_tree_and_exit(EFI_HANDLE image_handle, uint32_t& new_tree_out,
                                  uint64_t initrd_addr, uint64_t initrd_size, const char* cmdline,
                                  const void* old_tree, uint32_t old_tree_size);

// The total size in the tree's header.
uint32_t tree_size(const void* tree);
