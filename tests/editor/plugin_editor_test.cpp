// The editor inside the effect, opened in a memory window: its size, the binding of every
// control to its parameter, host changes reaching the controls at the next idle, gestures
// reported with parameter indices, and the knob mode shared by all instances.
#include "support/recording_host.h"

#include "editor/plugin_editor.h"
#include "engine/plugin_core.h"
#include "engine/value_texts.h"
#include "toolkit/controls/control.h"
#include "toolkit/controls/text_edit.h"
#include "toolkit/core/backend/resources.h"
#include "toolkit/core/backend_soft/soft_clock.h"
#include "toolkit/core/backend_soft/soft_windows.h"
#include "toolkit/core/bitmap.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/png_image.h"
#include "toolkit/core/shared_bitmaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Control tag -> parameter index, as the editor's face shows them.
const std::map<VstInt32, VstInt32> kParameterOfTag = {
    {1, 9},  {2, 10}, {3, 1},  {4, 3},  {5, 4},  {6, 6},  {7, 7},  {8, 8},  {9, 9},  {10, 10},
    {11, 1}, {12, 3}, {13, 4}, {14, 6}, {15, 7}, {16, 8}, {17, 2}, {18, 5}, {19, 0},
};

// Each test gets a fresh effect, an 800 by 200 soft host window larger than the 752 by 160 editor,
// and a host that records every callback the effect makes.
struct OpenEditor : ::testing::Test
{
    RecordingHost host;
    std::unique_ptr<PluginCore> effect;
    CSoftWindow* window = nullptr;

    void SetUp() override
    {
        // The soft backend then accepts this window as a host window; one test turns it off to see
        // the editor decline to open.
        softAcceptHostWindows(true);
        // Clears the cursor, button and poll hook that an earlier test may have left in the shared
        // soft input.
        softInput() = CSoftInput();
        effect = std::make_unique<PluginCore>(RecordingHost::callback());
        window = createSoftWindow(nullptr, CRect(0, 0, 800, 200), "Host", true);
    }
    void TearDown() override
    {
        // The editor is closed first, while the effect that owns it still exists, then the effect
        // goes, and only then its host window.
        if (editor()->isOpen()) editor()->close();
        effect.reset();
        destroySoftWindow(window);
        softAcceptHostWindows(false);
    }

    PluginEditor* editor() const { return static_cast<PluginEditor*>(effect->getEditor()); }
    AEffect* record() const { return effect->getAeffect(); }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f)
    {
        return record()->dispatcher(record(), opcode, index, value, ptr, opt);
    }
    // ASSERT inside a helper ends only the helper, so a failed open still lets the calling test
    // run on and report further failures.
    void open() { ASSERT_EQ(dispatch(effEditOpen, 0, 0, window), 1); }
    CFrame* frame() const { return editor()->getFrame(); }
    // Searches only the frame's direct views and returns the first control with the tag, or null
    // when none has it.
    CControl* control(VstInt32 tag) const
    {
        for (int32_t i = 0; i < frame()->getViewCount(); ++i)
            if (auto* c = dynamic_cast<CControl*>(frame()->getView(i)))
                if (c->getTag() == tag) return c;
        return nullptr;
    }
    void paint()
    {
        // Paints the whole 1x face through the frame's own soft window, which is what makes dirty
        // controls clean and draws values into the surface.
        softWindowPaint(static_cast<CSoftWindow*>(frame()->getSystemWindow()),
                        CRect(0, 0, 752, 160));
    }
    // Keeps the recorded calls of one opcode in the order they were made; forgetCalls beforehand
    // limits this to a single step.
    std::vector<HostCall> callsOf(VstInt32 opcode) const
    {
        std::vector<HostCall> found;
        for (const HostCall& call : host.calls())
            if (call.opcode == opcode) found.push_back(call);
        return found;
    }
};
} // namespace

TEST_F(OpenEditor, TheEditorIs752By160BeforeItWasEverOpened)
{
    ERect* rect = nullptr;
    // effEditGetRect writes a pointer to the effect's own rectangle into rect; no open is needed
    // for a size.
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 160);
    EXPECT_EQ(rect->right, 752);
    EXPECT_EQ(record()->flags & effFlagsHasEditor, effFlagsHasEditor);
}

