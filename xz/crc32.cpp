#include "xz/crc32.h"

#include "lib/address.h"
#include "lib/bytes.h"
#include "xz/environment.h"
#include "xz/xz.h"

void xz_crc32_init()
{
    constexpr uint32_t reversed_polynomial = 0xedb88320;

    uint32_t byte = 0;
    for (uint32_t& entry : xz_crc32_table()) {
        entry = byte++;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry >> 1) ^ ((entry & 1) != 0 ? reversed_polynomial : 0);
    }
}

uint32_t xz_crc32(std::span<const uint8_t> bytes, uint32_t crc)
{
    const auto& table = xz_crc32_table();
    const auto step = [&table](uint32_t value) __attribute__((always_inline))
    {
        return table[value & 0xff] ^ (value >> 8);
    };
    const uint8_t* next = bytes.data();
    const uint8_t* const end = next + bytes.size();

    crc = ~crc;
    while (next != end && !is_aligned(next, sizeof(memory_word)))
        crc = step(crc ^ *next++);
    // The whole kernel passes through here, and a word costs little more than half of four bytes.
    for (size_t words = static_cast<size_t>(end - next) / 4; words != 0; --words, next += 4)
        crc = step(step(step(step(crc ^ *reinterpret_cast<const memory_word*>(next)))));
    while (next != end)
        crc = step(crc ^ *next++);
    return ~crc;
}
