// The built LV2 UI library in-process, hosted as LV2 hosts do it: loaded with dlopen, its
// descriptor instantiated in a window of the host's (or in none), idled through its idle
// interface, given port events, and used through real pointer and keyboard input from the X
// server. What the UI tells the host goes through the recorded write function, ui:touch and
// ui:resize; instance-access is never offered. Runs on a private X server
// (tests/support/with_virtual_display.sh).
#include "engine/value_texts.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool, Status) after gtest, whose names they would replace.
#include "lv2_ui_host.h"
#include "x11_host_test.h"

#include <X11/keysym.h>

namespace x11host
{
// Pixels in a failure message: their size, not their bytes.
void PrintTo(const Pixels& pixels, std::ostream* out)
{
    *out << pixels.width << "x" << pixels.height << " pixels";
}
} // namespace x11host

using namespace lv2host;
using x11host::Box;
using x11host::HostDisplay;
using x11host::HostErrorHandler;
using x11host::openFileDescriptors;
using x11host::Pixels;
using x11host::ReachedError;
using x11host::scaledBox;
using x11host::scaledCoordinate;
using x11host::showsTheFace;
using x11host::showsTheFaceAt;
using x11host::X11HostTest;

namespace
{

constexpr uint32_t kHostBackground = x11host::kHostBackground;
constexpr int kEditorWidth = x11host::kEditorWidth;
constexpr int kEditorHeight = x11host::kEditorHeight;

constexpr Box kInGainKnob = x11host::kInGainKnob;
constexpr Box kInGainControls = x11host::kInGainControls;
constexpr Box kAsymmKnob = {544, 32, 608, 96};
constexpr Box kAsymmField = x11host::kAsymmField;
constexpr Box kAsymmControls = {544, 12, 608, 96};
constexpr Box kRouteButton = x11host::kRouteButton;
constexpr Box kShEnableButton = {227, 8, 269, 50};
constexpr Box kIntEnableButton = {467, 8, 509, 50};

struct Point
{
    int x, y;
};

// A point on a knob at an angle from its centre (degrees anticlockwise from the right, as the
// knob counts them: 90 is straight up, its middle value), 24 pixels out.
Point knobPoint(const Box& knob, double degrees)
{
    const double radians = degrees * M_PI / 180.0;
    return {knob.centreX() + static_cast<int>(std::lround(24.0 * std::cos(radians))),
            knob.centreY() - static_cast<int>(std::lround(24.0 * std::sin(radians)))};
}

Point centreOf(const Box& box)
{
    return {box.centreX(), box.centreY()};
}

// The heap in use: small blocks and the ones malloc maps on their own (images).
long long heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// The UI library in windows of the host's connection.
class Lv2UiTest : public X11HostTest
{
protected:
    void SetUp() override
    {
        X11HostTest::SetUp();
        ASSERT_NE(uiDescriptor(), nullptr) << loadError();
    }

    // A UI in a new host window at a place of the screen, idled until it shows the face; no call
    // it made before is kept.
    std::unique_ptr<UiInstance> showInNewWindow(int x = 0, int y = 0, bool touch = true,
                                                bool resize = true)
    {
        Offer offer;
        offer.parent = host.createTopLevel(x, y, kHostBackground);
        offer.touch = touch;
        offer.resize = resize;
        auto ui = std::make_unique<UiInstance>(offer);
        EXPECT_TRUE(*ui) << "instantiate gave no UI";
        EXPECT_TRUE(x11host::idleUntil([&] { ui->idle(); },
                                       [&] { return showsTheFace(host, offer.parent); }))
            << showsTheFace(host, offer.parent).message();
        ui->idle();
        ui->clearCalls();
        parentOf[ui.get()] = offer.parent;
        return ui;
    }

    Window parent(const UiInstance& ui) { return parentOf.at(&ui); }

    // A UI given the offer in a new host window of the editor's size at the scale, idled until it
    // shows the face at that scale; no call it made before is kept.
    std::unique_ptr<UiInstance> showAtScale(Offer offer, double scale)
    {
        const Box whole = scaledBox(x11host::kWholeEditor, scale);
        offer.parent = host.createTopLevel(0, 0, kHostBackground, whole.width(), whole.height());
        auto ui = std::make_unique<UiInstance>(offer);
        EXPECT_TRUE(*ui) << "instantiate gave no UI";
        EXPECT_TRUE(x11host::idleUntil([&] { ui->idle(); },
                                       [&] { return showsTheFaceAt(host, offer.parent, scale); }))
            << showsTheFaceAt(host, offer.parent, scale).message();
        ui->idle();
        ui->clearCalls();
        parentOf[ui.get()] = offer.parent;
        return ui;
    }