// An effect pays for its editor's images only once an editor of the process opens.
TEST_F(OpenEditor, CreatingEffectsAndAskingTheirEditorsSizeDecodesNoImage)
{
    // pngDecodeCount counts decodes for the whole process, so the test compares against its value
    // at the start instead of against zero.
    const uint32_t decodes = pngDecodeCount();
    std::vector<std::unique_ptr<PluginCore>> more;
    for (int i = 0; i < 3; ++i)
    {
        more.push_back(std::make_unique<PluginCore>(RecordingHost::callback()));
        ERect* rect = nullptr;
        AEffect* e = more.back()->getAeffect();
        ASSERT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f), 1);
        EXPECT_EQ(rect->right, 752);
        EXPECT_EQ(rect->bottom, 160);
    }
    // Destroying the three effects must not decode anything either.
    more.clear();
    EXPECT_EQ(pngDecodeCount(), decodes);
}

// The first editor to open decodes the four images; every other editor, open at the same time or
// later, shows the same ones.
TEST_F(OpenEditor, TheEditorsOfAProcessShareOneDecodedCopyOfEachImage)
{
    auto second = std::make_unique<PluginCore>(RecordingHost::callback());
    CSoftWindow* secondWindow = createSoftWindow(nullptr, CRect(0, 0, 800, 200), "Host 2", true);
    AEffect* other = second->getAeffect();
    auto otherFrame = [&] { return static_cast<PluginEditor*>(second->getEditor())->getFrame(); };

    open();
    const uint32_t decodes = pngDecodeCount();
    // The first open decodes exactly four shared images.
    EXPECT_EQ(sharedBitmapCount(), 4);
    ASSERT_EQ(other->dispatcher(other, effEditOpen, 0, 0, secondWindow, 0.0f), 1);
    // Same pointer: the second editor shows the first editor's bitmap rather than a copy.
    EXPECT_EQ(otherFrame()->getBackground(), frame()->getBackground());
    dispatch(effEditClose);
    // Closing the first editor does not free the face the second still shows.
    ASSERT_NE(otherFrame()->getBackground(), nullptr);
    EXPECT_EQ(otherFrame()->getBackground()->getWidth(), 752);
    other->dispatcher(other, effEditClose, 0, 0, nullptr, 0.0f);
    // Reopening after both editors closed decodes nothing, so the shared images outlive every open
    // editor.
    open();
    dispatch(effEditClose);
    EXPECT_EQ(pngDecodeCount(), decodes);
    EXPECT_EQ(sharedBitmapCount(), 4);
    second.reset();
    destroySoftWindow(secondWindow);
}

TEST_F(OpenEditor, WithoutAWindowSystemOfTheHostsKindTheEditorDeclinesToOpen)
{
    softAcceptHostWindows(false);
    // Open returns 0, and a later idle is harmless and also returns 0.
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, window), 0);
    EXPECT_FALSE(editor()->isOpen());
    EXPECT_EQ(dispatch(effEditIdle), 0);
}

TEST_F(OpenEditor, OpeningBuildsNineteenControlsInTagOrderOverTheFace)
{
    open();
    ASSERT_NE(frame(), nullptr);
    // Nineteen controls and nothing else sit directly in the frame; getView(tag - 1) relies on
    // that count and order.
    ASSERT_EQ(frame()->getViewCount(), 19);
    for (VstInt32 tag = 1; tag <= 19; ++tag)
    {
        auto* c = dynamic_cast<CControl*>(frame()->getView(tag - 1));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getTag(), tag) << "drawing order is tag order";
    }
    CRect size;
    EXPECT_EQ(frame()->getViewSize(size), CRect(0, 0, 752, 160));
    EXPECT_NE(frame()->getBackground(), nullptr);
    EXPECT_EQ(frame()->getBackground()->getWidth(), 752);
}

// For each of parameters 0 to 10 every control is first set to -5, a value no parameter stores, so
// any control the change reaches shows up as no longer -5.
TEST_F(OpenEditor, EveryParameterReachesExactlyItsControls)
{
    open();
    for (VstInt32 index = 0; index <= 10; ++index)
    {
        for (VstInt32 tag = 1; tag <= 19; ++tag)
            control(tag)->setValue(-5.0f);
        // Switches store 0 or 1; 0.75 becomes 1 there.
        effect->setParameter(index, 0.75f);
        // The comparison uses the stored value rather than 0.75, because switches store 0 or 1.
        const float stored = effect->getParameter(index);
        for (const auto& [tag, parameter] : kParameterOfTag)
            EXPECT_EQ(control(tag)->getValue(), parameter == index ? stored : -5.0f)
                << "parameter " << index << ", tag " << tag;
    }
}

