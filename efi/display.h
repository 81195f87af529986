// The table that describes the frame buffer to the kernel.
#pragma once

#include "efi/firmware.h"
#include "efi/kernel_tables.h"

// Removes the table and frees its record. Does nothing for null.
void destroy_display_info_table(display_info_record* record);

using display_info_table = owned<display_info_record, destroy_display_info_table>;

// An installed record of zeros, or null.
display_info_table create_display_info_table();

// Picks a device among the `handles_size` bytes of handles that carry `protocol`, the console's if
// possible, applies `display_request` to it and fills the record. A request that cannot be met is
// no failure; having no device with a frame buffer is.
EFI_STATUS configure_display(display_info_record& record, const EFI_GUID& protocol,
                             UINTN handles_size);
