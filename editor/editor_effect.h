// The effect as its editor reaches it: the parameter values, a user's change, the bracket around
// a gesture and the size of the editor's window. One implementation per plug-in format, so the
// editor knows neither how a format stores a value nor how it tells its host.
#pragma once

#include <cstdint>

class EditorEffect
{
public:
    virtual ~EditorEffect() = default;

    // The value parameter `index` holds now (0..1).
    virtual float value(int32_t index) = 0;
    // A user set parameter `index` to `value`: the effect stores it, tells its host and brings the
    // editor's controls up to date through the editor's setParameter.
    virtual void setValue(int32_t index, float value) = 0;
    // A gesture on parameter `index` starts or ends.
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
    // Asks the host to give the editor's window this size; false when it will not.
    virtual bool resizeWindow(int32_t width, int32_t height) = 0;
    // After each idle pass that a control runs from inside its mouse loop: a host that needs
    // time of its own meanwhile gets it.
    virtual void idleHost() {}
};
