// A stand-in for a plug-in with an editor, for what vsthost's editor mode does around one, as an
// X11 editor works: effEditOpen gets the host's window as an XID, the editor opens a display
// connection of its own, makes its window a child of the host's and handles its events in
// effEditIdle. Each instance has one on/off parameter and a 752 x 160 editor that paints its
// left half red and its right half blue, with a button at (395, 8, 437, 50) that shows the
// parameter (green on, grey off) and toggles it on a click, telling the host about the gesture
// as an editor does. Environment variables change it for the failure cases:
//   FAKE_EDITOR_OPEN_FAILS  effEditOpen answers 0
//   FAKE_EDITOR_LEAKS       every effEditOpen leaks a display connection with a child window
//                           of the host's and a shared-memory attachment
#include "host/aeffect.h"

#include <X11/Xlib.h>

#include <sys/shm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kWidth = 752;
constexpr int kHeight = 160;
constexpr int kButton[4] = {395, 8, 437, 50};
constexpr VstIntPtr kSpaceKey = 0x20;

struct Colour
{
    unsigned short red, green, blue;
};
constexpr Colour kLeftColour = {200, 30, 30};
constexpr Colour kRightColour = {30, 30, 200};
constexpr Colour kOnColour = {0, 200, 0};
constexpr Colour kOffColour = {128, 128, 128};

struct Instance
{
    AEffect record = {};
    audioMasterCallback host = nullptr;
    ERect size = {0, 0, kHeight, kWidth};
    float route = 0.0f;
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    bool dirty = false;
};

Instance* instanceOf(AEffect* effect)
{
    return static_cast<Instance*>(effect->object);
}

