/*
 * Holds this XZ decoder against liblzma, which encodes the test data and gives a second verdict on
 * doubtful streams. decode() takes a stream through init, run and end and reports the result, the
 * output and the bytes consumed. Some tests damage encoded streams; where a CRC would hide the
 * damage from the code behind it, they compute that CRC anew. Others use stream_around() to build
 * a tiny stream by hand, with headers and chunks that an encoder would not choose.
 */
#include "tests/support/boot_heap.h"
#include "tests/support/data.h"
#include "xz/xz.h"

#include <random>

namespace {

constexpr size_t stream_header_size = 12;
constexpr size_t footer_size = 12;

// As xz_dec_run() moves the positions only on XZ_STREAM_END, data is empty and consumed is 0 after
// a failure.
struct decoded {
    xz_ret result;
    bytes data;
    size_t consumed;
};

class Xz : public with_boot_heap {
protected:
    static decoded decode(const bytes& stream, size_t room)
    {
        bytes data(room);
        xz_buf buffers{stream.data(), 0, stream.size(), data.data(), 0, room};
        xz_crc32_init();
        xz_dec* decoder = xz_dec_init(XZ_SINGLE, 0);
        const xz_ret result = xz_dec_run(decoder, &buffers);
        // The heap is reclaimed only with its last block, so without this the next decoder would
        // find less room.
        xz_dec_end(decoder);
        data.resize(buffers.out_pos);
        return {result, data, buffers.in_pos};
    }

    // Where liblzma can do more, this decoder may say that it lacks it.
    static void expect_verdict_of_liblzma(const bytes& stream, size_t room)
    {
        const decoded own = decode(stream, room);
        const auto judged = liblzma_decode(stream, room);
        if (own.result == XZ_STREAM_END) {
            EXPECT_TRUE(judged == own.data);
        } else if (own.result != XZ_OPTIONS_ERROR) {
            EXPECT_FALSE(judged) << "refused with " << own.result;
        }
    }
};

bytes with_crc(const bytes& data)
{
    return data + little_endian(crc32_of(data), 4);
}

bytes padded(bytes data)
{
    data.resize((data.size() + 3) / 4 * 4);
    return data;
}

// A stream of one small block without a check, from the block header's fields and the chunks.
bytes stream_around(const bytes& fields, const bytes& chunks, uint8_t decoded_size)
{
    bytes header = padded(bytes{0} + fields);
    // The decoder takes (byte + 1) * 4 as the size with the CRC, which is not yet appended here.
    // Four bytes of fields are padded to 8, the byte becomes 2, and the finished header has 12.
    header[0] = header.size() / 4;
    const bytes block = with_crc(header) + chunks;
    // Numbers below 128 take one byte, so the block must stay shorter than that. These four bytes
    // need no padding; with the CRC the index has 8, which the footer states as 8 / 4 - 1 = 1.
    const bytes index = with_crc({0, 1, static_cast<uint8_t>(block.size()), decoded_size});
    const bytes footer{1, 0, 0, 0, 0, 0};
    return bytes{0xfd, '7', 'z', 'X', 'Z', 0} + with_crc({0, 0}) + padded(block) + index +
           little_endian(crc32_of(footer), 4) + footer + bytes{'Y', 'Z'};
}

TEST_F(Xz, DecodesWhatLiblzmaEncodesAndReadsNothingBehindIt)
{
    const bytes mixed = noise(70'000) + arm_like_code(150'001) + noise(140'000) + noise(70'000);
    // A block size of 2001 puts later blocks off word boundaries, while the filter still counts
    // from the start of its block. In the last-word case the call ends exactly with the data, so a
    // filter that stops one word early is noticed.
    const struct {
        const char* name;
        bytes data;
        xz_settings settings;
    } cases[] = {
        {"nothing", {}, {}},
        {"one byte", {0xeb}, {}},
        {"a call in the last word", arm_like_code(100) + bytes{1, 0, 0, 0xeb}, {}},
        {"stored and coded chunks", mixed, {}},
        {"chunks of the largest size", bytes(5'000'000, 7), {}},
        {"no filter, no check", mixed, {.filters_before_lzma2 = {}, .check = LZMA_CHECK_NONE}},
        {"a start offset", mixed, {.filter_start = 0x8000}},
        {"the smallest dictionary", mixed, {.dictionary_size = 4096}},
        {"the largest model", mixed, {.lc = 2, .lp = 2, .pb = 4}},
        {"blocks at odd addresses", mixed, {.block_size = 2001}},
    };
    for (const auto& [name, data, settings] : cases) {
        const bytes stream = xz_compress(data, settings);
        // The room is exact and four more bytes follow the stream, so the consumed size shows
        // whether the decoder read on.
        const decoded own = decode(stream + bytes{1, 2, 3, 4}, data.size());
        EXPECT_EQ(own.result, XZ_STREAM_END) << name;
        EXPECT_TRUE(own.data == data) << name;
        EXPECT_EQ(own.consumed, stream.size()) << name;
    }
}

TEST_F(Xz, NeverTakesACutOrAFlippedBitForOtherData)
{
    const bytes data = arm_like_code(500) + noise(100);
    const bytes stream = xz_compress(data, {.block_size = 250});
    for (size_t i = 0; i < stream.size(); ++i) {
        const bytes start{stream.data(), stream.data() + i};
        // This holds for a cut inside the magic too, since read_stream_header() does not take a
        // missing byte for a wrong one.
        EXPECT_EQ(decode(start, 4096).result, XZ_DATA_ERROR) << "cut at " << i;
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(testing::Message{} << "bit " << bit << " of byte " << i);
            bytes damaged = stream;
            damaged[i] ^= 1 << bit;
            const decoded own = decode(damaged, 4096);
            EXPECT_TRUE(own.result != XZ_STREAM_END || own.data == data);
            expect_verdict_of_liblzma(damaged, 4096);
        }
    }
}

