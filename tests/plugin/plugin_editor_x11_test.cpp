// The built plug-in libraries' editors on X11, hosted the way Linux hosts do it: the host hands
// effEditOpen the id of a window on its own connection, idles the editor and reads what it shows
// back from the screen. Runs on a private X server (tests/support/with_virtual_display.sh), once
// with MIT-SHM and once without; BRAMBLE_EXPECT_SHM tells which of the two the run is.
#include "editor_on_x11_fixture.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace x11host;

namespace
{

// --- Opening inside the host's window ----------------------------------------------------------

using HostWindows = EditorOnX11;

TEST_F(HostWindows, TheEditorOpensAsTheParentsOnlyChildAtItsCornerMappedWithFixedSizeHints)
{
    struct ValueCase
    {
        const char* label;
        VstIntPtr value;
    };
    const ValueCase cases[] = {
        {"value 0", 0},
        {"value the host's Display", reinterpret_cast<VstIntPtr>(host.display())},
    };
    for (const ValueCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto instance = load();
        const Window parent = host.createTopLevel(10, 10, kHostBackground);

        ERect* rect = nullptr;
        ASSERT_EQ(instance->dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right - rect->left, kEditorWidth);
        EXPECT_EQ(rect->bottom - rect->top, kEditorHeight);

        ASSERT_EQ(instance->openEditor(parent, c.value), 1);
        host.sync();
        const std::vector<Window> children = host.children(parent);
        ASSERT_EQ(children.size(), 1u);
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(host.display(), children[0], &attributes));
        EXPECT_EQ(attributes.x, 0);
        EXPECT_EQ(attributes.y, 0);
        EXPECT_EQ(attributes.width, kEditorWidth);
        EXPECT_EQ(attributes.height, kEditorHeight);
        EXPECT_EQ(attributes.border_width, 0);
        EXPECT_EQ(attributes.map_state, IsViewable);

        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(host.display(), children[0], &hints, &supplied));
        EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
        EXPECT_EQ(hints.min_width, kEditorWidth);
        EXPECT_EQ(hints.max_width, kEditorWidth);
        EXPECT_EQ(hints.min_height, kEditorHeight);
        EXPECT_EQ(hints.max_height, kEditorHeight);

        EXPECT_TRUE(
            idleUntil([&] { instance->idle(); }, [&] { return showsTheFace(host, parent); }));
        EXPECT_TRUE(showsTheFace(host, parent));

        instance->closeEditor();
        host.sync();
        EXPECT_TRUE(host.children(parent).empty());
        host.destroy(parent);
    }
}

// Compositing hosts give their windows a 32-bit visual with alpha: the editor takes the
// parent's visual, and what it shows must be opaque there too.
TEST_F(HostWindows, AParentOnAVisualWithAlphaGetsAnEditorOfThatVisualThatShowsOpaque)
{
    const Window parent = host.createAlphaTopLevel(0, 0, kHostBackground);
    if (!parent) GTEST_SKIP() << "the server has no 32-bit visual";
    auto instance = load();
    ASSERT_EQ(instance->openEditor(parent), 1);
    host.sync();
    const std::vector<Window> children = host.children(parent);
    ASSERT_EQ(children.size(), 1u);
    XWindowAttributes parentAttributes{}, editorAttributes{};
    ASSERT_TRUE(XGetWindowAttributes(host.display(), parent, &parentAttributes));
    ASSERT_TRUE(XGetWindowAttributes(host.display(), children[0], &editorAttributes));
    EXPECT_EQ(editorAttributes.depth, 32);
    EXPECT_EQ(editorAttributes.visual, parentAttributes.visual);
    EXPECT_TRUE(idleUntil([&] { instance->idle(); }, [&] { return showsTheFace(host, parent); }));
    EXPECT_TRUE(showsTheFace(host, parent));
    EXPECT_TRUE(host.opaque(parent, kWholeEditor)) << "the editor shows with alpha below opaque";

    // The value field's edit window too.
    EXPECT_TRUE(inGainFieldOpensOnAClick(host, *instance, parent, children[0]));
    instance->idle(2);
    EXPECT_TRUE(host.opaque(parent, kInGainField)) << "the value field shows with alpha";
}

