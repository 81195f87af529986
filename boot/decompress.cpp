#include "boot/decompress.h"

#include "boot/halt.h"
#include "boot/heap.h"
#include "boot/pointer_slots.h"
#include "lib/address.h"
#include "xz/environment.h"
#include "xz/xz.h"

void* xz_allocate(int32_t size)
{
    return boot_heap_alloc(size);
}

void xz_release(void* block)
{
    boot_heap_free(block);
}

crc32_table& xz_crc32_table()
{
    return *pointer_slots.crc32_lut;
}

namespace {

xz_ret decode(xz_buf buffers)
{
    xz_crc32_init();
    xz_dec* decoder = xz_dec_init(XZ_SINGLE, 0);
    if (decoder == nullptr)
        return XZ_MEM_ERROR;
    const xz_ret result = xz_dec_run(decoder, &buffers);
    xz_dec_end(decoder);
    return result;
}

const char* describe_failure(xz_ret result)
{
    switch (result) {
    case XZ_MEM_ERROR:
        return "XZ decompressor ran out of memory";
    case XZ_FORMAT_ERROR:
        return "Input is not in the XZ format (wrong magic bytes)";
    case XZ_OPTIONS_ERROR:
        return "Input was encoded with settings that are not supported by this XZ decoder";
    case XZ_DATA_ERROR:
    case XZ_BUF_ERROR:
        return "XZ-compressed data is corrupt";
    default:
        return "Bug in the XZ decompressor";
    }
}

} // namespace

int unpack_payload_xz(std::span<const uint8_t> in, uint8_t* out,
                      void (*on_error)(const char* message))
{
    const xz_ret result =
        decode({.in = in.data(), .in_size = in.size(), .out = out, .out_size = UINT32_MAX});
    if (result == XZ_STREAM_END)
        return 0;
    on_error(describe_failure(result));
    return -1;
}

void run_decompression(uint32_t output, uint32_t heap_start, uint32_t heap_end)
{
    *pointer_slots.heap_base = heap_start;
    *pointer_slots.heap_limit = heap_end;

    boot_puts("Uncompressing Zorvo...");
    const std::span payload{pointer_slots.payload_start, pointer_slots.payload_end};
    if (unpack_payload_xz(payload, to_pointer<uint8_t>(output), pointer_slots.on_error) != 0)
        halt_with_message("decompressor returned an error");
    boot_puts(" done, booting the kernel.\n");
}
