// The classes of the characters of ISO 8859-1.
#pragma once

#include <array>
#include <cstdint>

namespace char_class {
inline constexpr uint8_t upper = 0x01;
inline constexpr uint8_t lower = 0x02;
inline constexpr uint8_t digit = 0x04;
inline constexpr uint8_t control = 0x08;
inline constexpr uint8_t punctuation = 0x10;
inline constexpr uint8_t white_space = 0x20;
inline constexpr uint8_t hex_letter = 0x40;
inline constexpr uint8_t space = 0x80; // the blank and the no-break space
} // namespace char_class

extern const std::array<uint8_t, 256> char_class_table;

inline bool is_in_class(char character, uint8_t any_of)
{
    return (char_class_table[static_cast<uint8_t>(character)] & any_of) != 0;
}

inline bool is_white_space(char character)
{
    return is_in_class(character, char_class::white_space);
}

inline bool is_digit(char character)
{
    return is_in_class(character, char_class::digit);
}

inline bool is_hex_digit(char character)
{
    return is_in_class(character, char_class::digit | char_class::hex_letter);
}
