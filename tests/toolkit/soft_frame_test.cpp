// The frame in a memory window of the software back end: class use count, first paint through
// the back buffer, idle redraws, presses, wheel, resizing, cursors and the window's end.
#include "view_fixtures.h"

#include "tests/support/frame_editor_double.h"
#include "toolkit/core/backend_soft/soft_windows.h"
#include "toolkit/core/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Unpacks a surface pixel as red in bits 16 to 23, green in bits 8 to 15 and blue in the low byte,
// so 0x00FF8000 gives red 255, green 128 and blue 0. Alpha is set to 255, and samePixel ignores it
// anyway.
CColor surfacePixel(CSoftWindow* window, int32_t x, int32_t y)
{
    const CSoftPixel p = window->surface.at(x, y);
    return CColor{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                  static_cast<uint8_t>(p), 255};
}

// Each test gets a host window at (100,50)-(300,250) on the screen and a 120x80 frame placed in it
// that reports to the editor double. The editor is declared first, so it outlives the frame.
struct SoftFrame : ::testing::Test
{
    CFrameEditorDouble editor;
    CSoftWindow* host = nullptr;
    CFrame* frame = nullptr;

    void SetUp() override
    {
        // Resets the shared input state (button, cursor position, cursor type) so that a pressed
        // button or a cursor left by an earlier test does not carry over.
        softInput() = CSoftInput();
        host = createSoftWindow(nullptr, CRect(100, 50, 300, 250), "Host", true);
        frame = new CFrame(CRect(0, 0, 120, 80), host, &editor);
    }
    void TearDown() override
    {
        // Tests that drop the frame themselves set it to null so that it is not dropped twice.
        if (frame) frame->dropReference();
        // A test that destroys the host itself sets it to null first.
        destroySoftWindow(host);
        // Once the frame and the host are gone, no soft window may remain, so the frame's own
        // window must go with them.
        EXPECT_EQ(softWindowCount(), 0);
    }
    // In this back end the frame's system window is a CSoftWindow, which exposes the surface and
    // rect the tests read.
    CSoftWindow* window() const { return static_cast<CSoftWindow*>(frame->getSystemWindow()); }
};
} // namespace

TEST_F(SoftFrame, TwoFramesShareOneWindowClassThatGoesWithTheLast)
{
    // The expected name is formatted the same way, so the test does not depend on how this
    // platform prints a null pointer with %p.
    char expected[kClassNameCapacity];
    std::snprintf(expected, sizeof(expected), "Plugin%p", static_cast<void*>(nullptr));
    EXPECT_STREQ(gClassName, expected);
    // The fixture's frame alone counts as one.
    EXPECT_EQ(gFrameCount, 1);
    auto* second = new CFrame(CRect(0, 0, 10, 10), host, &editor);
    EXPECT_EQ(gFrameCount, 2);
    // Drops the first frame and clears the member so TearDown does not drop it again; the class
    // must outlive it while the second frame still lives.
    frame->dropReference();
    frame = nullptr;
    EXPECT_TRUE(softClassRegistered(gClassName));
    second->dropReference();
    EXPECT_EQ(gFrameCount, 0);
    EXPECT_FALSE(softClassRegistered(gClassName));
}

TEST_F(SoftFrame, AFrameWithoutAParentWindowHasNoWindowAndHoldsNoClass)
{
    // With no parent window the frame makes no system window.
    auto* orphan = new CFrame(CRect(0, 0, 10, 10), nullptr, &editor);
    EXPECT_EQ(orphan->getSystemWindow(), nullptr);
    // The count stays at 1, the fixture's own frame, so a windowless frame adds nothing to the
    // class use count.
    EXPECT_EQ(gFrameCount, 1);
    orphan->dropReference();
}

TEST_F(SoftFrame, IdleWaitsForTheFirstPaintWhichGoesThroughTheBackBuffer)
{
    CProbeView* view = new CProbeView(CRect(10, 10, 30, 30), kColorGreen);
    frame->addView(view);
    frame->idle();
    EXPECT_EQ(view->draws + view->partDraws, 0) << "idle before the first paint does nothing";
    EXPECT_TRUE(frame->isFirstDraw());

    // The first paint covers the whole 120x80 frame. It draws every view into the back buffer and
    // copies that buffer to the surface.
    softWindowPaint(window(), CRect(0, 0, 120, 80));
    EXPECT_FALSE(frame->isFirstDraw());
    EXPECT_EQ(view->draws, 1);
    EXPECT_TRUE(samePixel(surfacePixel(window(), 20, 20), kColorGreen));
    // (5,5) lies outside the view's 10..30 square, so it shows the black background.
    EXPECT_TRUE(samePixel(surfacePixel(window(), 5, 5), kColorBlack));

    // Changing the colour alone draws nothing. Marking the view dirty makes the next idle redraw
    // it, and CProbeView::draw clears the flag, so the idle after that draws nothing.
    view->color = kColorBlue;
    view->setDirty(true);
    frame->idle();
    EXPECT_EQ(view->draws, 2);
    EXPECT_TRUE(samePixel(surfacePixel(window(), 20, 20), kColorBlue));
    frame->idle();
    EXPECT_EQ(view->draws, 2) << "nothing dirty, nothing drawn";
}

