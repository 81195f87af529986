#include "efi/device_tree.h"

#include "efi/boot_exit.h"
#include "efi/chosen.h"
#include "efi/console.h"
#include "efi/node_writer.h"
#include "lib/address.h"
#include "lib/bytes.h"
#include "lib/tree_check.h"

#include <libfdt.h>

namespace {

constexpr uint32_t tree_buffer_size = 2 * mib;
constexpr int root_node = 0;

// libfdt loads words from this list wherever it lies, and fdt_open_into would take the error of a
// list without an end for its length.
bool has_sound_reservations(const void* tree)
{
    const uint32_t offset = from_big_endian(static_cast<const fdt_header*>(tree)->off_mem_rsvmap);
    return offset % sizeof(fdt64_t) == 0 && fdt_num_mem_rsv(tree) >= 0;
}

bool copy_tree(void* tree, const void* old_tree, uint32_t old_tree_size)
{
    if (fdt_check_header(old_tree) != 0) {
        log_error("Device Tree header not valid!\n");
        return false;
    }
    if (old_tree_size != 0 && old_tree_size < tree_size(old_tree)) {
        log_error("Truncated device tree! foo!\n");
        return false;
    }
    return has_sound_reservations(old_tree) && tree_is_walkable(old_tree) &&
           fdt_open_into(old_tree, tree, tree_buffer_size) == 0;
}

bool create_empty_tree(void* tree)
{
    if (fdt_create_empty_tree(tree, tree_buffer_size) != 0)
        return false;
    node_writer root{tree, fdt_path_offset(tree, "/"), fdt_setprop};
    root.put_u32("#address-cells", 2);
    root.put_u32("#size-cells", 2);
    return true;
}

// Under UEFI the memory map says what is reserved.
void drop_memory_reservations(void* tree)
{
    for (int count = fdt_num_mem_rsv(tree); count > 0; --count)
        fdt_del_mem_rsv(tree, count - 1);
}

bool fill_chosen(void* tree, const char* cmdline, uint64_t initrd_addr, uint64_t initrd_size)
{
    int node = fdt_subnode_offset(tree, root_node, "chosen");
    if (node < 0)
        node = fdt_add_subnode(tree, root_node, "chosen");

    node_writer writer{tree, node, fdt_setprop};
    if (cmdline != nullptr && *cmdline != '\0')
        writer.put_text("bootargs", cmdline);
    if (initrd_size != 0) {
        writer.put_u64(chosen::initrd_start, initrd_addr);
        writer.put_u64(chosen::initrd_end, initrd_addr + initrd_size);
    }
    writer.put_u64(chosen::system_table, address_of(firmware_system_table));

    // Placeholders, which `patch_chosen_memmap` overwrites once the map is final.
    writer.put_u64(chosen::mmap_start, UINT64_MAX);
    writer.put_u32(chosen::mmap_size, UINT32_MAX);
    writer.put_u32(chosen::mmap_desc_size, UINT32_MAX);
    writer.put_u32(chosen::mmap_desc_ver, UINT32_MAX);
    return !writer.failed();
}

bool build_tree(void* tree, const void* old_tree, uint32_t old_tree_size, const char* cmdline,
                uint64_t initrd_addr, uint64_t initrd_size)
{
    if (!(old_tree != nullptr ? copy_tree(tree, old_tree, old_tree_size) : create_empty_tree(tree)))
        return false;
    drop_memory_reservations(tree);
    if (!fill_chosen(tree, cmdline, initrd_addr, initrd_size))
        return false;
    fdt_pack(tree);
    return true;
}

} // namespace

uint32_t tree_size(const void* tree)
{
    return from_big_endian(static_cast<const fdt_header*>(tree)->totalsize);
}

const void* tree_from_config_table(uint32_t& size_out)
{
    const void* tree = find_configuration_table(EFI_DTB_TABLE_GUID);
    if (tree == nullptr)
        return nullptr;
    if (fdt_check_header(tree) != 0) {
        log_error("Invalid header detected on UEFI supplied FDT, ignoring ...\n");
        return nullptr;
    }
    size_out = tree_size(tree);
    return tree;
}

EFI_STATUS finalize_tree_and_exit(EFI_HANDLE image_handle, uint32_t& new_tree_out,
                                  uint64_t initrd_addr, uint64_t initrd_size, const char* cmdline,
                                  const void* old_tree, uint32_t old_tree_size)
{
    // This reading only provides a buffer of the right size for the runtime map.
    memory_map_handle first_map;
    if (auto status = fetch_memory_map(first_map); status != EFI_SUCCESS) {
        log_error("Unable to retrieve UEFI memory map.\n");
        return status;
    }
    log_info("Exiting boot services...\n");

    page_block tree_pages;
    if (tree_pages.allocate_below(tree_buffer_size, any_address) != EFI_SUCCESS) {
        log_error("Unable to allocate memory for new device tree.\n");
        return EFI_LOAD_ERROR;
    }
    new_tree_out = tree_pages.address;
    void* tree = to_pointer(tree_pages.address);
    if (!build_tree(tree, old_tree, old_tree_size, cmdline, initrd_addr, initrd_size)) {
        log_error("Unable to construct new device tree.\n");
        return EFI_LOAD_ERROR;
    }

    runtime_map_context context{{first_map.buffer.get(), first_map.buffer_size}, tree};
    memory_map_handle final_map;
    const EFI_STATUS status =
        leave_boot_services(image_handle, final_map, context, patch_chosen_memmap);
    if (status == EFI_SUCCESS) {
        tree_pages.keep();
        first_map.buffer.keep();
        set_virtual_address_map(final_map, context.runtime_map);
    } else {
        log_error("Exit boot services failed.\n");
    }
    final_map.buffer.keep(); // the kernel's now, or else offered to an exit that may be half done
    return status == EFI_SUCCESS ? EFI_SUCCESS : EFI_LOAD_ERROR;
}
