/*
 * Implements a test host for the built effect libraries on X11. HostDisplay wraps one Xlib
 * connection: it creates and maps windows and waits for the server to confirm, reads pixels back,
 * and sends pointer and key input through XTest. HostErrorHandler gathers every X error of the
 * process into one mutex-guarded list that tests read and clear. PluginInstance loads a library,
 * opens and resumes the effect, and drives it through dispatch while its static callback records
 * each host call. Free helpers compare and load images, play timed input on a second connection
 * while the caller keeps idling, and count the process's shared-memory segments.
 */
#include "x11_test_host.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace x11host
{

// --- Pixels ------------------------------------------------------------------------------------

Pixels Pixels::crop(const Box& box) const
{
    // The box is in this image's coordinates, with right and bottom exclusive; rows are copied top
    // to bottom, so the result keeps the row-by-row layout that at() expects.
    Pixels part;
    part.width = box.width();
    part.height = box.height();
    part.rgb.reserve(static_cast<size_t>(part.width) * part.height);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            part.rgb.push_back(at(x, y));
    return part;
}

// An empty image has no pixels to disagree, so it counts as all of any colour.
bool Pixels::allOf(uint32_t colour) const
{
    for (uint32_t p : rgb)
        if (p != colour) return false;
    return true;
}

std::string describeDifference(const Pixels& actual, const Pixels& expected)
{
    std::ostringstream out;
    // At() indexes by width, so images of different sizes are not compared pixel by pixel and only
    // the sizes are reported.
    if (actual.width != expected.width || actual.height != expected.height)
    {
        out << "sizes differ: " << actual.width << "x" << actual.height << " against "
            << expected.width << "x" << expected.height;
        return out.str();
    }
    size_t differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.at(x, y) != expected.at(x, y))
            {
                // The post-increment tests the count before it grows, so only the first differing
                // pixel in row order sets firstX and firstY. For example, differences at (3,0) and
                // (1,2) give a first of 3,0.
                if (!differing++)
                {
                    firstX = x;
                    firstY = y;
                }
            }
    // Because differing is zero here, firstX and firstY stay at -1 only on the path that returns
    // early.
    if (!differing) return "identical";
    char first[96];
    std::snprintf(first, sizeof first, " (first at %d,%d: 0x%06X instead of 0x%06X)", firstX,
                  firstY, actual.at(firstX, firstY), expected.at(firstX, firstY));
    out << differing << " of " << actual.rgb.size() << " pixels differ" << first;
    return out.str();
}

const Artwork& artwork(const std::string& fileName)
{
    // The cache is shared by all threads and guarded by the mutex. Entries are unique_ptrs, so
    // references handed out stay valid as the map grows.
    static std::mutex loadedMutex;
    static std::map<std::string, std::unique_ptr<Artwork>> loaded;
    std::lock_guard<std::mutex> guard(loadedMutex);
    std::unique_ptr<Artwork>& entry = loaded[fileName];
    if (entry) return *entry;
    // The entry is created before loading, so a file that fails to load stays cached as an empty
    // Artwork and is never read again under that name.
    entry = std::make_unique<Artwork>();
    const std::string path = std::string(RESOURCES_DIR) + "/" + fileName;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return *entry;
    // Asking libpng for RGBA gives four bytes per pixel whatever the file's format, and the loop
    // below relies on that.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return *entry;
    Pixels& pixels = entry->onScreen;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4)
    {
        const unsigned alpha = rgba[i + 3];
        uint32_t value = 0;
        for (int c = 0; c < 3; ++c)
        {
            // Shifting right by 8 stands in for dividing by 255. An opaque channel of 255 gives
            // 255*255>>8 = 254, and alpha 128 on 200 gives 100.
            const unsigned premultiplied = (rgba[i + c] * alpha) >> 8;
            // Channels are shifted in red first, so three passes build 0xRRGGBB.
            value = (value << 8) | premultiplied;
        }
        pixels.rgb.push_back(value);
        entry->alpha.push_back(static_cast<uint8_t>(alpha));
    }
    return *entry;
}

const Pixels& faceOnScreen()
{
    return artwork("bramble_face.png").onScreen;
}

