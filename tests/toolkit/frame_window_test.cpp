// The frame in real Win32 windows under Wine on a virtual display: the window class, the first
// paint, presses and wheel turns from the X pointer, resizing the windows around the frame,
// cursors, the host destroying the window first, drags and the edit field's colours.
#include "view_fixtures.h"
#include "win32_test_windows.h"

#include "tests/support/frame_editor_double.h"
#include "toolkit/core/backend_win32/win32_device.h"
#include "toolkit/core/drag_container.h"
#include "toolkit/core/edit_field.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/module.h"

#include <gtest/gtest.h>

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Upper bound in milliseconds for both pumpUntil and the wait on each xdotool run; 20000 gives a
// slow virtual display 20 seconds before a test fails instead of hanging.
constexpr DWORD kPumpTimeoutMs = 20000;
constexpr int32_t kFrameWidth = 120;
constexpr int32_t kFrameHeight = 80;
// The host popup is 400 by 300 at (100, 100) on the screen, so the 120 by 80 frame window at the
// host's origin covers screen pixels (100, 100) to (220, 180), as the child-window test expects.
const CRect kHostRect(100, 100, 500, 400);

HWND hwnd(void* window)
{
    return static_cast<HWND>(window);
}

// Screen coordinates of the whole window, borders included; when GetWindowRect fails, the zeroed
// RECT gives an empty rectangle at the origin.
CRect windowRect(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    return CRect(r.left, r.top, r.right, r.bottom);
}

CPoint origin(const CRect& rect)
{
    return CPoint(rect.left, rect.top);
}

// Width and height carried in a CPoint, so that the resize walk can compare sizes without caring
// where a window sits.
CPoint windowSize(HWND window)
{
    const CRect r = windowRect(window);
    return CPoint(r.width(), r.height());
}

