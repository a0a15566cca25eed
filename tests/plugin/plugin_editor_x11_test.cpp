// The built plug-in libraries' editors on X11, hosted the way Linux hosts do it: the host hands
// effEditOpen the id of a window on its own connection, idles the editor and reads what it shows
// back from the screen. Runs on a private X server (tests/support/with_virtual_display.sh), once
// with MIT-SHM and once without; BRAMBLE_EXPECT_SHM tells which of the two the run is.
#include "editor_on_x11_fixture.h"
#include "tests/support/xrdb_resources.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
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

// Values a host sets, each with the controls that show it.
struct SetCase
{
    const char* label;
    VstInt32 index;
    float value;
    Box controls;
};
const SetCase kSetCases[] = {
    {"In.Gain", kInGainParameter, 0.1f, kInGainControls},
    {"Asymm", kAsymmParameter, 1.0f, {544, 12, 608, 96}},
    {"Route", kRouteParameter, 1.0f, kRouteButton},
};

TEST_F(EditorDrawing, AValueTheHostSetsShowsAfterTheNextIdlePassAndNotBefore)
{
    auto instance = load();
    const Window parent = showInNewTopLevel(*instance);
    instance->idle(2);
    for (const SetCase& c : kSetCases)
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

// --- At a scale --------------------------------------------------------------------------------

// The scales a host's scale message chooses in these tests; 1.5 has edges that round.
constexpr double kScales[] = {1.0, 1.5, 2.0};

// Green as the value fields draw their text, selection and caret; anything darker is ink of the
// field's black over it.
bool isFieldGreen(uint32_t rgb)
{
    return ((rgb >> 8) & 0xFF) >= 200 && (rgb >> 16) < 64 && (rgb & 0xFF) < 64;
}

// The smallest box holding every pixel where two images of one size differ; empty when none.
Box differingBox(const Pixels& shown, const Pixels& underneath)
{
    Box box = {shown.width, shown.height, 0, 0};
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (shown.at(x, y) != underneath.at(x, y))
            {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    if (box.right == 0) return {0, 0, 0, 0};
    return box;
}

// Editors shown at a scale that the host chose before opening (or the screen did), driven by
// real input at the scaled places.
class ScaledEditor : public EditorOnX11
{
protected:
    void SetUp() override
    {
        EditorOnX11::SetUp();
        if (HasFatalFailure()) return;
        const auto screen = host.screenSize();
        ASSERT_GE(screen.first, scaledCoordinate(kEditorWidth, 2.0))
            << "the screen is too narrow to show the editor at twice its size (XVFB_SCREEN)";
    }

    void TearDown() override
    {
        // The display's resources outlive the test: later tests start without them.
        if (resourcesLoaded)
        {
            EXPECT_TRUE(loadResources(""));
        }
        EditorOnX11::TearDown();
    }

    void loadScreenResources(const std::string& text)
    {
        resourcesLoaded = true;
        ASSERT_TRUE(loadResources(text));
    }

    // Opens the instance's editor at a scale the host sends before opening, in a new top-level
    // window of the size the editor then asks for, and idles until the face is drawn; the window.
    Window showAtScale(PluginInstance& instance, double scale)
    {
        EXPECT_EQ(instance.sendHostScale(static_cast<float>(scale)), 1);
        ERect* rect = nullptr;
        EXPECT_EQ(instance.dispatch(effEditGetRect, 0, 0, &rect), 1);
        const Box whole = scaledBox(kWholeEditor, scale);
        EXPECT_TRUE(rect && rect->right - rect->left == whole.width() &&
                    rect->bottom - rect->top == whole.height())
            << "effEditGetRect does not give the editor's size at the scale";
        const Window parent =
            host.createTopLevel(0, 0, kHostBackground, whole.width(), whole.height());
        EXPECT_EQ(instance.openEditor(parent), 1);
        EXPECT_TRUE(idleUntil([&] { instance.idle(); },
                              [&] { return showsTheFaceAt(host, parent, scale); }))
            << showsTheFaceAt(host, parent, scale).message();
        instance.idle(2);
        return parent;
    }

    // Opens the instance's editor at 1x in a host window that takes the size the editor asks
    // for, and idles until the face is drawn; the host's window.
    Window openInAHostThatSizesItsWindow(PluginInstance& instance)
    {
        const Window parent = host.createTopLevel(0, 0, kHostBackground);
        instance.answerSizeWindow(
            [this, parent](int width, int height)
            {
                host.resize(parent, width, height);
                return true;
            });
        openAndShow(instance, parent);
        return parent;
    }

    // A left click at a point of the window: pressed and released at once (a touchpad's tap,
    // the editor idled only afterwards), or held for a tenth of a second while the host idles.
    void click(PluginInstance& instance, Window window, int x, int y, bool held)
    {
        if (!held)
        {
            host.click(window, x, y);
            instance.idle(3);
            return;
        }
        const auto screen = onScreen(host, window, x, y);
        playWhileIdling({{HandStep::kMove, 0, screen.first, screen.second},
                         {HandStep::kPress, 20},
                         {HandStep::kRelease, 100}},
                        [&] { instance.idle(); });
    }

    // Presses at a point of the window, moves in steps to another and releases there, the host
    // idling all along.
    void drag(PluginInstance& instance, Window window, int fromX, int fromY, int toX, int toY)
    {
        std::vector<HandStep> steps;
        auto stepTo = [&](HandStep::Action action, int pause, int x, int y)
        {
            const auto screen = onScreen(host, window, x, y);
            steps.push_back({action, pause, screen.first, screen.second});
        };
        stepTo(HandStep::kMove, 0, fromX, fromY);
        steps.push_back({HandStep::kPress, 20});
        constexpr int kMoves = 6;
        for (int move = 1; move <= kMoves; ++move)
            stepTo(HandStep::kMove, 12, fromX + (toX - fromX) * move / kMoves,
                   fromY + (toY - fromY) * move / kMoves);
        steps.push_back({HandStep::kRelease, 30});
        playWhileIdling(steps, [&] { instance.idle(); });
    }

    bool resourcesLoaded = false;
};

TEST_F(ScaledEditor, AScreenAt192DotsPerInchShowsTheEditorAtTwiceItsSizeUnlessTheHostSaysOtherwise)
{
    loadScreenResources("Xft.dpi: 192\n");
    struct ScreenCase
    {
        const char* label;
        float hostScale; // 0: the host sends none
        double shownScale;
        int width, height;
    };
    const ScreenCase cases[] = {
        {"no scale from the host: the screen's", 0.0f, 2.0, 1504, 320},
        {"the host's 1.5 over the screen's", 1.5f, 1.5, 1128, 240},
    };
    for (const ScreenCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto instance = load();
        if (c.hostScale > 0.0f)
        {
            EXPECT_EQ(instance->sendHostScale(c.hostScale), 1);
        }
        ERect* rect = nullptr;
        ASSERT_EQ(instance->dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right - rect->left, c.width);
        EXPECT_EQ(rect->bottom - rect->top, c.height);

        const Window parent = host.createTopLevel(0, 0, kHostBackground, c.width, c.height);
        ASSERT_EQ(instance->openEditor(parent), 1);
        host.sync();
        const std::vector<Window> children = host.children(parent);
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(host.size(children[0]), std::make_pair(c.width, c.height));
        EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                              [&] { return showsTheFaceAt(host, parent, c.shownScale); }))
            << showsTheFaceAt(host, parent, c.shownScale).message();
        EXPECT_TRUE(instance->callsOf(audioMasterSizeWindow).empty())
            << "the host was asked to resize a window it made at the size it was told";
        instance->closeEditor();
        host.destroy(parent);
    }
}

