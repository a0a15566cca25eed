// The frame and the value field's edit window in real X11 windows on a private X server: the
// test is the host (a top-level window on a connection of its own) and gives real input through
// the XTest extension, as a user's pointer and keyboard would.
// Googletest first: Xlib's macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include "view_fixtures.h"

#include "tests/support/frame_editor_double.h"
#include "tests/support/open_descriptors.h"
#include "toolkit/controls/text_edit.h"
#include "toolkit/core/backend/platform_services.h"
#include "toolkit/core/backend_x11/x11_error_trap.h"
#include "toolkit/core/backend_x11/x11_window.h"
#include "toolkit/core/frame.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The host window's position on the root window; movePointer adds it because XTest motion is in
// root coordinates, so frame point (33, 44) becomes root point (133, 124), as long as the host
// window stays where it was created.
constexpr int kHostX = 100;
constexpr int kHostY = 80;
// The edit field's two colours; the selection check counts every pixel of the edit window as
// exactly one of them, so the two must differ from each other and from anything else the field
// might draw.
constexpr CColor kFieldBack = {0, 0, 96, 255};
constexpr CColor kFieldText = {255, 255, 0, 255};

// Counts the errors that reach the process-wide Xlib handler; TearDown expects none, and the trap
// test expects exactly one. Installing countHostError replaces Xlib's default handler, which would
// end the process on the first error.
int gHostErrors = 0;
int countHostError(Display*, XErrorEvent*)
{
    ++gHostErrors;
    return 0;
}

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Takes red, green and blue from bits 23–16, 15–8 and 7–0 with full alpha, as on a 24-bit
// TrueColor visual; for example, the host's 0x808080 gives {128, 128, 128, 255}.
CColor colorOf(unsigned long pixel)
{
    return CColor{static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                  static_cast<uint8_t>(pixel), 255};
}

// Records the field's text on each valueChanged, so tests can check that a commit reports once and
// that closing on unchanged text reports nothing.
struct Listener : CControlListener
{
    std::vector<std::string> texts;
    void valueChanged(CDrawContext*, CControl* control) override
    {
        char text[kDisplayTextCapacity];
        static_cast<CTextEdit*>(control)->getText(text);
        texts.push_back(text);
    }
};

// The host: a top-level window on the test's own connection, the frame inside it.
struct X11Frame : ::testing::Test
{
    // The test's own connection, separate from the frame's; all XTest input, pixel reads and focus
    // queries go through it.
    Display* host = nullptr;
    Window parent = 0;
    CFrameEditorDouble editor;
    CFrame* frame = nullptr;
    CProbeView* probe = nullptr;
    // The handler that was in place before SetUp; TearDown puts it back.
    XErrorHandler hostHandler = nullptr;

