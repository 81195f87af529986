// Graphics modes, and the choice among them.
#pragma once

#include "efi/uefi/graphics.h"

// Whether the mode has a frame buffer that the kernel can write to.
inline bool is_usable(const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& mode)
{
    return mode.PixelFormat <= PixelBitMask;
}

// The position of the lowest set bit, and the number of bits from there to the highest.
void mask_shift_and_width(uint32_t mask, uint8_t& shift, uint8_t& width);

uint32_t mode_bits_per_pixel(EFI_GRAPHICS_PIXEL_FORMAT format, const EFI_PIXEL_BITMASK& masks);

// Sets the mode that `display_request` asks for, or says why not and keeps the current one.
void apply_display_request(EFI_GRAPHICS_OUTPUT_PROTOCOL& device);
