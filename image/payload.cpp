#include "image/payload.h"

#include "lib/bytes.h"

extern "C" const uint8_t payload_size_word[];
extern "C" const uint32_t kernel_bss_size_word;

uint64_t kernel_footprint()
{
    return uint64_t{load_le32(payload_size_word)} + kernel_bss_size_word;
}