// --- HostErrorHandler --------------------------------------------------------------------------

namespace
{
std::mutex gErrorsMutex;
std::vector<ReachedError> gErrors;
} // namespace

void HostErrorHandler::install()
{
    // This replaces the handler for every connection of the process, not just one Display.
    XSetErrorHandler(&HostErrorHandler::handle);
}

int HostErrorHandler::handle(Display* display, XErrorEvent* event)
{
    std::lock_guard<std::mutex> guard(gErrorsMutex);
    // Only the fields needed to describe the error are copied, since the XErrorEvent is not kept
    // after the handler returns.
    gErrors.push_back({display, event->error_code, event->request_code, event->resourceid});
    // Returning normally lets the program keep running after an X error instead of exiting in
    // Xlib's default handler.
    return 0;
}

std::vector<ReachedError> HostErrorHandler::reached()
{
    std::lock_guard<std::mutex> guard(gErrorsMutex);
    return gErrors;
}

void HostErrorHandler::clear()
{
    std::lock_guard<std::mutex> guard(gErrorsMutex);
    gErrors.clear();
}

bool HostErrorHandler::isInstalled()
{
    // XSetErrorHandler returns the previous handler, so the only way to read the current one is to
    // swap ours in.
    const XErrorHandler current = XSetErrorHandler(&HostErrorHandler::handle);
    // When another handler was installed, it is put back. When ours was already there, swapping it
    // in changed nothing.
    if (current != &HostErrorHandler::handle) XSetErrorHandler(current);
    return current == &HostErrorHandler::handle;
}

std::string HostErrorHandler::describe(const std::vector<ReachedError>& errors)
{
    std::ostringstream out;
    for (const ReachedError& e : errors)
        out << "X error " << e.errorCode << " of request " << e.requestCode << " on resource 0x"
            << std::hex << e.resource << std::dec << " (connection " << e.display << "); ";
    return out.str();
}

// --- HostDisplay -------------------------------------------------------------------------------

namespace
{
// Most hosts built on a toolkit (Qt, JUCE) turn on Xlib's thread support before any connection
// exists; BRAMBLE_HOST_XINITTHREADS=1 makes this host one of them.
const bool gThreadsInitialised = []
{
    // This initialiser runs during static initialisation, before any test can open a connection,
    // which XInitThreads requires. It is true only when the variable is exactly "1" and the call
    // succeeds.
    const char* wanted = std::getenv("BRAMBLE_HOST_XINITTHREADS");
    return wanted && std::strcmp(wanted, "1") == 0 && XInitThreads() != 0;
}();
} // namespace

bool HostDisplay::threadsInitialised()
{
    return gThreadsInitialised;
}

HostDisplay::HostDisplay() : connection(XOpenDisplay(nullptr)) {}

HostDisplay::~HostDisplay()
{
    // A failed XOpenDisplay leaves the connection null, and there is nothing to close.
    if (!connection) return;
    XCloseDisplay(connection);
}

unsigned long HostDisplay::pixelOf(uint32_t rgb) const
{
    XColor colour{};
    // Multiplying by 257 stretches 0..255 onto Xlib's 0..65535 range, so 0xFF becomes 0xFFFF
    // exactly.
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    XAllocColor(connection, DefaultColormap(connection, DefaultScreen(connection)), &colour);
    return colour.pixel;
}

Window HostDisplay::createTopLevel(int x, int y, uint32_t background, int width, int height)
{
    const int screen = DefaultScreen(connection);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixelOf(background);
    // StructureNotifyMask is what lets map() and unmap() see MapNotify and UnmapNotify. Without it
    // they would block forever.
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(connection, RootWindow(connection, screen), x, y,
                                        static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel | CWEventMask, &attributes);
    XStoreName(connection, window, "plugin editor host");
    map(window);
    return window;
}

Window HostDisplay::createChild(Window parent, int x, int y, uint32_t background, int width,
                                int height)
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixelOf(background);
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(
        connection, parent, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    map(window);
    return window;
}