    // A left click at a point of the UI's window: pressed and released at once (a quick tap,
    // the UI idled only afterwards), or held for a tenth of a second while the host idles.
    void click(UiInstance& ui, Point point, bool held)
    {
        const auto screen = onScreen(host, parent(ui), point.x, point.y);
        if (!held)
        {
            host.movePointerOnScreen(screen.first, screen.second);
            host.leftButton(true);
            host.leftButton(false);
            ui.idle(3);
            return;
        }
        playWhileIdling({{HandStep::kMove, 0, screen.first, screen.second},
                         {HandStep::kPress, 20},
                         {HandStep::kRelease, 100}},
                        [&] { ui.idle(); });
        ui.idle();
    }

    // The value fields of the UI's editor that are open: the edit windows in its window.
    std::vector<Window> openFields(UiInstance& ui) { return host.children(ui.widget()); }

    HostDisplay host;
    std::map<const UiInstance*, Window> parentOf;
};

// Every call is a touch of the port or a write of one float to it in format 0, the first a grab
// and the last a release, with only writes between; the values written, in order.
::testing::AssertionResult oneGestureOn(uint32_t port, const std::vector<UiCall>& calls,
                                        std::vector<float>& written)
{
    written.clear();
    if (calls.size() < 2 || !(calls.front() == touchCall(port, true)) ||
        !(calls.back() == touchCall(port, false)))
        return ::testing::AssertionFailure()
               << "not one touch gesture on port " << port << ": " << describe(calls);
    for (size_t i = 1; i + 1 < calls.size(); ++i)
    {
        const UiCall& call = calls[i];
        if (call.kind != UiCall::kWrite || call.port != port || call.size != sizeof(float) ||
            call.format != 0)
            return ::testing::AssertionFailure()
                   << "call " << i << " is not a float written to port " << port << ": "
                   << describe(calls);
        written.push_back(call.value);
    }
    return ::testing::AssertionSuccess();
}

// --- Gestures ----------------------------------------------------------------------------------

using Lv2UiInAHostWindow = Lv2UiTest;

TEST_F(Lv2UiInAHostWindow, aKnobDragIsOneTouchGestureWithTheValuesWrittenInBetweenInThePortsUnits)
{
    struct DragCase
    {
        const char* label;
        uint32_t port;
        Box knob;
        double fromDegrees; // pressed here, at the knob's middle value
        double toDegrees;   // released here, in the gap beyond the end the drag heads for
        bool rising;
    };
    const DragCase cases[] = {
        {"In.Gain turned clockwise past its maximum", kInGainPort, kInGainKnob, 90.0, -80.0, true},
        {"Asymm turned anticlockwise past its minimum", kAsymmPort, kAsymmKnob, 90.0, 260.0, false},
    };
    for (const DragCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto ui = showInNewWindow();
        // Press, eight moves a dozen milliseconds apart, a pause, release: the host goes on
        // idling throughout.
        std::vector<HandStep> steps;
        auto stepTo = [&](HandStep::Action action, int pause, double degrees)
        {
            const Point point = knobPoint(c.knob, degrees);
            const auto screen = onScreen(host, parent(*ui), point.x, point.y);
            steps.push_back({action, pause, screen.first, screen.second});
        };
        stepTo(HandStep::kMove, 0, c.fromDegrees);
        steps.push_back({HandStep::kPress, 20});
        for (int move = 1; move <= 8; ++move)
            stepTo(HandStep::kMove, 12, c.fromDegrees + (c.toDegrees - c.fromDegrees) * move / 8);
        steps.push_back({HandStep::kRelease, 30});
        playWhileIdling(steps, [&] { ui->idle(); });
        ui->idle(3);

        std::vector<float> written;
        ASSERT_TRUE(oneGestureOn(c.port, ui->calls(), written));
        ASSERT_GE(written.size(), 2u) << describe(ui->calls());
        const UnitScale scale = unitScale(static_cast<int32_t>(c.port));
        const float middle = valueToUnits(static_cast<int32_t>(c.port), 0.5f);
        EXPECT_NEAR(written.front(), middle, 0.05f * (scale.maximum - scale.minimum))
            << "the first value is not the one under the pointer where it was pressed";
        SCOPED_TRACE(describe(ui->calls()));
        for (size_t i = 0; i < written.size(); ++i)
        {
            EXPECT_GE(written[i], scale.minimum);
            EXPECT_LE(written[i], scale.maximum);
            if (i > 0)
            {
                EXPECT_TRUE(c.rising ? written[i] >= written[i - 1] : written[i] <= written[i - 1])
                    << "value " << i << " goes the wrong way";
            }
        }
        EXPECT_FLOAT_EQ(written.back(), c.rising ? scale.maximum : scale.minimum)
            << "the drag did not end at the end of the scale it went past";
    }
}

TEST_F(Lv2UiInAHostWindow, aSwitchClickWritesTheToggledValueInsideOneTouchGesture)
{
    struct ClickCase
    {
        const char* label;
        uint32_t port;
        Box button;
        float written;
    };
    // The route starts in its first order, the two stages on; the route is clicked twice.
    const ClickCase cases[] = {
        {"Route to its second order", kRoutePort, kRouteButton, 1.0f},
        {"Route back to its first order", kRoutePort, kRouteButton, 0.0f},
        {"Sh.Enable off", kShEnablePort, kShEnableButton, 0.0f},
        {"Int.Enable off", kIntEnablePort, kIntEnableButton, 0.0f},
    };
    auto ui = showInNewWindow();
    for (const ClickCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        ui->clearCalls();
        click(*ui, centreOf(c.button), true);
        const std::vector<UiCall> expected = {touchCall(c.port, true), writeCall(c.port, c.written),
                                              touchCall(c.port, false)};
        EXPECT_EQ(ui->calls(), expected) << describe(ui->calls());
    }
}

TEST_F(Lv2UiInAHostWindow, theAsymmetryTypedOnTheKeyboardIntoItsFieldIsWrittenInPercent)
{
    auto ui = showInNewWindow();
    click(*ui, centreOf(kAsymmField), false);
    ASSERT_TRUE(x11host::idleUntil([&] { ui->idle(); }, [&] { return !openFields(*ui).empty(); }))
        << "the click did not open the field";
    // The host forwards no keys: they reach the field from the X server, where the focus is.
    for (unsigned long key : {XK_2, XK_5, XK_Return})
    {
        host.pressKey(key);
        ui->idle();
    }
    EXPECT_TRUE(x11host::idleUntil([&] { ui->idle(); }, [&] { return openFields(*ui).empty(); }))
        << "the field did not close on Return";
    ui->idle(3);
    const std::vector<UiCall> expected = {touchCall(kAsymmPort, true), writeCall(kAsymmPort, 25.0f),
                                          touchCall(kAsymmPort, false)};
    EXPECT_EQ(ui->calls(), expected) << describe(ui->calls());
}

// The host must not be left with a port grabbed: a value field still open when the UI goes
// ends its gesture during cleanup.
TEST_F(Lv2UiInAHostWindow, aFieldStillOpenAtCleanupReleasesItsPort)
{
    auto ui = showInNewWindow();
    click(*ui, centreOf(kAsymmField), false);
    ASSERT_TRUE(x11host::idleUntil([&] { ui->idle(); }, [&] { return !openFields(*ui).empty(); }))
        << "the click did not open the field";
    EXPECT_EQ(ui->calls(), std::vector<UiCall>{touchCall(kAsymmPort, true)})
        << describe(ui->calls());
    ui->clearCalls();
    ui->cleanup();
    EXPECT_EQ(ui->calls(), std::vector<UiCall>{touchCall(kAsymmPort, false)})
        << describe(ui->calls());
}

// A press and release that reach the UI together, with no idle pass in between, do what a
// held click does: a fresh UI for each, and the same calls from both.
TEST_F(Lv2UiInAHostWindow, aQuickTapOnAControlDoesWhatAHeldClickDoes)
{
    struct TapCase
    {
        const char* label;
        Point point;
        std::vector<UiCall> expected; // empty: one gesture of written values, whatever they are
        bool opensAField;
    };
    const TapCase cases[] = {
        {"the route button",
         centreOf(kRouteButton),
         {touchCall(kRoutePort, true), writeCall(kRoutePort, 1.0f), touchCall(kRoutePort, false)},
         false},
        {"the In.Gain knob, pressed and not moved", knobPoint(kInGainKnob, 45.0), {}, false},
        {"the asymmetry field", centreOf(kAsymmField), {touchCall(kAsymmPort, true)}, true},
    };
    for (const TapCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto callsOfAClick = [&](bool held)
        {
            SCOPED_TRACE(held ? "held" : "tapped");
            auto ui = showInNewWindow();
            click(*ui, c.point, held);
            if (c.opensAField)
            {
                EXPECT_TRUE(x11host::idleUntil([&] { ui->idle(); },
                                               [&] { return !openFields(*ui).empty(); }))
                    << "the field did not open";
            }
            ui->idle(2);
            if (!c.expected.empty())
            {
                EXPECT_EQ(ui->calls(), c.expected) << describe(ui->calls());
            }
            return ui->calls();
        };
        const std::vector<UiCall> held = callsOfAClick(true);
        const std::vector<UiCall> tapped = callsOfAClick(false);
        std::vector<float> written;
        if (c.expected.empty())
        {
            EXPECT_TRUE(oneGestureOn(kInGainPort, held, written));
            EXPECT_EQ(written.size(), 1u) << "a press without a move writes one value";
        }
        EXPECT_EQ(tapped, held) << "tapped: " << describe(tapped) << "\nheld: " << describe(held);
    }
}

// --- Port events -------------------------------------------------------------------------------

TEST_F(Lv2UiInAHostWindow, aPortEventShowsAtTheNextIdlePassAndNotBeforeAsAFreshUiShowsIt)
{
    struct EventCase
    {
        const char* label;
        uint32_t port;
        float value;
        Box controls;
    };
    const EventCase cases[] = {
        {"In.Gain at -20 dB", kInGainPort, -20.0f, kInGainControls},
        {"Asymm at 40 %", kAsymmPort, 40.0f, kAsymmControls},
        {"Route in its second order", kRoutePort, 1.0f, kRouteButton},
        {"Sh.Enable off", kShEnablePort, 0.0f, kShEnableButton},
    };
    auto ui = showInNewWindow();
    for (const EventCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Pixels before = host.read(parent(*ui), c.controls);
        ui->portEvent(c.port, c.value);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(host.read(parent(*ui), c.controls), before) << "drawn before the idle pass";
        ui->idle();
        const Pixels after = host.read(parent(*ui), c.controls);
        EXPECT_NE(after, before) << "not drawn by the idle pass";

        // A UI that had the value before it first drew shows the same.
        Offer offer;
        offer.parent = host.createTopLevel(0, 300, kHostBackground);
        UiInstance fresh(offer);
        for (const EventCase& earlier : cases)
        {
            fresh.portEvent(earlier.port, earlier.value);
            if (&earlier == &c) break;
        }
        EXPECT_TRUE(x11host::idleUntil([&] { fresh.idle(); },
                                       [&] { return showsTheFace(host, offer.parent); }));
        fresh.idle(2);
        const Pixels expected = host.read(offer.parent, c.controls);
        EXPECT_EQ(after, expected) << x11host::describeDifference(after, expected);
        host.destroy(offer.parent);
    }
    EXPECT_TRUE(ui->calls().empty()) << "port events were echoed: " << describe(ui->calls());
}

TEST_F(Lv2UiInAHostWindow, aPortEventOfNaNOrOfAnotherFormatSizeOrPortChangesNothing)
{
    const float nan = std::nanf("");
    const float gain = -20.0f;
    const double gainAsDouble = -20.0;
    const uint16_t gainAsShort = 20;
    struct JunkCase
    {
        const char* label;
        uint32_t port;
        uint32_t size;
        uint32_t format;
        const void* buffer;
    };
    const JunkCase cases[] = {
        {"NaN on In.Gain", kInGainPort, sizeof nan, 0, &nan},
        {"NaN on Route", kRoutePort, sizeof nan, 0, &nan},
        {"an event of another format (an atom transfer)", kInGainPort, sizeof gain, 1, &gain},
        {"a double", kInGainPort, sizeof gainAsDouble, 0, &gainAsDouble},
        {"two bytes", kInGainPort, sizeof gainAsShort, 0, &gainAsShort},
        {"the first audio port", 11, sizeof gain, 0, &gain},
        {"a port the plug-in does not have", 99, sizeof gain, 0, &gain},
    };
    auto ui = showInNewWindow();
    const Pixels before = host.read(parent(*ui), x11host::kWholeEditor);
    for (const JunkCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        ui->portEvent(c.port, c.size, c.format, c.buffer);
        ui->idle(2);
        const Pixels now = host.read(parent(*ui), x11host::kWholeEditor);
        EXPECT_EQ(now, before) << x11host::describeDifference(now, before);
    }
    EXPECT_TRUE(ui->calls().empty()) << describe(ui->calls());
    // The UI still follows a proper event.
    ui->portEvent(kInGainPort, gain);
    ui->idle();
    EXPECT_NE(host.read(parent(*ui), kInGainControls), before.crop(kInGainControls));
}

// --- Opening -----------------------------------------------------------------------------------

using Lv2UiOpening = Lv2UiTest;

TEST_F(Lv2UiOpening, theUiAsksForTheEditorsSizeAndItsWidgetIsTheParentsOnlyChild)
{
    Offer offer;
    offer.parent = host.createTopLevel(0, 0, kHostBackground);
    {
        UiInstance ui(offer);
        ASSERT_TRUE(ui);
        EXPECT_EQ(ui.resizes(), (std::vector<std::pair<int, int>>{{kEditorWidth, kEditorHeight}}));
        host.sync();
        EXPECT_EQ(host.children(offer.parent), std::vector<Window>{ui.widget()});
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(host.display(), ui.widget(), &attributes));
        EXPECT_EQ(attributes.x, 0);
        EXPECT_EQ(attributes.y, 0);
        EXPECT_EQ(attributes.width, kEditorWidth);
        EXPECT_EQ(attributes.height, kEditorHeight);
        EXPECT_EQ(attributes.map_state, IsViewable);
        EXPECT_TRUE(x11host::idleUntil([&] { ui.idle(); },
                                       [&] { return showsTheFace(host, offer.parent); }));
        ui.idle(3);
        EXPECT_TRUE(ui.calls().empty())
            << "opening and idling told the host of a change: " << describe(ui.calls());
    }
    host.sync();
    EXPECT_TRUE(host.children(offer.parent).empty()) << "cleanup left a window in the parent";
}

