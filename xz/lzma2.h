// LZMA2: a sequence of chunks, each stored or LZMA-coded, on top of the LZMA SDK's decoder.
#pragma once

#include "xz/reader.h"
#include "xz/xz.h"

#include <cstdint>
#include <span>

struct lzma2_decoder;

// Null, with nothing left allocated, if there is no memory.
lzma2_decoder* lzma2_create();

void lzma2_destroy(lzma2_decoder* decoder);

// Decodes the chunks of one block. `output` comes as the room available; with the result XZ_OK it
// is cut to the bytes produced.
xz_ret lzma2_decode(lzma2_decoder& decoder, uint32_t dictionary_size, xz_reader& input,
                    std::span<uint8_t>& output);