Window HostDisplay::createAlphaTopLevel(int x, int y, uint32_t background)
{
    const int screen = DefaultScreen(connection);
    XVisualInfo info{};
    // Returning 0 tells callers the server has no 32-bit TrueColor visual, and no window is made.
    if (!XMatchVisualInfo(connection, screen, 32, TrueColor, &info)) return 0;
    const Window root = RootWindow(connection, screen);
    XSetWindowAttributes attributes{};
    // A window whose visual differs from its parent's needs its own colormap and an explicit
    // border pixel, or XCreateWindow fails with BadMatch.
    attributes.colormap = XCreateColormap(connection, root, info.visual, AllocNone);
    // Setting the byte above 0xRRGGBB makes the background opaque in the alpha bits that opaque()
    // checks on a 32-bit visual.
    attributes.background_pixel = 0xFF000000ul | background;
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(
        connection, root, x, y, kEditorWidth, kEditorHeight, 0, 32, InputOutput, info.visual,
        CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    map(window);
    return window;
}

void HostDisplay::map(Window window)
{
    XMapWindow(connection, window);
    // No window manager on the private server: the map is done once the server says so.
    XEvent event;
    // XWindowEvent blocks and discards other structure events of this window, such as
    // ConfigureNotify, until the MapNotify arrives.
    do
        XWindowEvent(connection, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
}

void HostDisplay::unmap(Window window)
{
    XUnmapWindow(connection, window);
    XEvent event;
    do
        XWindowEvent(connection, window, StructureNotifyMask, &event);
    while (event.type != UnmapNotify);
}

void HostDisplay::destroy(Window window)
{
    XDestroyWindow(connection, window);
    // XSync makes the destruction, and any error it causes, reach the server and the error handler
    // before returning.
    XSync(connection, False);
}

Window HostDisplay::createInputOnly(Window parent)
{
    XSetWindowAttributes attributes{};
    // An InputOnly window must have depth 0 and may not have a background, so no attributes are
    // passed.
    return XCreateWindow(connection, parent, 0, 0, 10, 10, 0, 0, InputOnly, CopyFromParent, 0,
                         &attributes);
}

Pixmap HostDisplay::createPixmap()
{
    const int screen = DefaultScreen(connection);
    // The pixmap has the editor's size and the screen's default depth, so it matches what an
    // editor would otherwise get as a window.
    return XCreatePixmap(connection, RootWindow(connection, screen), kEditorWidth, kEditorHeight,
                         static_cast<unsigned>(DefaultDepth(connection, screen)));
}

std::vector<Window> HostDisplay::children(Window window)
{
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(connection, window, &root, &parent, &list, &count))
        result.assign(list, list + count);
    // XQueryTree allocates the list and leaves it to the caller to free with XFree.
    if (list) XFree(list);
    return result;
}

bool HostDisplay::isViewable(Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(connection, window, &attributes) &&
           attributes.map_state == IsViewable;
}

Pixels HostDisplay::read(Window window, const Box& box)
{
    Pixels pixels;
    XImage* image =
        XGetImage(connection, window, box.left, box.top, static_cast<unsigned>(box.width()),
                  static_cast<unsigned>(box.height()), AllPlanes, ZPixmap);
    // A failed XGetImage, for example on an unviewable window, gives an empty image. The X error
    // it raises goes to the installed handler.
    if (!image) return pixels;
    pixels.width = box.width();
    pixels.height = box.height();
    pixels.rgb.reserve(static_cast<size_t>(pixels.width) * pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const unsigned long p = XGetPixel(image, x, y);
            // The private server's 24-bit TrueColor visual: red, green and blue bytes as in
            // 0xRRGGBB.
            pixels.rgb.push_back(static_cast<uint32_t>(
                p & (image->red_mask | image->green_mask | image->blue_mask)));
        }
    XDestroyImage(image);
    return pixels;
}

bool HostDisplay::opaque(Window window, const Box& box)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(connection, window, &attributes)) return false;
    XImage* image =
        XGetImage(connection, window, box.left, box.top, static_cast<unsigned>(box.width()),
                  static_cast<unsigned>(box.height()), AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long all =
        attributes.depth >= 32 ? 0xFFFFFFFFul : ((1ul << attributes.depth) - 1);
    const Visual* visual = attributes.visual;
    const unsigned long colour = visual->red_mask | visual->green_mask | visual->blue_mask;
    bool result = true;
    for (int y = 0; y < box.height() && result; ++y)
        for (int x = 0; x < box.width() && result; ++x)
            result = ((XGetPixel(image, x, y) | colour) & all) == all;
    XDestroyImage(image);
    return result;
}