bool environmentSays(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

void fillRect(Instance& instance, int left, int top, int right, int bottom, Colour colour)
{
    XColor exact = {};
    exact.red = static_cast<unsigned short>(colour.red * 257);
    exact.green = static_cast<unsigned short>(colour.green * 257);
    exact.blue = static_cast<unsigned short>(colour.blue * 257);
    XAllocColor(instance.display,
                DefaultColormap(instance.display, DefaultScreen(instance.display)), &exact);
    XSetForeground(instance.display, instance.gc, exact.pixel);
    XFillRectangle(instance.display, instance.window, instance.gc, left, top,
                   static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
}

void paint(Instance& instance)
{
    fillRect(instance, 0, 0, kWidth / 2, kHeight, kLeftColour);
    fillRect(instance, kWidth / 2, 0, kWidth, kHeight, kRightColour);
    fillRect(instance, kButton[0], kButton[1], kButton[2], kButton[3],
             instance.route >= 0.5f ? kOnColour : kOffColour);
    XFlush(instance.display);
    instance.dirty = false;
}

void toggleRoute(Instance& instance)
{
    AEffect* effect = &instance.record;
    instance.host(effect, audioMasterBeginEdit, 0, 0, nullptr, 0.0f);
    instance.route = instance.route >= 0.5f ? 0.0f : 1.0f;
    instance.host(effect, audioMasterAutomate, 0, 0, nullptr, instance.route);
    instance.host(effect, audioMasterEndEdit, 0, 0, nullptr, 0.0f);
    instance.dirty = true;
}

void idle(Instance& instance)
{
    if (!instance.window) return;
    while (XPending(instance.display) > 0)
    {
        XEvent event;
        XNextEvent(instance.display, &event);
        if (event.type == Expose && event.xexpose.count == 0)
            instance.dirty = true;
        else if (event.type == ButtonPress && event.xbutton.button == Button1)
        {
            const int x = event.xbutton.x;
            const int y = event.xbutton.y;
            if (x >= kButton[0] && x < kButton[2] && y >= kButton[1] && y < kButton[3])
                toggleRoute(instance);
        }
    }
    if (instance.dirty) paint(instance);
}

// What a careless editor leaves behind: a connection that is never closed, its window in the
// host's, and a shared-memory segment that stays attached.
void leak(Window parent)
{
    Display* display = XOpenDisplay(nullptr);
    if (display)
    {
        XCreateSimpleWindow(display, parent, 0, 0, 1, 1, 0, 0, 0);
        XSync(display, False);
    }
    const int segment = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    if (segment >= 0)
    {
        shmat(segment, nullptr, 0);
        // Gone with the last detachment, which never comes before the process ends.
        shmctl(segment, IPC_RMID, nullptr);
    }
}

bool openEditor(Instance& instance, void* parentHandle)
{
    if (environmentSays("FAKE_EDITOR_OPEN_FAILS") || instance.window) return false;
    const auto parent = static_cast<Window>(reinterpret_cast<uintptr_t>(parentHandle));
    instance.display = XOpenDisplay(nullptr);
    if (!instance.display) return false;
    const int screen = DefaultScreen(instance.display);
    instance.window = XCreateSimpleWindow(instance.display, parent, 0, 0, kWidth, kHeight, 0,
                                          BlackPixel(instance.display, screen),
                                          BlackPixel(instance.display, screen));
    XSelectInput(instance.display, instance.window, ExposureMask | ButtonPressMask);
    instance.gc = XCreateGC(instance.display, instance.window, 0, nullptr);
    XMapWindow(instance.display, instance.window);
    XSync(instance.display, False);
    if (environmentSays("FAKE_EDITOR_LEAKS")) leak(parent);
    return true;
}

void closeEditor(Instance& instance)
{
    if (!instance.window) return;
    XFreeGC(instance.display, instance.gc);
    XDestroyWindow(instance.display, instance.window);
    XCloseDisplay(instance.display);
    instance.display = nullptr;
    instance.window = 0;
    instance.gc = nullptr;
}

VstIntPtr VSTCALLBACK dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                               void* ptr, float opt)
{
    Instance& instance = *instanceOf(effect);
    switch (opcode)
    {
    case effClose:
        closeEditor(instance);
        delete &instance;
        return 0;
    case effGetParamName:
        std::strcpy(static_cast<char*>(ptr), "Route");
        return 0;
    case effGetParamDisplay:
        std::strcpy(static_cast<char*>(ptr), instance.route >= 0.5f ? "on" : "off");
        return 0;
    case effGetEffectName:
        std::strcpy(static_cast<char*>(ptr), "Fake Editor");
        return 1;
    case effEditGetRect:
        *static_cast<ERect**>(ptr) = &instance.size;
        return 1;
    case effEditOpen:
        return openEditor(instance, ptr) ? 1 : 0;
    case effEditClose:
        closeEditor(instance);
        return 0;
    case effEditIdle:
        idle(instance);
        return 0;
    case effEditKeyDown:
    case effEditKeyUp:
        // Space, as a character or as the key code 0x20, is taken while the editor is open.
        return instance.window && (index == ' ' || value == kSpaceKey);
    case effSetEditKnobMode:
        return 1;
    case effVendorSpecific:
        // The wheel message; a distance of 1 or more answers 2 so that opt is seen.
        if (index != kWheelVendorIndex || value != kWheelVendorValue) return 0;
        return opt >= 1.0f ? 2 : 1;
    default:
        return 0;
    }
}

void VSTCALLBACK setParameter(AEffect* effect, VstInt32 /*index*/, float value)
{
    Instance& instance = *instanceOf(effect);
    instance.route = value;
    // Drawn at the next idle.
    instance.dirty = true;
}

float VSTCALLBACK getParameter(AEffect* effect, VstInt32 /*index*/)
{
    return instanceOf(effect)->route;
}

void VSTCALLBACK process(AEffect* /*effect*/, float** /*inputs*/, float** /*outputs*/,
                         VstInt32 /*frames*/)
{
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    auto* instance = new Instance;
    instance->host = host;
    AEffect& record = instance->record;
    record.magic = kEffectMagic;
    record.dispatcher = dispatch;
    record.setParameter = setParameter;
    record.getParameter = getParameter;
    record.processReplacing = process;
    record.numParams = 1;
    record.numInputs = 1;
    record.numOutputs = 1;
    record.flags = effFlagsHasEditor | effFlagsCanReplacing;
    record.uniqueID = fourCharCode("FkEd");
    record.object = instance;
    return &record;
}
