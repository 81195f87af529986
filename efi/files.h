// Files that the load options name, from the volume that the image came from.
#pragma once

#include "efi/memory.h"
#include "efi/uefi/loaded_image.h"

#include <string_view>

// Loads the file named behind each occurrence of `option`, such as "dtb=", back to back into one
// block: below the soft limit if there is room, else below the hard one. `files` comes empty, and
// stays so if nothing is named or if a failure is returned, which has printed its message.
EFI_STATUS load_files_from_option(const EFI_LOADED_IMAGE_PROTOCOL& image,
                                  std::u16string_view option, uint32_t soft_limit,
                                  uint32_t hard_limit, page_block& files);