TEST_F(ScaledEditor, AHeldClickAndATapOnTheRouteButtonEachToggleTheRouteAtEveryScale)
{
    for (double scale : kScales)
        for (bool held : {true, false})
        {
            SCOPED_TRACE(::testing::Message()
                         << "scale " << scale << (held ? ", held click" : ", tap"));
            auto instance = load();
            const Window parent = showAtScale(*instance, scale);
            instance->clearCalls();
            const Box button = scaledBox(kRouteButton, scale);
            click(*instance, parent, button.centreX(), button.centreY(), held);
            EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                                  [&] { return !instance->callsOf(audioMasterAutomate).empty(); }));
            instance->idle(2);
            const std::vector<HostCall> automated = instance->callsOf(audioMasterAutomate);
            ASSERT_EQ(automated.size(), 1u);
            EXPECT_EQ(automated[0].index, kRouteParameter);
            EXPECT_EQ(automated[0].opt, 1.0f);
            EXPECT_EQ(instance->parameter(kRouteParameter), 1.0f);
            instance->closeEditor();
            host.destroy(parent);
        }
}

// In the linear knob mode a knob moves by 1/200 of its range per view unit, right and up
// raising it: a drag that covers the same view units covers more pixels at a larger scale and
// ends at the same value.
TEST_F(ScaledEditor, ALinearDragOfAKnobBySomeViewUnitsEndsAtTheSameValueAtEveryScale)
{
    struct DragCase
    {
        const char* label;
        int right, down; // view units
        float expected;  // from 0.5
    };
    const DragCase cases[] = {
        {"right by 40", 40, 0, 0.7f},
        {"up by 30", 0, -30, 0.65f},
        {"left by 50 and down by 10", -50, 10, 0.2f},
    };
    // The knob mode is the library's: set for this test and given back at its end.
    auto modeKeeper = load();
    modeKeeper->dispatch(effSetEditKnobMode, 0, 2);
    for (double scale : kScales)
        for (const DragCase& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", " << c.label);
            auto instance = load();
            instance->setParameter(kInGainParameter, 0.5f);
            const Window parent = showAtScale(*instance, scale);
            instance->clearCalls();
            const int x = kInGainKnob.centreX();
            const int y = kInGainKnob.centreY();
            drag(*instance, parent, scaledCoordinate(x, scale), scaledCoordinate(y, scale),
                 scaledCoordinate(x + c.right, scale), scaledCoordinate(y + c.down, scale));
            instance->idle(2);
            EXPECT_NEAR(instance->parameter(kInGainParameter), c.expected, 1e-5f);
            const std::vector<HostCall> automated = instance->callsOf(audioMasterAutomate);
            ASSERT_FALSE(automated.empty()) << "the drag told the host nothing";
            EXPECT_EQ(automated.back().index, kInGainParameter);
            EXPECT_NEAR(automated.back().opt, c.expected, 1e-5f);
            instance->closeEditor();
            host.destroy(parent);
        }
    modeKeeper->dispatch(effSetEditKnobMode, 0, 0);
}

