// The base of tests that host editors in windows of the host's own X connection: every test has
// the connection and its counting error handler, and ends with no X error having reached the
// host and the host's handler still the process's.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "x11_test_host.h"

namespace x11host
{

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
