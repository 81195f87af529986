#include "lib/char_class.h"

constexpr std::array<uint8_t, 256> char_class_table = [] {
    using namespace char_class;

    // A later range overrides an earlier one.
    std::array<uint8_t, 256> table{};
    const auto set = [&table](int first, int last, uint8_t classes) {
        for (int character = first; character <= last; ++character)
            table[character] = classes;
    };
    set(0x00, 0x1f, control);
    set('\t', '\r', control | white_space);
    set(' ', ' ', white_space | space);
    set('!', '~', punctuation);
    set('0', '9', digit);
    set('A', 'Z', upper);
    set('A', 'F', upper | hex_letter);
    set('a', 'z', lower);
    set('a', 'f', lower | hex_letter);
    set(0x7f, 0x7f, control);
    set(0xa0, 0xa0, white_space | space);
    set(0xa1, 0xbf, punctuation);
    set(0xc0, 0xde, upper);
    set(0xdf, 0xff, lower);
    set(0xd7, 0xd7, punctuation); // multiplication sign
    set(0xf7, 0xf7, punctuation); // division sign
    return table;
}();