TEST_F(SoftFrame, APaintCopiesExactlyThePaintedRectangle)
{
    CProbeView* view = new CProbeView(CRect(0, 0, 120, 80), kColorGreen);
    frame->addView(view);
    // Paint rectangles exclude their right and bottom edges: pixels 10..19 are copied, while 20
    // and 9 keep the untouched surface value 0.
    softWindowPaint(window(), CRect(10, 10, 20, 20));
    EXPECT_TRUE(samePixel(surfacePixel(window(), 10, 10), kColorGreen));
    EXPECT_TRUE(samePixel(surfacePixel(window(), 19, 19), kColorGreen));
    EXPECT_EQ(window()->surface.at(20, 20), 0u);
    EXPECT_EQ(window()->surface.at(9, 9), 0u);
}

TEST_F(SoftFrame, APressReachesTheFrontmostMouseEnabledViewAndClearsTheFocusFirst)
{
    CProbeView* back = new CProbeView(CRect(0, 0, 60, 60));
    CProbeView* front = new CProbeView(CRect(20, 20, 80, 80));
    // The disabled view covers the whole frame and is frontmost because it was added last. It is
    // skipped only because its mouse is disabled, which lets the press reach front.
    CProbeView* disabled = new CProbeView(CRect(0, 0, 120, 80));
    frame->addView(back);
    frame->addView(front);
    frame->addView(disabled);
    disabled->setMouseEnabled(false);
    // The focus is placed on back so the test can check that a press clears it before routing.
    frame->setFocusView(back);

    softInput().leftButton = true;
    // This overload takes no button argument, so the buttons come from softInput().leftButton.
    softWindowButtonDown(window(), CPoint(30, 40));
    EXPECT_EQ(back->focusLosses, 1);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    ASSERT_EQ(front->presses.size(), 1u);
    // At scale 1 with the frame at the window's origin, window points and frame points are the
    // same.
    EXPECT_EQ(front->presses[0], CPoint(30, 40));
    EXPECT_EQ(front->lastButtons, kLeftButton) << "buttons read from the input state";
    EXPECT_TRUE(back->presses.empty());
}

TEST_F(SoftFrame, WheelNotchesOf120GiveOneAndHalfStepsGiveHalf)
{
    CProbeView* view = new CProbeView(CRect(0, 0, 120, 80));
    frame->addView(view);
    const CRect screen = softWindowScreenRect(window());
    // The wheel distance is the delta divided by 120: 120 gives 1, -120 gives -1 and 60 gives 0.5.
    for (int32_t delta : {120, -120, 60})
        softWindowWheel(window(), CPoint(screen.left + 30, screen.top + 40), delta);
    EXPECT_EQ(view->wheels, (std::vector<float>{1.0f, -1.0f, 0.5f}));
    EXPECT_EQ(view->wheelPoint, CPoint(30, 40));
}

TEST_F(SoftFrame, AHostThatResizesItsWindowResizesTheFrameWindowOnly)
{
    editor.hostResizes = true;
    // Asking for the current size changes nothing and returns false.
    EXPECT_FALSE(frame->setSize(120, 80)) << "the current size";
    // With hostResizes set, the frame asks the editor to size the window, which the double logs,
    // and resizes its own window while the host window stays as it was.
    EXPECT_TRUE(frame->setSize(150, 90));
    EXPECT_EQ(editor.log.back(), "sizeWindow 150x90");
    EXPECT_EQ(window()->rect, CRect(0, 0, 150, 90));
    EXPECT_EQ(host->rect, CRect(100, 50, 300, 250));
    CRect size;
    EXPECT_EQ(frame->getViewSize(size), CRect(0, 0, 150, 90));
}

