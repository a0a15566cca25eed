// A frame without a window for toolkit tests, made on first use with the view size and scale set
// before, whose editor is the frame-editor double (idleCount, onIdle). Pass asFrame(stub) where a
// CFrame* is wanted.
#pragma once

#include "tests/support/frame_editor_double.h"
#include "toolkit/core/frame.h"

struct CStubFrame : CFrameEditorDouble
{
    CRect viewSize = CRect(0, 0, 40, 40);
    double scale = 1.0;
    CFrame* frame = nullptr;

    ~CStubFrame() override
    {
        if (frame) frame->dropReference();
    }
};

inline CFrame* asFrame(CStubFrame& stub)
{
    if (!stub.frame) stub.frame = new CFrame(stub.viewSize, nullptr, &stub, stub.scale);
    return stub.frame;
}
