// The base of tests that host editors in windows of the host's own X connection: every test has
// the connection and its counting error handler, and ends with no X error having reached the
// host and the host's handler still the process's. With what those tests ask of the screen and
// the process.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/open_descriptors.h"
#include "x11_test_host.h"

namespace x11host
{

// The host window's own colour, where an editor paints nothing.
constexpr uint32_t kHostBackground = 0xFF00FF;

// The bands of the face only, at a scale, compared with the face drawn for that scale.
inline ::testing::AssertionResult showsFaceArtwork(HostDisplay& host, Window window, double scale,
                                                   const Pixels& face)
{
    const Pixels screen = host.read(window, scaledBox(kWholeEditor, scale));
    if (screen.width != face.width || screen.height != face.height)
        return ::testing::AssertionFailure()
               << "the window shows " << screen.width << "x" << screen.height << ", the face is "
               << face.width << "x" << face.height;
    for (const Box& band : kFaceOnlyBands)
    {
        const Box scaled = scaledBox(band, scale);
        const Pixels shown = screen.crop(scaled);
        const Pixels expected = face.crop(scaled);
        if (shown != expected)
            return ::testing::AssertionFailure()
                   << "band (" << scaled.left << "," << scaled.top << "," << scaled.right << ","
                   << scaled.bottom << "): " << describeDifference(shown, expected);
    }
    return ::testing::AssertionSuccess();
}

// What the window shows at a scale is the face: the artwork pixel for pixel where there is
// artwork of that scale (1 and 2); elsewhere (1.5, reduced from the 2x artwork) at least the
// whole editor is painted, none of the host's colour showing through.
inline ::testing::AssertionResult showsTheFaceAt(HostDisplay& host, Window window, double scale)
{
    if (!host.isViewable(window)) return ::testing::AssertionFailure() << "window not viewable";
    if (scale == 1.0) return showsFaceArtwork(host, window, scale, faceOnScreen());
    if (scale == 2.0)
        return showsFaceArtwork(host, window, scale, artwork("bramble_face@2x.png").onScreen);
    const Pixels screen = host.read(window, scaledBox(kWholeEditor, scale));
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.at(x, y) == kHostBackground)
                return ::testing::AssertionFailure()
                       << "the host's colour shows at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// What the host window shows where no control lies is the face, pixel for pixel.
inline ::testing::AssertionResult showsTheFace(HostDisplay& host, Window window)
{
    return showsTheFaceAt(host, window, 1.0);
}

using ::openFileDescriptors;

class X11HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host) << "no X display: run this under tests/support/with_virtual_display.sh";
        HostErrorHandler::install();
        HostErrorHandler::clear();
    }

    void TearDown() override
    {
        if (!host) return;
        host.sync();
        const std::vector<ReachedError> errors = HostErrorHandler::reached();
        EXPECT_TRUE(errors.empty()) << HostErrorHandler::describe(errors);
        EXPECT_TRUE(HostErrorHandler::isInstalled())
            << "the process's X error handler is no longer the host's own";
    }

    HostDisplay host;
};

} // namespace x11host
