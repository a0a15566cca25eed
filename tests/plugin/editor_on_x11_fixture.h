// The fixture of the editor tests on X11: the host's connection with its counting error
// handler, instances of the built libraries, and what the editor shows compared with the face.
// Every test ends with no X error having reached the host and the host's handler still in place.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Xlib's macros (None, Bool, Status) after gtest, whose names they would replace.
#include "x11_host_test.h"
#include "x11_test_host.h"

namespace x11host
{

constexpr uint32_t kHostPaint = 0x00FF00;

// Clicks the In.Gain value field of the editor shown in the parent window and idles until the
// field's edit window is open in the editor's window; whether it opened.
inline ::testing::AssertionResult
inGainFieldOpensOnAClick(HostDisplay& host, PluginInstance& instance, Window parent, Window editor)
{
    host.click(parent, kInGainField.centreX(), kInGainField.centreY());
    if (idleUntil([&] { instance.idle(); }, [&] { return !host.children(editor).empty(); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the click did not open the value field";
}

// The built plug-in's editor in windows of the host's connection.
class EditorOnX11 : public X11HostTest
{
protected:
    std::unique_ptr<PluginInstance> load(const char* path = STEREO_PLUGIN_PATH)
    {
        auto instance = std::make_unique<PluginInstance>(path);
        EXPECT_NE(instance->effect(), nullptr) << instance->loadError();
        return instance;
    }

    // Opens the instance's editor in the window and idles until the face is on the screen.
    void openAndShow(PluginInstance& instance, Window parent)
    {
        ASSERT_EQ(instance.openEditor(parent), 1);
        idleUntil([&] { instance.idle(); }, [&] { return showsTheFace(host, parent); });
        ASSERT_TRUE(showsTheFace(host, parent));
    }

    // Opens the instance's editor in a new top-level window at the screen's corner, in the host's
    // background colour, and idles until the face is on the screen; the window.
    Window showInNewTopLevel(PluginInstance& instance)
    {
        const Window parent = host.createTopLevel(0, 0, kHostBackground);
        openAndShow(instance, parent);
        return parent;
    }

    // What a freshly opened editor of the instance shows in the box with the values it has now.
    Pixels freshLook(PluginInstance& instance, Window parent, const Box& box)
    {
        instance.closeEditor();
        openAndShow(instance, parent);
        return host.read(parent, box);
    }
};

} // namespace x11host
