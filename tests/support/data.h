// Test data, and liblzma as the judge of what is a sound .xz stream.
#pragma once

#include <lzma.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

bytes to_bytes(const std::string& text);
std::string to_text(const bytes& data);
bytes operator+(bytes left, const bytes& right);

bytes little_endian(uint64_t value, size_t size);
bytes big_endian_word(uint32_t value);
uint32_t word_at(const bytes& data, size_t offset);
void overwrite(bytes& data, size_t offset, const bytes& with);

// "0x" and at least eight digits.
std::string hex(uint64_t value);

uint32_t crc32_of(std::span<const uint8_t> data);

// Both are the same on every run. Noise does not compress; this code does, and has calls in it.
bytes noise(size_t size);
bytes arm_like_code(size_t size);

struct xz_settings {
    std::vector<lzma_vli> filters_before_lzma2{LZMA_FILTER_ARM};
    uint32_t filter_start = 0;
    lzma_check check = LZMA_CHECK_CRC32;
    uint32_t dictionary_size = 1 << 20;
    uint32_t lc = 3, lp = 0, pb = 2;
    uint64_t block_size = 0; // 0 for one block; else the block headers carry their sizes
};

bytes xz_compress(const bytes& data, const xz_settings& settings = {});

// Nothing if liblzma refuses the stream.
std::optional<bytes> liblzma_decode(const bytes& stream, size_t room);
