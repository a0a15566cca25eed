// The built library's editor on X11 called from more than one thread, as hosts do: idle on one
// thread while keys come from another, automation and audio on a thread of their own while the
// editor idles. Runs on a private X server, as a host without Xlib's thread support and as one
// that calls XInitThreads first (BRAMBLE_HOST_XINITTHREADS=1), and under ThreadSanitizer in the
// thread-sanitizer build.
#include "editor_on_x11_fixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace x11host;

namespace
{

// effEditIdle over and over on a thread of its own, as long as it lives.
class IdleThread
{
public:
    explicit IdleThread(PluginInstance& instance)
        : worker(
              [this, &instance]
              {
                  while (!stopping.load())
                  {
                      instance.idle();
                      passes.fetch_add(1);
                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                  }
              })
    {
    }
    ~IdleThread() { stop(); }

    void stop()
    {
        stopping.store(true);
        if (worker.joinable()) worker.join();
    }
    // Waits until the thread has made this many more passes (or stopped).
    void waitPasses(int count)
    {
        const long target = passes.load() + count;
        for (int wait = 0; wait < 2000 && passes.load() < target; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::thread::id id() const { return worker.get_id(); }

private:
    std::atomic<bool> stopping{false};
    std::atomic<long> passes{0};
    std::thread worker;
};

using EditorThreads = EditorOnX11;

TEST_F(EditorThreads, KeysFromAnotherThreadThanIdleEnterTheTypedValueExactlyOnce)
{
    const char* initThreads = std::getenv("BRAMBLE_HOST_XINITTHREADS");
    if (initThreads && std::string(initThreads) == "1")
    {
        ASSERT_TRUE(HostDisplay::threadsInitialised())
            << "this run is for a host with XInitThreads";
    }
    auto instance = load();
    const Window parent = showInNewTopLevel(*instance);
    const Window editor = host.children(parent).at(0);

    // A real click opens the In.Gain field.
    ASSERT_TRUE(inGainFieldOpensOnAClick(host, *instance, parent, editor));
    instance->clearCalls();

    std::vector<std::pair<VstIntPtr, VstIntPtr>> answers;
    std::thread::id idleThreadId;
    {
        IdleThread idling(*instance);
        idleThreadId = idling.id();
        idling.waitPasses(2);
        answers.push_back(instance->typeKey('-'));
        answers.push_back(instance->typeKey('6'));
        answers.push_back(instance->typeKey(0, kVirtualKeyReturn));
        EXPECT_TRUE(
            idleUntil([] {}, [&] { return !instance->callsOf(audioMasterAutomate).empty(); }))
            << "the value never arrived";
        idling.waitPasses(20);
    }

    for (size_t i = 0; i < answers.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i].first, 1) << "a key the open field takes was refused";
    }
    const float expected = static_cast<float>(0.5 * std::pow(10.0, -6.0 / 20.0));
    const std::vector<HostCall> automated = instance->callsOf(audioMasterAutomate);
    ASSERT_EQ(automated.size(), 1u) << "the value must arrive exactly once";
    EXPECT_EQ(automated[0].index, kInGainParameter);
    EXPECT_FLOAT_EQ(automated[0].opt, expected);
    EXPECT_EQ(automated[0].thread, idleThreadId) << "the editor's thread is the one that idles";
    EXPECT_FLOAT_EQ(instance->parameter(kInGainParameter), expected);
    EXPECT_EQ(instance->parameterDisplay(kInGainParameter), "-6.0");

