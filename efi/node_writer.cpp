/*
 * Encodes values as a device tree stores them, numbers in big-endian order and text with its
 * terminator, and passes them to the setter through `put`, which remembers the first failure.
 */
#include "efi/node_writer.h"

#include "lib/bytes.h"

#include <cstring>

void node_writer::put(const char* name, const void* value, int length)
{
    if (!failed_)
        failed_ = set_(tree_, node_, name, value, length) != 0;
}

void node_writer::put_text(const char* name, const char* text)
{
    // The terminating zero is part of the property, so "okay" has length 5.
    put(name, text, static_cast<int>(strlen(text) + 1));
}

void node_writer::put_u32(const char* name, uint32_t value)
{
    const uint32_t cell = to_big_endian(value);
    put(name, &cell, sizeof(cell));
}

void node_writer::put_u64(const char* name, uint64_t value)
{
    const uint64_t cells = to_big_endian(value);
    put(name, &cells, sizeof(cells));
}
