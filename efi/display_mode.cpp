#include "efi/display_mode.h"

#include "efi/console.h"
#include "efi/display_options.h"
#include "efi/firmware.h"
#include "efi/keyboard.h"

#include <bit>

namespace {

using graphics_device = EFI_GRAPHICS_OUTPUT_PROTOCOL;
using mode_info = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;
using queried_mode = owned<mode_info, free_pool>;

constexpr uint32_t list_pause_microseconds = 10'000'000;

uint32_t depth_of(const mode_info& mode)
{
    return mode_bits_per_pixel(mode.PixelFormat, mode.PixelInformation);
}

// Null if the device cannot tell.
queried_mode query_mode(graphics_device& device, uint32_t number)
{
    UINTN size;
    mode_info* info;
    const bool known = device.QueryMode(&device, number, &size, &info) == EFI_SUCCESS;
    return queried_mode{known ? info : nullptr};
}

// A usable mode other than the current one.
queried_mode query_alternative(graphics_device& device, uint32_t number)
{
    if (number == device.Mode->Mode)
        return nullptr;
    auto mode = query_mode(device, number);
    if (mode && !is_usable(*mode))
        mode.reset();
    return mode;
}

uint32_t choose_by_number(graphics_device& device, uint32_t number)
{
    if (number == device.Mode->Mode)
        return number;

    if (number >= device.Mode->MaxMode)
        log_error("Requested mode is invalid\n");
    else if (const auto mode = query_mode(device, number); !mode)
        log_error("Couldn't get mode information\n");
    else if (!is_usable(*mode))
        log_error("Invalid PixelFormat\n");
    else
        return number;
    return device.Mode->Mode;
}

bool has_requested_resolution(const mode_info& mode)
{
    const auto& wanted = display_request;
    return mode.HorizontalResolution == wanted.mode_or_width &&
           mode.VerticalResolution == wanted.height &&
           (wanted.pixel_format == any_pixel_format || wanted.pixel_format == mode.PixelFormat) &&
           (wanted.depth == any_depth || wanted.depth == depth_of(mode));
}

uint32_t choose_by_resolution(graphics_device& device)
{
    if (has_requested_resolution(*device.Mode->Info))
        return device.Mode->Mode;

    for (uint32_t number = 0; number < device.Mode->MaxMode; ++number) {
        if (const auto mode = query_alternative(device, number);
            mode && has_requested_resolution(*mode))
            return number;
    }
    log_error("Couldn't find requested mode\n");
    return device.Mode->Mode;
}

// By area, and among equal areas by depth.
uint64_t rank_of(const mode_info& mode)
{
    const uint32_t area = mode.HorizontalResolution * mode.VerticalResolution;
    return uint64_t{area} << 32 | depth_of(mode);
}

uint32_t choose_largest(graphics_device& device)
{
    uint32_t best = device.Mode->Mode;
    uint64_t best_rank = rank_of(*device.Mode->Info);
    for (uint32_t number = 0; number < device.Mode->MaxMode; ++number) {
        if (const auto mode = query_alternative(device, number);
            mode && rank_of(*mode) > best_rank) {
            best = number;
            best_rank = rank_of(*mode);
        }
    }
    return best;
}

const char* label_of(EFI_GRAPHICS_PIXEL_FORMAT format)
{
    switch (format) {
    case PixelRedGreenBlueReserved8BitPerColor:
        return "rgb";
    case PixelBlueGreenRedReserved8BitPerColor:
        return "bgr";
    case PixelBitMask:
        return ""; // its depth stands in for a label
    case PixelBltOnly:
        return "blt";
    default:
        return "xxx";
    }
}

void list_modes(graphics_device& device)
{
    log_message("Available graphics modes are 0-%u\n", device.Mode->MaxMode - 1);
    console_write_utf8("  * = current mode\n  - = unusable mode\n");
    for (uint32_t number = 0; number < device.Mode->MaxMode; ++number) {
        const auto mode = query_mode(device, number);
        if (!mode)
            continue;
        log_message("Mode %3u %c%c: Resolution %ux%u-%s%.0hhu\n", number,
                    number == device.Mode->Mode ? '*' : ' ', is_usable(*mode) ? ' ' : '-',
                    mode->HorizontalResolution, mode->VerticalResolution,
                    label_of(mode->PixelFormat),
                    mode->PixelFormat == PixelBitMask ? depth_of(*mode) : 0);
    }
}

void pause_for_reader()
{
    console_write_utf8("\nPress any key to continue (or wait 10 seconds)\n");
    EFI_INPUT_KEY key;
    const EFI_STATUS status = read_key_with_timeout(list_pause_microseconds, key);
    if (status != EFI_SUCCESS && status != EFI_TIMEOUT) {
        log_error("Unable to read key, continuing in 10 seconds\n");
        boot_services().Stall(list_pause_microseconds);
    }
}

uint32_t choose_mode(graphics_device& device)
{
    switch (display_request.kind) {
    case display_request_kind::mode_number:
        return choose_by_number(device, display_request.mode_or_width);
    case display_request_kind::resolution:
        return choose_by_resolution(device);
    case display_request_kind::largest_area:
        return choose_largest(device);
    case display_request_kind::list:
        list_modes(device);
        pause_for_reader();
        break;
    case display_request_kind::none:
        break;
    }
    return device.Mode->Mode;
}

} // namespace

void mask_shift_and_width(uint32_t mask, uint8_t& shift, uint8_t& width)
{
    shift = static_cast<uint8_t>(mask != 0 ? std::countr_zero(mask) : 0);
    width = static_cast<uint8_t>(std::bit_width(mask >> shift));
}

uint32_t mode_bits_per_pixel(EFI_GRAPHICS_PIXEL_FORMAT format, const EFI_PIXEL_BITMASK& masks)
{
    if (format != PixelBitMask)
        return 32;
    uint8_t shift, width;
    mask_shift_and_width(masks.RedMask | masks.GreenMask | masks.BlueMask | masks.ReservedMask,
                         shift, width);
    return width;
}

void apply_display_request(EFI_GRAPHICS_OUTPUT_PROTOCOL& device)
{
    const uint32_t chosen = choose_mode(device);
    if (chosen != device.Mode->Mode && device.SetMode(&device, chosen) != EFI_SUCCESS)
        log_error("Failed to set requested mode\n");
}
