/*
 * Builds byte strings for tests, from fixed-width numbers to pseudo-random fillers, and packs and
 * unpacks them with liblzma. The number helpers shift values instead of copying memory, so the
 * host's byte order does not matter. A word read or an overwrite past the end throws through at(),
 * and so does a failed encoding, while a refused decoding is an ordinary result.
 */
#include "tests/support/data.h"

#include <array>
#include <cinttypes>
#include <random>
#include <stdexcept>

bytes to_bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string to_text(const bytes& data)
{
    return {data.begin(), data.end()};
}

bytes operator+(bytes left, const bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

bytes little_endian(uint64_t value, size_t size)
{
    bytes data;
    for (; data.size() < size; value >>= 8)
        data.push_back(static_cast<uint8_t>(value));
    return data;
}

bytes big_endian_word(uint32_t value)
{
    // After the swap the high byte is written first: 0x12345678 gives 12 34 56 78.
    return little_endian(__builtin_bswap32(value), 4);
}

uint32_t word_at(const bytes& data, size_t offset)
{
    uint32_t word = 0;
    // The byte at the highest offset goes in first and ends up on top, so 78 56 34 12 reads as
    // 0x12345678.
    for (size_t i = 4; i-- != 0;)
        word = word << 8 | data.at(offset + i);
    return word;
}

void overwrite(bytes& data, size_t offset, const bytes& with)
{
    for (const uint8_t byte : with)
        data.at(offset++) = byte;
}

std::string hex(uint64_t value)
{
    std::array<char, 20> text{};
    snprintf(text.data(), text.size(), "0x%08" PRIx64, value);
    return text.data();
}

uint32_t crc32_of(std::span<const uint8_t> data)
{
    return lzma_crc32(data.data(), data.size(), 0);
}

bytes noise(size_t size)
{
    std::mt19937 random{static_cast<uint32_t>(size)};
    bytes data(size);
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>(random());
    return data;
}

bytes arm_like_code(size_t size)
{
    std::mt19937 random{1};
    bytes code;
    while (code.size() < size) {
        // A call holds its distance in words, here one of 16 targets less the call's own position:
        // at byte 8, a call to word 4096 is 0xeb000ffe. The ARM filter makes distances absolute,
        // so that calls to one target look alike.
        const uint32_t call = 0xeb000000 | ((random() % 16 * 4096 - code.size() / 4) & 0xffffff);
        const uint32_t other = 0xe5900000 | random() % 8 << 12 | random() % 4 * 4;
        code = std::move(code) + little_endian(random() % 4 == 0 ? call : other, 4);
    }
    code.resize(size);
    return code;
}

bytes xz_compress(const bytes& data, const xz_settings& settings)
{
    // All filters before LZMA2 share these options, so only branch filters fit in that list.
    lzma_options_bcj branch_options{settings.filter_start};
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 1);
    options.dict_size = settings.dictionary_size;
    options.lc = settings.lc;
    options.lp = settings.lp;
    options.pb = settings.pb;

    std::vector<lzma_filter> filters;
    for (const lzma_vli id : settings.filters_before_lzma2)
        filters.push_back({id, &branch_options});
    filters.push_back({LZMA_FILTER_LZMA2, &options});
    filters.push_back({LZMA_VLI_UNKNOWN, nullptr});

    lzma_mt in_blocks{};
    in_blocks.threads = 1;
    in_blocks.block_size = settings.block_size;
    in_blocks.filters = filters.data();
    in_blocks.check = settings.check;

    lzma_stream encoder = LZMA_STREAM_INIT;
    lzma_ret result = settings.block_size != 0
                          ? lzma_stream_encoder_mt(&encoder, &in_blocks)
                          : lzma_stream_encoder(&encoder, filters.data(), settings.check);
    // If the output outgrows this room, liblzma stops making progress and returns an error, which
    // ends the loop below. A failed set-up skips the loop. Both end in the throw.
    bytes stream(2 * data.size() + 4096);
    encoder.next_in = data.data();
    encoder.avail_in = data.size();
    encoder.next_out = stream.data();
    encoder.avail_out = stream.size();
    while (result == LZMA_OK)
        result = lzma_code(&encoder, LZMA_FINISH);
    stream.resize(encoder.total_out);
    lzma_end(&encoder);
    if (result != LZMA_STREAM_END)
        throw std::runtime_error{"liblzma cannot encode this"};
    return stream;
}

std::optional<bytes> liblzma_decode(const bytes& stream, size_t room)
{
    uint64_t memory_limit = UINT64_MAX;
    size_t in_pos = 0;
    size_t out_pos = 0;
    bytes data(room);
    // Too little room for the data counts as a refusal. Bytes after the stream do not, since
    // in_pos is not looked at.
    if (lzma_stream_buffer_decode(&memory_limit, 0, nullptr, stream.data(), &in_pos, stream.size(),
                                  data.data(), &out_pos, data.size()) != LZMA_OK)
        return std::nullopt;
    data.resize(out_pos);
    return data;
}
