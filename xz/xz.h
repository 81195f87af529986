// A decoder for one .xz stream in one call: LZMA2, alone or behind the ARM branch filter, with no
// check or with CRC-32. The output buffer serves as the dictionary, so the decoder's state is about
// 28 KiB whatever the stream.
#pragma once

#include <cstddef>
#include <cstdint>

enum xz_mode { XZ_SINGLE };

enum xz_ret {
    XZ_OK, // between the decoder's layers: so far, so good
    XZ_STREAM_END,
    XZ_UNSUPPORTED_CHECK, // not returned: such a stream gives XZ_OPTIONS_ERROR
    XZ_MEM_ERROR,
    XZ_MEMLIMIT_ERROR, // not returned: no dictionary is allocated
    XZ_FORMAT_ERROR,   // not an .xz stream
    XZ_OPTIONS_ERROR,  // a stream that needs something this decoder lacks
    XZ_DATA_ERROR,     // damaged or cut short
    XZ_BUF_ERROR,      // the output does not fit
};

struct xz_buf {
    const uint8_t* in = nullptr;
    size_t in_pos = 0;
    size_t in_size = 0;
    uint8_t* out = nullptr;
    size_t out_pos = 0;
    size_t out_size = 0;
};

struct xz_dec;

// Fills the CRC-32 table. Call it before anything else.
void xz_crc32_init();

// A new decoder, or null with nothing left allocated. `dict_max` has no bearing on single calls.
xz_dec* xz_dec_init(xz_mode mode, uint32_t dict_max);

// Decodes the stream at `in_pos` and reads nothing behind it. The two positions advance only with
// the result XZ_STREAM_END; after any other the output buffer holds nothing of use.
xz_ret xz_dec_run(xz_dec* decoder, xz_buf* buffers);

void xz_dec_end(xz_dec* decoder);
