// The formatter. It has C's conversions d, i, u, o, x, X, c, s, p and %, with flags, width,
// precision and the lengths hh, h, l (32 bits) and ll (64 bits), and these rules of its own:
//
//  - %p prints at least eight hexadecimal digits and no prefix.
//  - %ls and %lc read UTF-16 and write UTF-8, a lone surrogate as U+FFFD. Width and precision count
//    bytes, and neither the precision nor the end of the buffer splits a character.
//  - Any other conversion ends the output.
//
// Both functions return the length of the complete output, of which they store what fits in front
// of a NUL. The namespace keeps them apart from the C library's.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace lib {

int vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);
int snprintf(char* buffer, size_t size, const char* format, ...);

} // namespace lib
