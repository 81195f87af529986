#include "lib/numbers.h"

#include "lib/char_class.h"

#include <algorithm>
#include <cstring>

namespace {

// For a comparison with an ASCII letter: no other character becomes one.
char to_lower(char character)
{
    return static_cast<char>(character | ('a' - 'A'));
}

bool has_hex_prefix(const char* text)
{
    return text[0] == '0' && to_lower(text[1]) == 'x';
}

unsigned base_of(const char* text)
{
    if (text[0] != '0')
        return 10;
    return has_hex_prefix(text) && is_hex_digit(text[2]) ? 16 : 8;
}

} // namespace

uint64_t string_to_u64(const char* text, const char** end, unsigned base)
{
    if (base == 0)
        base = base_of(text);
    if (base == 16 && has_hex_prefix(text))
        text += 2;

    uint64_t value = 0;
    for (; is_hex_digit(*text); ++text) {
        const unsigned digit = is_digit(*text) ? *text - '0' : to_lower(*text) - 'a' + 10;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    if (end != nullptr)
        *end = text;
    return value;
}

int32_t string_to_s32(const char* text, const char** end, unsigned base)
{
    if (*text == '-')
        return static_cast<int32_t>(-string_to_u64(text + 1, end, base));
    return static_cast<int32_t>(string_to_u64(text, end, base));
}

uint64_t parse_size_with_suffix(const char* text, const char** end)
{
    static constexpr char suffixes[] = "kmgtpe";

    uint64_t size = string_to_u64(text, &text, 0);
    if (const char* suffix = strchr(suffixes, to_lower(*text)); suffix != nullptr) {
        size <<= 10 * (suffix - suffixes + 1);
        ++text;
    }
    if (end != nullptr)
        *end = text;
    return size;
}

int_option take_int_option(const char*& cursor, int32_t* value)
{
    if (cursor == nullptr || *cursor == '\0')
        return int_option::none;

    const char* const digits = *cursor == '-' ? cursor + 1 : cursor;
    const int32_t number = string_to_s32(cursor, &cursor, 0);
    if (value != nullptr)
        *value = number;

    if (cursor == digits)
        return int_option::none;
    if (*cursor == ',') {
        ++cursor;
        return int_option::before_comma;
    }
    return *cursor == '-' ? int_option::before_dash : int_option::last;
}

const char* take_int_list_option(const char* text, uint32_t count, int32_t* values)
{
    const bool stores = count != 0;
    const int64_t capacity = stores ? count - 1 : INT32_MAX;
    int64_t taken = 0;

    for (bool goes_on = true; goes_on && taken < capacity;) {
        const char* cursor = text;
        int32_t first = 0;
        const int_option found = take_int_option(cursor, &first);
        if (found == int_option::none)
            break;

        int32_t last = first;
        goes_on = found == int_option::before_comma;
        if (found == int_option::before_dash) {
            last = string_to_s32(cursor + 1, &cursor, 0);
            if (last < first)
                break;
            goes_on = *cursor == ',';
            if (goes_on)
                ++cursor;
        }

        const int64_t length = std::min(int64_t{last} - first + 1, capacity - taken);
        for (int64_t i = 0; stores && i < length; ++i)
            values[1 + taken + i] = static_cast<int32_t>(first + i);
        taken += length;
        text = cursor;
    }
    values[0] = static_cast<int32_t>(taken);
    return text;
}