// Text fields are edited through their text and all others through their value; in both cases
// exactly one automate call must reach the host, carrying the parameter index from the table
// rather than the tag.
TEST_F(OpenEditor, EveryControlReachesExactlyItsParameter)
{
    open();
    for (const auto& [tag, parameter] : kParameterOfTag)
    {
        host.forgetCalls();
        CControl* c = control(tag);
        if (auto* field = dynamic_cast<CTextEdit*>(c))
            field->setText("0.5");
        else
            c->setValue(1.0f);
        editor()->valueChanged(nullptr, c);
        const std::vector<HostCall> automated = callsOf(audioMasterAutomate);
        ASSERT_EQ(automated.size(), 1u) << "tag " << tag;
        EXPECT_EQ(automated[0].index, parameter) << "tag " << tag;
    }
}

TEST_F(OpenEditor, GesturesReachTheHostWithTheParameterIndexNotTheTag)
{
    open();
    // beginEdit and endEdit take tags: tag 1 reaches the host as parameter 9, tag 19 as parameter
    // 0, and tag 20, which has no parameter, produces no call at all.
    frame()->beginEdit(1);
    frame()->endEdit(1);
    frame()->beginEdit(19);
    frame()->beginEdit(20);
    std::vector<std::pair<VstInt32, VstInt32>> seen;
    for (const HostCall& call : host.calls())
        if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit)
            seen.emplace_back(call.opcode, call.index);
    EXPECT_EQ(seen,
              (std::vector<std::pair<VstInt32, VstInt32>>{
                  {audioMasterBeginEdit, 9}, {audioMasterEndEdit, 9}, {audioMasterBeginEdit, 0}}));
}

TEST_F(OpenEditor, TheEditorShowsTheValueTheEffectStoredForASwitch)
{
    open();
    effect->setParameter(2, 0.3f);
    // Parameter 2 is the switch on tag 17; 0.3 is stored as 0, and the control shows that value,
    // not the 0.3 sent.
    EXPECT_EQ(control(17)->getValue(), 0.0f);
    effect->setParameter(11, 0.3f);
    EXPECT_EQ(frame()->getViewCount(), 19) << "indices above 10 are ignored";
}

TEST_F(OpenEditor, HostAutomationIsDrawnAtTheNextIdleAndNotBefore)
{
    open();
    paint();
    CControl* knob = control(1);
    // The first idle clears whatever the open and paint left, so the knob starts clean.
    dispatch(effEditIdle);
    ASSERT_FALSE(knob->isDirty());

    effect->setParameter(9, 0.8f);
    EXPECT_TRUE(knob->isDirty()) << "the value is stored, the drawing waits";
    dispatch(effEditIdle);
    EXPECT_FALSE(knob->isDirty());
    char text[256];
    static_cast<CTextEdit*>(control(9))->getText(text);
    char expected[16];
    // The field must show exactly the text gainToText makes for 0.8, so the field and the engine
    // format values the same way.
    gainToText(0.8f, expected);
    EXPECT_STREQ(text, expected);
}

TEST_F(OpenEditor, HostChangesWhileTheEditorIsClosedShowOnTheNextOpen)
{
    open();
    dispatch(effEditClose);
    EXPECT_FALSE(editor()->isOpen());
    EXPECT_EQ(editor()->getFrame(), nullptr);
    // With no frame, the change is only stored; the following idle has nothing to update.
    effect->setParameter(1, 0.25f);
    dispatch(effEditIdle);
    open();
    // Parameter 1 is bound to tags 3 and 11, and both read the stored value once the editor opens
    // again.
    EXPECT_EQ(control(3)->getValue(), 0.25f);
    EXPECT_EQ(control(11)->getValue(), 0.25f);
}

TEST_F(OpenEditor, AValueFieldShowsTheParametersText)
{
    effect->setParameter(9, 0.0f);
    open();
    paint();
    char text[256];
    static_cast<CTextEdit*>(control(9))->getText(text);
    // A gain of 0 shows as "-oo" in the field at the first paint after open.
    EXPECT_STREQ(text, "-oo");
}

TEST_F(OpenEditor, KeysAnswerTrueOnlyWhenTheFocusedKnobHandlesThem)
{
    open();
    // effEditKeyDown carries the character in index and the virtual key in value.
    EXPECT_EQ(dispatch(effEditKeyDown, 0, kVirtualKeyUp), 0) << "no focus view yet";
    frame()->setFocusView(control(3));
    const float before = control(3)->getValue();
    EXPECT_EQ(dispatch(effEditKeyDown, 0, kVirtualKeyUp), 1) << "arrow up";
    // One arrow-up step raises the focused knob's parameter by 0.1, capped at 1.
    EXPECT_FLOAT_EQ(effect->getParameter(1), std::min(1.0f, before + 0.1f));
    // A plain character that the knob does not handle answers 0, so the host may use the key
    // itself.
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', 0), 0);
}