void HostDisplay::fill(Window window, const Box& box, uint32_t colour)
{
    // The temporary GC is freed at once, and XSync makes the paint land before any read-back.
    GC gc = XCreateGC(connection, window, 0, nullptr);
    XSetForeground(connection, gc, pixelOf(colour));
    XFillRectangle(connection, window, gc, box.left, box.top, static_cast<unsigned>(box.width()),
                   static_cast<unsigned>(box.height()));
    XFreeGC(connection, gc);
    XSync(connection, False);
}

void HostDisplay::clearWithExposure(Window window, const Box& box)
{
    XClearArea(connection, window, box.left, box.top, static_cast<unsigned>(box.width()),
               static_cast<unsigned>(box.height()), True);
    XSync(connection, False);
}

void HostDisplay::movePointer(Window window, int x, int y)
{
    const int screen = DefaultScreen(connection);
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest moves the pointer in screen coordinates, so the window point is first translated to
    // the root window.
    XTranslateCoordinates(connection, window, RootWindow(connection, screen), x, y, &rootX, &rootY,
                          &child);
    movePointerOnScreen(rootX, rootY);
}

void HostDisplay::movePointerOnScreen(int x, int y)
{
    XTestFakeMotionEvent(connection, DefaultScreen(connection), x, y, CurrentTime);
    XSync(connection, False);
}

void HostDisplay::leftButton(bool down)
{
    XTestFakeButtonEvent(connection, Button1, down ? True : False, CurrentTime);
    XSync(connection, False);
}

void HostDisplay::click(Window window, int x, int y)
{
    movePointer(window, x, y);
    leftButton(true);
    leftButton(false);
}

void HostDisplay::wheel(Window window, int x, int y, int notches)
{
    movePointer(window, x, y);
    // Zero or negative notches choose Button5. With zero, the loop never runs and only the pointer
    // moves. With -3, Button5 is pressed and released three times.
    const unsigned int button = notches > 0 ? Button4 : Button5;
    for (int notch = 0; notch < std::abs(notches); ++notch)
    {
        XTestFakeButtonEvent(connection, button, True, CurrentTime);
        XTestFakeButtonEvent(connection, button, False, CurrentTime);
    }
    XSync(connection, False);
}

void HostDisplay::pressKey(unsigned long keysym)
{
    // XTest takes keycodes, so the keysym is mapped through the server's current keyboard mapping.
    const KeyCode code = XKeysymToKeycode(connection, static_cast<KeySym>(keysym));
    XTestFakeKeyEvent(connection, code, True, CurrentTime);
    XTestFakeKeyEvent(connection, code, False, CurrentTime);
    XSync(connection, False);
}

void HostDisplay::reparent(Window window, Window newParent)
{
    XReparentWindow(connection, window, newParent, 0, 0);
    XSync(connection, False);
}

void HostDisplay::resize(Window window, int width, int height)
{
    XResizeWindow(connection, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(connection, False);
}

std::pair<int, int> HostDisplay::size(Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(connection, window, &attributes)) return {0, 0};
    return {attributes.width, attributes.height};
}

std::pair<int, int> HostDisplay::screenSize()
{
    const int screen = DefaultScreen(connection);
    return {DisplayWidth(connection, screen), DisplayHeight(connection, screen)};
}

void HostDisplay::setFocus(Window window)
{
    // With RevertToParent, if the window becomes unviewable the focus falls back to its parent.
    XSetInputFocus(connection, window, RevertToParent, CurrentTime);
    XSync(connection, False);
}

Window HostDisplay::focus()
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(connection, &focused, &revert);
    return focused;
}

void HostDisplay::sync()
{
    XSync(connection, False);
}

// --- PluginInstance ----------------------------------------------------------------------------