TEST_F(HostWindows, EditorCallsBeforeOpeningAndAfterClosingAnswerZeroAndChangeNothing)
{
    auto instance = load();
    const Window parent = host.createTopLevel(0, 0, kHostBackground);
    auto callsWithoutEditor = [&]
    {
        instance->idle(2);
        EXPECT_EQ(instance->typeKey('a'), std::make_pair(VstIntPtr(0), VstIntPtr(0)));
        EXPECT_EQ(instance->typeKey(0, kVirtualKeyLeft),
                  std::make_pair(VstIntPtr(0), VstIntPtr(0)));
        instance->setParameter(kInGainParameter, 0.4f);
        instance->closeEditor();
        host.sync();
        EXPECT_TRUE(host.children(parent).empty());
    };
    {
        SCOPED_TRACE("before the first effEditOpen");
        callsWithoutEditor();
    }
    openAndShow(*instance, parent);
    instance->closeEditor();
    {
        SCOPED_TRACE("after effEditClose");
        callsWithoutEditor();
    }
    openAndShow(*instance, parent);
}

struct PairCase
{
    const char* label;
    const char* first;
    const char* second;
};

void PrintTo(const PairCase& value, std::ostream* out)
{
    *out << value.label;
}

class EditorPairs : public EditorOnX11, public ::testing::WithParamInterface<PairCase>
{
};

// Both editors open at once, each in a window of its own: both draw, a click on one's route
// button reaches only that instance, a value the host sets on the other shows only there.
TEST_P(EditorPairs, TwoEditorsOpenAtOnceEachDrawAndReactOnTheirOwn)
{
    auto first = load(GetParam().first);
    auto second = load(GetParam().second);
    const Window firstParent = host.createTopLevel(0, 0, kHostBackground);
    const Window secondParent = host.createTopLevel(0, 300, kHostBackground);
    ASSERT_EQ(first->openEditor(firstParent), 1);
    ASSERT_EQ(second->openEditor(secondParent), 1);
    auto idleBoth = [&]
    {
        first->idle();
        second->idle();
    };
    EXPECT_TRUE(idleUntil(idleBoth, [&] { return showsTheFace(host, firstParent); }));
    EXPECT_TRUE(idleUntil(idleBoth, [&] { return showsTheFace(host, secondParent); }));
    ASSERT_TRUE(showsTheFace(host, firstParent));
    ASSERT_TRUE(showsTheFace(host, secondParent));
    idleBoth();

    const Pixels firstButton = host.read(firstParent, kRouteButton);
    const Pixels secondButton = host.read(secondParent, kRouteButton);
    first->clearCalls();
    second->clearCalls();
    host.click(secondParent, kRouteButton.centreX(), kRouteButton.centreY());
    EXPECT_TRUE(idleUntil(idleBoth, [&] { return !second->callsOf(audioMasterAutomate).empty(); }));
    idleBoth();
    const std::vector<HostCall> automated = second->callsOf(audioMasterAutomate);
    ASSERT_EQ(automated.size(), 1u);
    EXPECT_EQ(automated[0].index, kRouteParameter);
    EXPECT_EQ(automated[0].opt, 1.0f);
    EXPECT_EQ(second->parameter(kRouteParameter), 1.0f);
    EXPECT_TRUE(first->callsOf(audioMasterAutomate).empty());
    EXPECT_EQ(first->parameter(kRouteParameter), 0.0f);
    EXPECT_NE(host.read(secondParent, kRouteButton), secondButton);
    EXPECT_EQ(host.read(firstParent, kRouteButton), firstButton);

    const Pixels firstGain = host.read(firstParent, kInGainControls);
    const Pixels secondGain = host.read(secondParent, kInGainControls);
    first->setParameter(kInGainParameter, 0.1f);
    idleBoth();
    EXPECT_NE(host.read(firstParent, kInGainControls), firstGain);
    EXPECT_EQ(host.read(secondParent, kInGainControls), secondGain);
}

const PairCase kPairs[] = {
    {"two instances of the stereo library", STEREO_PLUGIN_PATH, STEREO_PLUGIN_PATH},
    {"the stereo and the mono library side by side", STEREO_PLUGIN_PATH, MONO_PLUGIN_PATH},
};