TEST_F(OpenEditor, AHostAnsweringItsIdleWithAnEditorIdleGetsNoNestedRedraw)
{
    open();
    paint();
    int nested = 0;
    // The host answers the editor's idle request by changing a parameter and calling effEditIdle
    // inside it; that nested idle must not redraw, so the knob stays dirty.
    host.answerWith(audioMasterIdle,
                    [&](const HostCall&)
                    {
                        effect->setParameter(9, 0.123f);
                        dispatch(effEditIdle);
                        ++nested;
                        return VstIntPtr(0);
                    });
    editor()->idleNow();
    ASSERT_EQ(nested, 1);
    EXPECT_TRUE(control(1)->isDirty()) << "the nested idle request drew nothing";
}

TEST_F(OpenEditor, TheKnobModeSetOnOneInstanceAppliesToAll)
{
    PluginCore other(RecordingHost::callback());
    open();
    AEffect* otherRecord = other.getAeffect();
    // The mode is set through another instance whose editor is not even open, yet this instance's
    // frame takes it.
    EXPECT_EQ(otherRecord->dispatcher(otherRecord, effSetEditKnobMode, 0, 2, nullptr, 0.0f), 1);
    EXPECT_EQ(frame()->getKnobMode(), 2);
    dispatch(effSetEditKnobMode, 0, 0);
    EXPECT_EQ(frame()->getKnobMode(), 0);
}

TEST_F(OpenEditor, OpeningAndClosingManyTimesLeavesNoWindowBehind)
{
    // 200 rounds of open, paint, idle and close must leave as many soft windows as before and no
    // frame alive.
    const int32_t windowsBefore = softWindowCount();
    for (int i = 0; i < 200; ++i)
    {
        open();
        paint();
        dispatch(effEditIdle);
        dispatch(effEditClose);
    }
    EXPECT_EQ(softWindowCount(), windowsBefore);
    EXPECT_EQ(gFrameCount, 0);
}

TEST_F(OpenEditor, OpeningAgainWithoutAClosePutsTheOneFrameIntoTheNewWindow)
{
    const int32_t windowsBefore = softWindowCount();
    CSoftWindow* second = createSoftWindow(nullptr, CRect(0, 300, 800, 500), "Host", true);
    open();
    // A second open without a close moves the one existing frame instead of building another.
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, second), 1);
    EXPECT_EQ(gFrameCount, 1);
    // The second host window and the one frame window in it.
    EXPECT_EQ(softWindowCount(), windowsBefore + 2);
    EXPECT_EQ(static_cast<CSoftWindow*>(frame()->getSystemWindow())->parent, second);
    dispatch(effEditClose);
    EXPECT_EQ(gFrameCount, 0);
    destroySoftWindow(second);
    EXPECT_EQ(softWindowCount(), windowsBefore);
}

