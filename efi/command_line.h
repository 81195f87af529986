// The kernel's command line, and the options on it that steer the stub itself.
#pragma once

#include "efi/firmware.h"
#include "efi/uefi/loaded_image.h"

#include <string_view>

extern bool initrd_disabled;
extern bool virtual_map_disabled;
extern bool pci_dma_stop_requested;

// Load options as the firmware delivers them: any bytes, with or without a NUL.
std::u16string_view load_options_text(const void* options, UINT32 size);

// The load options up to their first NUL or line feed, in UTF-8. A line of 1024 bytes or more is
// cut between two arguments. `size` receives the buffer's size; null if there is no memory.
pool_buffer<char> command_line_to_utf8(const EFI_LOADED_IMAGE_PROTOCOL& image, int32_t& size);

// Sets the three flags above, `log_threshold` and `display_request`. `cmdline` may be null.
EFI_STATUS apply_command_line_options(const char* cmdline);