    // The order matters: the parent is mapped, and its MapNotify awaited, before the frame is
    // created inside it. The idle passes then run until the frame's first draw is done, so each
    // test starts with the red probe on screen.
    void SetUp() override
    {
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr) << "the tests need an X server (DISPLAY)";
        gHostErrors = 0;
        hostHandler = XSetErrorHandler(countHostError);
        parent = XCreateSimpleWindow(host, DefaultRootWindow(host), kHostX, kHostY, 200, 120, 0, 0,
                                     0x808080);
        // Selects the structure events, among them the MapNotify that waitForHost waits for.
        XSelectInput(host, parent, StructureNotifyMask);
        XMapWindow(host, parent);
        waitForHost(MapNotify);
        // The parent's Window id is passed as the void* parent, as a host passes its window.
        frame = new CFrame(CRect(0, 0, 120, 80), reinterpret_cast<void*>(parent), &editor);
        probe = new CProbeView(CRect(0, 0, 120, 80), kColorRed);
        frame->addView(probe);
        ASSERT_NE(frame->getSystemWindow(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !frame->isFirstDraw(); }));
    }
    // The frame is dropped first. XSync then makes the server answer every request already sent,
    // so any error is counted before the check; only after that is the old handler restored.
    void TearDown() override
    {
        if (frame) frame->dropReference();
        if (host)
        {
            XSync(host, False);
            EXPECT_EQ(gHostErrors, 0) << "an X error reached the host";
            XSetErrorHandler(hostHandler);
            XCloseDisplay(host);
        }
    }

    // Reads and discards events on the host connection until one of the given type arrives; it
    // blocks for good if none comes.
    void waitForHost(int type)
    {
        XEvent event;
        do
            XNextEvent(host, &event);
        while (event.type != type);
    }
    // Casts the frame's system window down through CX11Handle to reach the X11 window's xid and
    // state.
    CX11Window* x11() const
    {
        return static_cast<CX11Window*>(static_cast<CX11Handle*>(frame->getSystemWindow()));
    }
    // Idle passes of the frame, as a host's timer gives them, until the condition holds.
    bool pumpUntil(const std::function<bool()>& condition, int milliseconds = 3000)
    {
        for (int waited = 0; waited < milliseconds; waited += 5)
        {
            frame->idle();
            if (condition()) return true;
            pause(5);
        }
        return condition();
    }
    void pump(int milliseconds)
    {
        // The condition is never true, so this always runs idle passes for the whole time.
        pumpUntil([] { return false; }, milliseconds);
    }
    // Reads one pixel of the parent. The frame's window is its child at (0, 0), so inside 120 x 80
    // these are frame coordinates, and outside that area the parent's grey shows.
    CColor pixel(int x, int y)
    {
        XImage* image = XGetImage(host, parent, x, y, 1, 1, AllPlanes, ZPixmap);
        const CColor color = colorOf(XGetPixel(image, 0, 0));
        XDestroyImage(image);
        return color;
    }
    bool shows(int x, int y, CColor color) { return samePixel(pixel(x, y), color); }

    // Real input at frame coordinates.
    void movePointer(int x, int y)
    {
        // XSync makes the server handle the fake motion before the test's next request.
        XTestFakeMotionEvent(host, DefaultScreen(host), kHostX + x, kHostY + y, CurrentTime);
        XSync(host, False);
    }
    // A touchpad tap: press and release at once, before the plug-in sees either.
    void tap(int x, int y, unsigned button = 1)
    {
        movePointer(x, y);
        XTestFakeButtonEvent(host, button, True, CurrentTime);
        XTestFakeButtonEvent(host, button, False, CurrentTime);
        XSync(host, False);
    }
    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(host, XKeysymToKeycode(host, symbol), down, CurrentTime);
        XSync(host, False);
    }
    void press(KeySym symbol)
    {
        key(symbol, true);
        key(symbol, false);
    }
    // After the keys, the idle passes let the frame deliver them to the edit window.
    void type(const std::vector<KeySym>& symbols)
    {
        for (KeySym symbol : symbols)
            press(symbol);
        pump(60);
    }
};

// XQueryTree must find exactly one child of the host window, the frame's window, at (0, 0) with
// size 120 x 80 and viewable.
TEST_F(X11Frame, TheFrameWindowIsTheHostWindowsChildAtItsCornerWithItsSizeFixed)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(host, parent, &root, &up, &children, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(children[0], x11()->xid);
    XFree(children);

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host, x11()->xid, &attributes));
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, 120);
    EXPECT_EQ(attributes.height, 80);
    EXPECT_EQ(attributes.map_state, IsViewable);

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(host, x11()->xid, &hints, &supplied));
    // Masks out the other flags so that only the two size bits are compared. Equal minimum and
    // maximum sizes fix the window's size.
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(hints.min_width, 120);
    EXPECT_EQ(hints.max_width, 120);
    EXPECT_EQ(hints.min_height, 80);
    EXPECT_EQ(hints.max_height, 80);

    XClassHint classHint{};
    ASSERT_TRUE(XGetClassHint(host, x11()->xid, &classHint));
    EXPECT_STREQ(classHint.res_class, gClassName);
    // XGetClassHint gives both strings as Xlib allocations, so each is freed.
    XFree(classHint.res_name);
    XFree(classHint.res_class);
}

TEST_F(X11Frame, ImagesGoThroughSharedMemoryExactlyWhenTheServerOffersIt)
{
    // The test run sets this variable when the server has no shared memory extension; the window's
    // choice must follow it.
    const bool offered = std::getenv("BRAMBLE_TEST_WITHOUT_SHM") == nullptr;
    EXPECT_EQ(x11()->sharedMemory(), offered);
    EXPECT_TRUE(shows(0, 0, kColorRed));
    EXPECT_TRUE(shows(119, 79, kColorRed));
    // The host's grey is left alone outside the frame.
    EXPECT_TRUE(shows(120, 0, CColor{0x80, 0x80, 0x80, 255}));
}

