// The arithmetic of UTF-8 and UTF-16.
#pragma once

#include <cstdint>

inline constexpr char32_t replacement_character = 0xfffd;
inline constexpr char32_t last_code_point = 0x10ffff;

// From here on UTF-16 needs a pair of surrogates, which carry ten bits each.
inline constexpr char32_t first_paired_code_point = 0x10000;
inline constexpr char32_t first_high_surrogate = 0xd800;
inline constexpr char32_t first_low_surrogate = 0xdc00;
inline constexpr uint32_t surrogate_range = 0x400;

constexpr bool is_high_surrogate(char32_t unit)
{
    return unit - first_high_surrogate < surrogate_range;
}

constexpr bool is_low_surrogate(char32_t unit)
{
    return unit - first_low_surrogate < surrogate_range;
}

constexpr bool is_surrogate(char32_t unit)
{
    return is_high_surrogate(unit) || is_low_surrogate(unit);
}

constexpr char32_t join_surrogates(char16_t high, char16_t low)
{
    return first_paired_code_point + (high - first_high_surrogate) * surrogate_range +
           (low - first_low_surrogate);
}

constexpr char16_t high_surrogate_of(char32_t code_point)
{
    return static_cast<char16_t>(first_high_surrogate +
                                 (code_point - first_paired_code_point) / surrogate_range);
}

constexpr char16_t low_surrogate_of(char32_t code_point)
{
    return static_cast<char16_t>(first_low_surrogate + code_point % surrogate_range);
}

constexpr uint32_t utf8_length(char32_t code_point)
{
    if (code_point < 0x80)
        return 1;
    if (code_point < 0x800)
        return 2;
    return code_point < first_paired_code_point ? 3 : 4;
}