TEST_F(ScaledEditor, WheelNotchesOverAKnobMoveItAsFarAtEveryScale)
{
    struct WheelCase
    {
        const char* label;
        int notches; // positive: up
    };
    const WheelCase cases[] = {{"three notches up", 3}, {"two notches down", -2}};
    for (const WheelCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        float atScaleOne = 0.0f;
        for (double scale : kScales)
        {
            SCOPED_TRACE(::testing::Message() << "scale " << scale);
            auto instance = load();
            instance->setParameter(kInGainParameter, 0.5f);
            const Window parent = showAtScale(*instance, scale);
            instance->clearCalls();
            const Box knob = scaledBox(kInGainKnob, scale);
            host.wheel(parent, knob.centreX(), knob.centreY(), c.notches);
            // Every notch tells the host.
            EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                                  [&]
                                  {
                                      return instance->callsOf(audioMasterAutomate).size() >=
                                             static_cast<size_t>(std::abs(c.notches));
                                  }));
            instance->idle(2);
            const float value = instance->parameter(kInGainParameter);
            if (scale == 1.0)
            {
                atScaleOne = value;
                EXPECT_TRUE(c.notches > 0 ? value > 0.5f : value < 0.5f)
                    << "the wheel moved the knob the wrong way: " << value;
            }
            else
            {
                EXPECT_FLOAT_EQ(value, atScaleOne);
            }
            instance->closeEditor();
            host.destroy(parent);
        }
    }
}

