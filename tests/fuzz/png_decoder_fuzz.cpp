// The toolkit's PNG decoder on arbitrary bytes. What must hold besides no memory error: a decoded
// image has a size, exactly width * height * 4 bytes within the decoder's limit, and colours
// premultiplied (no colour above its alpha); a failed decoding holds no image or the rows of the
// announced size.
#include "toolkit/core/png_image.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
    return 0;
}
