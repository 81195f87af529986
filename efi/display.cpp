#include "efi/display.h"

#include "efi/display_mode.h"

namespace {

EFI_GRAPHICS_OUTPUT_PROTOCOL* choose_device(const handle_list& handles, const EFI_GUID& protocol)
{
    EFI_GRAPHICS_OUTPUT_PROTOCOL* first_usable = nullptr;
    for (EFI_HANDLE handle : handles) {
        EFI_GRAPHICS_OUTPUT_PROTOCOL* device;
        if (handle_protocol(handle, device, protocol) != EFI_SUCCESS ||
            !is_usable(*device->Mode->Info))
            continue;
        if (void* mark; handle_protocol(handle, mark, console_out_device_guid) == EFI_SUCCESS)
            return device;
        if (first_usable == nullptr)
            first_usable = device;
    }
    return first_usable;
}

EFI_PIXEL_BITMASK masks_of(const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& mode)
{
    if (mode.PixelFormat == PixelBitMask)
        return mode.PixelInformation;
    if (mode.PixelFormat == PixelRedGreenBlueReserved8BitPerColor)
        return {0x0000ff, 0x00ff00, 0xff0000, 0xff000000};
    return {0xff0000, 0x00ff00, 0x0000ff, 0xff000000};
}

void describe_frame_buffer(display_info_record& record,
                           const EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE& current)
{
    const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& mode = *current.Info;
    record.display_kind = display_kind_uefi;
    record.one_0x32 = 1;
    record.width = static_cast<uint16_t>(mode.HorizontalResolution);
    record.height = static_cast<uint16_t>(mode.VerticalResolution);

    const EFI_PIXEL_BITMASK masks = masks_of(mode);
    mask_shift_and_width(masks.RedMask, record.red_shift, record.red_width);
    mask_shift_and_width(masks.GreenMask, record.green_shift, record.green_width);
    mask_shift_and_width(masks.BlueMask, record.blue_shift, record.blue_width);
    mask_shift_and_width(masks.ReservedMask, record.reserved_shift, record.reserved_width);
    record.depth = static_cast<uint16_t>(record.red_width + record.green_width + record.blue_width +
                                         record.reserved_width);
    record.line_length = static_cast<uint16_t>(mode.PixelsPerScanLine * record.depth / 8);

    record.framebuffer_base = static_cast<uint32_t>(current.FrameBufferBase);
    record.framebuffer_base_high = static_cast<uint32_t>(current.FrameBufferBase >> 32);
    record.framebuffer_size = uint32_t{record.line_length} * record.height;
    record.framebuffer_flags =
        framebuffer_flag_always |
        (record.framebuffer_base_high != 0 ? framebuffer_flag_above_4_gib : 0);
}

} // namespace

display_info_table create_display_info_table()
{
    pool_buffer<display_info_record> buffer;
    if (buffer.allocate(sizeof(display_info_record), EfiRuntimeServicesData) != EFI_SUCCESS)
        return nullptr;
    display_info_record* record = buffer.get();
    *record = {};
    if (install_configuration_table(display_info_table_guid, buffer) != EFI_SUCCESS)
        return nullptr;
    return display_info_table{record};
}

void destroy_display_info_table(display_info_record* record)
{
    if (record != nullptr)
        withdraw_configuration_table(display_info_table_guid, record);
}

EFI_STATUS configure_display(display_info_record& record, const EFI_GUID& protocol,
                             UINTN handles_size)
{
    handle_list handles;
    if (auto status = handles.allocate(handles_size); status != EFI_SUCCESS)
        return status;
    if (auto status = handles.locate(protocol); status != EFI_SUCCESS)
        return status;
    EFI_GRAPHICS_OUTPUT_PROTOCOL* device = choose_device(handles, protocol);
    if (device == nullptr)
        return EFI_NOT_FOUND;

    apply_display_request(*device);
    describe_frame_buffer(record, *device->Mode);
    return EFI_SUCCESS;
}