// The edit window of a value field lies over the field at the scale, its text, selection and
// caret drawn at the scale: measured against the same field at scale 1.
TEST_F(ScaledEditor, AValueFieldEditsInAWindowAtTheScaledPlaceAndSizeAndCommitsTheTypedValue)
{
    struct FieldLook
    {
        int selectionWidth = 0; // the selected text's highlight in its top row
        int inkHeight = 0;      // the text's rows inside the highlight
    };
    FieldLook atScaleOne;
    for (double scale : kScales)
    {
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        auto instance = load();
        // "-6.0" in the field.
        instance->setParameter(kInGainParameter, 0.25f);
        const Window parent = showAtScale(*instance, scale);
        const Window editor = host.children(parent).at(0);
        const Box field = scaledBox(kInGainField, scale);
        host.click(parent, field.centreX(), field.centreY());
        ASSERT_TRUE(
            idleUntil([&] { instance->idle(); }, [&] { return !host.children(editor).empty(); }))
            << "the click did not open the field";
        instance->idle(2);
        const Window edit = host.children(editor).at(0);
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(host.display(), edit, &attributes));
        EXPECT_EQ(attributes.x, field.left);
        EXPECT_EQ(attributes.y, field.top);
        EXPECT_EQ(attributes.width, field.width());
        EXPECT_EQ(attributes.height, field.height());

        // Opened, the whole text is selected: a green highlight with the text in black on it.
        const Box inside = {0, 0, field.width(), field.height()};
        const Pixels selected = host.read(edit, inside);
        FieldLook look;
        int highlightLeft = -1, highlightRight = -1;
        for (int x = 0; x < selected.width; ++x)
            if (isFieldGreen(selected.at(x, 0)))
            {
                if (highlightLeft < 0) highlightLeft = x;
                highlightRight = x + 1;
            }
        look.selectionWidth = highlightRight - highlightLeft;
        int inkTop = -1, inkBottom = -1;
        for (int y = 0; y < selected.height; ++y)
            for (int x = std::max(highlightLeft, 0); x < highlightRight; ++x)
                if (!isFieldGreen(selected.at(x, y)))
                {
                    if (inkTop < 0) inkTop = y;
                    inkBottom = y + 1;
                }
        look.inkHeight = inkTop < 0 ? 0 : inkBottom - inkTop;
        if (scale == 1.0)
        {
            ASSERT_GT(look.selectionWidth, 0) << "no selection shows";
            ASSERT_GT(look.inkHeight, 0) << "no text shows in the selection";
            atScaleOne = look;
        }
        else
        {
            // Glyphs hinted at another size round their own way: a pixel or two either way.
            EXPECT_NEAR(look.selectionWidth, atScaleOne.selectionWidth * scale,
                        std::max(2.0, 0.1 * atScaleOne.selectionWidth * scale));
            EXPECT_NEAR(look.inkHeight, atScaleOne.inkHeight * scale, 2.0);
        }

        // Typed, the text replaces the selection and the caret stands after it, as tall as the
        // field at the scale but for a pixel at either end.
        instance->clearCalls();
        for (unsigned long key : {XK_minus, XK_1, XK_2})
        {
            host.pressKey(key);
            instance->idle();
        }
        instance->idle(2);
        const Pixels typed = host.read(edit, inside);
        std::vector<int> caretColumns;
        int textRight = -1;
        for (int x = 0; x < typed.width; ++x)
        {
            bool fullHeight = true;
            for (int y = 1; y + 1 < typed.height; ++y)
                fullHeight = fullHeight && isFieldGreen(typed.at(x, y));
            const bool endsFree =
                !isFieldGreen(typed.at(x, 0)) && !isFieldGreen(typed.at(x, typed.height - 1));
            if (fullHeight && endsFree)
                caretColumns.push_back(x);
            else
                for (int y = 0; y < typed.height; ++y)
                    if (typed.at(x, y) != 0) textRight = x + 1;
        }
        ASSERT_EQ(caretColumns.size(), 1u) << "no caret of the field's height at the scale";
        EXPECT_GE(caretColumns[0], textRight - 1) << "the caret is not after the text";
        EXPECT_LE(caretColumns[0], textRight + scaledCoordinate(2, scale))
            << "the caret is not after the text";

        host.pressKey(XK_Return);
        EXPECT_TRUE(
            idleUntil([&] { instance->idle(); }, [&] { return host.children(editor).empty(); }))
            << "the field did not close on Return";
        instance->idle(2);
        const std::vector<HostCall> automated = instance->callsOf(audioMasterAutomate);
        ASSERT_EQ(automated.size(), 1u);
        EXPECT_EQ(automated[0].index, kInGainParameter);
        EXPECT_FLOAT_EQ(automated[0].opt, static_cast<float>(0.5 * std::pow(10.0, -12.0 / 20.0)));
        EXPECT_EQ(instance->parameterDisplay(kInGainParameter), "-12.0");
        instance->closeEditor();
        host.destroy(parent);
    }
}