TEST_F(OpenEditor, ClosingTheEffectWithItsEditorOpenTakesTheEditorsFrameAlong)
{
    const int32_t windowsBefore = softWindowCount();
    open();
    paint();
    // effClose deletes the instance; the fixture gets a fresh one for its tear-down.
    AEffect* closing = record();
    effect.release();
    closing->dispatcher(closing, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(gFrameCount, 0);
    EXPECT_EQ(softWindowCount(), windowsBefore);
    // A fresh effect for TearDown, which calls editor() on it.
    effect = std::make_unique<PluginCore>(RecordingHost::callback());
}

TEST_F(OpenEditor, ClosingTheEffectWhileAValueFieldIsEditedEndsTheEditAtTheHostFirst)
{
    open();
    paint();
    auto* field = static_cast<CTextEdit*>(control(9));
    // (80, 68) lies inside input gain's field (64..112 by 60..76), so the click starts an edit of
    // parameter 9's text.
    softWindowButtonDown(static_cast<CSoftWindow*>(frame()->getSystemWindow()), CPoint(80, 68),
                         kLeftButton);
    ASSERT_TRUE(field->isEditing());
    host.forgetCalls();
    AEffect* closing = record();
    effect.release();
    closing->dispatcher(closing, effClose, 0, 0, nullptr, 0.0f);
    const std::vector<HostCall> ends = callsOf(audioMasterEndEdit);
    // Closing the effect mid-edit sends exactly one end-edit to the host, for parameter 9.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].index, 9);
    EXPECT_EQ(gFrameCount, 0);
    effect = std::make_unique<PluginCore>(RecordingHost::callback());
}

// The tick count is 32-bit milliseconds: it wraps after 49.7 days of uptime. The same steps run
// once far from the wrap and once across it, where a plain comparison of tick counts would stop
// every pass for good.
TEST(EditorIdle, AnIdlePassRunsAtMostEveryFiftyMillisecondsAndCallsInBetweenOnlySleep)
{
    // In each step the clock is set to start + now before the idle call; passes counts idle
    // requests the host has seen so far, and after is where the clock must then stand.
    const struct
    {
        uint32_t now;
        int passes;
        uint32_t after; // the clock after the call: 4 ms later when it slept
    } steps[] = {
        {0, 1, 0},   // the first call after construction always runs
        {10, 1, 14}, // 10 ms later: sleeps and returns
        {45, 1, 49}, // still more than 50 ms before the next pass is due
        {47, 2, 51}, // within the early window of the pass due at 100
        {60, 2, 64}, {200, 3, 200}, {240, 3, 244}, {246, 4, 250}, {400, 5, 400},
    };
    // 0xFFFFFFD0 is 48 ms before the wrap, so the steps from +48 on wrap past zero; 0xFFFFFF50 is
    // 176 ms before it, so the wrap falls between +60 and +200.
    for (uint32_t start : {1000u, 0xFFFFFFD0u, 0xFFFFFF50u})
    {
        SCOPED_TRACE(start);
        softClock() = CSoftClock();
        // The clock is held, so it moves only when the test sets it or an idle call sleeps.
        softClock().held = true;
        softClock().now = start;
        RecordingHost host;
        PluginCore effect(RecordingHost::callback());
        AEffGUIEditor* editor = static_cast<AEffGUIEditor*>(effect.getEditor());
        auto passes = [&]
        {
            int n = 0;
            for (const HostCall& call : host.calls())
                n += call.opcode == audioMasterIdle;
            return n;
        };
        for (const auto& step : steps)
        {
            softClock().now = start + step.now;
            editor->idleNow();
            EXPECT_EQ(passes(), step.passes) << "at +" << step.now;
            EXPECT_EQ(softClock().now, start + step.after) << "at +" << step.now;
        }
    }
    // The soft clock is shared by every test, so it is reset after the last start.
    softClock() = CSoftClock();
}

// ---- The editor at a scale ----------------------------------------------------------------------

namespace
{
// The host's scale message: index 'PreS', value 'AeCs', the scale in opt.
constexpr VstInt32 kScaleIndex = 0x50726553;
// Both kScaleIndex and kScaleValue must match for a vendor-specific call to count as a scale; the
// scale itself travels in opt.
constexpr VstIntPtr kScaleValue = 0x41654373;

// The host window is made big enough for the 3x editor, the user's variable and the screen scale
// are cleared, and the host says it can resize its window and accepts every resize.
struct ScaledEditor : OpenEditor
{
    void SetUp() override
    {
        OpenEditor::SetUp();
        // A host window that holds the editor at 3x.
        destroySoftWindow(window);
        // 2400 by 500 holds the 3x editor of 2256 by 480.
        window = createSoftWindow(nullptr, CRect(0, 0, 2400, 500), "Host", true);
        unsetenv(AEffGUIEditor::kScaleVariable);
        softScreenScale(1.0);
        host.answerWith(audioMasterCanDo,
                        [](const HostCall& call) -> VstIntPtr {
                            // Only "sizeWindow" is answered with 1; a null or any other canDo
                            // string gets 0.
                            return call.ptr && std::string(static_cast<const char*>(call.ptr)) ==
                                                   "sizeWindow"
                                       ? 1
                                       : 0;
                        });
        host.answer(audioMasterSizeWindow, 1);
    }
    void TearDown() override
    {
        OpenEditor::TearDown();
        // Cleared again so the user's variable set by one test cannot change the sizes in the
        // next.
        unsetenv(AEffGUIEditor::kScaleVariable);
        softScreenScale(1.0);
    }
    VstIntPtr sendScale(float scale)
    {
        return dispatch(effVendorSpecific, kScaleIndex, kScaleValue, nullptr, scale);
    }
    CRect reportedRect()
    {
        ERect* rect = nullptr;
        EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
        // ERect holds top, left, bottom, right; the CRect is built as left, top, right, bottom.
        return CRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    CSoftWindow* frameWindow() const
    {
        return static_cast<CSoftWindow*>(frame()->getSystemWindow());
    }
    void paintAll()
    {
        CSoftWindow* w = frameWindow();
        softWindowPaint(w, CRect(0, 0, w->rect.width(), w->rect.height()));
    }
    // A decoded image among the module's resources.
    static PngImage resourceImage(int32_t id)
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        PngImage image;
        if (findResource(id, "PNG", data, size)) decodePng(data, size, image);
        return image;
    }
};

// The premultiplied pixel at (x, y) from the top, as the surface's 0xRRGGBB.
uint32_t imagePixel(const PngImage& image, int32_t x, int32_t y, uint8_t* alpha = nullptr)
{
    const uint8_t* p =
        image.pixels.data() + (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
    if (alpha) *alpha = p[3];
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
} // namespace

TEST_F(ScaledEditor, TheHostsScaleBeforeOpenSizesTheEditorAndItOpensAtIt)
{
    // Sizes are 752 by 160 times the scale, with 1.1 giving 827 by 176; 0.5 gives the 1x size and
    // 4.0 the 3x size, so the scale is held between 1 and 3.
    const struct
    {
        float scale;
        int32_t width, height;
    } cases[] = {
        {1.0f, 752, 160},  {1.25f, 940, 200}, {1.5f, 1128, 240},
        {2.0f, 1504, 320}, {2.5f, 1880, 400}, {3.0f, 2256, 480},
        {0.5f, 752, 160},  {4.0f, 2256, 480}, {1.1f, 827, 176},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(sendScale(c.scale), 1) << c.scale;
        EXPECT_EQ(reportedRect(), CRect(0, 0, c.width, c.height)) << c.scale;
        open();
        EXPECT_EQ(reportedRect(), CRect(0, 0, c.width, c.height)) << c.scale;
        EXPECT_EQ(frameWindow()->rect.width(), c.width) << c.scale;
        EXPECT_EQ(frameWindow()->rect.height(), c.height) << c.scale;
        CRect viewSize;
        // The views keep their 1x coordinates; only the window and the face's pixels grow.
        EXPECT_EQ(frame()->getViewSize(viewSize), CRect(0, 0, 752, 160)) << "views keep 1x";
        CBitmap* face = frame()->getBackground();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getWidth(), 752);
        // getWidth stays 752 in view units while the pixel width follows the scale.
        EXPECT_EQ(face->getPixelWidth(), c.width) << c.scale;
        EXPECT_EQ(face->getPixelHeight(), c.height) << c.scale;
        dispatch(effEditClose);
    }
    // Every scale arrived before open, so the editor never had to ask the host for a new size.
    EXPECT_TRUE(callsOf(audioMasterSizeWindow).empty()) << "the host knew the size before open";
}

TEST_F(ScaledEditor, MessagesThatAreNotAScaleChangeNothing)
{
    // A NaN scale, or an index or value that does not match, returns 0 and leaves the size at 1x.
    EXPECT_EQ(dispatch(effVendorSpecific, kScaleIndex, kScaleValue, nullptr, NAN), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, kScaleIndex, 0, nullptr, 2.0f), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, 0, kScaleValue, nullptr, 2.0f), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, kScaleValue, kScaleIndex, nullptr, 2.0f), 0);
    EXPECT_EQ(reportedRect(), CRect(0, 0, 752, 160));
}

