#include "xz/lzma2.h"

#include "xz/environment.h"

#include <LzmaDec.h>

#include <cstring>
#include <new>

// The SDK defines this for its own LZMA2 layer, but its header does not declare it.
extern "C" void LzmaDec_InitDicAndState(CLzmaDec* lzma, Bool reset_dictionary, Bool reset_state);

struct lzma2_decoder {
    CLzmaDec lzma;
    bool needs_dictionary_reset;
    bool needs_properties;
};

namespace {

// The first byte of a chunk. From `lzma_continued` on, each kind resets what the one before it does
// and more, and the low bits belong to the chunk's decoded size.
enum chunk_control : uint8_t {
    end_of_chunks = 0x00,
    stored_with_new_dictionary = 0x01,
    stored = 0x02,
    lzma_continued = 0x80,
    lzma_with_new_state = 0xa0,
    lzma_with_new_properties = 0xc0,
    lzma_with_new_dictionary = 0xe0,
};
constexpr uint32_t control_size_bits = 0x1f;

// LZMA2 limits lc + lp, and with it the size of the probability model.
constexpr unsigned max_literal_bits = 4;
constexpr unsigned max_position_bits = 4;
constexpr int32_t probability_count = 1846 + (768 << max_literal_bits);

// The byte is (pb * 5 + lp) * 9 + lc.
bool set_properties(CLzmaProps& properties, unsigned byte)
{
    properties.lc = byte % 9;
    properties.lp = byte / 9 % 5;
    properties.pb = byte / 9 / 5;
    return properties.lc + properties.lp <= max_literal_bits && properties.pb <= max_position_bits;
}

bool has_room(const CLzmaDec& lzma, size_t size)
{
    return size <= lzma.dicBufSize - lzma.dicPos;
}

xz_ret copy_stored_chunk(CLzmaDec& lzma, xz_reader& input)
{
    const uint32_t size = input.be16() + 1;
    const auto bytes = input.bytes(size);
    if (input.failed())
        return XZ_DATA_ERROR;
    if (!has_room(lzma, size))
        return XZ_BUF_ERROR;

    // Later matches may reach into these bytes, so they count as if the SDK had decoded them.
    memcpy(lzma.dic + lzma.dicPos, bytes.data(), size);
    lzma.dicPos += size;
    lzma.processedPos += size;
    if (lzma.processedPos >= lzma.prop.dicSize)
        lzma.checkDicSize = lzma.prop.dicSize;
    return XZ_OK;
}

xz_ret decode_lzma_chunk(lzma2_decoder& decoder, uint8_t control, xz_reader& input)
{
    CLzmaDec& lzma = decoder.lzma;
    const uint32_t size = ((control & control_size_bits) << 16 | input.be16()) + 1;
    const uint32_t coded_size = input.be16() + 1;
    if (control >= lzma_with_new_properties)
        decoder.needs_properties = !set_properties(lzma.prop, input.byte());
    const auto coded = input.bytes(coded_size);
    if (input.failed() || decoder.needs_properties)
        return XZ_DATA_ERROR;
    if (!has_room(lzma, size))
        return XZ_BUF_ERROR;

    LzmaDec_InitDicAndState(&lzma, False, control >= lzma_with_new_state ? True : False);
    SizeT consumed = coded_size;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    const SRes result = LzmaDec_DecodeToDic(&lzma, lzma.dicPos + size, coded.data(), &consumed,
                                            LZMA_FINISH_ANY, &status);

    // Input and output must run out together, and LZMA2 has no place for LZMA's end marker.
    const bool sound = result == SZ_OK && consumed == coded_size &&
                       status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK;
    return sound ? XZ_OK : XZ_DATA_ERROR;
}

xz_ret decode_chunk(lzma2_decoder& decoder, uint8_t control, xz_reader& input)
{
    if (control == stored_with_new_dictionary || control >= lzma_with_new_dictionary) {
        LzmaDec_InitDicAndState(&decoder.lzma, True, True);
        decoder.needs_dictionary_reset = false;
        decoder.needs_properties = true;
    }
    if (decoder.needs_dictionary_reset)
        return XZ_DATA_ERROR;
    if (control >= lzma_continued)
        return decode_lzma_chunk(decoder, control, input);
    return control <= stored ? copy_stored_chunk(decoder.lzma, input) : XZ_DATA_ERROR;
}

} // namespace

lzma2_decoder* lzma2_create()
{
    void* memory = xz_allocate(sizeof(lzma2_decoder));
    if (memory == nullptr)
        return nullptr;
    void* probabilities = xz_allocate(probability_count * sizeof(CLzmaProb));
    if (probabilities == nullptr) {
        xz_release(memory);
        return nullptr;
    }
    auto* decoder = new (memory) lzma2_decoder{};
    decoder->lzma.probs = static_cast<CLzmaProb*>(probabilities);
    return decoder;
}

void lzma2_destroy(lzma2_decoder* decoder)
{
    xz_release(decoder->lzma.probs);
    xz_release(decoder);
}

xz_ret lzma2_decode(lzma2_decoder& decoder, uint32_t dictionary_size, xz_reader& input,
                    std::span<uint8_t>& output)
{
    decoder.lzma.prop.dicSize = dictionary_size;
    decoder.lzma.dic = output.data();
    decoder.lzma.dicBufSize = output.size();
    decoder.lzma.dicPos = 0;
    decoder.needs_dictionary_reset = true;

    for (uint8_t control = input.byte(); control != end_of_chunks; control = input.byte()) {
        if (auto result = decode_chunk(decoder, control, input); result != XZ_OK)
            return result;
    }
    output = output.first(decoder.lzma.dicPos);
    return input.failed() ? XZ_DATA_ERROR : XZ_OK;
}