TEST_F(SoftFrame, WithoutTheHostTheWalkGrowsThePluginsOwnParentWindows)
{
    // host (caption) > plugin window 6 pixels larger than the frame > frame window.
    frame->dropReference();
    // This builds a chain host > plugin window > frame window. The plugin window is 126x86, six
    // pixels larger each way than the 120x80 frame.
    CSoftWindow* plugin = createSoftWindow(host, CRect(4, 4, 130, 90), "PluginShell");
    frame = new CFrame(CRect(0, 0, 120, 80), plugin, &editor);
    EXPECT_TRUE(frame->setSize(140, 100));
    EXPECT_EQ(window()->rect, CRect(0, 0, 140, 100));
    // The parent grows by the frame's change of +20 and +20, from 130x90 to 150x110, so its
    // six-pixel margin stays.
    EXPECT_EQ(plugin->rect, CRect(4, 4, 150, 110)) << "the parent keeps its 6-pixel margin";
    EXPECT_EQ(host->rect, CRect(100, 50, 300, 250)) << "the walk stops at the dialog frame";
    // A resize leaves the frame dirty so the next idle redraws it.
    EXPECT_TRUE(frame->isDirty());
}

TEST_F(SoftFrame, TheWalkStopsAtAParentThatBelongsToTheHost)
{
    // Here the frame's parent is the host window itself, which stays unchanged while only the
    // frame window shrinks to 100x60.
    EXPECT_TRUE(frame->setSize(100, 60));
    EXPECT_EQ(window()->rect, CRect(0, 0, 100, 60));
    EXPECT_EQ(host->rect, CRect(100, 50, 300, 250));
}

TEST_F(SoftFrame, CursorTypesShowSystemCursorsAndTheRestRestoreTheDefault)
{
    const struct
    {
        int32_t type;
        int32_t shown;
    } cases[] = {{kCursorWait, kCursorWait},
                 {kCursorHand, kCursorHand},
                 {7, 0},
                 {kCursorNotAllowed, kCursorNotAllowed},
                 {12, 0},
                 {kCursorHSize, kCursorHSize},
                 {kCursorDefault, 0}};
    // Each unmapped type follows a mapped one, so a shown 0 proves the cursor was reset rather
    // than left as it was.
    for (const auto& c : cases)
    {
        frame->setCursor(c.type);
        EXPECT_EQ(softInput().cursorType, c.shown) << c.type;
    }
}

TEST_F(SoftFrame, TheWindowsEndClearsTheOpenFlagAndLeavesNothingToTouch)
{
    frame->addView(new CProbeView(CRect(0, 0, 10, 10)));
    softWindowPaint(window(), CRect(0, 0, 120, 80));
    // Destroying the parent also ends the frame's window. Setting host to null keeps TearDown from
    // destroying it again.
    destroySoftWindow(host);
    host = nullptr;
    EXPECT_FALSE(frame->isOpen());
    // A closed frame refuses to resize, and idle must not touch the window that is gone.
    EXPECT_FALSE(frame->setSize(200, 200));
    frame->idle();
    frame->dropReference();
    frame = nullptr;
    // Dropping the last frame brings the count to zero, which unregisters the class.
    EXPECT_EQ(gFrameCount, 0);
    EXPECT_FALSE(softClassRegistered(gClassName));
}

TEST_F(SoftFrame, TheFramePassesGesturesAndTheKnobModeToItsEditor)
{
    frame->beginEdit(9);
    frame->endEdit(9);
    frame->idleNow();
    // Begin and end of an edit and idleNow reach the editor in the order they were called.
    EXPECT_EQ(editor.log, (std::vector<std::string>{"begin 9", "end 9", "idle"}));
    editor.knobMode = 2;
    EXPECT_EQ(frame->getKnobMode(), 2);
    EXPECT_NE(frame->getEditor(), nullptr);
}

TEST_F(SoftFrame, PositionAndSizeAreReadFromTheWindowsAroundTheFrame)
{
    int32_t x = -1, y = -1;
    ASSERT_TRUE(frame->getPosition(x, y));
    // The frame sits at its parent's top-left, so its position is (0,0).
    EXPECT_EQ(CPoint(x, y), CPoint(0, 0)) << "a parent much larger than the frame is the host's";
    CRect rect;
    ASSERT_TRUE(frame->getSize(rect));
    // The size reported is the host window's screen rectangle.
    EXPECT_EQ(rect, CRect(100, 50, 300, 250));
    softInput().cursor = CPoint(130, 70);
    CPoint where;
    frame->getCurrentLocation(where);
    // The cursor at (130,70) on the screen, less the host origin (100,50), gives (30,20).
    EXPECT_EQ(where, CPoint(30, 20));
}

// ---- A frame at a scale -----------------------------------------------------------------------