PluginInstance::PluginInstance(const std::string& path)
{
    // Each early return leaves record null and a message in error. dispatch then answers 0, and
    // the destructor does nothing.
    if (!library.open(path, error)) return;
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(library.findSymbol("VSTPluginMain"));
    if (!entry)
    {
        error = "no VSTPluginMain in " + path;
        return;
    }
    // Calls the effect makes from inside the entry come before this is stored in resvd1, so the
    // callback cannot reach this instance for them.
    record = entry(&PluginInstance::callback);
    if (!record)
    {
        error = "the entry of " + path + " made no effect";
        return;
    }
    record->resvd1 = reinterpret_cast<VstIntPtr>(this);
    dispatch(effOpen);
    // The sample rate travels in opt and the block size in value. They agree with what the
    // callback answers for audioMasterGetSampleRate and audioMasterGetBlockSize.
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, 0, 512);
    // A value of 1 resumes the effect, the last step before it may process audio.
    dispatch(effMainsChanged, 0, 1);
}

PluginInstance::~PluginInstance()
{
    if (!record) return;
    // The editor is closed before suspending and closing, the reverse of the opening order.
    if (opened) closeEditor();
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    // Clearing record makes any later dispatch a no-op. The library member is destroyed after this
    // body, once the effect is closed.
    record = nullptr;
}

VstIntPtr PluginInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    return record ? record->dispatcher(record, opcode, index, value, ptr, opt) : 0;
}

std::string PluginInstance::parameterDisplay(VstInt32 index)
{
    // The zeroed buffer means an effect that writes nothing yields an empty string.
    char text[256] = {};
    dispatch(effGetParamDisplay, index, 0, text);
    return text;
}

VstIntPtr PluginInstance::openEditor(Window parent, VstIntPtr value)
{
    const VstIntPtr result =
        dispatch(effEditOpen, 0, value, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
    // The editor counts as open only when the effect answers nonzero, and the destructor relies on
    // that to decide whether to close it.
    opened = result != 0;
    return result;
}

void PluginInstance::closeEditor()
{
    dispatch(effEditClose);
    opened = false;
}

void PluginInstance::idle(int passes)
{
    for (int i = 0; i < passes; ++i)
        dispatch(effEditIdle);
}

std::pair<VstIntPtr, VstIntPtr> PluginInstance::typeKey(VstInt32 character, VstIntPtr virtualKey)
{
    const VstIntPtr down = dispatch(effEditKeyDown, character, virtualKey);
    const VstIntPtr up = dispatch(effEditKeyUp, character, virtualKey);
    return {down, up};
}

std::vector<float> PluginInstance::processSine(VstInt32 frames)
{
    // This requires a loaded effect, since record is dereferenced without a check.
    const VstInt32 inputs = record->numInputs;
    const VstInt32 outputs = record->numOutputs;
    std::vector<std::vector<float>> in(static_cast<size_t>(inputs), std::vector<float>(frames));
    std::vector<std::vector<float>> out(static_cast<size_t>(outputs), std::vector<float>(frames));
    for (auto& channel : in)
        for (VstInt32 i = 0; i < frames; ++i)
            channel[i] = 0.8f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : in)
        inPointers.push_back(channel.data());
    for (auto& channel : out)
        outPointers.push_back(channel.data());
    record->processReplacing(record, inPointers.data(), outPointers.data(), frames);
    std::vector<float> result;
    for (auto& channel : out)
        result.insert(result.end(), channel.begin(), channel.end());
    return result;
}

void PluginInstance::answerSizeWindow(std::function<bool(int, int)> resize)
{
    // Passing an empty function turns sizing off again: canDo and SizeWindow then answer 0.
    sizeWindow = std::move(resize);
}

VstIntPtr PluginInstance::sendHostScale(float scale)
{
    // The scale travels in opt.
    return dispatch(effVendorSpecific, kScaleVendorIndex, kScaleVendorValue, nullptr, scale);
}

std::vector<HostCall> PluginInstance::calls() const
{
    std::lock_guard<std::mutex> guard(callsMutex);
    return recorded;
}

std::vector<HostCall> PluginInstance::callsOf(VstInt32 opcode) const
{
    std::vector<HostCall> result;
    // The records are copied under the lock and filtered after it is released, so the effect's
    // callback is not held up by the filtering.
    for (const HostCall& call : calls())
        if (call.opcode == opcode) result.push_back(call);
    return result;
}

