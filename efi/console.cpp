#include "efi/console.h"

#include "efi/firmware.h"
#include "lib/format.h"
#include "lib/unicode.h"

#include <array>
#include <bit>

int32_t log_threshold = default_log_threshold;

namespace {

constexpr char level_marker = '\001';
constexpr char continuation = 'c';

// A valid UTF-8 sequence, or else one byte.
char32_t take_character(const char*& text)
{
    const auto first = static_cast<uint8_t>(*text++);
    const auto length = static_cast<uint32_t>(std::countl_one(first));
    if (length < 2 || length > 4)
        return first;

    char32_t code_point = first & 0x7f >> length;
    for (uint32_t i = 0; i < length - 1; ++i) {
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xc0) != 0x80)
            return first;
        code_point = code_point << 6 | (next & 0x3f);
    }
    if (code_point > last_code_point || is_surrogate(code_point) ||
        utf8_length(code_point) != length)
        return first;
    text += length - 1;
    return code_point;
}

} // namespace

void console_write_utf16(const char16_t* text)
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = firmware_system_table->ConOut;
    console->OutputString(console, text);
}

void console_write_utf8(const char* text)
{
    constexpr size_t chunk_length = 126;

    std::array<char16_t, 130> units;
    size_t pending = 0;
    while (*text != '\0') {
        const char32_t character = take_character(text);
        if (character == '\n')
            units[pending++] = '\r';
        if (character < first_paired_code_point) {
            units[pending++] = static_cast<char16_t>(character);
        } else {
            units[pending++] = high_surrogate_of(character);
            units[pending++] = low_surrogate_of(character);
        }

        if (pending >= chunk_length || *text == '\0') {
            units[pending] = 0;
            console_write_utf16(units.data());
            pending = 0;
        }
    }
}

int log_message(const char* format, ...)
{
    const char mark = format[0] == level_marker ? format[1] : '\0';
    const bool has_level = mark >= '0' && mark <= '7';
    if (has_level ? mark - '0' >= log_threshold : log_threshold < 0)
        return 0;
    if (has_level)
        console_write_utf8("EFI stub: ");
    if (has_level || mark == continuation)
        format += 2;

    std::array<char, 256> text;
    va_list arguments;
    va_start(arguments, format);
    const int length = lib::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);

    console_write_utf8(text.data());
    if (static_cast<size_t>(length) < text.size())
        return length;
    console_write_utf8("[Message truncated]\n");
    return -1;
}