INSTANTIATE_TEST_SUITE_P(Libraries, EditorPairs, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<PairCase>& info)
                         { return info.index == 0 ? "TwoStereo" : "StereoAndMono"; });

TEST_F(HostWindows, AParentIdThatNamesNoWindowToDrawInAnswersZeroAndNoErrorReachesTheHost)
{
    const Window holder = host.createTopLevel(0, 0, kHostBackground);
    const Window destroyed = host.createTopLevel(0, 200, kHostBackground);
    host.destroy(destroyed);
    const Window inputOnly = host.createInputOnly(holder);
    const Pixmap pixmap = host.createPixmap();
    host.sync();
    struct IdCase
    {
        const char* label;
        Window id;
    };
    const IdCase cases[] = {
        {"no id", 0},
        {"a destroyed window", destroyed},
        {"a pixmap", pixmap},
        {"an input-only window", inputOnly},
    };
    auto instance = load();
    for (const IdCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(instance->openEditor(c.id), 0);
        instance->idle(2);
        instance->closeEditor();
        host.sync();
        EXPECT_TRUE(host.children(holder) == std::vector<Window>{inputOnly});
    }
    // Nothing is left half open: a real window still gets the editor.
    const Window parent = host.createTopLevel(0, 400, kHostBackground);
    openAndShow(*instance, parent);
    XFreePixmap(host.display(), pixmap);
}

// The effect without a display: the editor does not open, everything else answers. Runs in a
// child process whose DISPLAY is changed; exits 0 when all held, else prints what failed.
void runWithDisplaySetTo(const char* display)
{
    if (display)
        setenv("DISPLAY", display, 1);
    else
        unsetenv("DISPLAY");
    std::string failures;
    for (const char* path : {STEREO_PLUGIN_PATH, MONO_PLUGIN_PATH})
    {
        PluginInstance instance(path);
        if (!instance.effect())
        {
            failures += "load failed: " + instance.loadError() + "\n";
            continue;
        }
        const std::string name = path;
        if (instance.openEditor(0x400001) != 0) failures += name + ": effEditOpen answered 1\n";
        if (instance.openEditor(0) != 0) failures += name + ": effEditOpen(0) answered 1\n";
        instance.idle(3);
        instance.dispatch(effEditKeyDown, 'a');
        instance.closeEditor();
        ERect* rect = nullptr;
        if (instance.dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect ||
            rect->right - rect->left != kEditorWidth || rect->bottom - rect->top != kEditorHeight)
            failures += name + ": effEditGetRect does not give 752x160\n";
        instance.setParameter(kInGainParameter, 0.25f);
        if (instance.parameter(kInGainParameter) != 0.25f)
            failures += name + ": the parameter did not keep its value\n";
        if (instance.parameterDisplay(kInGainParameter).empty())
            failures += name + ": no display text\n";
        char effectName[64] = {};
        instance.dispatch(effGetEffectName, 0, 0, effectName);
        if (!effectName[0]) failures += name + ": no effect name\n";
        const std::vector<float> output = instance.processSine();
        double energy = 0.0;
        bool finite = true;
        for (float sample : output)
        {
            finite = finite && std::isfinite(sample);
            energy += static_cast<double>(sample) * sample;
        }
        if (!finite || energy <= 0.0) failures += name + ": the audio is silent or not finite\n";
    }
    std::fputs(failures.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(failures.empty() ? 0 : 1);
}

TEST(EditorWithoutDisplay, OpeningAnswersZeroAndTheEffectStillProcessesAndAnswers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runWithDisplaySetTo(nullptr), ::testing::ExitedWithCode(0), "")
        << "with DISPLAY unset";
    EXPECT_EXIT(runWithDisplaySetTo(":59999"), ::testing::ExitedWithCode(0), "")
        << "with DISPLAY naming a display nobody serves";
}

// --- Drawing -----------------------------------------------------------------------------------

using EditorDrawing = EditorOnX11;

