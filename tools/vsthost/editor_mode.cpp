/*
 * Runs the tool's editor mode. It loads the effect into one or more host sessions, gives each a
 * window and opens its editor there, then answers command lines read from stdin or a script with
 * one "ok ..." or "error ..." line each. onLine passes each line to execute, which finds the
 * handler in kCommands, checks the argument count and turns any thrown std::exception into an
 * error reply. The window system's loop runs until quit, the end of stdin or a stopped window; its
 * idle timer reaches the editors through onIdleTimer. Commands act on the instance selected by
 * "instance". start must come before run, and closeAll closes editors before their windows and
 * sessions.
 */
#include "editor_mode.h"

#include "editor_window.h"
#include "effect_info.h"
#include "host_session.h"
#include "number_text.h"
#include "png_file.h"
#include "tool_error.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Room between the windows of instances shown one below the other.
constexpr int kWindowGap = 8;
// Ten minutes, the longest "pump" or "busy" may take; it also keeps the value within an int for
// the cast in pump.
constexpr long long kMaxPumpMilliseconds = 600000;
// Upper bound on N for "cycle" and "measure".
constexpr long long kMaxCycles = 100000;

// A command that cannot be carried out; the message becomes the "error" reply.
class CommandError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using Arguments = std::vector<std::string>;

