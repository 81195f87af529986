// The graphics mode that "video=efifb:" asks for.
#pragma once

#include <cstdint>

enum class display_request_kind : uint32_t { none, mode_number, resolution, largest_area, list };

inline constexpr int32_t any_pixel_format = -1;
inline constexpr uint8_t any_depth = 0;

struct display_request_record {
    display_request_kind kind;
    uint32_t mode_or_width;
    uint32_t height;
    int32_t pixel_format; // an EFI_GRAPHICS_PIXEL_FORMAT
    uint8_t depth;
};

extern display_request_record display_request;

// Reads a list of "mode=N", "WxH", "WxH-rgb", "WxH-bgr", "WxH-DEPTH", "auto" and "list" into
// `display_request`. The last of these decides; any other item is skipped.
void parse_framebuffer_options(const char* items);
