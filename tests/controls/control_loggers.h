// A listener that writes what reaches it into the log it shares with the frame-editor double,
// for the control tests.
#pragma once

#include "tests/support/frame_editor_double.h"
#include "toolkit/controls/control.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Logs "changed <tag> <value>" (or the text of a text field, see textOf).
struct CLoggingListener : CControlListener
{
    CLog& log;
    int32_t modifierAnswer = 0;
    std::function<std::string(CControl*)> describe;
    std::function<void(CControl*)> onChange;

    explicit CLoggingListener(CLog& log) : log(log) {}
    void valueChanged(CDrawContext*, CControl* control) override
    {
        log.push_back("changed " + std::to_string(control->getTag()) + " " + describeOf(control));
        if (onChange) onChange(control);
    }
    int32_t modifierClicked(CDrawContext*, CControl* control, int32_t buttons) override
    {
        log.push_back("modifier " + std::to_string(control->getTag()) + " " +
                      std::to_string(buttons));
        return modifierAnswer;
    }
    std::string describeOf(CControl* control) const
    {
        if (describe) return describe(control);
        char text[32];
        std::snprintf(text, sizeof(text), "%.3f", control->getValue());
        return text;
    }
};