TEST_F(SoftFrame, AFrameAtAScaleHasAWindowOfItsScaledSizeAndTakesPressesInViewCoordinates)
{
    frame->dropReference();
    // At scale 1.5 the 120x80 frame gets a 180x120 window.
    frame = new CFrame(CRect(0, 0, 120, 80), host, &editor, 1.5);
    EXPECT_EQ(window()->rect, CRect(0, 0, 180, 120));
    CProbeView* view = new CProbeView(CRect(20, 20, 80, 80));
    frame->addView(view);
    const struct
    {
        CPoint pixel;
        CPoint view;
    } presses[] = {
        {{30, 30}, {20, 20}}, {{29, 29}, {19, 19}}, {{119, 119}, {79, 79}}, {{31, 31}, {20, 20}}};
    for (const auto& press : presses)
    {
        view->presses.clear();
        softWindowButtonDown(window(), press.pixel, kLeftButton);
        // Rows whose point falls left of the view's edge expect the press to miss it.
        if (press.view.x < 20)
        {
            EXPECT_TRUE(view->presses.empty());
            continue;
        }
        ASSERT_EQ(view->presses.size(), 1u);
        EXPECT_EQ(view->presses[0], press.view);
    }
    const CRect screen = softWindowScreenRect(window());
    // The screen offset (45,60) divided by 1.5 gives (30,40) in view coordinates.
    softWindowWheel(window(), CPoint(screen.left + 45, screen.top + 60), 120);
    EXPECT_EQ(view->wheelPoint, CPoint(30, 40));
}

TEST_F(SoftFrame, APaintAtAScaleCopiesExactlyThePaintedPixels)
{
    frame->dropReference();
    // At scale 2 the window is 240x160 and each view unit covers two pixels.
    frame = new CFrame(CRect(0, 0, 120, 80), host, &editor, 2.0);
    frame->addView(new CProbeView(CRect(0, 0, 120, 80), kColorGreen));
    // The odd pixel bounds 11..20 fall between view units (5.5 to 10.5). The copy must still stop
    // at those pixels and not round out to whole units.
    softWindowPaint(window(), CRect(11, 11, 21, 21));
    EXPECT_TRUE(samePixel(surfacePixel(window(), 11, 11), kColorGreen));
    EXPECT_TRUE(samePixel(surfacePixel(window(), 20, 20), kColorGreen));
    EXPECT_EQ(window()->surface.at(21, 21), 0u);
    EXPECT_EQ(window()->surface.at(10, 10), 0u);
    // The far corner lies outside the painted rectangle and stays 0.
    EXPECT_EQ(window()->surface.at(239, 159), 0u);
}

// A new scale resizes the window (through the host when it can), ends an edit and draws
// everything again, nested back buffers included.
TEST_F(SoftFrame, ANewScaleResizesTheWindowAndDrawsEverythingAgainAtIt)
{
    auto* inner = new CViewContainer(CRect(10, 10, 60, 60), frame, nullptr);
    // The inner container draws through its own back buffer, which must also be rebuilt at the new
    // scale.
    inner->useOffscreen(true);
    inner->addView(new CProbeView(CRect(0, 0, 50, 50), kColorGreen));
    frame->addView(inner);
    CProbeView* focused = new CProbeView(CRect(70, 10, 110, 50));
    frame->addView(focused);
    softWindowPaint(window(), CRect(0, 0, 120, 80));
    // The focus is set after the first paint so the test can check that the new scale ends the
    // edit.
    frame->setFocusView(focused);

    editor.hostResizes = true;
    EXPECT_TRUE(frame->setScaleFactor(2.0));
    EXPECT_FALSE(frame->setScaleFactor(2.0)) << "the same scale again";
    // 120x80 doubled is 240x160, asked for through the host because hostResizes is set.
    EXPECT_EQ(editor.log.back(), "sizeWindow 240x160");
    EXPECT_EQ(window()->rect, CRect(0, 0, 240, 160));
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(focused->focusLosses, 1);
    EXPECT_TRUE(frame->isDirty());
    CRect size;
    EXPECT_EQ(frame->getViewSize(size), CRect(0, 0, 120, 80)) << "views keep their coordinates";

    softWindowPaint(window(), CRect(0, 0, 240, 160));
    EXPECT_TRUE(samePixel(surfacePixel(window(), 20, 20), kColorGreen));
    EXPECT_TRUE(samePixel(surfacePixel(window(), 119, 119), kColorGreen));
    // The inner container covers 10..60 in view units, which is 20..119 in pixels at scale 2, so
    // pixel 120 is past it.
    EXPECT_FALSE(samePixel(surfacePixel(window(), 120, 120), kColorGreen));
}
