#include "efi/display_options.h"

#include "efi/uefi/graphics.h"
#include "lib/arguments.h"
#include "lib/char_class.h"
#include "lib/numbers.h"

display_request_record display_request{};

namespace {

uint32_t take_number(const char*& text, unsigned base)
{
    return static_cast<uint32_t>(string_to_u64(text, &text, base));
}

void parse_mode_number(const char* text)
{
    const uint32_t mode = take_number(text, 0);
    if (!is_item_end(text))
        return;
    display_request.kind = display_request_kind::mode_number;
    display_request.mode_or_width = mode;
}

void parse_resolution(const char* text)
{
    const uint32_t width = take_number(text, 10);
    if (!take_prefix(text, "x") || !is_digit(*text))
        return;
    const uint32_t height = take_number(text, 10);

    int32_t pixel_format = any_pixel_format;
    uint8_t depth = any_depth;
    if (take_prefix(text, "-rgb"))
        pixel_format = PixelRedGreenBlueReserved8BitPerColor;
    else if (take_prefix(text, "-bgr"))
        pixel_format = PixelBlueGreenRedReserved8BitPerColor;
    else if (text[0] == '-' && is_digit(text[1]))
        depth = static_cast<uint8_t>(take_number(++text, 10));

    if (is_item_end(text))
        display_request = {display_request_kind::resolution, width, height, pixel_format, depth};
}

} // namespace

void parse_framebuffer_options(const char* items)
{
    for (; *items != '\0'; items = next_item(items)) {
        if (take_prefix(items, "mode="))
            parse_mode_number(items);
        else if (is_digit(*items))
            parse_resolution(items);
        else if (is_item(items, "auto"))
            display_request.kind = display_request_kind::largest_area;
        else if (is_item(items, "list"))
            display_request.kind = display_request_kind::list;
    }
}
