// What the decoder's user provides: memory for its state and a place for its CRC-32 table.
#pragma once

#include <array>
#include <cstdint>

// Null if there is no room.
void* xz_allocate(int32_t size);

void xz_release(void* block);

using crc32_table = std::array<uint32_t, 256>;
crc32_table& xz_crc32_table();