TEST_F(X11Frame, AnExposeRepaintsExactlyTheExposedRectangleFromTheBackBuffer)
{
    // Blue from now on, but nothing says so: only a paint redraws the view.
    probe->color = kColorBlue;
    // With exposures set to True, the server clears the area and sends an Expose for (10, 20, 30 x
    // 15). The probe was recoloured without being set dirty, so blue shows only where that Expose
    // is repainted.
    XClearArea(host, x11()->xid, 10, 20, 30, 15, True);
    XSync(host, False);
    ASSERT_TRUE(pumpUntil([&] { return shows(10, 20, kColorBlue); }));
    // The exposed corners (10, 20) and (39, 34) = (10 + 30 − 1, 20 + 15 − 1) must be blue, and the
    // pixels just past each edge must still be red.
    const struct
    {
        int x, y;
        CColor color;
    } cases[] = {
        {10, 20, kColorBlue}, {39, 34, kColorBlue}, {9, 20, kColorRed},
        {40, 20, kColorRed},  {10, 19, kColorRed},  {10, 35, kColorRed},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(shows(c.x, c.y, c.color)) << c.x << ", " << c.y;
}

TEST_F(X11Frame, AnIdlePassWithNothingDirtySendsNothingToTheServer)
{
    // Settles any work still pending, so that the idle passes below have nothing to draw.
    pump(50);
    Display* connection = x11()->display();
    // NextRequest is the serial of the next request on the frame's own connection; if it is
    // unchanged after five passes, they sent no request.
    const unsigned long before = NextRequest(connection);
    for (int i = 0; i < 5; ++i)
        frame->idle();
    EXPECT_EQ(NextRequest(connection), before);

    probe->color = kColorGreen;
    probe->setDirty(true);
    frame->idle();
    EXPECT_GT(NextRequest(connection), before);
    EXPECT_TRUE(shows(60, 40, kColorGreen));
}

TEST_F(X11Frame, PressesReachTheViewAtWindowPointsWithTheButtonsOfThePressEvenWhenAlreadyUp)
{
    // X buttons 1, 3 and 2 map to left, right and middle. Each held modifier is down only around
    // the tap, and it must still appear in the buttons the view gets.
    const struct
    {
        unsigned button;
        KeySym held;
        int32_t buttons;
    } cases[] = {
        {1, NoSymbol, kLeftButton},
        {1, XK_Shift_L, kLeftButton | kShiftKey},
        {1, XK_Control_L, kLeftButton | kControlKey},
        {3, NoSymbol, kRightButton},
        {2, XK_Alt_L, kMiddleButton | kAltKey},
    };
    int expectedPresses = 0;
    for (const auto& c : cases)
    {
        if (c.held != NoSymbol) key(c.held, true);
        tap(33, 44, c.button);
        if (c.held != NoSymbol) key(c.held, false);
        ++expectedPresses;
        // Waits until this tap's press has arrived; (33, 44) is both the frame point and the
        // probe's point, since the probe covers the frame from (0, 0).
        ASSERT_TRUE(pumpUntil([&] { return int(probe->presses.size()) == expectedPresses; }))
            << "button " << c.button;
        EXPECT_EQ(probe->presses.back(), CPoint(33, 44));
        EXPECT_EQ(probe->lastButtons, c.buttons) << "button " << c.button;
    }
}

TEST_F(X11Frame, WheelButtonsFourAndFiveTurnTheViewUnderThePointerByOneNotch)
{
    // X reports the wheel as buttons 4 and 5; each tap must become one notch, +1 for button 4 and
    // −1 for button 5, at the pointer's point.
    tap(50, 30, 4);
    tap(50, 30, 5);
    ASSERT_TRUE(pumpUntil([&] { return probe->wheels.size() == 2; }));
    EXPECT_EQ(probe->wheels, (std::vector<float>{1.0f, -1.0f}));
    EXPECT_EQ(probe->wheelPoint, CPoint(50, 30));
}

TEST_F(X11Frame, TheMouseStateAndLocationAreReadFromTheServer)
{
    // The button state and the pointer location are read by queries, without any idle pass, so
    // they show the left button and Shift as they are held.
    CPlatformServices& services = platformServices().forWindow(frame->getSystemWindow());
    movePointer(17, 25);
    XTestFakeButtonEvent(host, 1, True, CurrentTime);
    key(XK_Shift_L, true);
    pause(5);
    EXPECT_EQ(getMouseButtons(services), kLeftButton | kShiftKey);
    CPoint where;
    frame->getCurrentLocation(where);
    EXPECT_EQ(where, CPoint(17, 25));
    key(XK_Shift_L, false);
    XTestFakeButtonEvent(host, 1, False, CurrentTime);
    XSync(host, False);
    pause(5);
    EXPECT_EQ(getMouseButtons(services), 0);
    // Expects a double-click time of 400 ms.
    EXPECT_EQ(services.doubleClickTime(), 400u);
    // Ticks are a monotonic millisecond clock.
    const uint32_t start = services.tickCount();
    pause(30);
    const uint32_t elapsed = services.tickCount() - start;
    // Expects at least the 30 ms slept; the 1000 ms bound only allows for scheduling delay.
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 1000u);
}