TEST_F(EditorDrawing, ImagesGoThroughSharedMemoryExactlyWhenTheServerOffersIt)
{
    const char* expectation = std::getenv("BRAMBLE_EXPECT_SHM");
    ASSERT_NE(expectation, nullptr) << "BRAMBLE_EXPECT_SHM (1 or 0) tells which run this is";
    const bool expectShared = std::strcmp(expectation, "1") == 0;
    int opcode = 0, event = 0, error = 0;
    ASSERT_EQ(XQueryExtension(host.display(), "MIT-SHM", &opcode, &event, &error) != 0,
              expectShared)
        << "the server is not the kind this run is for";

    const int segmentsBefore = sharedSegmentsOfThisProcess();
    auto instance = load();
    showInNewTopLevel(*instance);
    if (expectShared)
        EXPECT_GT(sharedSegmentsOfThisProcess(), segmentsBefore);
    else
        EXPECT_EQ(sharedSegmentsOfThisProcess(), segmentsBefore);
    instance->closeEditor();
    EXPECT_EQ(sharedSegmentsOfThisProcess(), segmentsBefore);
}

TEST_F(EditorDrawing, AValueTheHostSetsShowsAfterTheNextIdlePassAndNotBefore)
{
    struct SetCase
    {
        const char* label;
        VstInt32 index;
        float value;
        Box controls;
    };
    const SetCase cases[] = {
        {"In.Gain", kInGainParameter, 0.1f, kInGainControls},
        {"Asymm", kAsymmParameter, 1.0f, {544, 12, 608, 96}},
        {"Route", kRouteParameter, 1.0f, kRouteButton},
    };
    auto instance = load();
    const Window parent = showInNewTopLevel(*instance);
    instance->idle(2);
    for (const SetCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Pixels before = host.read(parent, c.controls);
        instance->setParameter(c.index, c.value);
        EXPECT_EQ(host.read(parent, c.controls), before) << "drawn before the idle pass";
        instance->idle();
        const Pixels after = host.read(parent, c.controls);
        EXPECT_NE(after, before) << "not drawn by the idle pass";
        // What shows is what an editor opened with that value shows.
        const Pixels fresh = freshLook(*instance, parent, c.controls);
        EXPECT_EQ(after, fresh) << describeDifference(after, fresh);
    }
}

TEST_F(EditorDrawing, AnAreaTheHostClearsWithExposuresIsRepaintedExactlyFromThePluginsImage)
{
    auto instance = load();
    const Window parent = showInNewTopLevel(*instance);
    instance->idle(2);
    const Pixels original = host.read(parent, kWholeEditor);
    const std::vector<Window> children = host.children(parent);
    ASSERT_EQ(children.size(), 1u);
    const Window editor = children[0];

    // The host paints over part of the editor, then asks for a part of that to be repainted.
    const Box painted = {20, 20, 300, 130};
    const Box cleared = {40, 30, 200, 100};
    host.fill(editor, painted, kHostPaint);
    host.clearWithExposure(editor, cleared);
    EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                          [&] { return host.read(parent, cleared) == original.crop(cleared); }));
    instance->idle(2);
    const Pixels repainted = host.read(parent, cleared);
    EXPECT_EQ(repainted, original.crop(cleared))
        << describeDifference(repainted, original.crop(cleared));
    // Only that part: the rest of what the host painted is still there.
    const Pixels paintedNow = host.read(parent, painted);
    int touched = 0;
    for (int y = painted.top; y < painted.bottom; ++y)
        for (int x = painted.left; x < painted.right; ++x)
        {
            const bool inCleared =
                x >= cleared.left && x < cleared.right && y >= cleared.top && y < cleared.bottom;
            if (!inCleared && paintedNow.at(x - painted.left, y - painted.top) != kHostPaint)
                ++touched;
        }
    EXPECT_EQ(touched, 0) << "pixels outside the exposed area were painted again";
}

TEST_F(EditorDrawing, ClosingTheEditorLeavesNoWindowConnectionOrSegmentBehind)
{
    auto instance = load();
    const Window parent = host.createTopLevel(0, 0, kHostBackground);
    const int descriptorsBefore = openFileDescriptors();
    const int segmentsBefore = sharedSegmentsOfThisProcess();
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        openAndShow(*instance, parent);
        instance->closeEditor();
        host.sync();
        EXPECT_TRUE(host.children(parent).empty());
        EXPECT_EQ(openFileDescriptors(), descriptorsBefore);
        EXPECT_EQ(sharedSegmentsOfThisProcess(), segmentsBefore);
    }
}