TEST_F(ScaledEditor, AScaleWhileOpenResizesTheHostsWindowAndRedrawsAtIt)
{
    open();
    paintAll();
    host.forgetCalls();
    ASSERT_EQ(sendScale(2.0f), 1);
    const std::vector<HostCall> resizes = callsOf(audioMasterSizeWindow);
    ASSERT_EQ(resizes.size(), 1u);
    // The resize call carries the width in index and the height in value.
    EXPECT_EQ(resizes[0].index, 1504);
    EXPECT_EQ(resizes[0].value, 320);
    EXPECT_EQ(reportedRect(), CRect(0, 0, 1504, 320));
    EXPECT_EQ(frameWindow()->rect.width(), 1504);
    EXPECT_EQ(frameWindow()->rect.height(), 320);
    EXPECT_EQ(frame()->getBackground()->getPixelWidth(), 1504);
    EXPECT_TRUE(frame()->isDirty()) << "everything is drawn anew";

    // The whole window then shows the 2x face where no control covers it.
    dispatch(effEditIdle);
    paintAll();
    const PngImage face2x = resourceImage(kFaceImage2x);
    ASSERT_EQ(face2x.width, 1504);
    int32_t compared = 0;
    // Every third row of the left 100 pixels is compared: 107 rows by 100 pixels, 10700
    // comparisons.
    for (int32_t y = 0; y < 320; y += 3)
        for (int32_t x = 0; x < 100; ++x)
        {
            ASSERT_EQ(frameWindow()->surface.at(x, y) & 0xFFFFFF, imagePixel(face2x, x, y))
                << x << "," << y;
            ++compared;
        }
    EXPECT_GT(compared, 1000);

    // The same scale again changes nothing.
    host.forgetCalls();
    // A repeated scale is still acknowledged with 1 but sends no resize.
    EXPECT_EQ(sendScale(2.0f), 1);
    EXPECT_TRUE(callsOf(audioMasterSizeWindow).empty());
}

