// The UEFI road, from the firmware's call to the hand-over. The stub runs before any pointer has
// been fixed up, so none of its initialised data may hold one.

#include "efi/stub_main.h"

#include "boot/handoff.h"
#include "boot/stack_guard.h"
#include "efi/command_line.h"
#include "efi/console.h"
#include "efi/cpu_state.h"
#include "efi/device_tree.h"
#include "efi/display.h"
#include "efi/files.h"
#include "efi/initrd.h"
#include "efi/kernel_region.h"
#include "efi/kernel_tables.h"
#include "efi/random_seed.h"
#include "efi/runtime_map.h"
#include "efi/secure_boot.h"
#include "efi/tpm_log.h"
#include "efi/uefi/graphics.h"
#include "lib/address.h"

#include <algorithm>
#include <cstring>

using namespace std::string_view_literals;

namespace {

display_info_table set_up_display()
{
    UINTN size;
    if (handle_list::probe(EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, size) != EFI_BUFFER_TOO_SMALL)
        return nullptr;
    display_info_table table = create_display_info_table();
    if (table && configure_display(*table, EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, size) != EFI_SUCCESS)
        table.reset();
    return table;
}

// Nobody has signed these files, so they are loaded only where Secure Boot is known to be off.
EFI_STATUS load_tree_files(const EFI_LOADED_IMAGE_PROTOCOL& image, const char* cmdline,
                           page_block& files)
{
    if (query_secure_boot() == secure_boot_state::disabled)
        return load_files_from_option(image, u"dtb="sv, any_address, any_address, files);
    if (strstr(cmdline, "dtb=") != nullptr)
        log_error("Ignoring DTB from command line.\n");
    return EFI_SUCCESS;
}

// Null if the kernel's tree has to be made from nothing.
const void* choose_source_tree(const page_block& files, uint32_t& size)
{
    if (files.address != 0) {
        log_info("Using DTB from command line\n");
        size = files.size;
        return to_pointer(files.address);
    }
    const void* tree = tree_from_config_table(size);
    if (tree != nullptr)
        log_info("Using DTB from configuration table\n");
    else
        log_info("Generating empty DTB\n");
    return tree;
}

// The initrd has to lie in the memory that the kernel maps from the start.
uint32_t initrd_limit(uint32_t image_addr)
{
    constexpr uint32_t reach = 512 * mib;
    const uint32_t base = align_down(image_addr, 4 * mib);
    return base + std::min(reach, any_address - base);
}

void read_runtime_properties()
{
    const auto* properties =
        find_configuration_table<EFI_PROPERTIES_TABLE>(EFI_PROPERTIES_TABLE_GUID);
    keep_runtime_layout = properties != nullptr &&
                          (properties->MemoryProtectionAttribute &
                           EFI_PROPERTIES_RUNTIME_MEMORY_PROTECTION_NON_EXECUTABLE_PE_DATA) != 0;

    const auto* runtime =
        find_configuration_table<EFI_RT_PROPERTIES_TABLE>(EFI_RT_PROPERTIES_TABLE_GUID);
    if (runtime != nullptr &&
        (runtime->RuntimeServicesSupported & EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP) == 0)
        virtual_map_disabled = true;
}

void publish_memreserve_table()
{
    pool_buffer<memreserve_record> record;
    if (record.allocate() != EFI_SUCCESS) {
        log_error("Failed to allocate memreserve entry!\n");
        return;
    }
    *record = {};
    if (install_configuration_table(memreserve_table_guid, record) != EFI_SUCCESS)
        log_error("Failed to install memreserve config table!\n");
}

} // namespace

EFI_STATUS stub_main(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table)
{
    firmware_system_table = system_table;
    if (system_table->Hdr.Signature != EFI_SYSTEM_TABLE_SIGNATURE)
        return EFI_INVALID_PARAMETER;
    point_at_stack_guard();

    if (auto status = check_cpu_and_publish_cpu_state(); status != EFI_SUCCESS)
        return status;

    EFI_LOADED_IMAGE_PROTOCOL* loaded_image;
    if (auto status = handle_protocol(image_handle, loaded_image); status != EFI_SUCCESS) {
        log_error("Failed to get loaded image protocol\n");
        return status;
    }

    int32_t cmdline_size;
    const pool_buffer<char> cmdline = command_line_to_utf8(*loaded_image, cmdline_size);
    if (!cmdline) {
        log_error("getting command line via LOADED_IMAGE_PROTOCOL\n");
        return EFI_OUT_OF_RESOURCES;
    }
    if (auto status = apply_command_line_options(cmdline.get()); status != EFI_SUCCESS) {
        log_error("Failed to parse options\n");
        return status;
    }
    log_info("Booting Zorvo Kernel...\n");

    const display_info_table display_info = set_up_display();

    uint32_t image_addr;
    page_block reservation;
    if (auto status = reserve_kernel_region(image_addr, reservation); status != EFI_SUCCESS) {
        log_error("Failed to relocate kernel\n");
        return status;
    }

    preserve_tpm_event_log();

    page_block tree_files;
    if (auto status = load_tree_files(*loaded_image, cmdline.get(), tree_files);
        status != EFI_SUCCESS) {
        log_error("Failed to load device tree!\n");
        return status;
    }
    uint32_t fdt_size = 0;
    const void* fdt = choose_source_tree(tree_files, fdt_size);

    page_block initrd;
    if (!initrd_disabled &&
        load_initrd_from_media_device_path(initrd, initrd_limit(image_addr)) != EFI_SUCCESS)
        log_error("Failed to load initrd!\n");

    publish_rng_seed();
    read_runtime_properties();
    publish_memreserve_table();

    uint32_t new_fdt_addr;
    if (auto status = finalize_tree_and_exit(image_handle, new_fdt_addr, initrd.address,
                                             initrd.size, cmdline.get(), fdt, fdt_size);
        status != EFI_SUCCESS) {
        log_error("Failed to update FDT and exit boot services\n");
        return status;
    }

    // This scope never ends, so all that it holds stays allocated for the kernel.
    record_exit_cpu_state();
    uefi_handoff(image_addr, new_fdt_addr, tree_size(to_pointer(new_fdt_addr)));
}