// --- Hosts that do unusual things --------------------------------------------------------------

using UnusualHosts = EditorOnX11;

struct DestroyCase
{
    const char* label;
    bool fieldOpen;          // a value field is being edited when the window goes
    bool changeBeforeGoing;  // a value changed, not yet drawn, when the window goes
    int passesBeforeClosing; // idle passes between the window's end and effEditClose
};

const DestroyCase kDestroyCases[] = {
    {"an idle editor", false, false, 10},
    {"an editor with a value field open", true, false, 10},
    {"an editor with a change not yet drawn", false, true, 10},
    {"closed with no idle pass after the window went", false, true, 0},
    {"a value field open, closed with no idle pass", true, false, 0},
};

// Opens an editor in a fresh window, brings it to the case's state, destroys the window on the
// host's side and goes on talking to the editor, then closes it.
void destroyParentFirst(HostDisplay& host, PluginInstance& instance, const DestroyCase& c)
{
    const Window parent = host.createTopLevel(0, 0, kHostBackground);
    ASSERT_EQ(instance.openEditor(parent), 1);
    idleUntil([&] { instance.idle(); }, [&] { return showsTheFace(host, parent); });
    if (c.fieldOpen)
    {
        const Window editor = host.children(parent).at(0);
        EXPECT_TRUE(inGainFieldOpensOnAClick(host, instance, parent, editor));
    }
    if (c.changeBeforeGoing) instance.setParameter(kInGainParameter, 0.3f);
    host.destroy(parent);
    for (int pass = 0; pass < c.passesBeforeClosing; ++pass)
    {
        instance.setParameter(kInGainParameter, pass % 2 ? 0.2f : 0.7f);
        instance.typeKey('5');
        instance.idle();
    }
    instance.closeEditor();
}

TEST_F(UnusualHosts, TheHostDestroyingTheParentBeforeCloseCrashesNothingAndReportsNoXError)
{
    auto instance = load();
    for (const DestroyCase& c : kDestroyCases)
    {
        SCOPED_TRACE(c.label);
        destroyParentFirst(host, *instance, c);
        host.sync();
        const std::vector<ReachedError> errors = HostErrorHandler::reached();
        EXPECT_TRUE(errors.empty()) << HostErrorHandler::describe(errors);
        HostErrorHandler::clear();
    }
    // The effect still works and opens again.
    showInNewTopLevel(*instance);
}

// Without a handler of the host's, Xlib's own would end the process on the first error.
void destroyParentsFirstWithoutAHandler()
{
    HostDisplay host;
    if (!host)
    {
        std::fputs("no display\n", stderr);
        std::_Exit(2);
    }
    {
        PluginInstance instance(STEREO_PLUGIN_PATH);
        for (const DestroyCase& c : kDestroyCases)
            destroyParentFirst(host, instance, c);
    }
    host.sync();
    std::_Exit(0);
}

TEST(UnusualHostsWithoutErrorHandler, TheHostDestroyingTheParentFirstIsNotEndedByXlibsHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(destroyParentsFirstWithoutAHandler(), ::testing::ExitedWithCode(0), "");
}

TEST_F(UnusualHosts, AfterTheHostUnmapsAndMapsTheParentAgainTheEditorShowsTheCurrentValues)
{
    auto instance = load();
    const Window parent = showInNewTopLevel(*instance);
    host.unmap(parent);
    instance->idle(3);
    instance->setParameter(kInGainParameter, 0.1f);
    instance->idle(3);
    instance->setParameter(kRouteParameter, 1.0f);
    instance->setParameter(kAsymmParameter, 0.9f);
    instance->idle(3);
    // The host paints its window over before showing it again; the editor must paint anew.
    host.map(parent);
    EXPECT_TRUE(idleUntil([&] { instance->idle(); }, [&] { return showsTheFace(host, parent); }));
    instance->idle(2);
    const Pixels shown = host.read(parent, kWholeEditor);
    const Pixels fresh = freshLook(*instance, parent, kWholeEditor);
    EXPECT_EQ(shown, fresh) << describeDifference(shown, fresh);
}