// Dispatches this thread's messages until done() holds; false when it never did.
template <typename Done> bool pumpUntil(Done done)
{
    // The unsigned difference GetTickCount() - start stays correct across a wrap of the tick
    // counter.
    const DWORD start = GetTickCount();
    for (;;)
    {
        MSG message;
        // Empties the whole queue before each check, so a paint or a press that done() waits for
        // has already been dispatched when it is tested.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done()) return true;
        if (GetTickCount() - start > kPumpTimeoutMs) return false;
        // Sleeps up to 50 ms or until new input arrives, so the loop waits without spinning
        // between checks.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// Drives the X pointer of the virtual display. Its exit code is not reliable under Wine: the
// caller waits for the effect instead.
void xdotool(const std::string& arguments)
{
    // Wine maps the Unix root to drive Z:, which lets the Windows test start the native tool;
    // CreateProcessA may write into its command line, so it gets the string's own writable buffer.
    std::string command = "Z:\\usr\\bin\\xdotool " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // On failure the assertion leaves only this function; the caller's pumpUntil then runs into
    // its timeout and fails the test.
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << command;
    // Waits for the tool to end, but never longer than the pump timeout; its exit code is never
    // read.
    WaitForSingleObject(process.hProcess, kPumpTimeoutMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// A frame point as xdotool's screen coordinates: with the frame window at (100, 100), the point
// (30, 40) becomes "130 140".
std::string screenPoint(HWND window, const CPoint& where)
{
    const CRect r = windowRect(window);
    return std::to_string(r.left + where.x) + " " + std::to_string(r.top + where.y);
}

CColor windowPixel(HWND window, int32_t x, int32_t y)
{
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    // GetPixel carries no alpha, so every colour read back is opaque.
    return CColor{GetRValue(c), GetGValue(c), GetBValue(c), 255};
}

bool classRegistered(const char* name)
{
    WNDCLASSA info;
    // Looks the class up in the module that instance() returns; GetClassInfoA answers nonzero only
    // while a class of that name is registered there.
    return GetClassInfoA(instance(), name, &info) != 0;
}

// Each test gets a fresh top-level host and a frame in it; TearDown then requires gFrameCount to
// be zero, so no frame may outlive its test.
struct FrameWindow : ::testing::Test
{
    CFrameEditorDouble editor;
    HWND host = nullptr;
    CFrame* frame = nullptr;

    void SetUp() override
    {
        host = createWindow(nullptr, kHostRect, WS_POPUP | WS_VISIBLE);
        ASSERT_NE(host, nullptr);
        frame = new CFrame(CRect(0, 0, kFrameWidth, kFrameHeight), host, &editor);
    }
    void TearDown() override
    {
        // Tests that already dropped the frame or destroyed the host set the pointer to null, so
        // nothing is released twice.
        if (frame) frame->dropReference();
        if (host) DestroyWindow(host);
        EXPECT_EQ(gFrameCount, 0);
    }
    HWND window() const { return hwnd(frame->getSystemWindow()); }
    // The frame again, in parent instead of the host window.
    void remakeFrameIn(HWND parent)
    {
        // The old frame is dropped before the new one is made; the editor double is the same
        // object throughout, so its log keeps every earlier entry.
        frame->dropReference();
        frame = new CFrame(CRect(0, 0, kFrameWidth, kFrameHeight), parent, &editor);
    }
};
} // namespace

TEST_F(FrameWindow, TwoFramesShareOneModuleClassThatGoesWithTheLastFrame)
{
    char expected[kClassNameCapacity];
    // The expected class name is "Plugin" followed by the module handle in %p form, so the frames
    // of one module share a single class.
    std::snprintf(expected, sizeof(expected), "Plugin%p", toolkitModuleHandle());
    EXPECT_STREQ(gClassName, expected);
    WNDCLASSA info;
    ASSERT_TRUE(GetClassInfoA(instance(), gClassName, &info));
    // The exact style, cursor and background brush are compared, and no class or window extra
    // bytes are allowed; the frame is found through GWLP_USERDATA instead.
    EXPECT_EQ(info.style, static_cast<UINT>(CS_GLOBALCLASS));
    EXPECT_EQ(info.hCursor, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(info.hbrBackground, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(info.cbClsExtra + info.cbWndExtra, 0);

    // A second frame in the same host must reuse the class: after the first frame goes, the class
    // stays registered and the second frame's window stays valid, until the last frame is dropped.
    auto* second = new CFrame(CRect(0, 0, 10, 10), host, &editor);
    EXPECT_EQ(gFrameCount, 2);
    frame->dropReference();
    frame = nullptr;
    EXPECT_EQ(gFrameCount, 1);
    EXPECT_TRUE(classRegistered(gClassName));
    EXPECT_TRUE(IsWindow(hwnd(second->getSystemWindow())));
    second->dropReference();
    EXPECT_EQ(gFrameCount, 0);
    EXPECT_FALSE(classRegistered(gClassName));
}

TEST_F(FrameWindow, TheBlendFunctionsOutliveTheFramesOwnHandleOfTheImageLibrary)
{
    EXPECT_NE(frame->getImageLibrary(), nullptr);
    EXPECT_NE(gAlphaBlendProc, nullptr);
    EXPECT_NE(gTransparentBltProc, nullptr) << "an NT system has TransparentBlt";
    frame->dropReference();
    frame = nullptr;
    EXPECT_NE(GetModuleHandleA("msimg32.dll"), nullptr) << "the drawing device still holds it";
    EXPECT_NE(gAlphaBlendProc, nullptr);
}

TEST_F(FrameWindow, TheFrameWindowIsAVisibleChildAtTheHostsOriginThatLeadsBackToTheFrame)
{
    char className[kClassNameCapacity] = "";
    char title[16] = "";
    GetClassNameA(window(), className, sizeof(className));
    GetWindowTextA(window(), title, sizeof(title));
    EXPECT_STREQ(className, gClassName);
    EXPECT_STREQ(title, "Window");
    // The style value is compared as a whole, so any style bit added or dropped fails here.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window(), GWL_STYLE)), 0x56000000u);
    EXPECT_EQ(GetParent(window()), host);
    EXPECT_EQ(windowRect(window()),
              CRect(kHostRect.left, kHostRect.top, kHostRect.left + kFrameWidth,
                    kHostRect.top + kFrameHeight));
    // The window's user data is the frame pointer itself, which is how messages to the window find
    // their frame.
    EXPECT_EQ(GetWindowLongPtrA(window(), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(frame));
    EXPECT_TRUE(frame->isDropActive());
}

// Before the first paint, idle must not draw even dirty views; the view sits at 10 to 30, so (20,
// 20) shows it and (5, 5) shows the frame's black background.
TEST_F(FrameWindow, IdleWaitsForTheFirstPaintWhichDrawsThroughTheBackBuffer)
{
    CProbeView* view = new CProbeView(CRect(10, 10, 30, 30), kColorGreen);
    frame->addView(view);
    view->setDirty(true);
    frame->setDirty(true);
    frame->idle();
    EXPECT_EQ(view->draws + view->partDraws, 0) << "idle before the first paint does nothing";
    EXPECT_TRUE(frame->isFirstDraw());

    // RDW_UPDATENOW asks for the paint at once; pumpUntil still waits until the frame reports its
    // first draw.
    RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(pumpUntil([&] { return !frame->isFirstDraw(); }));
    EXPECT_TRUE(samePixel(windowPixel(window(), 20, 20), kColorGreen));
    EXPECT_TRUE(samePixel(windowPixel(window(), 5, 5), kColorBlack)) << "the frame's background";

    view->color = kColorBlue;
    view->setDirty(true);
    // After the first paint, idle draws the dirty view straight away: the pixel is read with no
    // pumping in between.
    frame->idle();
    EXPECT_TRUE(samePixel(windowPixel(window(), 20, 20), kColorBlue));
}

TEST_F(FrameWindow, APaintCopiesOnlyTheRectangleThatNeedsIt)
{
    CProbeView* view = new CProbeView(CRect(0, 0, kFrameWidth, kFrameHeight), kColorGreen);
    CProbeView* corner = new CProbeView(CRect(100, 60, kFrameWidth, kFrameHeight));
    frame->addView(view);
    frame->addView(corner);
    RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(pumpUntil([&] { return !frame->isFirstDraw(); }));
    const int cornerDraws = corner->draws + corner->partDraws;

    // The colour changes without setDirty, so only the partial paint can show it.
    view->color = kColorBlue;
    const RECT part = {10, 10, 20, 20};
    // The invalid RECT's right and bottom are exclusive: pixels 10 and 19 must turn blue, 9 and 20
    // stay green, and the corner view at (100, 60) must not be drawn at all.
    RedrawWindow(window(), &part, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(corner->draws + corner->partDraws, cornerDraws) << "outside the painted rectangle";
    EXPECT_TRUE(samePixel(windowPixel(window(), 10, 10), kColorBlue));
    EXPECT_TRUE(samePixel(windowPixel(window(), 19, 19), kColorBlue));
    EXPECT_TRUE(samePixel(windowPixel(window(), 20, 20), kColorGreen));
    EXPECT_TRUE(samePixel(windowPixel(window(), 9, 9), kColorGreen));
}

TEST_F(FrameWindow, ARealPressReachesTheFrontmostMouseEnabledViewInFrameCoordinates)
{
    // The disabled view is added last and covers the whole frame, yet it is skipped; (30, 40) lies
    // in both the back and front views, and the one added later wins.
    CProbeView* back = new CProbeView(CRect(0, 0, 60, 60));
    CProbeView* front = new CProbeView(CRect(20, 20, 80, 80));
    CProbeView* disabled = new CProbeView(CRect(0, 0, kFrameWidth, kFrameHeight));
    frame->addView(back);
    frame->addView(front);
    frame->addView(disabled);
    disabled->setMouseEnabled(false);

    xdotool("mousemove " + screenPoint(window(), CPoint(30, 40)) + " click 1");
    ASSERT_TRUE(pumpUntil([&] { return !front->presses.empty(); }));
    EXPECT_EQ(front->presses[0], CPoint(30, 40));
    EXPECT_TRUE(back->presses.empty());
    EXPECT_TRUE(disabled->presses.empty());
}

TEST_F(FrameWindow, EveryButtonPressMessageReachesTheViewAtItsPoint)
{
    CProbeView* view = new CProbeView(CRect(0, 0, kFrameWidth, kFrameHeight));
    frame->addView(view);
    // Sent messages are handled at once and must return 0; lParam packs the client point (100, 70)
    // for each of the three buttons.
    for (UINT message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN})
        EXPECT_EQ(SendMessageA(window(), message, 0, MAKELPARAM(100, 70)), 0) << message;
    EXPECT_EQ(view->presses, (std::vector<CPoint>(3, CPoint(100, 70))));
}

TEST_F(FrameWindow, RealWheelClicksUpAndDownGiveOneNotchEachAtTheViewUnderThePointer)
{
    // The left view ends at 59 and the right starts at 60, so the pointer at x = 90 is over the
    // right view only.
    CProbeView* left = new CProbeView(CRect(0, 0, 59, kFrameHeight));
    CProbeView* right = new CProbeView(CRect(60, 0, kFrameWidth, kFrameHeight));
    frame->addView(left);
    frame->addView(right);

    // X buttons 4 and 5 are wheel up and wheel down: one click each must give +1 and then -1.
    xdotool("mousemove " + screenPoint(window(), CPoint(90, 30)) + " click 4");
    ASSERT_TRUE(pumpUntil([&] { return right->wheels.size() == 1; }));
    xdotool("click 5");
    ASSERT_TRUE(pumpUntil([&] { return right->wheels.size() == 2; }));
    EXPECT_EQ(right->wheels, (std::vector<float>{1.0f, -1.0f}));
    EXPECT_EQ(right->wheelPoint, CPoint(90, 30)) << "the frame passes frame coordinates on";
    EXPECT_TRUE(left->wheels.empty());
}

TEST_F(FrameWindow, AHalfNotchWheelMessageGivesHalfADistance)
{
    CProbeView* view = new CProbeView(CRect(0, 0, kFrameWidth, kFrameHeight));
    frame->addView(view);
    const CRect screen = windowRect(window());
    // The high word of wParam is the wheel delta: 60 is half of the 120 in one notch, so 0.5;
    // lParam is in screen coordinates and must arrive as the frame point (10, 20).
    SendMessageA(window(), WM_MOUSEWHEEL, MAKEWPARAM(0, 60),
                 MAKELPARAM(screen.left + 10, screen.top + 20));
    EXPECT_EQ(view->wheels, (std::vector<float>{0.5f}));
    EXPECT_EQ(view->wheelPoint, CPoint(10, 20));
}

TEST_F(FrameWindow, AHostThatResizesItsWindowGetsOnlyTheFrameWindowResized)
{
    editor.hostResizes = true;
    // Asking for the current size returns false before anything reaches the editor, so the log
    // stays empty.
    EXPECT_FALSE(frame->setSize(kFrameWidth, kFrameHeight)) << "the current size";
    EXPECT_TRUE(editor.log.empty());
    // The host answers the resize through hostResizes, so only the frame window grows to 150 by 90
    // while the host keeps kHostRect.
    EXPECT_TRUE(frame->setSize(150, 90));
    EXPECT_EQ(editor.log, (std::vector<std::string>{"sizeWindow 150x90"}));
    EXPECT_EQ(windowRect(window()),
              CRect(kHostRect.left, kHostRect.top, kHostRect.left + 150, kHostRect.top + 90));
    EXPECT_EQ(windowRect(host), kHostRect);
    CRect size;
    EXPECT_EQ(frame->getViewSize(size), CRect(0, 0, 150, 90));
}

// host (top-level) > intermediate child window > frame window; the host refuses to resize.
TEST_F(FrameWindow, WithoutTheHostTheWalkGrowsEachParentByTheMarginItAdds)
{
    // d is twice the dialog frame height, the margin that the expected sizes are built from.
    const int32_t d = 2 * GetSystemMetrics(SM_CYDLGFRAME);
    ASSERT_GT(d, 0) << "the walk only runs with a dialog frame";
    // Worked case two: the intermediate window starts at 124 + d by 84 + d; setSize(140, 100) adds
    // 20 each way, giving 144 + d by 104 + d, and the top window, 4 larger, goes from 128 + d to
    // 148 + d.
    const struct
    {
        int32_t intermediateMargin;
        int32_t hostMargin; // over the intermediate window
        CPoint intermediateSize;
        CPoint hostSize; // (0, 0): unchanged
        bool viewSizeSet;
    } cases[] = {
        // The margin of a dialog frame ends the walk at the intermediate window.
        {d, 200, CPoint(140 + d, 100 + d), CPoint(0, 0), true},
        // Other margins go on up to the top-level window, which grows by both.
        {d + 4, 4, CPoint(144 + d, 104 + d), CPoint(148 + d, 108 + d), true},
        // A much larger parent belongs to the host: the walk stops before it.
        {d + 4, 200, CPoint(144 + d, 104 + d), CPoint(0, 0), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.intermediateMargin) + "/" + std::to_string(c.hostMargin));
        const int32_t iw = kFrameWidth + c.intermediateMargin;
        const int32_t ih = kFrameHeight + c.intermediateMargin;
        // The top-level window surrounds the intermediate one by hostMargin; with 200 it is far
        // larger than the frame, so the walk leaves it unchanged.
        HWND top =
            createWindow(nullptr, CRect(50, 50, 50 + iw + c.hostMargin, 50 + ih + c.hostMargin),
                         WS_POPUP | WS_VISIBLE);
        HWND intermediate =
            createWindow(top, CRect(2, 2, 2 + iw, 2 + ih), WS_CHILD | WS_VISIBLE, "TestShell");
        const CRect topBefore = windowRect(top);
        const CRect intermediateBefore = windowRect(intermediate);
        remakeFrameIn(intermediate);
        // Cleared first so that isDirty afterwards shows whether setSize also set the view size,
        // which it does only after a full walk.
        frame->setDirty(false);

        EXPECT_TRUE(frame->setSize(140, 100));
        EXPECT_EQ(windowSize(window()), CPoint(140, 100));
        EXPECT_EQ(windowSize(intermediate), c.intermediateSize);
        const CPoint topSize(topBefore.width(), topBefore.height());
        EXPECT_EQ(windowSize(top), c.hostSize == CPoint(0, 0) ? topSize : c.hostSize);
        EXPECT_EQ(origin(windowRect(intermediate)), origin(intermediateBefore)) << "not moved";
        EXPECT_EQ(origin(windowRect(top)), origin(topBefore)) << "not moved";
        EXPECT_EQ(frame->isDirty(), c.viewSizeSet) << "the view size is set after a full walk";
        CRect size;
        EXPECT_EQ(frame->getViewSize(size), CRect(0, 0, 140, 100));
        EXPECT_FALSE(frame->setSize(140, 100)) << "the current size";

        // The frame goes back into the host before its temporary parents are destroyed, so
        // TearDown drops a frame whose window still exists.
        remakeFrameIn(host);
        DestroyWindow(top);
    }
}

// host (top-level, near the plug-in's size) > plug-in window at (10, 20) > frame window.
TEST_F(FrameWindow, ThePositionIsTheOneOfTheFirstWindowUpwardsWithACaption)
{
    // A captioned plug-in window reports its own position (10, 20); without a caption the walk
    // ends at the top-level window at (150, 120) on the screen.
    const struct
    {
        DWORD style;
        CPoint position;
    } cases[] = {
        {WS_CAPTION, CPoint(10, 20)},
        {WS_BORDER, CPoint(150, 120)}, // not a caption: the walk goes on to the top-level window
        {0, CPoint(150, 120)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        HWND top = createWindow(nullptr, CRect(150, 120, 320, 250), WS_POPUP | WS_VISIBLE);
        HWND plugin = createWindow(top, CRect(10, 20, 150, 120), WS_CHILD | WS_VISIBLE | c.style,
                                   "TestShell");
        remakeFrameIn(plugin);
        int32_t x = -1;
        int32_t y = -1;
        EXPECT_TRUE(frame->getPosition(x, y));
        EXPECT_EQ(CPoint(x, y), c.position);
        CRect size;
        EXPECT_TRUE(frame->getSize(size));
        // getSize gives the plug-in window's rectangle in its parent's client area; the top-level
        // popup has no border, so that is (10, 20, 150, 120).
        EXPECT_EQ(size, CRect(10, 20, 150, 120))
            << "the frame's parent in its parent's client area";

        remakeFrameIn(host);
        DestroyWindow(top);
    }
}

TEST_F(FrameWindow, CursorTypesShowTheirSystemCursorsAndTheRestRestoreTheDefault)
{
    // The cursor in use before any call is what the unknown types 7 and 12 and kCursorDefault must
    // bring back.
    const HCURSOR original = GetCursor();
    const struct
    {
        int32_t type;
        LPCSTR cursor; // null: the cursor in use before the first call
    } cases[] = {{kCursorWait, IDC_WAIT},
                 {kCursorHSize, IDC_SIZEWE},
                 {7, nullptr},
                 {kCursorVSize, IDC_SIZENS},
                 {kCursorSizeAll, IDC_SIZEALL},
                 {kCursorNESWSize, IDC_SIZENESW},
                 {12, nullptr},
                 {kCursorNWSESize, IDC_SIZENWSE},
                 {kCursorNotAllowed, IDC_NO},
                 {kCursorHand, IDC_HAND},
                 {kCursorDefault, nullptr}};
    for (const auto& c : cases)
    {
        frame->setCursor(c.type);
        EXPECT_EQ(GetCursor(), c.cursor ? LoadCursor(nullptr, c.cursor) : original) << c.type;
    }
}

TEST_F(FrameWindow, DestroyingTheHostWindowClosesTheFrameWhichThenLeavesTheWindowAlone)
{
    CProbeView* view = new CProbeView(CRect(0, 0, 10, 10));
    frame->addView(view);
    RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(pumpUntil([&] { return !frame->isFirstDraw(); }));
    const int drawsBefore = view->draws + view->partDraws;
    HWND dead = window();

    // host is cleared so that TearDown does not destroy it again; the frame window dies with its
    // parent.
    DestroyWindow(host);
    host = nullptr;
    EXPECT_FALSE(IsWindow(dead));
    EXPECT_FALSE(frame->isOpen());
    EXPECT_EQ(frame->getParentSystemWindow(), nullptr);
    view->setDirty(true);
    // A closed frame must ignore both idle and setSize, leaving the draw count and the editor log
    // unchanged.
    frame->idle();
    EXPECT_EQ(view->draws + view->partDraws, drawsBefore);
    EXPECT_FALSE(frame->setSize(200, 200));
    EXPECT_TRUE(editor.log.empty());

    frame->dropReference();
    frame = nullptr;
    EXPECT_EQ(gFrameCount, 0);
    EXPECT_FALSE(classRegistered(gClassName));
}

// ---- Drags ---------------------------------------------------------------------------------

namespace
{
// A data object of either dropped file paths or a text.
class CFakeDataObject : public IDataObject
{
public:
    // Dropped paths are offered as CF_HDROP and text as CF_TEXT; each case fills only one of the
    // two.
    std::vector<std::string> files;
    std::string text;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        // On success the interface comes back with a reference added; on failure the out pointer
        // is cleared.
        if (iid == IID_IUnknown || iid == IID_IDataObject)
        {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack; the count only shows that every holder let go.
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    // references starts at zero, so zero after a drag shows that AddRef and Release calls were
    // balanced.
    STDMETHODIMP_(ULONG) Release() override { return --references; }

    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        // Only global memory is offered; a request for any other medium fails.
        if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        HGLOBAL memory = nullptr;
        if (format->cfFormat == CF_HDROP && !files.empty())
            memory = fileList();
        else if (format->cfFormat == CF_TEXT && !text.empty())
            memory = copy(text.c_str(), text.size() + 1);
        // A format with nothing behind it, such as CF_TEXT while text is empty, fails with
        // DV_E_FORMATETC.
        if (!memory) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // No release object: the receiver frees hGlobal itself.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    ULONG references = 0;

private:
    static HGLOBAL copy(const void* bytes, size_t size)
    {
        // GHND gives moveable, zeroed memory; it must be locked to get a pointer for the copy.
        HGLOBAL memory = GlobalAlloc(GHND, size);
        std::memcpy(GlobalLock(memory), bytes, size);
        GlobalUnlock(memory);
        return memory;
    }
    // DROPFILES followed by the paths, each ending in 0, and one more 0.
    HGLOBAL fileList() const
    {
        // The header is zeroed, and pFiles points just past it; fWide stays 0, so the paths are
        // read as narrow strings. Files "a" and "b" give the header, then "a\0b\0\0".
        std::string bytes(sizeof(DROPFILES), '\0');
        auto* header = reinterpret_cast<DROPFILES*>(&bytes[0]);
        header->pFiles = sizeof(DROPFILES);
        for (const std::string& file : files)
            bytes += file + '\0';
        bytes += '\0';
        return copy(bytes.data(), bytes.size());
    }
};

class CDragProbe : public CProbeView
{
public:
    using CProbeView::CProbeView;

    void onDragEnter(CDrawContext*, CDragContainer* drag, const CPoint& where) override
    {
        events.push_back("enter");
        enterPoint = where;
        count = drag->getCount();
        int32_t size = 0;
        int32_t type = 0;
        // Walks the container with first and next until a null item; each item is kept as size
        // bytes, with no terminator assumed.
        for (void* item = drag->first(size, type); item; item = drag->next(size, type))
        {
            items.push_back(std::string(static_cast<const char*>(item), size));
            types.push_back(type);
        }
    }
    void onDragMove(CDrawContext*, CDragContainer*, const CPoint&) override
    {
        events.push_back("move");
    }
    void onDragLeave(CDrawContext*, CDragContainer*, const CPoint&) override
    {
        events.push_back("leave");
    }
    bool onDrop(CDrawContext*, CDragContainer*, const CPoint&) override
    {
        events.push_back("drop");
        // Refuses every drop; the frame must then report DROPEFFECT_NONE back to the source.
        return false;
    }

    // Clears what one drag case recorded before the next case enters.
    void forget()
    {
        events.clear();
        items.clear();
        types.clear();
        count = 0;
    }

    std::vector<std::string> events;
    CPoint enterPoint;
    int32_t count = 0;
    std::vector<std::string> items;
    std::vector<int32_t> types;
};

struct CFrameWithTarget : CFrame
{
    using CFrame::CFrame;
    // Exposes the frame's drop target as the OLE interface, so tests can call DragEnter and the
    // others directly.
    IDropTarget* target() const { return static_cast<IDropTarget*>(dropTarget); }
};

// A shell shortcut to target in the temporary folder; empty when none could be made.
std::string makeShortcut(const std::string& target)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // Uses a fixed name in the temporary folder, so each run overwrites the same file; the drag
    // test deletes it at the end.
    const std::string path = std::string(folder) + "bramble_drop_test.lnk";
    IShellLinkA* link = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                         reinterpret_cast<void**>(&link)) != S_OK)
        return "";
    IPersistFile* file = nullptr;
    bool saved = false;
    if (link->SetPath(target.c_str()) == S_OK &&
        link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK)
    {
        WCHAR widePath[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH);
        // IPersistFile::Save takes a wide path, hence the conversion; a failed save leaves the
        // result empty.
        saved = file->Save(widePath, TRUE) == S_OK;
        file->Release();
    }
    link->Release();
    return saved ? path : "";
}

std::string existingFile()
{
    char path[MAX_PATH];
    // The test program's own path: a file that exists, for the shortcut to resolve to.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

struct FrameDrag : FrameWindow
{
    CFrameWithTarget* dragFrame = nullptr;
    CDragProbe* probe = nullptr;
    CFakeDataObject data;
    POINTL point = {0, 0};

    void SetUp() override
    {
        FrameWindow::SetUp();
        // The fixture's frame is dropped and frame points at the drag frame, so TearDown releases
        // the drag frame.
        frame->dropReference();
        frame = dragFrame =
            new CFrameWithTarget(CRect(0, 0, kFrameWidth, kFrameHeight), host, &editor);
        // The probe covers (20, 10) to the frame's far corner, so the cursor placed at frame point
        // (50, 30) lies over it.
        probe = new CDragProbe(CRect(20, 10, kFrameWidth, kFrameHeight));
        frame->addView(probe);
        ASSERT_NE(dragFrame->target(), nullptr);
        const CRect screen = windowRect(window());
        // The POINTL handed to the target stays (0, 0), yet the probe must see (50, 30): the entry
        // point comes from the cursor, so the cursor position is set and confirmed here.
        SetCursorPos(screen.left + 50, screen.top + 30);
        POINT cursor;
        ASSERT_TRUE(GetCursorPos(&cursor));
        ASSERT_EQ(CPoint(cursor.x, cursor.y), CPoint(screen.left + 50, screen.top + 30));
    }
    DWORD enter(IDataObject* object)
    {
        // Offers both copy and move; the tests expect the frame to answer with move alone.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(dragFrame->target()->DragEnter(object, MK_LBUTTON, point, &effect), S_OK);
        return effect;
    }
};
} // namespace

TEST_F(FrameDrag, DraggedItemsReachTheViewUnderTheCursorAsPathsOrText)
{
    const std::string program = existingFile();
    const std::string shortcut = makeShortcut(program);
    ASSERT_FALSE(shortcut.empty()) << "no shortcut to resolve";
    const struct
    {
        std::vector<std::string> files;
        std::string text;
        std::vector<std::string> items;
        std::vector<int32_t> types;
    } cases[] = {
        {{"C:\\one.wav", "C:\\two.wav"},
         "",
         {"C:\\one.wav", "C:\\two.wav"},
         {kDragItemFile, kDragItemFile}},
        {{}, "some text", {"some text"}, {kDragItemText}},
        {{shortcut}, "", {program}, {kDragItemFile}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.items[0]);
        data.files = c.files;
        data.text = c.text;
        probe->forget();
        EXPECT_EQ(enter(&data), static_cast<DWORD>(DROPEFFECT_MOVE));
        ASSERT_NE(gDragContainer, nullptr);
        EXPECT_EQ(probe->events, (std::vector<std::string>{"enter"}));
        EXPECT_EQ(probe->enterPoint, CPoint(50, 30)) << "the cursor in the frame's coordinates";
        EXPECT_EQ(probe->count, static_cast<int32_t>(c.items.size()));
        EXPECT_EQ(probe->items, c.items);
        EXPECT_EQ(probe->types, c.types);
        EXPECT_EQ(dragFrame->target()->DragLeave(), S_OK);
        EXPECT_EQ(gDragContainer, nullptr);
        // After DragLeave the container must be gone and must have released every reference it
        // took on the data object.
        EXPECT_EQ(data.references, 0u) << "the container let go of the data object";
    }
    DeleteFileA(shortcut.c_str());
}

TEST_F(FrameDrag, ADragMovesOverTheViewsAndARefusedDropAsksTheSourceToKeepItsData)
{
    data.text = "x";
    enter(&data);
    // The effect goes in as none and must come back as move while data is being dragged.
    DWORD effect = DROPEFFECT_NONE;
    EXPECT_EQ(dragFrame->target()->DragOver(MK_LBUTTON, point, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE));
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(dragFrame->target()->Drop(&data, 0, point, &effect), S_OK);
    // The refused drop turns the effect to none, and the view sees leave after drop.
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(probe->events, (std::vector<std::string>{"enter", "move", "drop", "leave"}));
    EXPECT_EQ(gDragContainer, nullptr);
    EXPECT_EQ(data.references, 0u);
}

TEST_F(FrameDrag, WithoutADataObjectNothingIsDraggedAndNothingMoves)
{
    // Without a data object nothing enters: no container is made, no view hears of it, and a later
    // DragOver still answers none.
    EXPECT_EQ(enter(nullptr), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(gDragContainer, nullptr);
    DWORD effect = DROPEFFECT_MOVE;
    dragFrame->target()->DragOver(MK_LBUTTON, point, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_TRUE(probe->events.empty());
}

TEST_F(FrameDrag, TheTargetAnswersForItsTwoInterfacesOnly)
{
    IDropTarget* target = dragFrame->target();
    // AddRef returns the new count, so subtracting one gives the count held before; every Release
    // below must come back to it.
    const ULONG held = target->AddRef() - 1; // the references OLE holds
    EXPECT_EQ(target->Release(), held);
    void* object = nullptr;
    for (const IID& iid : {IID_IUnknown, IID_IDropTarget})
    {
        ASSERT_EQ(target->QueryInterface(iid, &object), S_OK);
        EXPECT_EQ(object, target);
        EXPECT_EQ(target->Release(), held) << "the answer came with a reference";
    }
    // Preset to something other than null, to show that the failed query clears it.
    object = target;
    EXPECT_EQ(target->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

// ---- The native edit field's colours -------------------------------------------------------

namespace
{
class CEditProbe : public CProbeView, public CEditFieldColors
{
public:
    using CProbeView::CProbeView;
    // Fixed colours that the frame must copy onto the DC and into the fill of the brush it hands
    // out.
    CColor getEditTextColor() const override { return CColor{10, 20, 30, 255}; }
    CColor getEditBackColor() const override { return CColor{200, 150, 100, 255}; }
    // Stores the new brush and returns the old one, so the frame gets back the brush it made last
    // time.
    void* exchangeEditBrush(void* newBrush) override
    {
        void* previous = brush;
        brush = newBrush;
        return previous;
    }
    void* brush = nullptr;
};
} // namespace

TEST_F(FrameWindow, TheEditFieldGetsItsColoursAndAFreshBrushWhileItHoldsTheFocus)
{
    CEditProbe* field = new CEditProbe(CRect(0, 0, 50, 20));
    frame->addView(field);
    frame->setFocusView(field);
    // A memory DC stands in for the edit control's DC: wParam carries it, and lParam, the control,
    // is left null.
    HDC dc = CreateCompatibleDC(nullptr);

    const auto first = reinterpret_cast<HBRUSH>(
        SendMessageA(window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(field->brush, first);
    EXPECT_EQ(GetTextColor(dc), RGB(10, 20, 30));
    EXPECT_EQ(GetBkColor(dc), RGB(200, 150, 100));
    LOGBRUSH fill = {};
    ASSERT_EQ(GetObjectA(first, sizeof(fill), &fill), static_cast<int>(sizeof(fill)));
    EXPECT_EQ(fill.lbColor, RGB(200, 150, 100));

    const auto second = reinterpret_cast<HBRUSH>(
        SendMessageA(window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_EQ(field->brush, second);
    // GetObjectType returns 0 for a handle that no longer exists, showing that the first brush was
    // deleted once replaced.
    EXPECT_EQ(GetObjectType(first), 0u) << "the previous brush is deleted";

    frame->setFocusView(nullptr);
    SendMessageA(window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0);
    // With no focus view nobody is asked, so the second brush stays the probe's and the test
    // deletes it itself.
    EXPECT_EQ(field->brush, second) << "only the focus view is asked";
    DeleteObject(second);
    DeleteDC(dc);
}
