/*
 * Gives each test a newly reset machine, an empty heap at the start of low memory and a CRC table
 * of zeros.
 */
#pragma once

#include "boot/pointer_slots.h"
#include "image/layout.h"
#include "tests/support/host_machine.h"

#include <gtest/gtest.h>

// The wrapper's heap and CRC table as the start-up road leaves them.
class with_boot_heap : public testing::Test {
protected:
    static constexpr uint32_t heap = low_memory::start;

    with_boot_heap()
    {
        machine = {};
        reset_heap(BOOT_HEAP_SIZE);
        pointer_slots.crc32_lut->fill(0);
    }

    static void reset_heap(uint32_t size)
    {
        // Takes back the full range whatever size was in use, so a test may call this again with
        // another size.
        low_memory::take_back(heap, BOOT_HEAP_SIZE);
        low_memory::hand_out(heap, size);
        *pointer_slots.heap_base = heap;
        *pointer_slots.heap_limit = heap + size;
        *pointer_slots.heap_next = 0;
        *pointer_slots.heap_live_count = 0;
    }

private:
    low_memory memory_;
};
