#include "xz/crc32.h"

#include "lib/address.h"
#include "lib/bytes.h"
#include "xz/environment.h"
#include "xz/xz.h"

namespace {

// Takes in the low byte of `crc`, which the caller has mixed with the data.
[[gnu::always_inline]] inline uint32_t step(const crc32_table& table, uint32_t crc)
{
    return table[crc & 0xff] ^ (crc >> 8);
}

} // namespace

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
    const crc32_table& table = xz_crc32_table();
    const uint8_t* next = bytes.data();
    const uint8_t* const end = next + bytes.size();

    crc = ~crc;
    while (next != end && !is_aligned(next, sizeof(memory_word)))
        crc = step(table, crc ^ *next++);
    // The whole kernel passes through here, and a word costs little more than half of four bytes.
    for (size_t words = static_cast<size_t>(end - next) / 4; words != 0; --words, next += 4) {
        crc ^= *reinterpret_cast<const memory_word*>(next);
        crc = step(table, step(table, step(table, step(table, crc))));
    }
    while (next != end)
        crc = step(table, crc ^ *next++);
    return ~crc;
}
