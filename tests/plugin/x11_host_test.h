// The base of tests that host editors in windows of the host's own X connection: every test has
// the connection and its counting error handler, and ends with no X error having reached the
// host and the host's handler still the process's. With what those tests ask of the screen and
// the process.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <vector>

#include "x11_test_host.h"

namespace x11host
{

// The host window's own colour, where an editor paints nothing.
constexpr uint32_t kHostBackground = 0xFF00FF;

// What the host window shows where no control lies is the face, pixel for pixel.
inline ::testing::AssertionResult showsTheFace(HostDisplay& host, Window window)
{
    if (!host.isViewable(window)) return ::testing::AssertionFailure() << "window not viewable";
    const Pixels screen = host.read(window, kWholeEditor);
    const Pixels& face = faceOnScreen();
    if (face.width != kEditorWidth || face.height != kEditorHeight)
        return ::testing::AssertionFailure() << "the face image did not load";
    for (const Box& band : kFaceOnlyBands)
    {
        const Pixels shown = screen.crop(band);
        const Pixels expected = face.crop(band);
        if (shown != expected)
            return ::testing::AssertionFailure()
                   << "band (" << band.left << "," << band.top << "," << band.right << ","
                   << band.bottom << "): " << describeDifference(shown, expected);
    }
    return ::testing::AssertionSuccess();
}

inline int openFileDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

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
