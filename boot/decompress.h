#pragma once

#include <cstdint>
#include <span>

// Decodes the image's payload to `output`, with the decoder's state between the two heap bounds.
// Needs the pointer slots fixed up and bss cleared. Returns only on success.
extern "C" void run_decompression(uint32_t output, uint32_t heap_start, uint32_t heap_end);

// Decodes the XZ stream at the start of `in`; the caller guarantees the room at `out`. Returns 0,
// or -1 after one call of `on_error`. Either way the heap is empty again.
int unpack_payload_xz(std::span<const uint8_t> in, uint8_t* out,
                      void (*on_error)(const char* message));