TEST_F(ScaledEditor, TheUsersVariableBeatsTheHostWhichBeatsTheScreen)
{
    // With no host scale and no variable, the screen's 1.5 decides.
    softScreenScale(1.5);
    EXPECT_EQ(reportedRect(), CRect(0, 0, 1128, 240)) << "the screen, with nothing else said";
    softScreenScale(9.0);
    EXPECT_EQ(reportedRect(), CRect(0, 0, 1128, 240)) << "the screen is read once before open";
    open();
    // At open the screen's 9 is read and held to 3.
    EXPECT_EQ(reportedRect(), CRect(0, 0, 2256, 480)) << "read again at open, clamped";
    dispatch(effEditClose);
    ASSERT_EQ(sendScale(2.0f), 1);
    EXPECT_EQ(reportedRect(), CRect(0, 0, 1504, 320)) << "the host beats the screen";
    setenv(AEffGUIEditor::kScaleVariable, "1.25", 1);
    EXPECT_EQ(reportedRect(), CRect(0, 0, 940, 200)) << "the user's variable beats the host";
    setenv(AEffGUIEditor::kScaleVariable, "not a number", 1);
    // An unreadable variable is ignored, and the host's 2 applies again.
    EXPECT_EQ(reportedRect(), CRect(0, 0, 1504, 320)) << "a variable that is no number is ignored";
    setenv(AEffGUIEditor::kScaleVariable, "7", 1);
    EXPECT_EQ(reportedRect(), CRect(0, 0, 2256, 480)) << "clamped to 3";
}

// The host told one scale before open, the window it opens the editor in is on a screen of
// another: the editor opens at the screen's and asks the host for the new size.
TEST_F(ScaledEditor, AnEditorOpeningOnAnotherScreenThanItReportedAsksTheHostToResize)
{
    // Before open the screen still reads 1, so the host is told 752 by 160.
    EXPECT_EQ(reportedRect(), CRect(0, 0, 752, 160));
    softScreenScale(2.0);
    host.forgetCalls();
    open();
    const std::vector<HostCall> resizes = callsOf(audioMasterSizeWindow);
    ASSERT_EQ(resizes.size(), 1u);
    // Opening on the 2x screen sends one resize of 1504 by 320.
    EXPECT_EQ(resizes[0].index, 1504);
    EXPECT_EQ(resizes[0].value, 320);
}

// The knob's frame at 2x is the 2x artwork's frame: every pixel the strip covers opaquely is the
// strip's own pixel, not an enlarged 1x pixel.
TEST_F(ScaledEditor, AKnobFrameAt2xIsThe2xArtworksFrame)
{
    ASSERT_EQ(sendScale(2.0f), 1);
    open();
    // At 2x the knob's view origin (56, 80) lands on pixel (112, 160).
    effect->setParameter(9, 1.0f); // the input gain knob (56, 80) shows its last frame, 60
    dispatch(effEditIdle);
    paintAll();
    const PngImage strip = resourceImage(kKnobImage2x);
    ASSERT_EQ(strip.width, 128);
    int32_t opaque = 0;
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x)
        {
            uint8_t alpha = 0;
            // The strip is 128 pixels wide with its frames stacked 128 rows apart, so frame 60
            // starts at row 60 * 128.
            const uint32_t expected = imagePixel(strip, x, 60 * 128 + y, &alpha);
            // Only fully opaque strip pixels are compared, because the face shows through the
            // others.
            if (alpha != 255) continue;
            ++opaque;
            ASSERT_EQ(frameWindow()->surface.at(112 + x, 160 + y) & 0xFFFFFF, expected)
                << x << "," << y;
        }
    // More than a third of the frame must be opaque, so an almost empty comparison cannot pass.
    EXPECT_GT(opaque, 128 * 128 / 3);
}

// A value field's text is the font engine's at the scaled size: twice as tall at 2x.
TEST_F(ScaledEditor, AFieldsTextIsDrawnAtTheScaledSize)
{
    auto inkHeight = [&](double scale)
    {
        // Only pixels of exactly 0x00FF00 inside the scaled field count as ink; the height spans
        // the topmost to the bottommost such row.
        const CRect field = scaleRect(CRect(64, 60, 112, 76), scale); // input gain's field
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (int32_t y = field.top; y < field.bottom; ++y)
            for (int32_t x = field.left; x < field.right; ++x)
                if ((frameWindow()->surface.at(x, y) & 0xFFFFFF) == 0x00FF00)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        return bottom - top;
    };
    open();
    paintAll();
    const int32_t at1x = inkHeight(1.0);
    dispatch(effEditClose);
    ASSERT_EQ(sendScale(2.0f), 1);
    open();
    paintAll();
    const int32_t at2x = inkHeight(2.0);
    // The 1x text must be more than 4 rows tall, so an empty field cannot pass as a doubled one.
    ASSERT_GT(at1x, 4);
    // Within 2 pixels of twice the 1x height, which allows for rounding in the font engine.
    EXPECT_NEAR(at2x, 2 * at1x, 2);
}