TEST_F(X11Frame, CursorTypesDefineXCursorsAndTheOthersRestoreTheDefault)
{
    // A current cursor of 0 means that no cursor is defined on the window.
    EXPECT_EQ(x11()->currentCursor(), 0u);
    for (CCursorType type : {kCursorWait, kCursorHSize, kCursorVSize, kCursorSizeAll,
                             kCursorNESWSize, kCursorNWSESize, kCursorNotAllowed, kCursorHand})
    {
        frame->setCursor(type);
        EXPECT_NE(x11()->currentCursor(), 0u) << type;
        // Each defining type is set again before each restoring value, so every restore starts
        // from a defined cursor; kCursorDefault, kCursorCopy and the plain value 12 must each go
        // back to 0.
        for (int32_t restoring : {int32_t(kCursorDefault), int32_t(kCursorCopy), 12})
        {
            frame->setCursor(type);
            frame->setCursor(restoring);
            EXPECT_EQ(x11()->currentCursor(), 0u) << type << " then " << restoring;
        }
    }
}

TEST_F(X11Frame, TheHostDestroyingItsWindowClosesTheFrameAndNoXErrorReachesTheHost)
{
    // The fixture's frame is dropped first, so the count is taken without any frame and the new
    // frame's own connection shows up as extra descriptors.
    frame->dropReference();
    const int withoutFrame = openFileDescriptors();
    frame = new CFrame(CRect(0, 0, 120, 80), reinterpret_cast<void*>(parent), &editor);
    probe = new CProbeView(CRect(0, 0, 120, 80), kColorRed);
    frame->addView(probe);
    ASSERT_GT(openFileDescriptors(), withoutFrame) << "the frame has a connection of its own";
    // The frame's window goes with its parent; the frame must notice this through idle passes.
    XDestroyWindow(host, parent);
    XSync(host, False);
    parent = 0;
    ASSERT_TRUE(pumpUntil([&] { return !frame->isOpen(); }));
    // Drawing, resizing and setting a cursor on the closed frame must not reach the server's error
    // path; setSize answers false, and TearDown checks that no error reached the host.
    probe->setDirty(true);
    frame->idle();
    EXPECT_FALSE(frame->setSize(200, 100));
    frame->setCursor(kCursorHand);
    frame->dropReference();
    frame = nullptr;
    EXPECT_EQ(openFileDescriptors(), withoutFrame) << "the connection went with the frame";
}

TEST_F(X11Frame, ADrawingIntoAWindowThatTheHostDestroyedUnseenIsRefusedQuietly)
{
    // The destruction is not read yet: the next drawing goes to a window that is gone.
    XDestroyWindow(host, parent);
    XSync(host, False);
    parent = 0;
    x11()->putSurface(CRect(0, 0, 120, 80));
    EXPECT_TRUE(x11()->gone());
    frame->dropReference();
    frame = nullptr;
}

// --- the value field's edit window ------------------------------------------------------------

struct X11EditField : X11Frame
{
    Listener listener;
    CTextEdit* field = nullptr;
    // The field's rectangle, 48 x 16 at (20, 30); open taps its centre at (44, 38).
    static constexpr int kLeft = 20, kTop = 30, kRight = 68, kBottom = 46;

    void SetUp() override
    {
        X11Frame::SetUp();
        // An ASSERT failure in the base SetUp returns only from that call, so the fixture must
        // stop here itself.
        if (HasFatalFailure()) return;
        field = new CTextEdit(CRect(kLeft, kTop, kRight, kBottom), &listener, 9, "12.5");
        field->setFontId(kFontSmall);
        field->setFontColor(kFieldText);
        field->setBackColor(kFieldBack);
        frame->addView(field);
        pump(30);
    }
    void open()
    {
        // Uses a real click at the field's centre, then waits until the field reports that it is
        // editing.
        tap((kLeft + kRight) / 2, (kTop + kBottom) / 2);
        ASSERT_TRUE(pumpUntil([&] { return field->isEditing(); }));
    }
    std::string text() const
    {
        char buffer[kDisplayTextCapacity];
        field->getText(buffer);
        return buffer;
    }
    Window focus()
    {
        Window window = 0;
        int revert = 0;
        // The server's current input focus, read through the host's connection.
        XGetInputFocus(host, &window, &revert);
        return window;
    }
};

