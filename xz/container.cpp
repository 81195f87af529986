// The .xz container: a header, any number of blocks, an index of those blocks, and a footer.

#include "xz/arm_filter.h"
#include "xz/crc32.h"
#include "xz/environment.h"
#include "xz/lzma2.h"
#include "xz/reader.h"
#include "xz/xz.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

namespace {

constexpr std::array<uint8_t, 6> header_magic{0xfd, '7', 'z', 'X', 'Z', 0x00};
constexpr uint32_t footer_magic = 'Y' << 8 | 'Z';
// A block starts with its size byte, which is not 0 in a valid header, so this value tells the
// index from a further block.
constexpr uint8_t index_indicator = 0x00;
constexpr size_t crc32_size = 4;

// Stream flags, read as one big-endian number: all but the kind of check is reserved.
constexpr uint32_t check_none = 0x0000;
constexpr uint32_t check_crc32 = 0x0001;

// Block flags.
constexpr uint8_t extra_filters_mask = 0x03;
constexpr uint8_t reserved_block_flags = 0x3c;
constexpr uint8_t has_compressed_size = 0x40;
constexpr uint8_t has_uncompressed_size = 0x80;

constexpr uint64_t arm_filter_id = 0x07;
constexpr uint64_t lzma2_filter_id = 0x21;
constexpr uint8_t max_dictionary_code = 39; // 3 GiB

struct block_header {
    std::optional<uint64_t> compressed_size;
    std::optional<uint64_t> uncompressed_size;
    // Empty means that there is no filter, whereas 0 is a filter whose addresses start at 0.
    std::optional<uint32_t> arm_filter_start;
    uint32_t dictionary_size = 0;
};

// Stands for a list of block sizes of any length: the blocks and the index must give the same one.
struct block_list_digest {
    uint32_t count = 0;
    uint32_t crc = 0;

    void add(uint64_t unpadded_size, uint64_t uncompressed_size)
    {
        const std::array sizes{unpadded_size, uncompressed_size};
        // Hashes the numbers in the machine's own byte order, which is enough because both digests
        // are made here and only compared with each other. Passing crc on makes the order of the
        // blocks count too.
        crc = xz_crc32({reinterpret_cast<const uint8_t*>(sizes.data()), sizeof(sizes)}, crc);
        ++count;
    }
};

// The two filter parsers return whether this decoder can do what the entry asks for.
bool parse_arm_filter(xz_reader& fields, block_header& header)
{
    if (fields.number() != arm_filter_id)
        return false;
    const uint64_t properties_size = fields.number();
    // Only a size of 4 is followed by an offset. Any other size but 0 is refused below, so its
    // bytes need not be read.
    const uint32_t start = properties_size == 4 ? fields.le32() : 0;
    header.arm_filter_start = start;
    return (properties_size == 0 || properties_size == 4) && start % 4 == 0;
}

bool parse_lzma2_filter(xz_reader& fields, block_header& header)
{
    if (fields.number() != lzma2_filter_id || fields.number() != 1)
        return false;
    const uint8_t code = fields.byte();
    if (code > max_dictionary_code)
        return false;
    // Code 0 gives 2 << 11 = 4096, code 1 gives 3 << 11 = 6144 and code 39 gives 3 << 30. Code 40
    // would need 2 << 31, which does not fit in 32 bits, so the limit above must come first.
    header.dictionary_size = (2U + code % 2) << (code / 2 + 11);
    return true;
}

bool parse_block_fields(xz_reader& fields, block_header& header)
{
    const uint8_t flags = fields.byte();
    const int extra_filters = flags & extra_filters_mask;
    if ((flags & reserved_block_flags) != 0 || extra_filters > 1)
        return false;
    if ((flags & has_compressed_size) != 0)
        header.compressed_size = fields.number();
    if ((flags & has_uncompressed_size) != 0)
        header.uncompressed_size = fields.number();
    if (extra_filters == 1 && !parse_arm_filter(fields, header))
        return false;
    if (!parse_lzma2_filter(fields, header))
        return false;

    // Anything but padding would be a field of a later version of the format.
    return std::ranges::all_of(fields.bytes(fields.remaining()),
                               [](uint8_t byte) { return byte == 0; });
}

xz_ret read_block_header(xz_reader& input, block_header& header)
{
    const uint8_t* start = input.position();
    // The byte must not be 0, which decode_stream() sees to: size would be 4 and the subtraction
    // below would wrap. A byte of 2 gives 12, of which 12 - 1 - 4 = 7 bytes are fields.
    const size_t size = (input.byte() + size_t{1}) * 4;
    xz_reader fields{input.bytes(size - 1 - crc32_size)};
    // Comes before the fields are parsed, so that damage is reported as bad data and not as an
    // unsupported option.
    input.crc32_of(input.since(start));
    if (input.failed())
        return XZ_DATA_ERROR;

    const bool supported = parse_block_fields(fields, header);
    // Fields that run out are bad data, whatever the parser concluded from them.
    if (fields.failed())
        return XZ_DATA_ERROR;
    return supported ? XZ_OK : XZ_OPTIONS_ERROR;
}

} // namespace

struct xz_dec {
    // Owned by the decoder: made in xz_dec_init() and destroyed in xz_dec_end().
    lzma2_decoder* lzma2;
    uint32_t stream_flags = 0;
    block_list_digest blocks{};