// Clicks, drags and wheel notches at 1, 1.5 and 2: the same gesture in view units, made in the
// window's pixels, sets the same value.
TEST_F(ScaledEditor, ClicksDragsAndWheelNotchesDoTheSameAtEveryScale)
{
    struct Outcome
    {
        float route, drag, wheel;
    };
    // Runs all three gestures at one scale and returns the parameter values they leave behind;
    // pixel turns a view coordinate into the window's pixels at that scale.
    auto run = [&](float scale)
    {
        EXPECT_EQ(sendScale(scale), 1);
        open();
        // In mode 2 the drag distance alone sets the value, so the result does not depend on
        // direction rules.
        dispatch(effSetEditKnobMode, 0, 2); // linear: drag distance sets the value
        paintAll();
        CSoftWindow* w = frameWindow();
        const CRect screen = softWindowScreenRect(w);
        auto pixel = [&](int32_t v) { return scaleCoordinate(v, scale); };

        // A click on Route (395..437 x 8..50).
        softWindowButtonDown(w, CPoint(pixel(416), pixel(29)), kLeftButton);
        const float route = effect->getParameter(0);

        // A drag of the input gain knob (56..120 x 80..144) 30 view units up.
        effect->setParameter(9, 0.25f);
        dispatch(effEditIdle);
        int polls = 0;
        softInput().cursor = CPoint(screen.left + pixel(88), screen.top + pixel(112));
        softInput().leftButton = true;
        // Called on each poll of the soft input during the drag: the cursor moves 30 view units
        // up, and after the fifth poll the button is released, ending the drag.
        softInput().onPoll = [&]
        {
            ++polls;
            softInput().cursor = CPoint(screen.left + pixel(88), screen.top + pixel(112 - 30));
            if (polls > 5) softInput().leftButton = false;
        };
        softWindowButtonDown(w, CPoint(pixel(88), pixel(112)));
        softInput().onPoll = nullptr;
        const float drag = effect->getParameter(9);

        // Two wheel notches over the output gain knob (624..688 x 80..144).
        effect->setParameter(10, 0.5f);
        dispatch(effEditIdle);
        // 240 is two notches over the output gain knob, given in screen coordinates.
        softWindowWheel(w, CPoint(screen.left + pixel(656), screen.top + pixel(112)), 240);
        const float wheel = effect->getParameter(10);
        dispatch(effEditClose);
        // Route goes back to 0, so the click in the next run starts from the same state.
        effect->setParameter(0, 0.0f);
        return Outcome{route, drag, wheel};
    };
    const Outcome at1x = run(1.0f);
    EXPECT_EQ(at1x.route, 1.0f);
    EXPECT_GT(at1x.drag, 0.25f);
    EXPECT_GT(at1x.wheel, 0.5f);
    for (float scale : {1.5f, 2.0f})
    {
        const Outcome scaled = run(scale);
        EXPECT_EQ(scaled.route, at1x.route) << scale;
        // The drag and wheel results must equal the 1x ones up to float rounding at 1.5 and at 2.
        EXPECT_FLOAT_EQ(scaled.drag, at1x.drag) << scale;
        EXPECT_FLOAT_EQ(scaled.wheel, at1x.wheel) << scale;
    }
}

// A per-monitor aware host's window moved to a screen of another scale: the editor follows the
// screen, unless the host said a scale of its own.
TEST_F(ScaledEditor, AnOpenEditorFollowsItsScreenToAnotherScaleUnlessTheHostChoseOne)
{
    open();
    host.forgetCalls();
    softScreenScale(2.0);
    // A screen change with no scale from the host sends one resize and redraws the face at 2x.
    frame()->onScreenChanged();
    ASSERT_EQ(callsOf(audioMasterSizeWindow).size(), 1u);
    EXPECT_EQ(reportedRect(), CRect(0, 0, 1504, 320));
    EXPECT_EQ(frame()->getBackground()->getPixelWidth(), 1504);

    ASSERT_EQ(sendScale(1.5f), 1);
    host.forgetCalls();
    softScreenScale(3.0);
    frame()->onScreenChanged();
    // Once the host has given 1.5, a move to a 3x screen changes neither the size nor the scale.
    EXPECT_TRUE(callsOf(audioMasterSizeWindow).empty());
    EXPECT_EQ(reportedRect(), CRect(0, 0, 1128, 240));
}
