// Drawing at a scale: contexts of a frame shown at 1.25, 1.5, 2 or 3 draw a finer picture of the
// same view coordinates. Rectangles land on the scaled pixel grid, text comes from the font engine
// at the scaled size, bitmaps of the context's scale map pixel for pixel, and device pixels map
// back to the view coordinate drawn there.
#include "draw_fixtures.h"
#include "test_frame.h"

#include "toolkit/core/bitmap.h"
#include "toolkit/core/draw_context.h"
#include "toolkit/core/png_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr CColor kPaper = {40, 60, 80, 255};
constexpr double kScales[] = {1.25, 1.5, 2.0, 2.5, 3.0};

// An off-screen context of view size 40 x 40 of a frame at the scale.
struct ScaledImage
{
    CStubFrame stub;
    std::unique_ptr<COffscreenContext> context;

    explicit ScaledImage(double scale)
    {
        stub.scale = scale;
        context = std::make_unique<COffscreenContext>(asFrame(stub), 40, 40, kPaper);
    }
    uint32_t pixel(int32_t x, int32_t y) const
    {
        return context->getDevice()->getPixel(CPoint(x, y));
    }
    // The device pixels that differ from the paper, as a bounding box and a count.
    CInk devicePaint() const
    {
        const int32_t side = scaleCoordinate(40, context->getScaleFactor());
        return inkWhere(CRect(0, 0, side, side),
                        [&](int32_t x, int32_t y) { return pixel(x, y) != platformColor(kPaper); });
    }
};

// A premultiplied image of w x h pixels whose rows are given top-down as colours per row.
PngImage rowsImage(int32_t width, const std::vector<uint32_t>& rowColours)
{
    PngImage image;
    image.width = width;
    image.height = static_cast<int32_t>(rowColours.size());
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int32_t y = 0; y < image.height; ++y)
    {
        // Stored bottom-up.
        uint8_t* row = image.pixels.data() + static_cast<size_t>(image.height - 1 - y) * width * 4;
        const uint32_t c = rowColours[y];
        for (int32_t x = 0; x < width; ++x)
        {
            row[4 * x + 0] = static_cast<uint8_t>(c >> 16); // blue
            row[4 * x + 1] = static_cast<uint8_t>(c >> 8);  // green
            row[4 * x + 2] = static_cast<uint8_t>(c);       // red
            row[4 * x + 3] = 255;
        }
    }
    return image;
}
} // namespace

TEST(ScaleCoordinates, EveryDevicePixelMapsBackToTheViewCoordinateDrawnThere)
{
    for (double scale : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 1.1})
        for (int32_t v = -50; v < 800; ++v)
        {
            const int32_t first = scaleCoordinate(v, scale);
            const int32_t next = scaleCoordinate(v + 1, scale);
            ASSERT_GE(next - first, 1) << scale << " " << v;
            for (int32_t pixel = first; pixel < next; ++pixel)
                ASSERT_EQ(unscaleCoordinate(pixel, scale), v) << scale << " " << pixel;
        }
}

TEST(ScaleCoordinates, ThePaintedPixelsOfARectangleCoverItsViewsExactly)
{
    const struct
    {
        double scale;
        CRect device;
        CRect view;
    } cases[] = {
        {2.0, {10, 10, 20, 20}, {5, 5, 10, 10}},    {2.0, {11, 11, 19, 19}, {5, 5, 10, 10}},
        {1.5, {0, 0, 1, 1}, {0, 0, 1, 1}},          {1.5, {2, 2, 3, 3}, {1, 1, 2, 2}},
        {3.0, {0, 0, 2256, 480}, {0, 0, 752, 160}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unscaleRectOutward(c.device, c.scale), c.view) << c.scale;
}

// Fills and outlines have straight edges: at any scale they cover exactly the device pixels of
// their scaled view rectangle.
TEST(ScaledDrawing, RectanglesCoverExactlyTheirScaledViewRectangle)
{
    for (double scale : kScales)
    {
        const CRect view(7, 5, 19, 14);
        ScaledImage filled(scale);
        filled.context->setFillColor(kColorRed);
        filled.context->drawRect(view, kFill);
        EXPECT_EQ(filled.devicePaint().bounds, scaleRect(view, scale)) << scale;
        EXPECT_EQ(filled.devicePaint().count,
                  scaleRect(view, scale).width() * scaleRect(view, scale).height())
            << scale;

        // The fill leaves out the top row and the left column of view pixels.
        ScaledImage interior(scale);
        interior.context->setFillColor(kColorRed);
        interior.context->fillRect(view);
        EXPECT_EQ(interior.devicePaint().bounds, scaleRect(CRect(8, 6, 19, 14), scale)) << scale;

        // The outline is one view pixel wide on every side, with nothing inside.
        ScaledImage outline(scale);
        outline.context->setFrameColor(kColorYellow);
        outline.context->drawRect(view, kStroke);
        const CRect inner = scaleRect(CRect(8, 6, 18, 13), scale);
        const CRect outer = scaleRect(view, scale);
        EXPECT_EQ(outline.devicePaint().bounds, outer) << scale;
        EXPECT_EQ(outline.devicePaint().count,
                  outer.width() * outer.height() - inner.width() * inner.height())
            << scale;
        EXPECT_EQ(outline.pixel(inner.left, inner.top), platformColor(kPaper)) << scale;
        EXPECT_EQ(outline.pixel(outer.left, outer.top), platformColor(kColorYellow)) << scale;
    }
}

// What the device is given at 2x is what it would be given at 1x for text of twice the size in a
// rectangle of twice the size: the font engine renders it finer, nothing enlarges pixels.
TEST(ScaledDrawing, TextAtTwiceTheScaleIsTheFontEnginesTextAtTwiceTheSize)
{
    ScaledImage scaled(2.0);
    scaled.context->setFont(kFontNormal, 11, 0);
    scaled.context->setFontColor(kColorGreen);
    scaled.context->drawString("-12.5", CRect(2, 4, 38, 20), false, kAlignCenter);

    CStubFrame big;
    big.viewSize = CRect(0, 0, 80, 80);
    COffscreenContext direct(asFrame(big), 80, 80, kPaper);
    direct.setFont(kFontNormal, 22, 0);
    direct.setFontColor(kColorGreen);
    direct.drawString("-12.5", CRect(4, 8, 76, 40), false, kAlignCenter);

    int32_t differing = 0;
    int32_t inked = 0;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 80; ++x)
        {
            const uint32_t a = scaled.pixel(x, y);
            differing += a != direct.getDevice()->getPixel(CPoint(x, y));
            inked += a != platformColor(kPaper);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 40);
    // Widths come back in view units.
    EXPECT_NEAR(scaled.context->getStringWidth("-12.5"), direct.getStringWidth("-12.5") / 2, 1);
}

