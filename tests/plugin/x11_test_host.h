// A host of the built plug-in libraries on X11, doing what the Linux hosts people run do: a
// Display of its own, top-level windows whose ids it hands to effEditOpen, an error handler of
// its own that counts what reaches it, pixels read back from the screen, pointer input through
// XTest. Test code only: it is the one place beside the X11 back end that includes Xlib.
#pragma once

#include "host/aeffect.h"
#include "plugin_library.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace x11host
{

constexpr int kEditorWidth = 752;
constexpr int kEditorHeight = 160;

// Parameter indices and editor places the tests use.
constexpr VstInt32 kRouteParameter = 0;
constexpr VstInt32 kAsymmParameter = 1;
constexpr VstInt32 kInGainParameter = 9;

struct Box
{
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    int centreX() const { return (left + right) / 2; }
    int centreY() const { return (top + bottom) / 2; }
};

// A view coordinate of the editor as the pixel it is drawn at when shown at a scale: each edge
// rounded on its own, as the editor places them.
inline int scaledCoordinate(int value, double scale)
{
    return static_cast<int>(std::floor(value * scale + 0.5));
}

inline Box scaledBox(const Box& box, double scale)
{
    return {scaledCoordinate(box.left, scale), scaledCoordinate(box.top, scale),
            scaledCoordinate(box.right, scale), scaledCoordinate(box.bottom, scale)};
}

constexpr Box kWholeEditor = {0, 0, kEditorWidth, kEditorHeight};
constexpr Box kInGainField = {64, 60, 112, 76};
constexpr Box kInGainKnob = {56, 80, 120, 144};
// The field and the knob of In.Gain together.
constexpr Box kInGainControls = {56, 60, 120, 144};
constexpr Box kAsymmField = {552, 12, 600, 28};
constexpr Box kRouteButton = {395, 8, 437, 50};
// Bands of the editor where no control lies: only the face shows there.
constexpr Box kFaceOnlyBands[] = {
    {0, 0, kEditorWidth, 8},
    {0, 145, kEditorWidth, kEditorHeight},
    {0, 0, 56, kEditorHeight},
    {689, 0, kEditorWidth, kEditorHeight},
};

// Pixels as 0xRRGGBB, row by row.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    Pixels crop(const Box& box) const;
    bool operator==(const Pixels& other) const
    {
        return width == other.width && height == other.height && rgb == other.rgb;
    }
    bool operator!=(const Pixels& other) const { return !(*this == other); }
    // Every pixel is this colour.
    bool allOf(uint32_t colour) const;
};

// How two images differ, for messages: "identical", or the number of differing pixels and the
// first of them.
std::string describeDifference(const Pixels& actual, const Pixels& expected);

// An image of resources/ (by its file name) as the editor shows its opaque pixels on a 24-bit
// screen: the image's premultiplied value, each channel times alpha shifted right by 8
// (channel * 255 >> 8 where opaque); with the alpha of each pixel beside. Empty when the file
// does not load. Read once per name.
struct Artwork
{
    Pixels onScreen;
    std::vector<uint8_t> alpha;
    bool opaqueAt(int x, int y) const
    {
        return alpha[static_cast<size_t>(y) * onScreen.width + x] == 255;
    }
};
const Artwork& artwork(const std::string& fileName);

// resources/bramble_face.png as the editor shows it at scale 1.
const Pixels& faceOnScreen();

// Every X error that reaches the host's own handler, from any connection of the process.
struct ReachedError
{
    Display* display;
    int errorCode;
    int requestCode;
    unsigned long resource;
};
class HostErrorHandler
{
public:
    // Installs the counting handler as the process's X error handler.
    static void install();
    static int handle(Display* display, XErrorEvent* event);
    static std::vector<ReachedError> reached();
    static void clear();
    // True when the handler the process has now is the host's own; leaves it in place.
    static bool isInstalled();
    static std::string describe(const std::vector<ReachedError>& errors);
};

// The host's connection and its windows.
class HostDisplay
{
public:
    HostDisplay();
    ~HostDisplay();
    HostDisplay(const HostDisplay&) = delete;
    HostDisplay& operator=(const HostDisplay&) = delete;

    Display* display() const { return connection; }
    // Whether this process called XInitThreads before its first connection.
    static bool threadsInitialised();
    explicit operator bool() const { return connection != nullptr; }

    // A mapped top-level window of the host's, of the editor's size unless told otherwise, at a
    // place on the screen, in a background colour of its own (0xRRGGBB).
    Window createTopLevel(int x, int y, uint32_t background, int width = kEditorWidth,
                          int height = kEditorHeight);
    // A mapped child window of one of the host's windows, at a place inside it.
    Window createChild(Window parent, int x, int y, uint32_t background, int width = kEditorWidth,
                       int height = kEditorHeight);
    // The same on a 32-bit visual with alpha, as compositing hosts make them; 0 when the server
    // has no such visual.
    Window createAlphaTopLevel(int x, int y, uint32_t background);
    void destroy(Window window);
    void map(Window window);
    void unmap(Window window);
    // A window that only takes input, and a pixmap: ids that name no window to draw in.
    Window createInputOnly(Window parent);
    Pixmap createPixmap();

