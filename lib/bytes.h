// Numbers in memory. The older processors cannot load a word from an address that is not aligned.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little);

// An aligned word through which bytes of any type may be read and written.
using memory_word [[gnu::may_alias]] = uint32_t;

// From any address.
constexpr uint32_t load_le16(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8;
}

constexpr uint32_t load_le32(const uint8_t* bytes)
{
    return load_le16(bytes) | load_le16(bytes + 2) << 16;
}

constexpr uint32_t to_big_endian(uint32_t value)
{
    return __builtin_bswap32(value);
}

constexpr uint64_t to_big_endian(uint64_t value)
{
    return __builtin_bswap64(value);
}

constexpr uint32_t from_big_endian(uint32_t value)
{
    return to_big_endian(value);
}
