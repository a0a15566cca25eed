// Reduction of a decoded image to a smaller size, for an editor opened at a scale between two of
// its artwork sets: done once when the images are loaded, never per draw. Portable.
#pragma once

#include "toolkit/core/png_image.h"

#include <cstdint>

// Reduces source (premultiplied BGRA, rows bottom-up, as decodePng makes it) to width x height,
// each destination pixel the exact area-weighted mean of the source pixels it covers (a box filter
// over the true footprint), so edges stay as sharp as the target's pixel grid allows and nothing
// rings. Averaging premultiplied values keeps a transparent pixel from darkening its neighbours;
// each channel is rounded to the nearest value, so a constant image stays exactly constant.
// Destination row y covers source rows [y * source.height / height, (y + 1) * source.height /
// height), and columns likewise: where a film strip's frame boundaries fall on destination pixel
// boundaries, no destination row mixes two frames.
// width and height must be 1 up to the source's size (nothing is enlarged) and the source a whole
// image; otherwise the result is false and reduced is left empty. reduced may be source itself.
bool reduceImage(const PngImage& source, int32_t width, int32_t height, PngImage& reduced);
