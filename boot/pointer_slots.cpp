#include "boot/pointer_slots.h"

#include "boot/halt.h"
#include "image/payload.h"

namespace {

uint32_t heap_base;
uint32_t heap_limit; // exclusive
uint32_t heap_next;  // 0 until the first allocation
int32_t heap_live_count;
crc32_table crc32_lut;

} // namespace

[[gnu::section(".pointer_slots")]] constinit pointer_slot_table pointer_slots{
    .payload_start = payload_start,
    .payload_end = payload_end,
    .heap_base = &heap_base,
    .heap_limit = &heap_limit,
    .heap_next = &heap_next,
    .heap_live_count = &heap_live_count,
    .crc32_lut = &crc32_lut,
    .on_error = halt_with_message,
};
