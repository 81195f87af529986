#pragma once

#include "xz/environment.h"

#include <cstdint>

// Everything position-dependent that decoding touches. The file holds link addresses here, and the
// start-up road adds the load offset to each word: no slot is valid before `run_decompression`.
struct pointer_slot_table {
    const uint8_t* payload_start;
    const uint8_t* payload_end;
    uint32_t* heap_base;
    uint32_t* heap_limit;
    uint32_t* heap_next;
    int32_t* heap_live_count;
    crc32_table* crc32_lut;
    void (*on_error)(const char* message);
};

extern "C" pointer_slot_table pointer_slots;