TEST_F(Lv2UiOpening, withoutTouchOrResizeOfferedGesturesStillWriteTheirValues)
{
    auto ui = showInNewWindow(0, 0, false, false);
    click(*ui, centreOf(kRouteButton), false);
    EXPECT_EQ(ui->calls(), std::vector<UiCall>{writeCall(kRoutePort, 1.0f)})
        << describe(ui->calls());

    ui->clearCalls();
    click(*ui, knobPoint(kInGainKnob, 45.0), true);
    ASSERT_FALSE(ui->calls().empty()) << "the knob wrote nothing";
    for (const UiCall& call : ui->calls())
        EXPECT_TRUE(call.kind == UiCall::kWrite && call.port == kInGainPort)
            << describe(ui->calls());
    EXPECT_TRUE(ui->resizes().empty());
}

TEST_F(Lv2UiOpening, withoutAParentTheUiOpensATopLevelWindowOfItsOwnThatWorksAndGoesAtCleanup)
{
    const Window root = DefaultRootWindow(host.display());
    Window widget = 0;
    {
        UiInstance ui(Offer{});
        ASSERT_TRUE(ui);
        widget = ui.widget();
        ASSERT_NE(widget, 0u);
        Window treeRoot = 0, treeParent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        ASSERT_TRUE(XQueryTree(host.display(), widget, &treeRoot, &treeParent, &children, &count));
        if (children) XFree(children);
        EXPECT_EQ(treeParent, root) << "the widget is not a top-level window";
        EXPECT_EQ(ui.resizes(), (std::vector<std::pair<int, int>>{{kEditorWidth, kEditorHeight}}));
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(host.display(), widget, &attributes));
        EXPECT_EQ(attributes.width, kEditorWidth);
        EXPECT_EQ(attributes.height, kEditorHeight);
        EXPECT_TRUE(
            x11host::idleUntil([&] { ui.idle(); }, [&] { return showsTheFace(host, widget); }))
            << showsTheFace(host, widget).message();

        // It takes clicks like the host's window does.
        parentOf[&ui] = widget;
        ui.clearCalls();
        click(ui, centreOf(kRouteButton), false);
        const std::vector<UiCall> expected = {
            touchCall(kRoutePort, true), writeCall(kRoutePort, 1.0f), touchCall(kRoutePort, false)};
        EXPECT_EQ(ui.calls(), expected) << describe(ui.calls());

        // The window manager's close button: the UI answers the next idle pass with non-zero.
        EXPECT_EQ(ui.idle(), 0);
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = widget;
        close.xclient.message_type = XInternAtom(host.display(), "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] =
            static_cast<long>(XInternAtom(host.display(), "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(host.display(), widget, False, NoEventMask, &close);
        host.sync();
        int answer = 0;
        EXPECT_TRUE(x11host::idleUntil([&] { answer = ui.idle(); }, [&] { return answer != 0; }))
            << "closing the window is not reported to the host";
    }
    host.sync();
    const std::vector<Window> topLevels = host.children(root);
    EXPECT_EQ(std::count(topLevels.begin(), topLevels.end(), widget), 0)
        << "cleanup left the UI's window";
}

TEST_F(Lv2UiOpening, theUiServesBothPluginsAndRefusesAnyOther)
{
    const Window window = host.createTopLevel(0, 0, kHostBackground);
    struct UriCase
    {
        const char* uri;
        bool served;
    };
    const UriCase cases[] = {
        {kStereoPluginUri, true},
        {kMonoPluginUri, true},
        {"urn:vextrum:bramble-cascader-surround", false},
        {"", false},
    };
    for (const UriCase& c : cases)
    {
        SCOPED_TRACE(c.uri);
        Offer offer;
        offer.parent = window;
        {
            UiInstance ui(offer, c.uri);
            EXPECT_EQ(static_cast<bool>(ui), c.served);
            ui.idle(2);
            host.sync();
            EXPECT_EQ(host.children(window).size(), c.served ? 1u : 0u);
        }
        host.sync();
        EXPECT_TRUE(host.children(window).empty());
    }
}

// Hosts that do not offer instance-access (or anything else) still load the UI: its description
// makes no feature a requirement, and none of these tests offers more than ui:parent, ui:touch
// and ui:resize.
TEST_F(Lv2UiOpening, theUisDescriptionRequiresNoFeatureAndNeverInstanceAccess)
{
    std::string path = BRAMBLE_LV2_UI_PATH;
    path = path.substr(0, path.rfind('/') + 1) + "bramble_cascader_ui.ttl";
    std::ifstream file(path);
    ASSERT_TRUE(file) << "no " << path;
    const std::string turtle((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(turtle.find("ui:X11UI"), std::string::npos);
    for (const char* word : {"requiredFeature", "instance-access", "data-access"})
        EXPECT_EQ(turtle.find(word), std::string::npos) << word << " in " << path;
}

// --- Lifetime ----------------------------------------------------------------------------------

using Lv2UiLifetime = Lv2UiTest;

TEST_F(Lv2UiLifetime, twoHundredInstancesIdledAndCleanedUpLeaveNoWindowDescriptorSegmentOrMemory)
{
    const Window root = DefaultRootWindow(host.display());
    const Window window = host.createTopLevel(0, 0, kHostBackground);
    // Every other instance has no parent and opens a window of its own.
    auto cycle = [&](int round)
    {
        Offer offer;
        offer.parent = round % 2 ? 0 : window;
        UiInstance ui(offer);
        ASSERT_TRUE(ui);
        ui.portEvent(kInGainPort, static_cast<float>(round % 12 - 6));
        ui.idle(2);
    };
    for (int round = 0; round < 4; ++round)
        cycle(round);
    host.sync();
    const int windows = windowsBelow(host, root);
    const int descriptors = openFileDescriptors();
    const int segments = x11host::sharedSegmentsOfThisProcess();
    const long long heap = heapInUse();

    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE(round);
        cycle(round);
        if (HasFatalFailure()) return;
        host.sync();
        ASSERT_TRUE(host.children(window).empty()) << "cleanup left a window in the parent";
    }
    host.sync();
    EXPECT_EQ(windowsBelow(host, root), windows);
    EXPECT_EQ(openFileDescriptors(), descriptors);
    EXPECT_EQ(x11host::sharedSegmentsOfThisProcess(), segments);
    // Xlib's caches settle within a few kilobytes; a leak of a few hundred bytes a round, let
    // alone of an image, goes past this.
    EXPECT_LT(heapInUse() - heap, 64 * 1024) << "the heap grew by " << heapInUse() - heap;
}

// --- At a scale --------------------------------------------------------------------------------

// The host's ui:scaleFactor is the editor's scale: the UI asks for its size at it and draws at
// it; a value of any other form, or one the UI cannot read without urid:map, is not a scale.
using Lv2UiAtAScale = Lv2UiTest;

// An offer with the scale among the options.
Offer scaledOffer(float scale)
{
    Offer offer;
    offer.options = {scaleFactorOption(scale)};
    return offer;
}

TEST_F(Lv2UiAtAScale, theHostsScaleFactorGivesTheWidgetTheEditorsSizeAtItAndTheFaceDrawnAtIt)
{
    struct ScaleCase
    {
        float scale;
        int width, height;
    };
    const ScaleCase cases[] = {{2.0f, 1504, 320}, {1.5f, 1128, 240}};
    for (const ScaleCase& c : cases)
        for (bool ownWindow : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "ui:scaleFactor " << c.scale
                                              << (ownWindow ? ", a window of its own" : ""));
            Offer offer = scaledOffer(c.scale);
            if (!ownWindow)
                offer.parent = host.createTopLevel(0, 0, kHostBackground, c.width, c.height);
            UiInstance ui(offer);
            ASSERT_TRUE(ui);
            const Window shown = ownWindow ? ui.widget() : offer.parent;
            EXPECT_EQ(ui.resizes(), (std::vector<std::pair<int, int>>{{c.width, c.height}}));
            EXPECT_EQ(host.size(ui.widget()), std::make_pair(c.width, c.height));
            // At 2 the face is the 2x artwork pixel for pixel.
            EXPECT_TRUE(x11host::idleUntil([&] { ui.idle(); },
                                           [&] { return showsTheFaceAt(host, shown, c.scale); }))
                << showsTheFaceAt(host, shown, c.scale).message();
            ui.idle(2);
            EXPECT_TRUE(ui.calls().empty()) << describe(ui.calls());
        }
}

TEST_F(Lv2UiAtAScale, aKnobDragAtTheScaledPlacesIsOneTouchGestureEndingAtTheEndItWentPast)
{
    for (double scale : {1.5, 2.0})
    {
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        auto ui = showAtScale(scaledOffer(static_cast<float>(scale)), scale);
        // From the knob's middle value clockwise into the gap past its maximum, as at scale 1
        // but at the pixels the points are drawn at.
        std::vector<HandStep> steps;
        auto stepTo = [&](HandStep::Action action, int pause, double degrees)
        {
            const Point point = knobPoint(kInGainKnob, degrees);
            const auto screen = onScreen(host, parent(*ui), scaledCoordinate(point.x, scale),
                                         scaledCoordinate(point.y, scale));
            steps.push_back({action, pause, screen.first, screen.second});
        };
        stepTo(HandStep::kMove, 0, 90.0);
        steps.push_back({HandStep::kPress, 20});
        for (int move = 1; move <= 8; ++move)
            stepTo(HandStep::kMove, 12, 90.0 - 170.0 * move / 8);
        steps.push_back({HandStep::kRelease, 30});
        playWhileIdling(steps, [&] { ui->idle(); });
        ui->idle(3);

        std::vector<float> written;
        ASSERT_TRUE(oneGestureOn(kInGainPort, ui->calls(), written));
        ASSERT_GE(written.size(), 2u) << describe(ui->calls());
        const UnitScale units = unitScale(static_cast<int32_t>(kInGainPort));
        EXPECT_NEAR(written.front(), valueToUnits(static_cast<int32_t>(kInGainPort), 0.5f),
                    0.05f * (units.maximum - units.minimum))
            << "the first value is not the one under the pointer where it was pressed";
        for (size_t i = 1; i < written.size(); ++i)
            EXPECT_GE(written[i], written[i - 1]) << "value " << i << " goes the wrong way";
        EXPECT_FLOAT_EQ(written.back(), units.maximum);
    }
}

TEST_F(Lv2UiAtAScale,
       aScaleSetThroughTheOptionsInterfaceWhileShownResizesAndRedrawsAsAFreshUiShowsIt)
{
    auto ui = showInNewWindow();
    ASSERT_TRUE(ui->hasOptionsInterface());
    ui->portEvent(kInGainPort, -20.0f);
    ui->idle();
    const size_t resizesBefore = ui->resizes().size();

    EXPECT_EQ(ui->setOptions({scaleFactorOption(1.5f)}), LV2_OPTIONS_SUCCESS);
    ASSERT_EQ(ui->resizes().size(), resizesBefore + 1);
    EXPECT_EQ(ui->resizes().back(), std::make_pair(1128, 240));
    // The host gives its window the size asked for.
    host.resize(parent(*ui), 1128, 240);
    EXPECT_EQ(host.size(ui->widget()), std::make_pair(1128, 240));

    // A UI at that scale from the start, with the same value, shows the same.
    Offer freshOffer = scaledOffer(1.5f);
    freshOffer.parent = host.createTopLevel(0, 300, kHostBackground, 1128, 240);
    UiInstance fresh(freshOffer);
    ASSERT_TRUE(fresh);
    fresh.portEvent(kInGainPort, -20.0f);
    EXPECT_TRUE(x11host::idleUntil([&] { fresh.idle(); },
                                   [&] { return showsTheFaceAt(host, freshOffer.parent, 1.5); }));
    fresh.idle(2);
    const Box whole = scaledBox(x11host::kWholeEditor, 1.5);
    const Pixels expected = host.read(freshOffer.parent, whole);
    EXPECT_TRUE(x11host::idleUntil([&] { ui->idle(); },
                                   [&] { return host.read(parent(*ui), whole) == expected; }))
        << x11host::describeDifference(host.read(parent(*ui), whole), expected);
    EXPECT_TRUE(ui->calls().empty()) << describe(ui->calls());
}

TEST_F(Lv2UiAtAScale, aScaleOfAnotherTypeOrSizeOrUnderAnotherKeyOrWithoutAMapIsNoScale)
{
    const double twoAsDouble = 2.0;
    const int32_t twoAsInt = 2;
    const float two = 2.0f;
    auto bytesOf = [](const void* value, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(value);
        return std::vector<uint8_t>(first, first + size);
    };
    struct JunkCase
    {
        const char* label;
        OptionValue option;
        bool map;
    };
    const JunkCase cases[] = {
        {"a double",
         {LV2_UI__scaleFactor, LV2_ATOM__Double, bytesOf(&twoAsDouble, sizeof twoAsDouble)},
         true},
        {"an int", {LV2_UI__scaleFactor, LV2_ATOM__Int, bytesOf(&twoAsInt, sizeof twoAsInt)}, true},
        {"a float's type with the eight bytes of a double",
         {LV2_UI__scaleFactor, LV2_ATOM__Float, bytesOf(&twoAsDouble, sizeof twoAsDouble)},
         true},
        {"a float's type with two bytes",
         {LV2_UI__scaleFactor, LV2_ATOM__Float, bytesOf(&two, 2)},
         true},
        {"a float under another key",
         {LV2_UI__updateRate, LV2_ATOM__Float, bytesOf(&two, 4)},
         true},
        {"a float with no urid:map offered", scaleFactorOption(2.0f), false},
    };
    for (const JunkCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        Offer offer;
        offer.options = {c.option};
        offer.map = c.map;
        auto ui = showAtScale(offer, 1.0);
        EXPECT_EQ(ui->resizes(), (std::vector<std::pair<int, int>>{{kEditorWidth, kEditorHeight}}));
        EXPECT_EQ(host.size(ui->widget()), std::make_pair(kEditorWidth, kEditorHeight));

        // Set while shown, it changes nothing either.
        EXPECT_NE(ui->setOptions({c.option}), LV2_OPTIONS_SUCCESS);
        ui->idle(2);
        EXPECT_EQ(ui->resizes().size(), 1u);
        EXPECT_EQ(host.size(ui->widget()), std::make_pair(kEditorWidth, kEditorHeight));
        EXPECT_TRUE(showsTheFace(host, parent(*ui)));
    }
}

} // namespace
