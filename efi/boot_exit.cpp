#include "efi/boot_exit.h"

#include "efi/chosen.h"
#include "efi/command_line.h"
#include "efi/node_writer.h"
#include "efi/pci.h"
#include "lib/address.h"

#include <libfdt.h>

EFI_STATUS leave_boot_services(EFI_HANDLE image_handle, memory_map_handle& map,
                               runtime_map_context& context, exit_callback callback)
{
    if (pci_dma_stop_requested)
        stop_pci_bridge_dma();
    if (auto status = fetch_memory_map(map); status != EFI_SUCCESS)
        return status;

    // Nothing may allocate from here on: it would change the map key.
    if (auto status = callback(map, context); status != EFI_SUCCESS) {
        map.buffer.reset();
        return status;
    }
    if (auto status = boot_services().ExitBootServices(image_handle, map.key);
        status != EFI_INVALID_PARAMETER)
        return status;

    // One of the firmware's own events has changed the map. The first attempt has stopped those.
    if (auto status = map.read(); status != EFI_SUCCESS)
        return status;
    if (auto status = callback(map, context); status != EFI_SUCCESS)
        return status;
    return boot_services().ExitBootServices(image_handle, map.key);
}

EFI_STATUS patch_chosen_memmap(const memory_map_handle& map, runtime_map_context& context)
{
    if (!assign_runtime_virtual_addresses(map, context.runtime_map))
        return EFI_LOAD_ERROR;

    node_writer writer{context.tree, fdt_path_offset(context.tree, "/chosen"), fdt_setprop_inplace};
    writer.put_u64(chosen::mmap_start, address_of(map.buffer.get()));
    writer.put_u32(chosen::mmap_size, map.map_size);
    writer.put_u32(chosen::mmap_desc_size, map.descriptor_size);
    writer.put_u32(chosen::mmap_desc_ver, map.descriptor_version);
    return writer.failed() ? EFI_LOAD_ERROR : EFI_SUCCESS;
}
