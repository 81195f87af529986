#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Reads the fields of an .xz stream. A read that the input cannot serve yields zeros or nothing and
// leaves the reader failed for good, so a parser may read several fields and then ask once.
class xz_reader {
public:
    explicit xz_reader(std::span<const uint8_t> input) : rest_{input} {}

    bool failed() const { return failed_; }
    const uint8_t* position() const { return rest_.data(); }
    size_t remaining() const { return rest_.size(); }

    // What has been read since an earlier `position()`.
    std::span<const uint8_t> since(const uint8_t* start) const { return {start, position()}; }

    std::span<const uint8_t> bytes(size_t count);
    uint8_t byte();
    uint32_t be16();
    uint32_t le32();

    // A variable-length integer: up to 63 bits, seven to a byte, in its shortest form.
    uint64_t number();

    // The zero bytes that pad the part which began at `start` to a multiple of four.
    void padding(const uint8_t* start);

    // A CRC-32, which must be that of `covered`.
    void crc32_of(std::span<const uint8_t> covered);

    void require(bool condition)
    {
        if (!condition)
            failed_ = true;
    }

private:
    std::span<const uint8_t> rest_;
    bool failed_ = false;
};