// No check of the data, and the other checks mended: the damage reaches the parsers behind them.
TEST_F(Xz, AgreesWithLiblzmaOnDamageThatNoChecksumShows)
{
    const bytes stream =
        xz_compress(arm_like_code(300), {.check = LZMA_CHECK_NONE, .block_size = 4096});
    const size_t footer = stream.size() - footer_size;
    const size_t index = footer - (word_at(stream, footer + 4) + size_t{1}) * 4;
    // The size byte counts words without the CRC, so times four it is the offset of that CRC
    // within the header.
    const size_t block_crc = stream_header_size + stream[stream_header_size] * size_t{4};

    std::mt19937 random{1};
    for (int round = 0; round < 20'000 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        bytes damaged = stream;
        // Half of the time the new value is 0 to 3, because small numbers more often pass for
        // valid fields and lead deeper into the parsers.
        damaged[random() % damaged.size()] = random() % 2 == 0 ? random() : random() % 4;
        const auto mend = [&damaged](size_t start, size_t end, size_t place) {
            overwrite(damaged, place, little_endian(crc32_of({&damaged[start], end - start}), 4));
        };
        // The places are those of the intact stream: the stream flags, the block header, the index
        // and the footer fields, whose CRC stands in front of them.
        mend(6, 8, 8);
        mend(stream_header_size, block_crc, block_crc);
        mend(index, footer - 4, footer - 4);
        mend(footer + 4, footer + 10, footer);
        expect_verdict_of_liblzma(damaged, 4096);
    }
}

