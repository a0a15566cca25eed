// The editor as a frame sees it, for the toolkit and control tests: it writes what the frame asks
// of it into a log (its own, or one it shares with a listener), counts the idle steps and runs a
// hook in each, and answers the knob mode and host resizes as the test sets them.
#pragma once

#include "toolkit/core/frame_editor.h"

#include <functional>
#include <string>
#include <vector>

using CLog = std::vector<std::string>;

class CFrameEditorDouble : public CFrameEditor
{
    CLog ownLog;

public:
    // "idle", "begin <index>", "end <index>", "sizeWindow <width>x<height>".
    CLog& log;
    int idleCount = 0;
    std::function<void()> onIdle;
    int32_t knobMode = 0;
    bool hostResizes = false;

    CFrameEditorDouble() : log(ownLog) {}
    explicit CFrameEditorDouble(CLog& sharedLog) : log(sharedLog) {}
    CFrameEditorDouble(const CFrameEditorDouble&) = delete;
    CFrameEditorDouble& operator=(const CFrameEditorDouble&) = delete;

    void idleNow() override
    {
        ++idleCount;
        log.push_back("idle");
        if (onIdle) onIdle();
    }
    void beginEdit(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { log.push_back("end " + std::to_string(index)); }
    int32_t getKnobMode() const override { return knobMode; }
    bool hostSizeWindow(int32_t width, int32_t height) override
    {
        log.push_back("sizeWindow " + std::to_string(width) + "x" + std::to_string(height));
        return hostResizes;
    }
};