// A bitmap made at the context's scale is copied pixel for pixel; each frame of a film strip lands
// exactly on its view's scaled rectangle, without a row of the neighbouring frame.
TEST(ScaledDrawing, AFrameOfAStripAtTheContextsScaleFillsExactlyTheViewsScaledRectangle)
{
    const uint32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (double scale : {1.5, 2.0, 3.0})
    {
        // Three frames of 8 x 8 view units.
        const int32_t side = scaleCoordinate(8, scale);
        std::vector<uint32_t> rows;
        for (uint32_t colour : colours)
            rows.insert(rows.end(), static_cast<size_t>(side), colour);
        CBitmap strip(0);
        ASSERT_TRUE(strip.loadFromPixels(rowsImage(side, rows), 8, 24, scale, 0));
        EXPECT_EQ(strip.getHeight(), 24);
        EXPECT_EQ(strip.getPixelHeight(), 3 * side);

        for (int32_t frame = 0; frame < 3; ++frame)
        {
            ScaledImage image(scale);
            const CRect view(10, 6, 18, 14);
            strip.draw(image.context.get(), view, CPoint(0, 8 * frame));
            const CInk ink = image.devicePaint();
            EXPECT_EQ(ink.bounds, scaleRect(view, scale)) << scale << " " << frame;
            EXPECT_EQ(ink.count, side * side) << scale << " " << frame;
            const CRect d = scaleRect(view, scale);
            for (int32_t y = d.top; y < d.bottom; ++y)
                for (int32_t x = d.left; x < d.right; ++x)
                    ASSERT_EQ(image.pixel(x, y), colours[frame])
                        << scale << " frame " << frame << " at " << x << "," << y;
        }
    }
}

TEST(ScaledDrawing, PixelsOfTheWrongCountForTheScaleAreRefused)
{
    CBitmap bitmap(0);
    EXPECT_FALSE(bitmap.loadFromPixels(rowsImage(10, std::vector<uint32_t>(10, 0)), 8, 8, 1.5, 0));
    EXPECT_FALSE(bitmap.isLoaded());
    EXPECT_TRUE(bitmap.loadFromPixels(rowsImage(12, std::vector<uint32_t>(12, 0)), 8, 8, 1.5, 0));
    EXPECT_EQ(bitmap.getWidth(), 8);
    EXPECT_EQ(bitmap.getPixelWidth(), 12);
}

// A view pixel is a block of device pixels for points too, and a point reads back from its block.
TEST(ScaledDrawing, APointIsABlockOfDevicePixelsAndReadsBack)
{
    ScaledImage image(2.0);
    image.context->drawPoint(CPoint(3, 4), kColorRed);
    EXPECT_EQ(image.devicePaint().bounds, CRect(6, 8, 8, 10));
    EXPECT_EQ(image.devicePaint().count, 4);
    EXPECT_TRUE(sameColor(image.context->getPoint(CPoint(3, 4)), kColorRed));
}

// Copies between contexts of one frame move the same view rectangle, in pixels of the scale.
TEST(ScaledDrawing, BlitsCopyTheScaledBlock)
{
    ScaledImage source(1.5);
    source.context->setFillColor(kColorRed);
    source.context->drawRect(CRect(4, 4, 12, 12), kFill);
    ScaledImage target(1.5);
    source.context->blitTo(target.context.get(), CRect(20, 10, 28, 18), CPoint(4, 4));
    EXPECT_EQ(target.devicePaint().bounds, scaleRect(CRect(20, 10, 28, 18), 1.5));
    EXPECT_EQ(target.devicePaint().count, 12 * 12);
}