TEST_F(Xz, KeepsTheRulesOfBlockHeadersAndChunks)
{
    const bytes lzma2{0x00, 0x21, 1, 0};
    const bytes first_stored{1, 0, 0, 'a'};
    const bytes stored{2, 0, 0, 'b'};
    const bytes end{0};
    // Sizes are stored less one: 0, 0 stands for one byte of output and 0, 5 for six bytes of
    // input, not counting the properties.
    const auto coded = [](uint8_t control, const bytes& properties) {
        return bytes{control, 0, 0, 0, 5} + properties + bytes(6); // one literal zero
    };
    // The first chunk must reset the dictionary, with control 1 or 0xe0, and the first coded chunk
    // needs properties. These are (pb * 5 + lp) * 9 + lc: 0x5d gives pb 2, lp 0 and lc 3, 13 gives
    // lp 1 and lc 4, and 225 gives pb 5. In "both sizes", 9 is the 4 + 4 + 1 bytes of chunks and 2
    // their output. The overlong 0x82, 0 is the number 2 in one byte more than it needs.
    const struct {
        const char* name;
        bytes fields;
        bytes chunks;
        xz_ret result;
    } cases[] = {
        {"two stored", lzma2, first_stored + stored, XZ_STREAM_END},
        {"coded after stored", lzma2, first_stored + coded(0xc0, {0x5d}), XZ_STREAM_END},
        {"new state", lzma2, coded(0xe0, {0x5d}) + coded(0xa0, {}), XZ_STREAM_END},
        {"new dictionary", lzma2, first_stored + coded(0xe0, {0}), XZ_STREAM_END},
        {"no first reset", lzma2, stored + stored, XZ_DATA_ERROR},
        {"coded without first reset", lzma2, coded(0xc0, {0x5d}) + stored, XZ_DATA_ERROR},
        {"no properties after a reset", lzma2, first_stored + coded(0xa0, {}), XZ_DATA_ERROR},
        {"lc + lp above 4", lzma2, first_stored + coded(0xc0, {9 + 4}), XZ_DATA_ERROR},
        {"pb above 4", lzma2, first_stored + coded(0xc0, {225}), XZ_DATA_ERROR},
        {"unknown control", lzma2, first_stored + bytes{3, 0, 0, 'b'}, XZ_DATA_ERROR},
        {"both sizes", {0xc0, 9, 2, 0x21, 1, 0}, first_stored + stored, XZ_STREAM_END},
        {"overlong number", {0x80, 0x82, 0, 0x21, 1, 0}, first_stored + stored, XZ_DATA_ERROR},
        {"3 GiB dictionary", {0x00, 0x21, 1, 39}, first_stored + stored, XZ_STREAM_END},
        {"4 GiB dictionary", {0x00, 0x21, 1, 40}, first_stored + stored, XZ_OPTIONS_ERROR},
        {"reserved flag", {0x04, 0x21, 1, 0}, first_stored + stored, XZ_OPTIONS_ERROR},
        {"unknown field", {0x00, 0x21, 1, 0, 1}, first_stored + stored, XZ_OPTIONS_ERROR},
        {"ARM filter alone", {0x00, 0x07, 0}, first_stored + stored, XZ_OPTIONS_ERROR},
    };
    for (const auto& [name, fields, chunks, result] : cases) {
        SCOPED_TRACE(name);
        const bytes stream = stream_around(fields, chunks + end, 2);
        EXPECT_EQ(decode(stream, 2).result, result);
        expect_verdict_of_liblzma(stream, 2);
    }
}

TEST_F(Xz, RefusesAMatchFromBeyondTheDictionary)
{
    constexpr size_t dictionary_code = stream_header_size + 4;
    for (const size_t distance : {5000, 70'000}) { // the second reaches into a stored chunk
        const bytes data = noise(distance) + noise(distance);
        bytes stream = xz_compress(data, {.filters_before_lzma2 = {}});
        // Code 0 declares 4096 bytes, less than both distances, while the matches in the chunks
        // still reach further back. The CRC is mended so that the refusal comes from the match and
        // not from the header.
        stream[dictionary_code] = 0;
        overwrite(stream, stream_header_size + 8,
                  little_endian(crc32_of({&stream[stream_header_size], 8}), 4));
        EXPECT_EQ(decode(stream, data.size()).result, XZ_DATA_ERROR) << distance;
        EXPECT_FALSE(liblzma_decode(stream, data.size()));
    }
}

TEST_F(Xz, StaysInsideItsOutputBuffer)
{
    for (const bytes& data : {noise(1000), arm_like_code(1000)})
        EXPECT_EQ(decode(xz_compress(data), data.size() - 1).result, XZ_BUF_ERROR);
}

} // namespace