TEST_F(UnusualHosts, AfterTheHostMovesItsWindowIntoAnotherTheEditorStillDrawsAndReacts)
{
    auto instance = load();
    const Window parent = host.createTopLevel(0, 0, kHostBackground);
    // Beside the parent, not over it: what a window hides is not on the screen to read.
    const Window dock = host.createTopLevel(0, 300, 0x202020, 900, 400);
    openAndShow(*instance, parent);
    host.reparent(parent, dock);
    EXPECT_TRUE(idleUntil([&] { instance->idle(); }, [&] { return showsTheFace(host, parent); }));
    instance->idle(2);

    const Pixels gainBefore = host.read(parent, kInGainControls);
    instance->setParameter(kInGainParameter, 0.1f);
    instance->idle();
    EXPECT_NE(host.read(parent, kInGainControls), gainBefore);
    instance->clearCalls();
    host.click(parent, kRouteButton.centreX(), kRouteButton.centreY());
    EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                          [&] { return !instance->callsOf(audioMasterAutomate).empty(); }))
        << "a click in the moved window did not reach the editor";
}

// --- Value fields ------------------------------------------------------------------------------

using ValueFields = EditorOnX11;

TEST_F(ValueFields, KeysTypedOnTheKeyboardIntoAnOpenFieldEnterTheValueOnce)
{
    auto instance = load();
    const Window parent = showInNewTopLevel(*instance);
    const Window editor = host.children(parent).at(0);
    ASSERT_TRUE(inGainFieldOpensOnAClick(host, *instance, parent, editor));
    instance->clearCalls();
    for (unsigned long key : {XK_minus, XK_1, XK_2, XK_Return})
    {
        host.pressKey(key);
        instance->idle();
    }
    EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                          [&] { return !instance->callsOf(audioMasterAutomate).empty(); }));
    instance->idle(5);
    const std::vector<HostCall> automated = instance->callsOf(audioMasterAutomate);
    ASSERT_EQ(automated.size(), 1u) << "the value must arrive exactly once";
    EXPECT_EQ(automated[0].index, kInGainParameter);
    EXPECT_FLOAT_EQ(automated[0].opt, static_cast<float>(0.5 * std::pow(10.0, -12.0 / 20.0)));
    EXPECT_EQ(instance->parameterDisplay(kInGainParameter), "-12.0");
    EXPECT_TRUE(host.children(editor).empty()) << "the field is still open";
}

// The field takes the keyboard while it is open; when it closes, however that happens, the
// keyboard goes back to the host's window that had it, or the host's shortcuts stop working.
TEST_F(ValueFields, WhenAFieldClosesTheKeyboardFocusGoesBackToTheHostsWindow)
{
    enum Closing
    {
        kReturnFromHost,
        kReturnOnKeyboard,
        kClickElsewhere
    };
    struct CloseCase
    {
        const char* label;
        Closing closing;
    };
    const CloseCase cases[] = {
        {"Return sent by the host", kReturnFromHost},
        {"Return typed on the keyboard", kReturnOnKeyboard},
        {"a click on the face beside the field", kClickElsewhere},
    };
    auto instance = load();
    const Window parent = host.createTopLevel(0, 0, kHostBackground);
    for (const CloseCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        openAndShow(*instance, parent);
        const Window editor = host.children(parent).at(0);
        host.setFocus(parent);
        ASSERT_TRUE(inGainFieldOpensOnAClick(host, *instance, parent, editor));
        const Window field = host.children(editor).at(0);
        EXPECT_EQ(host.focus(), field) << "the open field does not have the keyboard";
        switch (c.closing)
        {
        case kReturnFromHost:
            instance->typeKey(0, kVirtualKeyReturn);
            break;
        case kReturnOnKeyboard:
            host.pressKey(XK_Return);
            break;
        case kClickElsewhere:
            host.click(parent, 20, 120);
            break;
        }
        EXPECT_TRUE(
            idleUntil([&] { instance->idle(); }, [&] { return host.children(editor).empty(); }))
            << "the field did not close";
        EXPECT_EQ(host.focus(), parent) << "the keyboard did not go back to the host's window";
        instance->closeEditor();
    }
}

} // namespace