// At exactly twice the size the editor shows the 2x artwork's pixels as they are.
TEST_F(ScaledEditor, AtTwiceTheScaleAKnobShowsItsFrameOfTheTwiceAsLargeStripPixelForPixel)
{
    struct FrameCase
    {
        float value;
        int frame; // of the strip's 61
    };
    const FrameCase cases[] = {{0.0f, 0}, {0.26f, 15}, {0.5f, 30}, {1.0f, 60}};
    const Artwork& strip = artwork("bramble_knob@2x.png");
    ASSERT_EQ(strip.onScreen.width, 128) << "the 2x knob strip did not load";
    for (const FrameCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "value " << c.value);
        auto instance = load();
        instance->setParameter(kInGainParameter, c.value);
        const Window parent = showAtScale(*instance, 2.0);
        const Box knob = scaledBox(kInGainKnob, 2.0);
        const Pixels shown = host.read(parent, knob);
        ASSERT_EQ(shown.width, 128);
        int opaque = 0, differing = 0;
        std::string first;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
            {
                const int stripY = c.frame * 128 + y;
                if (!strip.opaqueAt(x, stripY)) continue;
                ++opaque;
                const uint32_t expected = strip.onScreen.at(x, stripY);
                if (shown.at(x, y) != expected && !differing++)
                {
                    char where[96];
                    std::snprintf(where, sizeof where, " (first at %d,%d: 0x%06X, not 0x%06X)", x,
                                  y, shown.at(x, y), expected);
                    first = where;
                }
            }
        EXPECT_GT(opaque, 128 * 128 / 4) << "the strip's frame is hardly opaque";
        EXPECT_EQ(differing, 0) << differing << " of " << opaque << " opaque pixels differ"
                                << first;
        instance->closeEditor();
        host.destroy(parent);
    }
}

TEST_F(ScaledEditor, AtTwiceTheScaleAFieldsTextIsTwiceAsTallAndWide)
{
    Box atScaleOne{};
    for (double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        auto instance = load();
        instance->setParameter(kInGainParameter, 0.25f);
        const Window parent = showAtScale(*instance, scale);
        const Box field = scaledBox(kInGainField, scale);
        const Pixels& face =
            scale == 1.0 ? faceOnScreen() : artwork("bramble_face@2x.png").onScreen;
        // The field draws no background: its text is what differs from the face there.
        const Box ink = differingBox(host.read(parent, field), face.crop(field));
        ASSERT_GT(ink.height(), 0) << "no text in the field";
        if (scale == 1.0)
        {
            atScaleOne = ink;
        }
        else
        {
            EXPECT_NEAR(ink.height(), 2 * atScaleOne.height(), 2.0);
            EXPECT_NEAR(ink.width(), 2 * atScaleOne.width(), 3.0);
        }
        instance->closeEditor();
        host.destroy(parent);
    }
}

// Redrawing part of the editor at a scale where view edges fall between pixels leaves no seam:
// what a change or an exposure repaints is what a fresh editor shows there.
TEST_F(ScaledEditor, WhatIsRepaintedAtEveryScaleIsWhatAFreshEditorShows)
{
    for (double scale : kScales)
    {
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        auto instance = load();
        const Window parent = showAtScale(*instance, scale);
        const Window editor = host.children(parent).at(0);
        const Box whole = scaledBox(kWholeEditor, scale);

        // The host paints over a box whose edges lie between view units, then exposes it.
        const Pixels original = host.read(parent, whole);
        const Box exposed = {41, 31, 203, 101};
        host.fill(editor, exposed, kHostPaint);
        host.clearWithExposure(editor, exposed);
        EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                              [&] { return host.read(parent, whole) == original; }))
            << "after an exposure: " << describeDifference(host.read(parent, whole), original);

        for (const SetCase& c : kSetCases)
        {
            SCOPED_TRACE(c.label);
            instance->setParameter(c.index, c.value);
            instance->idle(2);
        }
        const Pixels changed = host.read(parent, whole);
        instance->closeEditor();
        ASSERT_EQ(instance->openEditor(parent), 1);
        EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                              [&] { return host.read(parent, whole) == changed; }))
            << "after changes: " << describeDifference(changed, host.read(parent, whole));
        instance->closeEditor();
        host.destroy(parent);
    }
}