    // Back on this thread: the field is closed and the controls show the value.
    instance->idle(2);
    EXPECT_TRUE(host.children(editor).empty()) << "the value field is still open";
    const Pixels shown = host.read(parent, kInGainControls);
    const Pixels fresh = freshLook(*instance, parent, kInGainControls);
    EXPECT_EQ(shown, fresh) << describeDifference(shown, fresh);
}

TEST_F(EditorThreads, ValuesSetOnAnAudioThreadThatProcessesReachTheControlsWhileTheEditorIdles)
{
    auto instance = load();
    const Window parent = showInNewTopLevel(*instance);
    instance->clearCalls();
    const Pixels before = host.read(parent, kWholeEditor);

    // The last value each parameter gets; the audio thread goes through many on the way there.
    const float finalValues[11] = {1.0f, 0.9f, 0.0f, 0.3f, 0.8f, 0.0f,
                                   0.6f, 0.2f, 0.7f, 0.1f, 0.9f};
    // The audio thread goes on until the editor has idled a good many times beside it.
    std::atomic<int> idlePasses{0};
    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};
    std::thread audio(
        [&]
        {
            std::vector<float> in(64), out(64);
            std::vector<float*> inputs(static_cast<size_t>(instance->effect()->numInputs),
                                       in.data());
            std::vector<float*> outputs(static_cast<size_t>(instance->effect()->numOutputs),
                                        out.data());
            AEffect* effect = instance->effect();
            for (int block = 0; block < 1000000; ++block)
            {
                const bool last = idlePasses.load() >= 100;
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = 0.5f * static_cast<float>(std::sin(0.05 * (block * 64 + i)));
                const VstInt32 index = block % 11;
                instance->setParameter(index, static_cast<float>(block % 97) / 96.0f);
                effect->processReplacing(effect, inputs.data(), outputs.data(), 64);
                for (float sample : out)
                    if (!std::isfinite(sample)) finite.store(false);
                if (last) break;
                if (block % 11 == 10) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            for (VstInt32 index = 0; index < 11; ++index)
                instance->setParameter(index, finalValues[index]);
            done.store(true);
        });
    while (!done.load())
    {
        instance->idle();
        idlePasses.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    audio.join();
    EXPECT_TRUE(finite.load());
    instance->idle(2);

    const Pixels shown = host.read(parent, kWholeEditor);
    EXPECT_NE(shown, before);
    EXPECT_TRUE(instance->callsOf(audioMasterAutomate).empty())
        << "values the host set came back to it as automation";
    const Pixels fresh = freshLook(*instance, parent, kWholeEditor);
    EXPECT_EQ(shown, fresh) << describeDifference(shown, fresh);
}

// The gesture as the host hears it: the distinct kinds of gesture calls in order, each run of
// automation counted as one.
std::vector<VstInt32> gestureOf(const PluginInstance& instance, VstInt32 index)
{
    std::vector<VstInt32> gesture;
    for (const HostCall& call : instance.calls())
    {
        if (call.opcode != audioMasterBeginEdit && call.opcode != audioMasterEndEdit &&
            call.opcode != audioMasterAutomate)
            continue;
        EXPECT_EQ(call.index, index);
        if (gesture.empty() || gesture.back() != call.opcode) gesture.push_back(call.opcode);
    }
    return gesture;
}

// Presses the left button at the top of the In.Gain knob, drives the pointer and lets the button
// go, from a thread of its own with a connection of its own, while this thread idles the editor
// (and stays inside effEditIdle while the drag lasts).
void dragFromTheInGainKnobsTop(PluginInstance& instance, Window parent,
                               const std::function<void(HostDisplay& pointer)>& drive)
{
    std::atomic<bool> released{false};
    std::thread driver(
        [&]
        {
            HostDisplay pointer;
            if (!pointer) return;
            pointer.movePointer(parent, kInGainKnob.centreX(), kInGainKnob.top + 4);
            pointer.leftButton(true);
            drive(pointer);
            pointer.leftButton(false);
            released.store(true);
        });
    idleUntil([&] { instance.idle(); }, [&] { return released.load(); }, 1000);
    driver.join();
}

// Moves the pointer from the In.Gain knob's top clockwise around its centre through the angle, in
// steps 15 ms apart.
void circleTheInGainKnob(HostDisplay& pointer, Window parent, double angle, int steps)
{
    for (int step = 0; step <= steps; ++step)
    {
        const double at = M_PI / 2 - step * angle / steps;
        const int x = kInGainKnob.centreX() + static_cast<int>(28 * std::cos(at));
        const int y = kInGainKnob.centreY() - static_cast<int>(28 * std::sin(at));
        pointer.movePointer(parent, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

// A knob drag keeps the host's thread inside effEditIdle until the button goes up; the editor
// runs its own idle passes meanwhile. The host's other thread moves the pointer, paints over a
// part of the editor and asks it to be exposed again, and sets a value as automation would.
TEST_F(EditorThreads, DuringAKnobDragTheEditorKeepsPaintingAndTheHostHearsOneGesture)
{
    auto instance = load();
    const Window parent = showInNewTopLevel(*instance);
    const Window editor = host.children(parent).at(0);
    const Pixels original = host.read(parent, kWholeEditor);
    const Pixels routeOff = original.crop(kRouteButton);
    instance->clearCalls();
    const float gainBefore = instance->parameter(kInGainParameter);

    // Far from the knob: the right end of the face.
    const Box exposed = {700, 20, 740, 140};
    std::atomic<bool> exposedRepainted{false};
    std::atomic<bool> automationShown{false};
    auto drive = [&](HostDisplay& pointer)
    {
        // Around the knob's centre, from the top to the right.
        circleTheInGainKnob(pointer, parent, M_PI / 2, 20);
        pointer.fill(editor, exposed, kHostPaint);
        pointer.clearWithExposure(editor, exposed);
        instance->setParameter(kRouteParameter, 1.0f);
        for (int wait = 0; wait < 300; ++wait)
        {
            if (!exposedRepainted.load() && pointer.read(parent, exposed) == original.crop(exposed))
                exposedRepainted.store(true);
            if (!automationShown.load() && pointer.read(parent, kRouteButton) != routeOff)
                automationShown.store(true);
            if (exposedRepainted.load() && automationShown.load()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    dragFromTheInGainKnobsTop(*instance, parent, drive);
    instance->idle(3);

    EXPECT_TRUE(exposedRepainted.load()) << "an exposure during the drag was not repainted";
    EXPECT_TRUE(automationShown.load()) << "a value set during the drag did not show";
    EXPECT_NE(instance->parameter(kInGainParameter), gainBefore) << "the drag changed nothing";

    const std::vector<VstInt32> expected = {audioMasterBeginEdit, audioMasterAutomate,
                                            audioMasterEndEdit};
    EXPECT_EQ(gestureOf(*instance, kInGainParameter), expected) << "begin, changes, end";
    EXPECT_FALSE(instance->callsOf(audioMasterIdle).empty())
        << "the editor did not give the host idle time during the drag";
}

// Bitwig-like: the window goes while the user still drags (the host's thread that idles is
// inside the drag); the drag ends with the button, the gesture ends, no error reaches the host.
TEST_F(EditorThreads, TheHostDestroyingTheParentDuringAKnobDragEndsTheDragQuietly)
{
    auto instance = load();
    const Window parent = showInNewTopLevel(*instance);
    instance->clearCalls();
    dragFromTheInGainKnobsTop(
        *instance, parent,
        [&](HostDisplay& pointer)
        {
            for (int step = 0; step < 10; ++step)
            {
                pointer.movePointer(parent, kInGainKnob.centreX() + 2 * step, kInGainKnob.top + 4);
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
            pointer.destroy(parent);
            for (int step = 0; step < 10; ++step)
            {
                // The parent was at the screen's corner.
                pointer.movePointerOnScreen(kInGainKnob.right, kInGainKnob.centreY() + step);
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        });
    const bool dragEnded =
        idleUntil([&] { instance->idle(); },
                  [&] { return !instance->callsOf(audioMasterEndEdit).empty(); }, 100);
    EXPECT_TRUE(dragEnded) << "the drag did not end with the button";
    instance->closeEditor();
    const std::vector<VstInt32> expected = {audioMasterBeginEdit, audioMasterAutomate,
                                            audioMasterEndEdit};
    EXPECT_EQ(gestureOf(*instance, kInGainParameter), expected);
}

// Drags the In.Gain knob from its top a quarter turn to the right, the pointer driven from a
// thread of its own while this one idles (and stays inside effEditIdle for the drag); the value
// the drag leaves.
float dragInGainKnob(PluginInstance& instance, Window parent)
{
    dragFromTheInGainKnobsTop(instance, parent,
                              [&](HostDisplay& pointer)
                              {
                                  circleTheInGainKnob(pointer, parent, M_PI / 4, 12);
                                  std::this_thread::sleep_for(std::chrono::milliseconds(60));
                              });
    instance.idle(3);
    return instance.parameter(kInGainParameter);
}

// Hosts put the editor in a container somewhere inside their window: a drag must come out the
// same wherever that is on the screen.
TEST_F(EditorThreads, AKnobDragEndsAtTheSameValueWhereverTheHostPutsTheEditor)
{
    auto instance = load();
    const Window corner = host.createTopLevel(0, 0, kHostBackground);
    openAndShow(*instance, corner);
    const float atTheCorner = dragInGainKnob(*instance, corner);
    EXPECT_NE(atTheCorner, 0.5f) << "the drag changed nothing";
    instance->closeEditor();

    const Window outer = host.createTopLevel(211, 249, 0x303030, 900, 400);
    const Window container = host.createChild(outer, 37, 53, kHostBackground);
    instance->setParameter(kInGainParameter, 0.5f);
    openAndShow(*instance, container);
    const float nested = dragInGainKnob(*instance, container);
    EXPECT_FLOAT_EQ(nested, atTheCorner);
}

TEST_F(EditorThreads, ClosingAndOpeningAgainWhileAnotherThreadIdlesShowsTheEditorEachTime)
{
    auto instance = load();
    const Window parent = host.createTopLevel(0, 0, kHostBackground);
    ASSERT_EQ(instance->openEditor(parent), 1);
    {
        IdleThread idling(*instance);
        for (int round = 0; round < 8; ++round)
        {
            SCOPED_TRACE(round);
            EXPECT_TRUE(idleUntil([] {}, [&] { return showsTheFace(host, parent); }));
            instance->closeEditor();
            host.sync();
            EXPECT_TRUE(host.children(parent).empty());
            instance->setParameter(kInGainParameter, round % 2 ? 0.2f : 0.6f);
            ASSERT_EQ(instance->openEditor(parent), 1);
            EXPECT_EQ(host.children(parent).size(), 1u);
        }
        EXPECT_TRUE(idleUntil([] {}, [&] { return showsTheFace(host, parent); }));
    }
    instance->closeEditor();
    host.sync();
    EXPECT_TRUE(host.children(parent).empty());
}

// Which keys the editor takes depends on the focus, and the answer is the same whether the key
// comes on the editor's thread or on another (where it waits for the next idle pass).
struct FocusCase
{
    const char* label;
    const Box* clicked; // where the user clicked before the keys; null: nowhere
    VstIntPtr takesArrow;
    VstIntPtr takesCharacter;
    size_t arrowAutomations; // what the arrow key changes once delivered
};

TEST_F(EditorThreads, KeysAreTakenAsTheFocusAllowsFromTheEditorsThreadAndFromAnother)
{
    const FocusCase cases[] = {
        {"nothing has the focus", nullptr, 0, 0, 0},
        {"a knob has the focus", &kInGainKnob, 1, 0, 1},
        {"a value field is being edited", &kInGainField, 1, 1, 0},
    };
    auto instance = load();
    const Window parent = host.createTopLevel(0, 0, kHostBackground);
    for (const FocusCase& c : cases)
    {
        for (bool otherThread : {false, true})
        {
            SCOPED_TRACE(std::string(c.label) +
                         (otherThread ? ", keys from another thread" : ", keys on idle's thread"));
            openAndShow(*instance, parent);
            const Window editor = host.children(parent).at(0);
            if (c.clicked)
            {
                host.click(parent, c.clicked->centreX(), c.clicked->centreY());
                if (c.clicked == &kInGainField)
                {
                    EXPECT_TRUE(idleUntil([&] { instance->idle(); },
                                          [&] { return !host.children(editor).empty(); }));
                }
            }
            instance->idle(3);
            instance->clearCalls();

            VstIntPtr arrow = -1, character = -1;
            auto send = [&]
            {
                arrow = instance->typeKey(0, kVirtualKeyLeft).first;
                character = instance->typeKey('a').first;
            };
            if (otherThread)
                std::thread(send).join();
            else
                send();
            instance->idle(2);
            EXPECT_EQ(arrow, c.takesArrow) << "the answer to an arrow key";
            EXPECT_EQ(character, c.takesCharacter) << "the answer to a character";
            EXPECT_EQ(instance->callsOf(audioMasterAutomate).size(), c.arrowAutomations);
            instance->closeEditor();
        }
    }
}

// Two editors of one library, each idled on a thread of its own (a host with a GUI thread per
// plug-in window), redrawing on every pass. What they draw is the case's parameter: value fields
// draw text, the route button only an image.
struct TwoThreadCase
{
    const char* label;
    VstInt32 index;
    float values[2];
};

void PrintTo(const TwoThreadCase& value, std::ostream* out)
{
    *out << value.label;
}

class TwoEditorThreads : public EditorOnX11, public ::testing::WithParamInterface<TwoThreadCase>
{
};

TEST_P(TwoEditorThreads, TwoEditorsIdledOnTwoThreadsDrawTheirOwnValuesAndLeaveTheHostsHandler)
{
    const TwoThreadCase& c = GetParam();
    auto first = load();
    auto second = load();
    const Window firstParent = host.createTopLevel(0, 0, kHostBackground);
    const Window secondParent = host.createTopLevel(0, 300, kHostBackground);
    openAndShow(*first, firstParent);
    openAndShow(*second, secondParent);
    auto redraw = [&c](PluginInstance& instance, int last)
    {
        for (int pass = 0; pass < 400; ++pass)
        {
            instance.setParameter(c.index, c.values[(pass + 1) % 2]);
            instance.idle();
        }
        instance.setParameter(c.index, c.values[last]);
        instance.idle(2);
    };
    std::thread firstThread(redraw, std::ref(*first), 0);
    std::thread secondThread(redraw, std::ref(*second), 1);
    firstThread.join();
    secondThread.join();

    EXPECT_TRUE(HostErrorHandler::isInstalled())
        << "the host's X error handler was replaced while two editors drew at once";
    const Pixels firstShown = host.read(firstParent, kWholeEditor);
    const Pixels secondShown = host.read(secondParent, kWholeEditor);
    const Pixels firstFresh = freshLook(*first, firstParent, kWholeEditor);
    const Pixels secondFresh = freshLook(*second, secondParent, kWholeEditor);
    EXPECT_EQ(firstShown, firstFresh) << describeDifference(firstShown, firstFresh);
    EXPECT_EQ(secondShown, secondFresh) << describeDifference(secondShown, secondFresh);
}

const TwoThreadCase kTwoThreadCases[] = {
    {"the route button", kRouteParameter, {0.0f, 1.0f}},
    {"In.Gain, a knob and a value field", kInGainParameter, {0.2f, 0.7f}},
};

INSTANTIATE_TEST_SUITE_P(Drawn, TwoEditorThreads, ::testing::ValuesIn(kTwoThreadCases),
                         [](const ::testing::TestParamInfo<TwoThreadCase>& info)
                         { return info.index == 0 ? "RouteButton" : "InGainWithText"; });

// The same two editors on two threads, closed and their library unloaded, as a host does when
// the user removes the plug-ins: the host's own X errors must still reach the host's handler
// (and not a handler left behind in the unloaded library). Runs in a child process.
void drawOnTwoThreadsUnloadAndProvokeAnError()
{
    HostDisplay host;
    if (!host) std::_Exit(2);
    HostErrorHandler::install();
    {
        PluginInstance first(STEREO_PLUGIN_PATH), second(STEREO_PLUGIN_PATH);
        const Window firstParent = host.createTopLevel(0, 0, kHostBackground);
        const Window secondParent = host.createTopLevel(0, 300, kHostBackground);
        if (first.openEditor(firstParent) != 1 || second.openEditor(secondParent) != 1)
            std::_Exit(3);
        // Both painted once on this thread: the threads draw only the button, no text.
        if (!idleUntil([&] { first.idle(); }, [&] { return showsTheFace(host, firstParent); }) ||
            !idleUntil([&] { second.idle(); }, [&] { return showsTheFace(host, secondParent); }))
            std::_Exit(4);
        auto redraw = [](PluginInstance& instance)
        {
            for (int pass = 0; pass < 400; ++pass)
            {
                instance.setParameter(kRouteParameter, pass % 2 ? 1.0f : 0.0f);
                instance.idle();
            }
        };
        std::thread firstThread(redraw, std::ref(first));
        std::thread secondThread(redraw, std::ref(second));
        firstThread.join();
        secondThread.join();
    }
    HostErrorHandler::clear();
    // A request of the host's that fails: a window that does not exist.
    XMapWindow(host.display(), static_cast<Window>(0x7FFFFF));
    host.sync();
    const size_t reached = HostErrorHandler::reached().size();
    std::fprintf(stderr, "errors that reached the host's handler: %zu\n", reached);
    std::fflush(stderr);
    std::_Exit(reached == 1 ? 0 : 1);
}

TEST(TwoEditorThreadsUnloaded, TheHostsOwnErrorsStillReachItsHandlerAfterTheLibraryIsUnloaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(drawOnTwoThreadsUnloadAndProvokeAnError(), ::testing::ExitedWithCode(0), "");
}

} // namespace