void PluginInstance::clearCalls()
{
    std::lock_guard<std::mutex> guard(callsMutex);
    recorded.clear();
}

VstIntPtr VSTCALLBACK PluginInstance::callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                               VstIntPtr value, void* ptr, float opt)
{
    auto* self = effect ? reinterpret_cast<PluginInstance*>(effect->resvd1) : nullptr;
    if (self)
    {
        // The effect may call back from any thread, so appends are guarded. The calling thread's
        // id is kept for tests to check.
        std::lock_guard<std::mutex> guard(self->callsMutex);
        self->recorded.push_back({opcode, index, value, opt, std::this_thread::get_id()});
    }
    switch (opcode)
    {
    case audioMasterCanDo:
        // Only "sizeWindow" is claimed, and only once a resize function is set. Every other canDo
        // is answered 0.
        return self && self->sizeWindow && ptr &&
                       std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0
                   ? 1
                   : 0;
    case audioMasterSizeWindow:
        // The width arrives in index and the height in value. The host's function decides the
        // answer.
        return self && self->sizeWindow &&
                       self->sizeWindow(static_cast<int>(index), static_cast<int>(value))
                   ? 1
                   : 0;
    case audioMasterVersion:
        return 2400;
    case audioMasterGetSampleRate:
        return 44100;
    case audioMasterGetBlockSize:
        return 512;
    default:
        return 0;
    }
}

// --- helpers -----------------------------------------------------------------------------------

void playWhileIdling(const std::vector<HandStep>& steps, const std::function<void()>& idle)
{
    // The hand's connection is opened and has used XTest on this thread, so that the other one
    // only sends requests on a connection that is its alone.
    HostDisplay hand;
    // Without a second connection nothing is played and idle is never called.
    if (!hand) return;
    int screenX = 0, screenY = 0;
    {
        Window child = 0;
        unsigned int mask = 0;
        int x = 0, y = 0;
        Window root = 0;
        XQueryPointer(hand.display(), DefaultRootWindow(hand.display()), &root, &child, &screenX,
                      &screenY, &x, &y, &mask);
    }
    // Moving the pointer to where it already is gives this connection its first XTest request on
    // this thread, without any visible effect.
    hand.movePointerOnScreen(screenX, screenY);

    // The atomic flag is what the idling loop polls. hand is captured by reference and outlives
    // the player, because the thread is joined before the function returns.
    std::atomic<bool> done{false};
    std::thread player(
        [&]
        {
            for (const HandStep& step : steps)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
                if (step.action == HandStep::kMove)
                    hand.movePointerOnScreen(step.x, step.y);
                else
                    hand.leftButton(step.action == HandStep::kPress);
            }
            done = true;
        });
    // Idling every 5 ms keeps the editor answering while the button is held, including when a
    // mouse loop keeps one idle pass busy.
    while (!done)
    {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    player.join();
    // The two extra passes let the editor handle input that arrived just before the player
    // finished.
    idle();
    idle();
}

std::pair<int, int> onScreen(HostDisplay& host, Window window, int x, int y)
{
    int screenX = 0, screenY = 0;
    Window child = 0;
    XTranslateCoordinates(host.display(), window, DefaultRootWindow(host.display()), x, y, &screenX,
                          &screenY, &child);
    return {screenX, screenY};
}

bool idleUntil(const std::function<void()>& idle, const std::function<bool()>& condition,
               int maxPasses)
{
    // Idle runs before each check, so the condition is seen after at least one pass. With
    // maxPasses 0 it returns false without idling. With the default 300, the sleeps alone add up
    // to about 3 seconds.
    for (int pass = 0; pass < maxPasses; ++pass)
    {
        idle();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int sharedSegmentsOfThisProcess()
{
    // A missing file reads as no lines, and the count is 0.
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // the column names
    const long self = static_cast<long>(getpid());
    int count = 0;
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        long key = 0, id = 0, size = 0, creator = 0;
        std::string perms;
        // The fields are key, id, perms, size and creator pid. Lines that fail to parse are
        // skipped, and only segments created by this pid are counted.
        if (fields >> key >> id >> perms >> size >> creator && creator == self) ++count;
    }
    return count;
}

} // namespace x11host