// Splits on whitespace, so a blank line gives an empty list and no word is ever empty.
Arguments wordsOf(const std::string& line)
{
    Arguments words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// Both bounds are inclusive. "pump abc" fails with "pump wants a whole number from 0 to 600000,
// not 'abc'".
long long wholeNumber(const std::string& text, long long lowest, long long highest,
                      const char* what)
{
    long long value = 0;
    if (!readWholeNumber(text, lowest, highest, value))
        throw CommandError(std::string(what) + " wants a whole number from " +
                           std::to_string(lowest) + " to " + std::to_string(highest) + ", not '" +
                           text + "'");
    return value;
}

double realNumber(const std::string& text, const char* what)
{
    double value = 0.0;
    if (!readRealNumber(text, value))
        throw CommandError(std::string(what) + " wants a number, not '" + text + "'");
    return value;
}

// A reply is one line.
std::string withoutLineBreaks(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// okWith(3) gives "ok 3".
std::string okWith(VstIntPtr result)
{
    return "ok " + std::to_string(static_cast<long long>(result));
}

// The editor's size as effEditGetRect reports it; false when it gives none.
bool editorSize(const HostSession& session, int& width, int& height)
{
    // The effect writes a pointer to its rectangle into size; if it writes none, size stays null
    // and both dimensions come out 0.
    ERect* size = nullptr;
    session.dispatch(effEditGetRect, 0, 0, &size);
    width = size ? size->right - size->left : 0;
    height = size ? size->bottom - size->top : 0;
    return width > 0 && height > 0;
}

VstIntPtr sendScale(const HostSession& session, double scale)
{
    // The scale travels as the float argument of a vendor-specific call, with kScaleVendorIndex
    // and kScaleVendorValue telling the effect what it is.
    return session.dispatch(effVendorSpecific, kScaleVendorIndex, kScaleVendorValue, nullptr,
                            static_cast<float>(scale));
}

// One loaded effect with its own session and window. open records whether effEditOpen last
// answered non-zero and effEditClose has not followed.
struct EditorInstance
{
    HostSession session;
    std::unique_ptr<EditorWindow> window;
    bool open = false;
    // The size the window's client area was given last, kept so that opening asks no server.
    int width = 0;
    int height = 0;

    // width and height change only when the window accepted the new size. The window sizer
    // installed in addInstance routes the editor's size requests through here.
    bool resizeWindow(int newWidth, int newHeight)
    {
        if (!window->resizeClient(newWidth, newHeight)) return false;
        width = newWidth;
        height = newHeight;
        return true;
    }
};

class EditorMode : public WindowListener
{
public:
    // Only a reference to options is kept, so they must outlive the mode, as they do in
    // runEditorMode.
    explicit EditorMode(const Options& options) : options(options) {}
    // Also closes the instances when start throws partway through.
    ~EditorMode() override { closeAll(); }

    // Opens the command input and the first instance's editor; throws ToolError.
    void start();
    // Blocks in the window system's loop until it is stopped.
    void run() { system->run(); }
    // Closes every editor, destroys its window and closes its effect.
    void closeAll();

    void onIdleTimer(EditorWindow& window) override;
    void onLine(const std::string& line) override;
    void onInputEnd() override;

private:
    using Handler = std::string (EditorMode::*)(const Arguments&);
    // fewest and most bound the number of words after the command's name; usage is printed after
    // the name when the count is outside them.
    struct Command
    {
        const char* name;
        const char* usage;
        size_t fewest;
        size_t most;
        Handler handler;
    };
    // execute searches this table in order for the first entry whose name matches.
    static const Command kCommands[];

    void addInstance();
    std::string execute(const std::string& line);
    EditorInstance& target() { return *instances[current]; }
    VstIntPtr openEditor(EditorInstance& instance);
    void closeEditor(EditorInstance& instance);
    VstInt32 parameterIndex(const std::string& text);

    std::string rect(const Arguments&);
    std::string idle(const Arguments&);
    std::string idleTimer(const Arguments&);
    std::string pump(const Arguments&);
    std::string busy(const Arguments&);
    std::string set(const Arguments&);
    std::string get(const Arguments&);
    std::string display(const Arguments&);
    std::string key(const Arguments&);
    std::string wheel(const Arguments&);
    std::string knobMode(const Arguments&);
    std::string scale(const Arguments&);
    std::string open(const Arguments&);
    std::string close(const Arguments&);
    std::string cycle(const Arguments&);
    std::string measure(const Arguments&);
    std::string pixel(const Arguments&);
    std::string screenshot(const Arguments&);
    std::string resources(const Arguments&);
    std::string memory(const Arguments&);
    std::string instance(const Arguments&);
    std::string quit(const Arguments&);

    const Options& options;
    std::unique_ptr<WindowSystem> system;
    std::vector<std::unique_ptr<EditorInstance>> instances;
    size_t current = 0;
};

const EditorMode::Command EditorMode::kCommands[] = {
    {"rect", "", 0, 0, &EditorMode::rect},
    {"idle", "", 0, 0, &EditorMode::idle},
    {"idle-timer", "on|off", 1, 1, &EditorMode::idleTimer},
    {"pump", "MS", 1, 1, &EditorMode::pump},
    {"busy", "MS", 1, 1, &EditorMode::busy},
    {"set", "INDEX VALUE", 2, 2, &EditorMode::set},
    {"get", "INDEX", 1, 1, &EditorMode::get},
    {"display", "INDEX", 1, 1, &EditorMode::display},
    {"key", "VIRT MOD [CHAR]", 2, 3, &EditorMode::key},
    {"wheel", "DISTANCE", 1, 1, &EditorMode::wheel},
    {"knob-mode", "N", 1, 1, &EditorMode::knobMode},
    {"scale", "S", 1, 1, &EditorMode::scale},
    {"open", "", 0, 0, &EditorMode::open},
    {"close", "", 0, 0, &EditorMode::close},
    {"cycle", "N", 1, 1, &EditorMode::cycle},
    {"measure", "open|idle|redraw N [INDEX]", 2, 3, &EditorMode::measure},
    {"pixel", "X Y", 2, 2, &EditorMode::pixel},
    {"screenshot", "FILE", 1, 1, &EditorMode::screenshot},
    {"resources", "", 0, 0, &EditorMode::resources},
    {"memory", "", 0, 0, &EditorMode::memory},
    {"instance", "N", 1, 1, &EditorMode::instance},
    {"quit", "", 0, 0, &EditorMode::quit},
};

void EditorMode::start()
{
    std::FILE* input = stdin;
    if (!options.scriptPath.empty())
    {
        // Read by the reader thread as long as the process runs.
        input = std::fopen(options.scriptPath.c_str(), "r");
        if (!input)
            throw ToolError("cannot read '" + options.scriptPath + "': " + std::strerror(errno));
    }
    // addInstance creates the window system on its first call, so it must come before
    // startReading.
    addInstance();
    system->startReading(input);
}

void EditorMode::addInstance()
{
    auto instance = std::make_unique<EditorInstance>();
    HostSession& session = instance->session;
    // Scale is sent before the size is asked, so the first window already has the scaled size.
    if (options.logCallbacks) session.setCallbackLog(stdout);
    std::string error;
    if (!session.load(options.pluginPath, error)) throw ToolError(error);
    applySettings(session, options.program, options.settings);
    if ((session.effect()->flags & effFlagsHasEditor) == 0)
        throw ToolError("the effect has no editor (its flags lack effFlagsHasEditor)");
    if (options.editorScale > 0.0) sendScale(session, options.editorScale);
    int width = 0;
    int height = 0;
    if (!editorSize(session, width, height))
        throw ToolError("the effect's editor gives no size (effEditGetRect)");

    if (!system)
    {
        system = createWindowSystem(*this, error);
        if (!system) throw ToolError(error);
    }
    std::string title = "vsthost - " + askText(session, effGetEffectName);
    int x = options.windowX;
    int y = options.windowY;
    // Each later window goes below the last one: with the last at y 100 and 300 high, the next
    // lands at y 408 and its title gets " (2)", " (3)" and so on.
    if (!instances.empty())
    {
        const ScreenRect above = instances.back()->window->outerArea();
        title += " (" + std::to_string(instances.size() + 1) + ")";
        x = above.x;
        y = above.y + above.height + kWindowGap;
    }
    instance->window = system->createWindow(title, x, y, width, height, error);
    if (!instance->window) throw ToolError(error);
    instance->width = width;
    instance->height = height;
    // Holding a raw pointer is sound here because moving the unique_ptr into instances moves only
    // the pointer, so the EditorInstance keeps its address.
    EditorInstance* sized = instance.get();
    session.setWindowSizer([sized](VstInt32 w, VstInt32 h) { return sized->resizeWindow(w, h); });
    // The instance joins instances only once its editor has opened; any earlier throw discards it
    // with its window.
    if (!openEditor(*instance))
        throw ToolError("the effect's editor did not open (effEditOpen answered 0)");
    instances.push_back(std::move(instance));
}

void EditorMode::closeAll()
{
    // effEditClose goes out while the window still exists, then the window, then the session.
    // Clearing the list makes a second call, such as the destructor's after runEditorMode's own
    // call, do nothing.
    for (auto& instance : instances)
    {
        if (instance->open) closeEditor(*instance);
        instance->window.reset();
        instance->session.close();
    }
    instances.clear();
}

VstIntPtr EditorMode::openEditor(EditorInstance& instance)
{
    // As a host does, the window takes the size the editor reports now: a scale sent while the
    // editor was closed changed it.
    int width = 0;
    int height = 0;
    // The window is resized only when the reported size is valid and differs from the one kept.
    if (editorSize(instance.session, width, height) &&
        (width != instance.width || height != instance.height))
        instance.resizeWindow(width, height);
    const VstIntPtr result =
        instance.session.dispatch(effEditOpen, 0, 0, instance.window->nativeHandle());
    instance.open = result != 0;
    return result;
}

void EditorMode::closeEditor(EditorInstance& instance)
{
    instance.session.dispatch(effEditClose);
    instance.open = false;
}

void EditorMode::onIdleTimer(EditorWindow& window)
{
    // Only the instance that owns the timer's window is idled, and only while its editor is open.
    for (auto& instance : instances)
        if (instance->window.get() == &window && instance->open)
            instance->session.dispatch(effEditIdle);
}

void EditorMode::onLine(const std::string& line)
{
    const Arguments words = wordsOf(line);
    // Blank lines and comments of a script are no commands and get no reply.
    if (words.empty() || words[0][0] == '#') return;
    const std::string reply = execute(line);
    std::printf("%s\n", reply.c_str());
    // Flushed after every reply, so a reader waiting on the pipe sees each answer at once.
    std::fflush(stdout);
}

void EditorMode::onInputEnd()
{
    // A script leaves the window to the user; the end of stdin ends the run.
    if (options.scriptPath.empty()) system->stop();
}

// Called only with a line that has at least one word. A bad count answers, for example, "error
// usage: set INDEX VALUE", or just "error usage: rect" when there is no usage text.
std::string EditorMode::execute(const std::string& line)
{
    Arguments words = wordsOf(line);
    const std::string name = words[0];
    words.erase(words.begin());
    for (const Command& command : kCommands)
    {
        if (name != command.name) continue;
        if (words.size() < command.fewest || words.size() > command.most)
            return std::string("error usage: ") + command.name + (*command.usage ? " " : "") +
                   command.usage;
        try
        {
            return (this->*command.handler)(words);
        }
        catch (const std::exception& failure)
        {
            return "error " + withoutLineBreaks(failure.what());
        }
    }
    return "error unknown command '" + name + "'";
}

VstInt32 EditorMode::parameterIndex(const std::string& text)
{
    const VstInt32 count = target().session.effect()->numParams;
    // Without this check a count of 0 would ask for a number from 0 to -1.
    if (count == 0) throw CommandError("the effect has no parameters");
    // With numParams 4, indexes 0 to 3 are accepted.
    return static_cast<VstInt32>(wholeNumber(text, 0, count - 1, "a parameter index"));
}

std::string EditorMode::rect(const Arguments&)
{
    const ScreenRect area = target().window->clientArea();
    return "ok " + std::to_string(area.x) + " " + std::to_string(area.y) + " " +
           std::to_string(area.width) + " " + std::to_string(area.height);
}

std::string EditorMode::idle(const Arguments&)
{
    target().session.dispatch(effEditIdle);
    return "ok";
}

// With the timer off the editor idles only on "idle", so a test can tell what waits for it.
std::string EditorMode::idleTimer(const Arguments& arguments)
{
    const std::string& state = arguments[0];
    if (state != "on" && state != "off")
        throw CommandError("idle-timer wants on or off, not '" + state + "'");
    target().window->setIdleTimer(state == "on");
    return "ok";
}

std::string EditorMode::pump(const Arguments& arguments)
{
    // The upper bound guarantees the value fits in an int.
    system->pump(static_cast<int>(wholeNumber(arguments[0], 0, kMaxPumpMilliseconds, "pump")));
    return "ok";
}

// Input that arrives meanwhile waits, as it does for a host busy with work of its own.
std::string EditorMode::busy(const Arguments& arguments)
{
    const long long milliseconds = wholeNumber(arguments[0], 0, kMaxPumpMilliseconds, "busy");
    // Sleeps without pumping, so the window's messages and further lines queue up until it
    // returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return "ok";
}

std::string EditorMode::set(const Arguments& arguments)
{
    AEffect* effect = target().session.effect();
    const VstInt32 index = parameterIndex(arguments[0]);
    // The value is passed on as a float without a range check.
    effect->setParameter(effect, index, static_cast<float>(realNumber(arguments[1], "set")));
    return "ok";
}

std::string EditorMode::get(const Arguments& arguments)
{
    AEffect* effect = target().session.effect();
    const VstInt32 index = parameterIndex(arguments[0]);
    char text[32];
    // For example, 0.5 gives "ok 0.5".
    std::snprintf(text, sizeof text, "ok %.6g",
                  static_cast<double>(effect->getParameter(effect, index)));
    return text;
}

std::string EditorMode::display(const Arguments& arguments)
{
    const VstInt32 index = parameterIndex(arguments[0]);
    const std::string text = askText(target().session, effGetParamDisplay, index);
    // An empty display text gives "ok" with no trailing space.
    return text.empty() ? "ok" : "ok " + withoutLineBreaks(text);
}

std::string EditorMode::key(const Arguments& arguments)
{
    const auto virt = static_cast<VstIntPtr>(wholeNumber(arguments[0], 0, 255, "a virtual key"));
    const auto modifiers = static_cast<float>(wholeNumber(arguments[1], 0, 255, "a modifier set"));
    // The character is optional and is 0 when left out. The reply carries both answers, key-down
    // first, as in "ok 1 0".
    const auto character = static_cast<VstInt32>(
        arguments.size() > 2 ? wholeNumber(arguments[2], INT32_MIN, INT32_MAX, "a character") : 0);
    const HostSession& session = target().session;
    const VstIntPtr down = session.dispatch(effEditKeyDown, character, virt, nullptr, modifiers);
    const VstIntPtr up = session.dispatch(effEditKeyUp, character, virt, nullptr, modifiers);
    return okWith(down) + " " + std::to_string(static_cast<long long>(up));
}

std::string EditorMode::wheel(const Arguments& arguments)
{
    const auto distance = static_cast<float>(realNumber(arguments[0], "wheel"));
    // The distance goes as the float argument of a vendor call, identified by kWheelVendorIndex
    // and kWheelVendorValue.
    return okWith(target().session.dispatch(effVendorSpecific, kWheelVendorIndex, kWheelVendorValue,
                                            nullptr, distance));
}

std::string EditorMode::knobMode(const Arguments& arguments)
{
    const auto mode =
        static_cast<VstIntPtr>(wholeNumber(arguments[0], INT32_MIN, INT32_MAX, "knob-mode"));
    return okWith(target().session.dispatch(effSetEditKnobMode, 0, mode));
}

// An open editor asks for its new size through audioMasterSizeWindow while it handles the message.
std::string EditorMode::scale(const Arguments& arguments)
{
    const double scale = realNumber(arguments[0], "scale");
    if (scale <= 0.0) throw CommandError("scale wants a scale above 0, not '" + arguments[0] + "'");
    const VstIntPtr result = sendScale(target().session, scale);
    int width = 0;
    int height = 0;
    // When the effect reports no size, the reply ends in "0 0".
    editorSize(target().session, width, height);
    return okWith(result) + " " + std::to_string(width) + " " + std::to_string(height);
}

std::string EditorMode::open(const Arguments&)
{
    if (target().open) throw CommandError("the editor is open already");
    const VstIntPtr result = openEditor(target());
    if (!result) throw CommandError("effEditOpen answered 0");
    return okWith(result);
}

std::string EditorMode::close(const Arguments&)
{
    if (!target().open) throw CommandError("the editor is closed already");
    closeEditor(target());
    return "ok";
}

// Closes and reopens an open editor, or opens and closes a closed one, so that it ends as it
// was; the window's messages are dispatched after each step, as between a user's clicks.
std::string EditorMode::cycle(const Arguments& arguments)
{
    // "cycle 2" on an open editor does close, open, close, open: four steps, pumping after each,
    // so it ends open.
    const long long count = wholeNumber(arguments[0], 1, kMaxCycles, "cycle");
    EditorInstance& instance = target();
    const bool startsOpen = instance.open;
    for (long long i = 1; i <= count; ++i)
    {
        for (int step = 0; step < 2; ++step)
        {
            // Checked before every step, so a window the user closed ends the loop with the cycle
            // it was in.
            if (system->stopped())
                throw CommandError("the window was closed in cycle " + std::to_string(i));
            if (instance.open)
                closeEditor(instance);
            else if (!openEditor(instance))
                throw CommandError("effEditOpen answered 0 in cycle " + std::to_string(i));
            system->pumpPending();
        }
    }
    return startsOpen == instance.open ? "ok" : "error the editor changed state";
}

// What the editor costs the host's GUI thread, as the mean of N runs: wall time and the thread's
// processor time in microseconds. open: effEditOpen with the first idle pass and the window
// messages waiting then, which draw the whole editor (each run closes it first). idle: an idle
// pass with nothing to redraw. redraw: an idle pass after parameter INDEX (default 0) moved, which
// redraws its controls.
std::string EditorMode::measure(const Arguments& arguments)
{
    const std::string& what = arguments[0];
    const long long count = wholeNumber(arguments[1], 1, kMaxCycles, "measure");
    if (what != "open" && what != "idle" && what != "redraw")
        throw CommandError("measure wants open, idle or redraw, not '" + what + "'");
    // Without INDEX, parameter 0 is moved and no index check is done.
    const VstInt32 moved = arguments.size() > 2 ? parameterIndex(arguments[2]) : 0;
    EditorInstance& instance = target();
    HostSession& session = instance.session;
    if (!instance.open && !openEditor(instance)) throw CommandError("effEditOpen answered 0");
    // Whatever waited to be drawn is drawn before the clock starts.
    session.dispatch(effEditIdle);
    system->pumpPending();

    double wall = 0.0;
    double cpu = 0.0;
    for (long long i = 0; i < count; ++i)
    {
        if (system->stopped()) throw CommandError("the window was closed");
        // The close that each "open" run needs happens before the clock starts.
        if (what == "open") closeEditor(instance);
        if (what == "redraw")
            session.effect()->setParameter(session.effect(), moved, i % 2 ? 0.25f : 0.75f);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = system->threadCpuSeconds();
        if (what == "open" && !openEditor(instance)) throw CommandError("effEditOpen answered 0");
        session.dispatch(effEditIdle);
        // Windows paints a new window only when the host dispatches its WM_PAINT.
        if (what == "open") system->pumpPending();
        // Both readings stop before the pumpPending below, which is not timed for "idle" and
        // "redraw".
        cpu += system->threadCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        system->pumpPending();
    }
    char reply[64];
    // Means in microseconds: 0.02 s of wall time over 10 runs prints 2000.0.
    std::snprintf(reply, sizeof reply, "ok %.1f %.1f", wall * 1e6 / count, cpu * 1e6 / count);
    return reply;
}

std::string EditorMode::pixel(const Arguments& arguments)
{
    const ScreenRect area = target().window->clientArea();
    // A window 400 wide accepts x from 0 to 399; a window of width 0 would reject every x.
    const int x = static_cast<int>(wholeNumber(arguments[0], 0, area.width - 1, "pixel x"));
    const int y = static_cast<int>(wholeNumber(arguments[1], 0, area.height - 1, "pixel y"));
    PixelImage image;
    if (!target().window->capture(x, y, 1, 1, image)) throw CommandError("cannot read the screen");
    // The first three bytes of the 1x1 capture are its red, green and blue.
    return "ok " + std::to_string(image.rgb[0]) + " " + std::to_string(image.rgb[1]) + " " +
           std::to_string(image.rgb[2]);
}

std::string EditorMode::screenshot(const Arguments& arguments)
{
    const ScreenRect area = target().window->clientArea();
    PixelImage image;
    if (!target().window->capture(0, 0, area.width, area.height, image))
        throw CommandError("cannot read the screen");
    std::string error;
    if (!writePngFile(arguments[0], image, error)) throw CommandError(error);
    return "ok " + std::to_string(image.width) + " " + std::to_string(image.height);
}

std::string EditorMode::resources(const Arguments&)
{
    std::string reply = "ok";
    // Each measure is appended as name=value after "ok", in the order the window system lists
    // them.
    for (const ResourceMeasure& measure : system->resourceMeasures())
        reply += " " + measure.name + "=" + std::to_string(measure.value);
    return reply;
}

std::string EditorMode::memory(const Arguments&)
{
    const long long bytes = system->memoryBytes();
    // A negative byte count means the window system could not read the process's memory.
    if (bytes < 0) throw CommandError("the process's memory cannot be read");
    return "ok " + std::to_string(bytes);
}

std::string EditorMode::instance(const Arguments& arguments)
{
    const long long count = static_cast<long long>(instances.size());
    // Numbers run from 1 to one past the last instance, and that last number adds a new instance.
    // With two instances, "instance 3" loads a third and selects it; current is the number minus
    // 1.
    const long long number = wholeNumber(arguments[0], 1, count + 1, "instance");
    if (number == count + 1) addInstance();
    current = static_cast<size_t>(number - 1);
    return "ok " + std::to_string(number);
}

std::string EditorMode::quit(const Arguments&)
{
    // Only stops the loop; this line's "ok" is still printed.
    system->stop();
    return "ok";
}

} // namespace

int runEditorMode(const Options& options)
{
    EditorMode mode(options);
    mode.start();
    mode.run();
    mode.closeAll();
    // A failed flush of the replies gives kFailureStatus, so lost output shows in the exit status.
    return std::fflush(stdout) == 0 ? 0 : kFailureStatus;
}