TEST_F(X11EditField, AClickOpensAnEditWindowExactlyOverTheFieldInItsColoursWithTheFocus)
{
    const Window before = focus();
    open();
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The edit window is the only child of the frame's window, and it must cover the field's
    // rectangle exactly and hold the focus.
    ASSERT_TRUE(XQueryTree(host, x11()->xid, &root, &up, &children, &count));
    ASSERT_EQ(count, 1u);
    const Window editWindow = children[0];
    XFree(children);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host, editWindow, &attributes));
    EXPECT_EQ(attributes.x, kLeft);
    EXPECT_EQ(attributes.y, kTop);
    EXPECT_EQ(attributes.width, kRight - kLeft);
    EXPECT_EQ(attributes.height, kBottom - kTop);
    EXPECT_EQ(focus(), editWindow);

    // The whole text is selected: the field's colours swapped over the text, the field's own
    // around it.
    XImage* image =
        XGetImage(host, editWindow, 0, 0, kRight - kLeft, kBottom - kTop, AllPlanes, ZPixmap);
    int back = 0, text = 0, other = 0;
    for (int y = 0; y < kBottom - kTop; ++y)
        for (int x = 0; x < kRight - kLeft; ++x)
        {
            const CColor c = colorOf(XGetPixel(image, x, y));
            if (samePixel(c, kFieldBack))
                ++back;
            else if (samePixel(c, kFieldText))
                ++text;
            else
                ++other;
        }
    XDestroyImage(image);
    EXPECT_GT(back, 0);
    EXPECT_GT(text, 0);
    EXPECT_EQ(other, 0) << "the field draws in its two colours only";

    // Return on unchanged text closes the edit without a valueChanged and gives the focus back to
    // the window that had it.
    press(XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return !field->isEditing(); }));
    EXPECT_TRUE(listener.texts.empty()) << "the text did not change";
    EXPECT_EQ(focus(), before) << "the focus goes back where it was";
}

TEST_F(X11EditField, TypingReplacesTheSelectionAndTheEditingKeysMoveAndDelete)
{
    const struct
    {
        const char* what;
        std::vector<KeySym> keys;
        const char* result;
    } cases[] = {
        {"typing replaces the selected text", {XK_7, XK_period, XK_5}, "7.5"},
        {"End then Backspace", {XK_End, XK_BackSpace}, "12."},
        {"Home then Delete", {XK_Home, XK_Delete}, "2.5"},
        {"Left leaves the selection at its start", {XK_Left, XK_minus}, "-12.5"},
        {"Right leaves it at its end, Left moves one back", {XK_Right, XK_Left, XK_0}, "12.05"},
        {"Escape cancels nothing", {XK_3, XK_Escape, XK_4}, "34"},
    };
    for (const auto& c : cases)
    {
        field->setText("12.5");
        listener.texts.clear();
        open();
        type(c.keys);
        press(XK_Return);
        ASSERT_TRUE(pumpUntil([&] { return !field->isEditing(); })) << c.what;
        EXPECT_EQ(text(), c.result) << c.what;
        // Each commit must report its text exactly once.
        EXPECT_EQ(listener.texts, std::vector<std::string>{c.result}) << c.what;
    }
}

TEST_F(X11EditField, ShiftWithTheArrowsAndHomeSelectsWhatTypingReplaces)
{
    open();
    // End puts the caret after "12.5", and Shift with two Lefts selects ".5"; typing 9 replaces
    // it, giving "129".
    type({XK_End});
    key(XK_Shift_L, true);
    type({XK_Left, XK_Left});
    key(XK_Shift_L, false);
    type({XK_9});
    press(XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return !field->isEditing(); }));
    EXPECT_EQ(text(), "129");
}

TEST_F(X11EditField, TheFocusMovingElsewhereCommitsTheTypedText)
{
    open();
    type({XK_6});
    // Moving the focus away ends the edit and commits "6", and the frame must leave the focus
    // where the host put it.
    XSetInputFocus(host, parent, RevertToParent, CurrentTime);
    XSync(host, False);
    ASSERT_TRUE(pumpUntil([&] { return !field->isEditing(); }));
    EXPECT_EQ(listener.texts, std::vector<std::string>{"6"});
    EXPECT_EQ(focus(), parent) << "the focus stays where the host put it";
}

