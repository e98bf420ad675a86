/*
 * Builds a PNG in memory as a run of chunks: header, palette, one block of compressed rows, end
 * mark. Each chunk is opened with its length and type and closed with a CRC over what was appended
 * since, so one must be closed before the next is opened. One zlib stream lives as long as the
 * writer and is reset for each picture, so a writer serves one write at a time.
 */
#include "indexed_png.h"

#include <zlib.h>

#include <cstring>

namespace host::terminal {

namespace {

// Most significant byte first, as PNG stores its numbers.
void append_u32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t bytes[] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                             static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

// Begins a chunk: its length and type; end_chunk() adds its CRC once its data is in.
size_t begin_chunk(std::vector<uint8_t>& out, uint32_t length, const char (&type)[5]) {
    append_u32(out, length);
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    return at;
}

// The CRC covers the type and the data but not the length, so `type_at` is the position
// begin_chunk returned, just past the length.
void end_chunk(std::vector<uint8_t>& out, size_t type_at) {
    const uLong crc =
        crc32(crc32(0, nullptr, 0), out.data() + type_at, static_cast<uInt>(out.size() - type_at));
    append_u32(out, static_cast<uint32_t>(crc));
}

}  // namespace

struct IndexedPngWriter::Deflate {
    z_stream stream{};
    bool ready = false;
};

IndexedPngWriter::IndexedPngWriter(int level) : deflate_(new Deflate) {
    // A failed init is only remembered here: write then returns false and the destructor skips
    // deflateEnd.
    deflate_->ready = deflateInit(&deflate_->stream, level) == Z_OK;
}

IndexedPngWriter::~IndexedPngWriter() {
    if (deflate_->ready) deflateEnd(&deflate_->stream);
    delete deflate_;
}

bool IndexedPngWriter::write(int width, int height, const std::vector<uint8_t>& rows,
                             const std::vector<Rgb>& palette, std::vector<uint8_t>& png) {
    if (!deflate_->ready || deflateReset(&deflate_->stream) != Z_OK) return false;
    static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.assign(signature, signature + sizeof signature);

    size_t chunk = begin_chunk(png, 13, "IHDR");
    append_u32(png, static_cast<uint32_t>(width));
    append_u32(png, static_cast<uint32_t>(height));
    const uint8_t header[] = {8, 3, 0, 0, 0};  // 8 bits, palette, deflate, filters, no interlace
    png.insert(png.end(), header, header + sizeof header);
    end_chunk(png, chunk);

    chunk = begin_chunk(png, static_cast<uint32_t>(3 * palette.size()), "PLTE");
    for (const Rgb& c : palette) {
        const uint8_t rgb[] = {c.r, c.g, c.b};
        png.insert(png.end(), rgb, rgb + 3);
    }
    end_chunk(png, chunk);

    // The data straight into its chunk, its length written once known.
    const size_t length_at = png.size();
    chunk = begin_chunk(png, 0, "IDAT");
    const size_t data_at = png.size();
    z_stream& z = deflate_->stream;
    // With room for the worst case, one deflate call with Z_FINISH takes the whole input; any
    // result but Z_STREAM_END leaves `png` unfinished.
    const uLong bound = deflateBound(&z, static_cast<uLong>(rows.size()));
    png.resize(data_at + bound);
    z.next_in = const_cast<Bytef*>(rows.data());
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = png.data() + data_at;
    z.avail_out = static_cast<uInt>(bound);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;
    const uLong packed = z.total_out;
    // Cuts off the unused part of the bound, so that the CRC stops where the data does.
    png.resize(data_at + packed);
    std::vector<uint8_t> length;
    append_u32(length, static_cast<uint32_t>(packed));
    std::memcpy(png.data() + length_at, length.data(), 4);
    end_chunk(png, chunk);

    end_chunk(png, begin_chunk(png, 0, "IEND"));
    return true;
}

}  // namespace host::terminal
