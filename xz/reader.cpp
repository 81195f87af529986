#include "xz/reader.h"

#include "lib/bytes.h"
#include "xz/crc32.h"

std::span<const uint8_t> xz_reader::bytes(size_t count)
{
    require(count <= rest_.size());
    const auto taken = rest_.first(failed_ ? 0 : count);
    rest_ = rest_.subspan(taken.size());
    return taken;
}

uint8_t xz_reader::byte()
{
    const auto field = bytes(1);
    return failed_ ? 0 : field.front();
}

uint32_t xz_reader::be16()
{
    const uint32_t high = byte();
    return high << 8 | byte();
}

uint32_t xz_reader::le32()
{
    const auto field = bytes(4);
    return failed_ ? 0 : load_le32(field.data());
}

uint64_t xz_reader::number()
{
    constexpr uint8_t more_follows = 0x80;

    uint64_t value = 0;
    for (int shift = 0; shift < 63; shift += 7) {
        const uint8_t next = byte();
        value |= static_cast<uint64_t>(next & ~more_follows) << shift;
        if ((next & more_follows) == 0) {
            require(next != 0 || shift == 0);
            return value;
        }
    }
    failed_ = true;
    return 0;
}

void xz_reader::padding(const uint8_t* start)
{
    while (!failed_ && since(start).size() % 4 != 0)
        require(byte() == 0);
}

void xz_reader::crc32_of(std::span<const uint8_t> covered)
{
    require(le32() == xz_crc32(covered));
}
