// What the decoder's user provides: memory for its state and a place for its CRC-32 table.
#pragma once

#include <array>
#include <cstdint>

// Null if there is no room.
void* xz_allocate(int32_t size);

void xz_release(void* block);

std::array<uint32_t, 256>& xz_crc32_table();
