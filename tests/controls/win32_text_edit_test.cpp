// Text fields with the real "EDIT" window under Wine: what the window is made with, and the
// ends of an edit through the window's own messages.
#include "control_loggers.h"
#include "toolkit/win32_test_windows.h"

#include "toolkit/controls/text_edit.h"
#include "toolkit/core/draw_context.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/module.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace
{
// These are the same tag and rectangle as in the software back end's tests.
constexpr int32_t kTag = 9;
const CRect kFieldRect(30, 40, 130, 60);

std::string textOf(CControl* control)
{
    char text[kDisplayTextCapacity];
    static_cast<CTextEdit*>(control)->getText(text);
    return text;
}

struct NativeTextField : ::testing::Test
{
    // Members are made in the order they are declared, so the log exists before the editor and
    // listener that take it, and the host window exists before the frame placed in it.
    CLog log;
    CFrameEditorDouble editor{log};
    CLoggingListener listener{log};
    HWND host = createWindow(nullptr, CRect(100, 100, 400, 300), WS_POPUP | WS_VISIBLE);
    CFrame* frame = new CFrame(CRect(0, 0, 200, 120), host, &editor);
    CTextEdit* field = new CTextEdit(kFieldRect, &listener, kTag, "0.50");

    NativeTextField()
    {
        listener.describe = textOf;
        frame->addView(field);
    }
    ~NativeTextField() override
    {
        // frame is null when the test has already released it.
        if (frame) frame->dropReference();
        DestroyWindow(host);
    }

    // The frame's own window is the parent that the edit window is looked for under.
    HWND frameWindow() const { return static_cast<HWND>(frame->getSystemWindow()); }

    // A left press on the field, as the frame's window delivers it; the edit window it opened.
    HWND open()
    {
        // The context exists only for the press and is released once tracking returns.
        auto* context = new CDrawContext(frame, nullptr, frame->getSystemWindow());
        CPoint where(kFieldRect.left + 4, kFieldRect.top + 4);
        frame->trackMouse(context, where, kLeftButton);
        context->dropReference();
        // The frame window's first EDIT child, or null if the press opened none.
        return FindWindowExA(frameWindow(), nullptr, "EDIT", nullptr);
    }
};

TEST_F(NativeTextField, AClickOpensAnEditWindowOverTheFieldWithItsTextSelectedInTheFieldsFont)
{
    HWND edit = open();
    ASSERT_NE(edit, nullptr);
    RECT r;
    GetWindowRect(edit, &r);
    // The window's screen rectangle is mapped into the frame window's coordinates, so it can be
    // compared with kFieldRect.
    MapWindowPoints(HWND_DESKTOP, frameWindow(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(CRect(r.left, r.top, r.right, r.bottom), kFieldRect);

    char text[64] = "";
    GetWindowTextA(edit, text, sizeof(text));
    EXPECT_STREQ(text, "0.50");
    // start and end begin as 1 and 0, so a query that writes nothing cannot pass. A selection from
    // 0 to 4 covers all of "0.50".
    DWORD start = 1, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    const LONG style = GetWindowLongA(edit, GWL_STYLE);
    const LONG expected = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_CENTER;
    // Only the expected style bits are checked, so any other bits the window has do not matter.
    EXPECT_EQ(style & expected, expected);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 255);
    EXPECT_EQ(SendMessageA(edit, EM_GETMARGINS, 0, 0), 0);
    EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);

    LOGFONTA font = {};
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0));
    ASSERT_NE(GetObjectA(handle, sizeof(font), &font), 0);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfHeight, 12);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_EQ(frame->getFocusView(), field);
}

TEST_F(NativeTextField, EnterAndFocusLossEndTheEditOnceAndDeleteTheWindowItsFontAndBrush)
{
    const struct
    {
        const char* name;
        UINT message;
        WPARAM wParam;
    } cases[] = {{"Enter", WM_KEYDOWN, VK_RETURN}, {"focus loss", WM_KILLFOCUS, 0}};
    for (const auto& c : cases)
    {
        field->setText("0.50");
        HWND edit = open();
        ASSERT_NE(edit, nullptr) << c.name;
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0));
        HDC dc = GetDC(edit);
        // The brush comes from the frame window's WM_CTLCOLOREDIT answer for this edit, so the
        // test can check later that the brush was deleted.
        HGDIOBJ brush = reinterpret_cast<HGDIOBJ>(SendMessageA(frameWindow(), WM_CTLCOLOREDIT,
                                                               reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(edit)));
        ReleaseDC(edit, dc);
        ASSERT_NE(GetObjectType(brush), 0u) << c.name;
        log.clear();

        SetWindowTextA(edit, "0.75");
        SendMessageA(edit, c.message, c.wParam, 0);
        // End comes before changed, then an idle entry, for both Enter and focus loss.
        EXPECT_EQ(log, (CLog{"end 9", "changed 9 0.75", "idle"})) << c.name;
        EXPECT_EQ(textOf(field), "0.75") << c.name;
        EXPECT_FALSE(IsWindow(edit)) << c.name;
        // A type of 0 means the handle no longer names a GDI object.
        EXPECT_EQ(GetObjectType(font), 0u) << c.name;
        EXPECT_EQ(GetObjectType(brush), 0u) << c.name;
        EXPECT_EQ(frame->getFocusView(), nullptr) << c.name;
    }
}

TEST_F(NativeTextField, EscapeLeavesTheEditOpen)
{
    HWND edit = open();
    ASSERT_NE(edit, nullptr);
    SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(IsWindow(edit));
    EXPECT_TRUE(field->isEditing());
}

TEST_F(NativeTextField, DestroyingTheFrameWhileEditingCommitsAndTakesTheWindowAndItsFont)
{
    HWND edit = open();
    ASSERT_NE(edit, nullptr);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0));
    SetWindowTextA(edit, "0.75");
    log.clear();
    frame->dropReference();
    // frame is nulled so the fixture's destructor does not release it a second time.
    frame = nullptr;
    EXPECT_EQ(std::count(log.begin(), log.end(), "end 9"), 1) << "the gesture ends once";
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(GetObjectType(font), 0u);
}
} // namespace