    std::vector<Window> children(Window window);
    bool isViewable(Window window);
    // What the window shows on the screen in the box (window coordinates); the window must be
    // viewable.
    Pixels read(Window window, const Box& box);
    // Every pixel of the box has all the bits beyond red, green and blue set (alpha opaque on a
    // 32-bit visual; trivially true on a 24-bit one).
    bool opaque(Window window, const Box& box);
    // Paints a box of a window (any client's) in a colour, as a careless host might.
    void fill(Window window, const Box& box, uint32_t colour);
    // Clears a box of a window with exposures: its owner is asked to paint it again.
    void clearWithExposure(Window window, const Box& box);
    // The pointer to a point of a window, the left button down or up, a left click at a point:
    // real input through XTest.
    void movePointer(Window window, int x, int y);
    void movePointerOnScreen(int x, int y);
    void leftButton(bool down);
    void click(Window window, int x, int y);
    // Notches of the mouse wheel with the pointer at a point of a window: X buttons 4 (up, for
    // positive notches) or 5 pressed and released, as a wheel sends them.
    void wheel(Window window, int x, int y, int notches);
    // A key pressed and released on the keyboard, through XTest: it goes where the focus is.
    void pressKey(unsigned long keysym);
    // Moves a window of the host's into another one at its corner (a host docking a window).
    void reparent(Window window, Window newParent);
    // The host resizes one of its windows, and waits until the server has done it.
    void resize(Window window, int width, int height);
    // A window's size as the server has it.
    std::pair<int, int> size(Window window);
    // The screen's size in pixels.
    std::pair<int, int> screenSize();
    void setFocus(Window window);
    Window focus();
    void sync();

private:
    unsigned long pixelOf(uint32_t rgb) const;

    Display* connection = nullptr;
    std::vector<Window> topLevels;
};

// One call the effect made to the host.
struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    std::thread::id thread;
};

// One effect instance from a built library, loaded, opened and resumed by this host, answering
// its callbacks and recording them.
class PluginInstance
{
public:
    explicit PluginInstance(const std::string& path);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    AEffect* effect() const { return record; }
    const std::string& loadError() const { return error; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    float parameter(VstInt32 index) const { return record->getParameter(record, index); }
    void setParameter(VstInt32 index, float value) { record->setParameter(record, index, value); }
    std::string parameterDisplay(VstInt32 index);

    // effEditOpen with the window's id in ptr and the value a host passes (0 or its Display).
    VstIntPtr openEditor(Window parent, VstIntPtr value = 0);
    void closeEditor();
    bool editorOpen() const { return opened; }
    // effEditIdle, the given number of times.
    void idle(int passes = 1);
    // effEditKeyDown then effEditKeyUp; the answers of both.
    std::pair<VstIntPtr, VstIntPtr> typeKey(VstInt32 character, VstIntPtr virtualKey = 0);

    // One block of a 440 Hz sine through processReplacing; the output, channel after channel.
    std::vector<float> processSine(VstInt32 frames = 512);

    // Makes this a host that can size its editor's window: it answers canDo "sizeWindow" and
    // hands audioMasterSizeWindow's width and height to the function, which answers for it.
    void answerSizeWindow(std::function<bool(int width, int height)> resize);
    // effVendorSpecific with the host's scale for the editor; the effect's answer.
    VstIntPtr sendHostScale(float scale);

    std::vector<HostCall> calls() const;
    std::vector<HostCall> callsOf(VstInt32 opcode) const;
    void clearCalls();

private:
    static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);

    PluginLibrary library;
    AEffect* record = nullptr;
    std::string error;
    bool opened = false;
    std::function<bool(int, int)> sizeWindow;
    mutable std::mutex callsMutex;
    std::vector<HostCall> recorded;
};

// A step of a user's hand: after a pause, the pointer moves to a point of the screen, or the
// left button goes down or up.
struct HandStep
{
    enum Action
    {
        kMove,
        kPress,
        kRelease
    };
    Action action;
    int pauseMs;
    int x = 0;
    int y = 0;
};

// Plays the steps on a connection of their own from another thread while this thread keeps
// idling until the hand is done, then idles twice more. A control's mouse loop may keep one idle
// pass busy for as long as the button is held.
void playWhileIdling(const std::vector<HandStep>& steps, const std::function<void()>& idle);

// A point of a window on the screen.
std::pair<int, int> onScreen(HostDisplay& host, Window window, int x, int y);

// Calls idle until the condition holds or the passes run out (10 ms apart); whether it held.
bool idleUntil(const std::function<void()>& idle, const std::function<bool()>& condition,
               int maxPasses = 300);

// The shared-memory segments this process created that are still there (the editor's images
// when the server offers MIT-SHM).
int sharedSegmentsOfThisProcess();

} // namespace x11host
