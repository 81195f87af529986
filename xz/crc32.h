#pragma once

#include <cstdint>
#include <span>

// The CRC-32 of `bytes`, continued from that of the bytes before them. Needs `xz_crc32_init`.
uint32_t xz_crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