    // Moves `room` past the output.
    xz_ret decode_stream(xz_reader& input, std::span<uint8_t>& room);

private:
    xz_ret read_stream_header(xz_reader& input);
    xz_ret decode_block(xz_reader& input, std::span<uint8_t>& room);
    void check_index(xz_reader& input) const;
    void check_footer(xz_reader& input, size_t index_size) const;
};

xz_ret xz_dec::read_stream_header(xz_reader& input)
{
    for (const uint8_t expected : header_magic) {
        // A missing byte is no mismatch; the check after the loop turns it into XZ_DATA_ERROR.
        if (input.byte() != expected && !input.failed())
            return XZ_FORMAT_ERROR;
    }
    const uint8_t* flags = input.position();
    stream_flags = input.be16();
    input.crc32_of(input.since(flags));
    if (input.failed())
        return XZ_DATA_ERROR;
    return stream_flags == check_none || stream_flags == check_crc32 ? XZ_OK : XZ_OPTIONS_ERROR;
}

xz_ret xz_dec::decode_block(xz_reader& input, std::span<uint8_t>& room)
{
    const uint8_t* start = input.position();
    block_header header;
    if (auto result = read_block_header(input, header); result != XZ_OK)
        return result;

    const uint8_t* chunks = input.position();
    // Goes in as the room that is left and comes back as the part that was written.
    std::span<uint8_t> output = room;
    if (auto result = lzma2_decode(*lzma2, header.dictionary_size, input, output); result != XZ_OK)
        return result;
    room = room.subspan(output.size());

    // Only now: until the block's end the output was the dictionary, which holds filtered bytes.
    if (header.arm_filter_start)
        undo_arm_filter(output, *header.arm_filter_start);

    // The reader remembers a failed requirement, so the steps go on and the verdict is read once
    // at the end.
    input.require(!header.compressed_size || header.compressed_size == input.since(chunks).size());
    input.require(!header.uncompressed_size || header.uncompressed_size == output.size());
    // Taken before the padding, because the index lists a block without it but with its check. A
    // block of 29 bytes with a CRC32 is listed as 33, though it takes 32 + 4 = 36 in the stream.
    size_t unpadded_size = input.since(start).size();
    input.padding(start);
    if (stream_flags == check_crc32) {
        // This CRC covers the plain data, so the filter must have been undone by now.
        input.crc32_of(output);
        unpadded_size += crc32_size;
    }
    blocks.add(unpadded_size, output.size());
    return input.failed() ? XZ_DATA_ERROR : XZ_OK;
}

void xz_dec::check_index(xz_reader& input) const
{
    const uint8_t* start = input.position();
    input.require(input.byte() == index_indicator);
    input.require(input.number() == blocks.count);

    block_list_digest listed;
    // Bounded by the blocks that were decoded and not by the number in the input, so a false count
    // cannot prolong the loop.
    while (listed.count < blocks.count) {
        // Read in a statement of its own, because C++ leaves open in which order the arguments of
        // a call are evaluated.
        const uint64_t unpadded_size = input.number();
        listed.add(unpadded_size, input.number());
    }
    input.require(listed.crc == blocks.crc);
    // The CRC covers the padding, so the padding has to be read first.
    input.padding(start);
    input.crc32_of(input.since(start));
}

void xz_dec::check_footer(xz_reader& input, size_t index_size) const
{
    // Stands in front of the bytes it covers, so it is kept until they have been read.
    const uint32_t crc = input.le32();
    const uint8_t* fields = input.position();
    input.require(input.le32() == index_size / 4 - 1);
    input.require(input.be16() == stream_flags);
    input.require(crc == xz_crc32(input.since(fields)));
    input.require(input.be16() == footer_magic);
}

xz_ret xz_dec::decode_stream(xz_reader& input, std::span<uint8_t>& room)
{
    if (auto result = read_stream_header(input); result != XZ_OK)
        return result;

    // The index lists the blocks of this stream only, so nothing may remain from an earlier run of
    // the same decoder.
    blocks = {};
    while (input.remaining() != 0 && *input.position() != index_indicator) {
        if (auto result = decode_block(input, room); result != XZ_OK)
            return result;
    }

    const uint8_t* index = input.position();
    check_index(input);
    check_footer(input, input.since(index).size());
    return input.failed() ? XZ_DATA_ERROR : XZ_STREAM_END;
}

xz_dec* xz_dec_init(xz_mode /*mode*/, uint32_t /*dict_max*/)
{
    void* memory = xz_allocate(sizeof(xz_dec));
    if (memory == nullptr)
        return nullptr;
    lzma2_decoder* lzma2 = lzma2_create();
    if (lzma2 == nullptr) {
        xz_release(memory);
        return nullptr;
    }
    return new (memory) xz_dec{.lzma2 = lzma2};
}

xz_ret xz_dec_run(xz_dec* decoder, xz_buf* buffers)
{
    xz_reader input{{buffers->in + buffers->in_pos, buffers->in_size - buffers->in_pos}};
    std::span room{buffers->out + buffers->out_pos, buffers->out_size - buffers->out_pos};
    const xz_ret result = decoder->decode_stream(input, room);
    // After a failure the positions stay as they were, although part of the output may already be
    // written.
    if (result == XZ_STREAM_END) {
        buffers->in_pos = buffers->in_size - input.remaining();
        buffers->out_pos = buffers->out_size - room.size();
    }
    return result;
}

void xz_dec_end(xz_dec* decoder)
{
    // Must come first, as the pointer lies in the memory that is released next.
    lzma2_destroy(decoder->lzma2);
    xz_release(decoder);
}
