// The box reduction of premultiplied BGRA images, on pictures small enough that every expected
// pixel is worked out by hand from the areas a destination pixel covers.
#include "toolkit/core/image_reduce.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{

using Pixel = std::array<uint8_t, 4>; // blue, green, red, alpha as stored, premultiplied

// Flattens the pixels into the image's byte buffer in the order given, four bytes each, so the
// list reads row by row from the top left, and its length should equal width times height.
PngImage imageOf(int32_t width, int32_t height, const std::vector<Pixel>& pixels)
{
    PngImage image;
    image.width = width;
    image.height = height;
    for (const Pixel& p : pixels)
        image.pixels.insert(image.pixels.end(), p.begin(), p.end());
    return image;
}

Pixel pixelAt(const PngImage& image, int32_t x, int32_t y)
{
    // Rows are stored one after another with four bytes per pixel; for example, x 1, y 1 in a
    // 3-wide image starts at byte (1*3+1)*4 = 16.
    const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

std::string text(const Pixel& p)
{
    // Comparing these strings rather than the arrays makes a failed expectation print each channel
    // as a decimal number.
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

Pixel grey(uint8_t value)
{
    return {value, value, value, 255};
}

TEST(ImageReduction, EachDestinationPixelIsTheRoundedAreaMeanOfItsFootprint)
{
    // The checkerboard mean of a and b is (10+200)/2, (20+100)/2, (30+50)/2, giving 105, 60, 40,
    // which is the expected pixel below.
    const Pixel a{10, 20, 30, 255}, b{200, 100, 50, 255};
    const Pixel red{0, 0, 255, 255}, clear{0, 0, 0, 0}, faintGreen{0, 60, 0, 120};
    struct Case
    {
        const char* name;
        PngImage source;
        int32_t width, height;
        PngImage expected;
    };
    // In the 4-to-3 cases, destination pixel 0 spans 4/3 source pixels, so (0*1 + 200*(1/3)) /
    // (4/3) = 50. In 5 to 2, (0+0+100/2)/2.5 = 20 and (50+200+200)/2.5 = 180. Rounding takes 2/3
    // up to 1 and 1/3 down to 0. In the 3x3 case, pixel (1,1) covers the last source pixel whole
    // out of an area of 2.25, and 225/2.25 = 100. 255/2 = 127.5 gives 128, so a half rounds up.
    const Case cases[] = {
        {"the same size gives the same pixels",
         imageOf(3, 2, {a, b, red, clear, faintGreen, grey(7)}), 3, 2,
         imageOf(3, 2, {a, b, red, clear, faintGreen, grey(7)})},
        {"a checkerboard halved in both directions is the mean of its two colours",
         imageOf(4, 4, {a, b, a, b, b, a, b, a, a, b, a, b, b, a, b, a}), 2, 2,
         imageOf(2, 2, std::vector<Pixel>(4, Pixel{105, 60, 40, 255}))},
        // Destination pixel 0 of 4 -> 3 covers source pixel 0 whole and a third of pixel 1.
        {"4 to 3 across a step weighs the straddled pixels by their covered areas",
         imageOf(4, 1, {grey(0), grey(200), grey(200), grey(200)}), 3, 1,
         imageOf(3, 1, {grey(50), grey(200), grey(200)})},
        {"4 to 3 down a step weighs the straddled rows by their covered areas",
         imageOf(1, 4, {grey(0), grey(200), grey(200), grey(200)}), 1, 3,
         imageOf(1, 3, {grey(50), grey(200), grey(200)})},
        // 5 -> 2: each destination pixel covers two whole source pixels and half of the middle.
        {"5 to 2 shares the middle pixel between both halves",
         imageOf(5, 1, {grey(0), grey(0), grey(100), grey(200), grey(200)}), 2, 1,
         imageOf(2, 1, {grey(20), grey(180)})},
        {"means round to the nearest value, not down",
         imageOf(3, 2, {grey(0), grey(0), grey(2), grey(0), grey(0), grey(1)}), 1, 2,
         imageOf(1, 2, {grey(1), grey(0)})},
        {"both directions at once take the product of the two coverages",
         imageOf(
             3, 3,
             {grey(0), grey(0), grey(0), grey(0), grey(0), grey(0), grey(0), grey(0), grey(225)}),
         2, 2, imageOf(2, 2, {grey(0), grey(0), grey(0), grey(100)})},
        // The premultiplied mean keeps the colour: half-covered pure red, not a darker red.
        {"a transparent neighbour halves an opaque pixel's coverage, not its colour",
         imageOf(2, 1, {red, clear}), 1, 1, imageOf(1, 1, {Pixel{0, 0, 128, 128}})},
        {"a translucent pixel and a transparent one average their premultiplied values",
         imageOf(1, 2, {faintGreen, clear}), 1, 1, imageOf(1, 1, {Pixel{0, 30, 0, 60}})},
    };
    // SCOPED_TRACE attaches the case name to every failure inside this iteration. The size checks
    // are ASSERTs so that pixelAt never reads past a buffer of the wrong size.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PngImage reduced;
        ASSERT_TRUE(reduceImage(c.source, c.width, c.height, reduced));
        ASSERT_EQ(reduced.width, c.expected.width);
        ASSERT_EQ(reduced.height, c.expected.height);
        for (int32_t y = 0; y < reduced.height; ++y)
            for (int32_t x = 0; x < reduced.width; ++x)
                EXPECT_EQ(text(pixelAt(reduced, x, y)), text(pixelAt(c.expected, x, y)))
                    << "at " << x << "," << y;
    }
}

TEST(ImageReduction, AConstantImageStaysExactlyConstantAtEveryRatio)
{
    // The last colour has channels of 0 and 1, so any weighting that fails to add up to exactly
    // one shows as an off-by-one at some ratio.
    for (const Pixel& colour : {Pixel{17, 99, 201, 255}, Pixel{50, 60, 70, 128}, Pixel{1, 0, 1, 1}})
    {
        const PngImage source = imageOf(37, 23, std::vector<Pixel>(37 * 23, colour));
        // Tries every destination size from 1x1 up to the source's own 37x23, covering whole,
        // fractional and identity ratios in both directions.
        for (int32_t height = 1; height <= source.height; ++height)
            for (int32_t width = 1; width <= source.width; ++width)
            {
                PngImage reduced;
                ASSERT_TRUE(reduceImage(source, width, height, reduced));
                ASSERT_EQ(reduced.pixels.size(), static_cast<size_t>(width) * height * 4);
                for (int32_t y = 0; y < height; ++y)
                    for (int32_t x = 0; x < width; ++x)
                        ASSERT_EQ(text(pixelAt(reduced, x, y)), text(colour))
                            << width << "x" << height << " at " << x << "," << y;
            }
    }
}

TEST(ImageReduction, EnlargingEmptySizesAndBrokenSourcesAreRefusedWithNoImage)
{
    const PngImage source = imageOf(4, 3, std::vector<Pixel>(12, grey(9)));
    const PngImage empty;
    // Keeps only the first two rows, 32 bytes, while the declared 4x3 size needs 48.
    PngImage missingRow = source;
    missingRow.pixels.resize(4 * 2 * 4);
    struct Case
    {
        const char* name;
        const PngImage& source;
        int32_t width, height;
    };
    const Case cases[] = {
        {"wider than the source", source, 5, 3},
        {"taller than the source", source, 4, 4},
        {"no columns", source, 0, 3},
        {"no rows", source, 4, 0},
        {"a negative width", source, -1, 3},
        {"a negative height", source, 4, -2},
        {"an empty source", empty, 1, 1},
        {"a source shorter than its size says", missingRow, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from a non-empty image so the checks below show that a refused reduction clears
        // the output rather than leaving it untouched.
        PngImage reduced = imageOf(1, 1, {grey(1)});
        EXPECT_FALSE(reduceImage(c.source, c.width, c.height, reduced));
        EXPECT_EQ(reduced.width, 0);
        EXPECT_EQ(reduced.height, 0);
        EXPECT_TRUE(reduced.pixels.empty());
    }
}

TEST(ImageReduction, TheSourceItselfCanReceiveItsReduction)
{
    PngImage image = imageOf(4, 1, {grey(0), grey(200), grey(200), grey(200)});
    // Passes the same object as both source and destination. A first pixel of 50, the weighted
    // value, shows that the source pixels were read before the output replaced them.
    ASSERT_TRUE(reduceImage(image, 3, 1, image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(text(pixelAt(image, 0, 0)), text(grey(50)));
}

// A film strip of five frames of 3 pixels across, each frame lit in one channel of its own
// (blue, green, red, blue, green), so that a row holding any of a neighbouring frame is not pure.
Pixel frameColour(int32_t frame)
{
    Pixel colour{0, 0, 0, 255};
    // Frame modulo 3 picks the lit channel: 0 blue, 1 green, 2 red, then blue and green again for
    // frames 3 and 4.
    colour[static_cast<size_t>(frame % 3)] = 255;
    return colour;
}

PngImage filmStrip(int32_t frameHeight)
{
    std::vector<Pixel> pixels;
    for (int32_t frame = 0; frame < 5; ++frame)
        pixels.insert(pixels.end(), static_cast<size_t>(3 * frameHeight), frameColour(frame));
    return imageOf(3, 5 * frameHeight, pixels);
}

TEST(ImageReduction, FrameAlignedRatiosKeepEveryRowOfAFilmStripInsideOneFrame)
{
    // From 8 rows a frame, as the knob strip's 128 rows at 2x become 96 at 1.5x.
    for (int32_t frameHeight : {6, 5, 4, 2, 1})
    {
        SCOPED_TRACE("8 rows a frame to " + std::to_string(frameHeight));
        PngImage reduced;
        // Each destination frame spans frameHeight rows against 8 in the source. Every frame
        // boundary, a multiple of 8 source rows, lands exactly on a multiple of frameHeight
        // destination rows. No destination row crosses one, so row y must be the pure colour of
        // frame y / frameHeight.
        ASSERT_TRUE(reduceImage(filmStrip(8), 2, 5 * frameHeight, reduced));
        for (int32_t y = 0; y < reduced.height; ++y)
            for (int32_t x = 0; x < reduced.width; ++x)
                EXPECT_EQ(text(pixelAt(reduced, x, y)), text(frameColour(y / frameHeight)))
                    << "at " << x << "," << y;
    }
}

TEST(ImageReduction, ARatioThatMissesTheFrameBoundariesMixesFramesWhereTheyMeet)
{
    // 40 rows to 27: destination row 5 covers source rows 7.4 to 8.9, across the first boundary.
    PngImage reduced;
    // The row span is 40/27, about 1.48 source rows, so rows 5*40/27 to 6*40/27 reach across row
    // 8, where frame 0 (blue) meets frame 1 (green).
    ASSERT_TRUE(reduceImage(filmStrip(8), 3, 27, reduced));
    const Pixel mixed = pixelAt(reduced, 0, 5);
    // Channel 0 comes from frame 0's blue and channel 1 from frame 1's green; both being non-zero
    // shows the row blends the two frames.
    EXPECT_GT(mixed[0], 0);
    EXPECT_GT(mixed[1], 0);
}

} // namespace
