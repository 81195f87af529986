// Numbers in text. Nothing here skips white space or reports an error: a number that is too large
// wraps, a missing one reads as 0, and `end`, if given, receives the first position not taken.
#pragma once

#include <cstdint>

// Base 0 means 16 after "0x", 8 after any other leading zero, and else 10.
uint64_t string_to_u64(const char* text, const char** end, unsigned base);

// The same with an optional '-'.
int32_t string_to_s32(const char* text, const char** end, unsigned base);

// A number in base 0, times 2^10 to 2^60 for a suffix K, M, G, T, P or E in either case.
uint64_t parse_size_with_suffix(const char* text, const char** end);

enum class int_option {
    none,
    last,
    before_comma, // the cursor is behind the comma
    before_dash,  // the cursor is on the dash
};

// Reads a signed number in base 0 at `cursor`, which may be null, into `value`, which may be too.
int_option take_int_option(const char*& cursor, int32_t* value);

// Reads a list like "1,3-5,9" into `values[1]` to `values[count - 1]`, as far as it fits, and puts
// the number of values stored into `values[0]`. With a count of 0 it only counts. Returns the
// position behind the last number or range taken and its comma.
const char* take_int_list_option(const char* text, uint32_t count, int32_t* values);
