// A PNG of palette entries (colour type 3, 8 bits a pixel), as kitty's graphics protocol takes
// pictures (f=100): a third of the bytes of 24-bit colour for zlib to compress, and the intro's
// pictures of a few dozen colours compress better so.
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

namespace host::terminal {

class IndexedPngWriter {
  public:
    // At zlib's compression `level`.
    explicit IndexedPngWriter(int level);
    ~IndexedPngWriter();
    IndexedPngWriter(const IndexedPngWriter&) = delete;
    IndexedPngWriter& operator=(const IndexedPngWriter&) = delete;

    // Writes to `png` the picture of `width` x `height` pixels whose rows are in `rows`, each
    // a filter byte (0: none) and then `width` indices into `palette` (of 1 to 256 colours).
    // False where zlib fails. The compressor's state is kept from picture to picture: nothing
    // is allocated again for the next.
    bool write(int width, int height, const std::vector<uint8_t>& rows,
               const std::vector<Rgb>& palette, std::vector<uint8_t>& png);

  private:
    struct Deflate;
    Deflate* deflate_;
};

}  // namespace host::terminal
