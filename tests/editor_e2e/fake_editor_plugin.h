// A stand-in for a plug-in with an editor, for what vsthost's editor mode does around one. Each
// instance has one on/off parameter and a 752 x 160 editor that paints its left half red and its
// right half blue, with a button at (395, 8, 437, 50) that shows the parameter (green on, grey
// off) and toggles it on a click, telling the host about the gesture as an editor does. The
// host's scale message (1 to 3; others are refused) scales all of it, each edge rounded, and an
// open editor asks the host to resize its window.
// Environment variables change it for the failure cases:
//   FAKE_EDITOR_OPEN_FAILS  effEditOpen answers 0
//   FAKE_EDITOR_LEAKS       every effEditOpen leaks what an editor of the window system can
//                           leave behind (see leakBeside)
// fake_editor_plugin.cpp is the plug-in itself; the editor window is the window system's part,
// fake_editor_plugin_x11.cpp or fake_editor_plugin_win32.cpp.
#pragma once

#include "host/aeffect.h"

namespace fake_editor
{

constexpr int kWidth = 752;
constexpr int kHeight = 160;

struct Box
{
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Box kButton = {395, 8, 437, 50};

// A coordinate of the editor at a scale, in window pixels.
int scaled(int coordinate, double scale);
Box scaled(const Box& box, double scale);

struct Colour
{
    unsigned char red, green, blue;
};
constexpr Colour kLeftColour = {200, 30, 30};
constexpr Colour kRightColour = {30, 30, 200};
constexpr Colour kOnColour = {0, 200, 0};
constexpr Colour kOffColour = {128, 128, 128};

// The editor window and what the window system needs to draw in it.
struct EditorWindow;

struct Instance
{
    AEffect record = {};
    audioMasterCallback host = nullptr;
    ERect size = {0, 0, kHeight, kWidth};
    double scale = 1.0;
    float route = 0.0f;
    // Null while the editor is closed.
    EditorWindow* editor = nullptr;
};

inline Colour buttonColour(const Instance& instance)
{
    return instance.route >= 0.5f ? kOnColour : kOffColour;
}

// What a click on the button does.
void toggleRoute(Instance& instance);

// The window system's part.
// The editor's window as a child of the host's (effEditOpen's ptr), shown; null when it cannot.
EditorWindow* openWindow(Instance& instance, void* parent);
void closeWindow(EditorWindow* editor);
// effEditIdle with the editor open.
void idleWindow(Instance& instance);
// The open editor paints again soon: the parameter changed.
void invalidateWindow(Instance& instance);
// The open editor's window takes instance.size and paints again.
void resizeWindow(Instance& instance);
// What a careless editor leaves behind in and beside the host's window, never released.
void leakBeside(void* parent);

} // namespace fake_editor