TEST_F(X11EditField, AClickElsewhereInTheFrameCommitsTheTypedText)
{
    open();
    type({XK_8});
    // (100, 70) is inside the frame but outside the field's rectangle (20–68, 30–46).
    tap(100, 70);
    ASSERT_TRUE(pumpUntil([&] { return !field->isEditing(); }));
    EXPECT_EQ(listener.texts, std::vector<std::string>{"8"});
}

TEST_F(X11EditField, AKeyFromTheHostAndTheSameKeyFromTheWindowCountOnce)
{
    open();
    // The window system delivers the press to the field, and the host forwards it as well, in
    // either order.
    press(XK_5);
    VstKeyCode five{'5', 0, 0};
    frame->onKeyDown(five);
    frame->onKeyUp(five);
    pump(60);
    VstKeyCode two{'2', 0, 0};
    frame->onKeyDown(two);
    frame->onKeyUp(two);
    press(XK_2);
    pump(60);
    // A key the host alone sends counts as well.
    VstKeyCode zero{'0', 0, 0};
    frame->onKeyDown(zero);
    frame->onKeyUp(zero);
    press(XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return !field->isEditing(); }));
    EXPECT_EQ(text(), "520");
}

TEST_F(X11EditField, HostKeysEditAFieldThatCouldNotTakeTheFocusOfAnUnmappedWindow)
{
    const Window before = focus();
    // While the parent is unmapped, the edit window cannot take the focus, so only the host's keys
    // can reach the field.
    XUnmapWindow(host, parent);
    XSync(host, False);
    pump(30);
    // As a click would: the frame hands the press to the field.
    frame->onButtonDown(CPoint(kLeft + 5, kTop + 5), kLeftButton);
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(focus(), before);
    for (int32_t character : {'4', '2'})
    {
        VstKeyCode code{character, 0, 0};
        // A result of 1 means the frame took the key. Return then commits "42" and ends the edit
        // within the same call.
        EXPECT_EQ(frame->onKeyDown(code), 1);
    }
    VstKeyCode enter{0, kVirtualKeyReturn, 0};
    EXPECT_EQ(frame->onKeyDown(enter), 1);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(listener.texts, std::vector<std::string>{"42"});
}

TEST_F(X11EditField, TheHostDestroyingItsWindowDuringAnEditEndsItQuietly)
{
    open();
    type({XK_1});
    // Destroys the host window mid-edit; the frame must close, and TearDown checks that no X error
    // reached the host.
    XDestroyWindow(host, parent);
    XSync(host, False);
    parent = 0;
    ASSERT_TRUE(pumpUntil([&] { return !frame->isOpen(); }));
    frame->dropReference();
    frame = nullptr;
}

// --- error traps ------------------------------------------------------------------------------

TEST(X11ErrorTrap, ErrorsOfTheTrappedConnectionStayInTheTrapAndOthersReachTheHostHandler)
{
    // Two connections to the same server, one trapped and one standing for the host.
    Display* plugin = XOpenDisplay(nullptr);
    Display* host = XOpenDisplay(nullptr);
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(host, nullptr);
    gHostErrors = 0;
    const XErrorHandler original = XSetErrorHandler(countHostError);
    // The tests expect every request on this id to fail.
    const Window none = 0x1fffff0;
    {
        CX11ErrorTrap trap(plugin);
        XMapWindow(plugin, none);
        XMapWindow(host, none);
        XSync(host, False);
        // The host's error arrives through its own XSync and goes to countHostError; trap.sync
        // collects the plugin connection's error into the trap.
        trap.sync();
        EXPECT_TRUE(trap.failed());
        EXPECT_TRUE(trap.failedOn(none));
        EXPECT_EQ(gHostErrors, 1) << "the host's own error goes to the host's handler";
        {
            CX11ErrorTrap inner(plugin);
            XUnmapWindow(plugin, none);
        }
        // The inner trap's unmap error is not added to the outer trap's count.
        EXPECT_EQ(trap.errors(), 1) << "an inner trap keeps its own errors";
        XUnmapWindow(plugin, none);
    }
    EXPECT_EQ(gHostErrors, 1);
    // XSetErrorHandler returns the handler it replaces, so this shows that the traps put
    // countHostError back.
    EXPECT_EQ(XSetErrorHandler(original), countHostError) << "the host's handler is back";
    XCloseDisplay(host);
    XCloseDisplay(plugin);
}
} // namespace
