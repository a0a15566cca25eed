// The toolkit's PNG decoder on arbitrary bytes. What must hold besides no memory error: a decoded
// image has a size, exactly width * height * 4 bytes within the decoder's limit, and colours
// premultiplied (no colour above its alpha); a failed decoding holds no image or the rows of the
// announced size. Each input is decoded as it is and once more with the checksums of its chunks
// set right, so that changed chunk contents reach the decoding instead of failing their checksum.
#include "toolkit/core/png_image.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "png decoder: %s\n", what);
    std::abort();
}

// Sets the CRC of every whole chunk after the signature to what its type and data give.
// Returns whether any changed.
bool setChunkChecksums(uint8_t* bytes, size_t size)
{
    bool changed = false;
    size_t at = 8;
    while (at + 12 <= size)
    {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        if (length > size - at - 12) break;
        const uint8_t* typeAndData = bytes + at + 4;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), typeAndData, length + 4);
        uint8_t* stored = bytes + at + 8 + length;
        const uint8_t wanted[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8),
                                   uint8_t(crc)};
        if (std::memcmp(stored, wanted, 4) != 0)
        {
            std::memcpy(stored, wanted, 4);
            changed = true;
        }
        at += 12 + size_t(length);
    }
    return changed;
}

void decodeAndCheck(const uint8_t* data, size_t size)
{
    // A heap copy of exactly the input's size, so that reading past it is a finding even when
    // libFuzzer's own buffer would have room.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);

    PngImage image;
    const bool decoded = decodePng(size ? bytes.get() : nullptr, size, image);
    const size_t expected = size_t(image.width) * size_t(image.height) * 4;
    if (image.width < 0 || image.height < 0) fail("negative size");
    if (decoded)
    {
        if (image.width == 0 || image.height == 0) fail("decoded image without a size");
        if (image.pixels.size() != expected) fail("decoded pixels do not match the size");
        if (expected > kMaxPngImageBytes) fail("decoded image above the limit");
        for (size_t i = 0; i < image.pixels.size(); i += 4)
        {
            const uint8_t alpha = image.pixels[i + 3];
            if (image.pixels[i] > alpha || image.pixels[i + 1] > alpha ||
                image.pixels[i + 2] > alpha)
                fail("colour above its alpha");
        }
    }
    else if (!image.pixels.empty() && image.pixels.size() != expected)
        fail("partial image does not match the size");
    else if (image.pixels.empty() && (image.width != 0 || image.height != 0))
        fail("size without pixels");

    // Decoding again into the same image gives the same outcome.
    PngImage again = image;
    if (decodePng(size ? bytes.get() : nullptr, size, again) != decoded ||
        again.width != image.width || again.height != image.height || again.pixels != image.pixels)
        fail("a second decoding differs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    decodeAndCheck(data, size);
    std::unique_ptr<uint8_t[]> corrected(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(corrected.get(), data, size);
    if (setChunkChecksums(corrected.get(), size)) decodeAndCheck(corrected.get(), size);
    return 0;
}
