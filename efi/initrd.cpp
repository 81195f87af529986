/*
 * Fetches the initrd from a Load File 2 provider that is found by a fixed device path. The
 * provider is called twice, first without a buffer to learn the size and then with pages of that
 * size. The pages stay in a local block until the load has succeeded, so an early return gives
 * them back.
 */
#include "efi/initrd.h"

#include "efi/console.h"
#include "efi/uefi/file.h"
#include "lib/address.h"

namespace {

constexpr struct {
    // The length is stored as two bytes, low byte first. This node takes 4 bytes of header and 16
    // of GUID, so 20, and the end node 4 more.
    VENDOR_DEVICE_PATH vendor{{MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP, {sizeof(vendor), 0}},
                              ZORVO_EFI_INITRD_MEDIA_GUID};
    EFI_DEVICE_PATH_PROTOCOL end{
        END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {sizeof(end), 0}};
} initrd_media_device_path;
static_assert(sizeof(initrd_media_device_path) == 24);

// Moves `path` past the nodes that lead to the provider.
EFI_STATUS find_provider(const EFI_DEVICE_PATH_PROTOCOL*& path, EFI_LOAD_FILE2_PROTOCOL*& provider)
{
    EFI_HANDLE handle;
    const EFI_STATUS status =
        boot_services().LocateDevicePath(&EFI_LOAD_FILE2_PROTOCOL_GUID, &path, &handle);
    return status == EFI_SUCCESS ? handle_protocol(handle, provider) : status;
}

} // namespace

EFI_STATUS load_initrd_from_media_device_path(page_block& initrd, uint32_t limit)
{
    const EFI_DEVICE_PATH_PROTOCOL* path = &initrd_media_device_path.vendor.Header;
    EFI_LOAD_FILE2_PROTOCOL* provider;
    if (auto status = find_provider(path, provider); status != EFI_SUCCESS)
        return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;

    UINTN size = 0;
    // Without a buffer, the only good answer is EFI_BUFFER_TOO_SMALL, with `size` filled in. Even
    // a success counts as an error here.
    if (provider->LoadFile(provider, path, false, &size, nullptr) != EFI_BUFFER_TOO_SMALL)
        return EFI_LOAD_ERROR;
    page_block pages;
    if (auto status = pages.allocate_below(size, limit); status != EFI_SUCCESS)
        return status;
    if (provider->LoadFile(provider, path, false, &size, to_pointer(pages.address)) != EFI_SUCCESS)
        return EFI_LOAD_ERROR;

    // The caller's empty block goes to `pages`, whose destructor then has nothing to release.
    initrd.swap(pages);
    initrd.size = size;
    log_info("Loaded initrd from ZORVO_EFI_INITRD_MEDIA_GUID device path\n");
    return EFI_SUCCESS;
}