// A host that sizes its window hears of the new size and makes room; the editor fills it at the
// new scale and takes clicks at the new places.
TEST_F(ScaledEditor, AHostScaleWhileOpenResizesTheHostsWindowAndShowsTheTwiceAsLargeFace)
{
    auto instance = load();
    const Window parent = openInAHostThatSizesItsWindow(*instance);
    const Window editor = host.children(parent).at(0);
    instance->clearCalls();

    EXPECT_EQ(instance->sendHostScale(2.0f), 1);
    const std::vector<HostCall> resizes = instance->callsOf(audioMasterSizeWindow);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].index, 1504);
    EXPECT_EQ(resizes[0].value, 320);
    host.sync();
    EXPECT_EQ(host.size(editor), std::make_pair(1504, 320));
    EXPECT_TRUE(
        idleUntil([&] { instance->idle(); }, [&] { return showsTheFaceAt(host, parent, 2.0); }))
        << showsTheFaceAt(host, parent, 2.0).message();

    instance->clearCalls();
    const Box button = scaledBox(kRouteButton, 2.0);
    host.click(parent, button.centreX(), button.centreY());
    EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                          [&] { return !instance->callsOf(audioMasterAutomate).empty(); }));
    EXPECT_EQ(instance->parameter(kRouteParameter), 1.0f);
}

// Scale after scale while open, and the same scale again: each new one asks the host for its
// size once and shows the face drawn for it, the same one asks nothing.
TEST_F(ScaledEditor, HostScalesWhileOpenEachResizeOnceAndShowTheirFaceAndTheSameScaleChangesNothing)
{
    auto instance = load();
    const Window parent = openInAHostThatSizesItsWindow(*instance);
    const Window editor = host.children(parent).at(0);
    for (double scale : {2.0, 1.5, 1.5, 1.0, 2.0, 2.0, 1.0})
    {
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        const std::pair<int, int> before = host.size(editor);
        const Box whole = scaledBox(kWholeEditor, scale);
        const bool resizes = before != std::make_pair(whole.width(), whole.height());
        instance->clearCalls();
        EXPECT_EQ(instance->sendHostScale(static_cast<float>(scale)), 1);
        const std::vector<HostCall> asked = instance->callsOf(audioMasterSizeWindow);
        if (resizes)
        {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].index, whole.width());
            EXPECT_EQ(asked[0].value, whole.height());
        }
        else
        {
            EXPECT_TRUE(asked.empty());
        }
        EXPECT_EQ(host.size(editor), std::make_pair(whole.width(), whole.height()));
        EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                              [&] { return showsTheFaceAt(host, parent, scale); }))
            << showsTheFaceAt(host, parent, scale).message();
    }
}

// The edit window lies over the field at the old scale: a new scale ends the edit as a click
// elsewhere does, and the keyboard goes back to the host.
TEST_F(ScaledEditor, AHostScaleWhileAFieldIsOpenEndsTheEditAndGivesTheKeyboardBack)
{
    auto instance = load();
    const Window parent = openInAHostThatSizesItsWindow(*instance);
    const Window editor = host.children(parent).at(0);
    host.setFocus(parent);
    ASSERT_TRUE(inGainFieldOpensOnAClick(host, *instance, parent, editor));
    for (unsigned long key : {XK_minus, XK_3})
    {
        host.pressKey(key);
        instance->idle();
    }
    instance->clearCalls();
    EXPECT_EQ(instance->sendHostScale(2.0f), 1);
    EXPECT_TRUE(idleUntil([&] { instance->idle(); }, [&] { return host.children(editor).empty(); }))
        << "the edit window stayed";
    EXPECT_EQ(host.focus(), parent) << "the keyboard did not go back to the host's window";
    EXPECT_TRUE(
        idleUntil([&] { instance->idle(); }, [&] { return showsTheFaceAt(host, parent, 2.0); }))
        << showsTheFaceAt(host, parent, 2.0).message();
    EXPECT_EQ(instance->parameterDisplay(kInGainParameter), "-3.0");

    // The field opens again at its new place.
    const Box field = scaledBox(kInGainField, 2.0);
    host.click(parent, field.centreX(), field.centreY());
    ASSERT_TRUE(
        idleUntil([&] { instance->idle(); }, [&] { return !host.children(editor).empty(); }));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(host.display(), host.children(editor).at(0), &attributes));
    EXPECT_EQ(attributes.x, field.left);
    EXPECT_EQ(attributes.width, field.width());
}

} // namespace
