#pragma once

#include "efi/memory.h"

// A boot manager offers the initrd through Load File 2 on a vendor media path with this GUID.
inline constexpr EFI_GUID ZORVO_EFI_INITRD_MEDIA_GUID =
    make_guid("5568E427-68FC-4F3D-AC74-CA555231CC68");

// Loads that initrd at or below `limit`. `initrd` comes empty, and stays so after a failure and if
// none is offered, which is no failure.
EFI_STATUS load_initrd_from_media_device_path(page_block& initrd, uint32_t limit);
