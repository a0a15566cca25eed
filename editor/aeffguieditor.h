// The editor base: binds the host's editor interface to the toolkit. It owns the frame while
// the editor is open, keeps the editor rectangle and the knob mode, forwards keys and the wheel
// to the frame and gestures to the host, and runs the rate-limited idle pass that controls call
// from inside their mouse loops.
//
// Hosts call an editor from more than one thread: automation reaches setParameter on the audio
// thread, and some hosts give idle time on a thread of their own while keys come from their GUI
// thread. The editor's thread is the one that opens it and runs its idle passes; only that
// thread touches the frame and its controls. Open, close and idle never overlap; what other
// threads send waits for the next idle pass: keys in a small queue, parameter changes as marks.
#pragma once

#include "editor/vst_editor_effect.h"
#include "host/aeffeditor.h"
#include "toolkit/core/frame_editor.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class CFrame;

class AEffGUIEditor : public AEffEditor, public CFrameEditor
{
public:
    // The editor of a VST 2.4 effect: it registers with the effect and reaches it through the
    // effect's own operations and host callback.
    explicit AEffGUIEditor(AudioEffect* effect);
    // The editor of an effect of another plug-in format, reached only through `effect`.
    explicit AEffGUIEditor(EditorEffect& effect);
    ~AEffGUIEditor() override;

    // The editor's size at the scale it shows (or would open) at.
    bool getRect(ERect** rect) override;
    void idle() override;
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    bool onWheel(float distance) override;
    bool setKnobMode(VstInt32 value) override;
    // The host's scale: the editor's size follows it, and an open editor is redrawn at it. Not a
    // number: refused; anything else is taken, clamped to kMinScale..kMaxScale.
    bool setContentScaleFactor(float scale) override;
    // The scale the editor shows at while open, or would open at (parent null: the screen's).
    double scaleFactor() const { return currentScale; }

    virtual void setParameter(VstInt32 index, float value);
    // A gesture on the parameter index starts or ends: the host is told.
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;
    // At most one full idle pass about every 50 ms; calls in between sleep 4 ms and return.
    void idleNow() override;

    int32_t getKnobMode() const override { return knobMode; }
    bool hostSizeWindow(int32_t width, int32_t height) override;
    // The screen's scale is read again; it shows unless the user or the host chose one.
    void screenChanged() override;

    CFrame* getFrame() const { return frame; }

    // Shared by every editor of the process: the last mode a host asked for.
    static VstInt32 knobMode;

    static constexpr int32_t kKeyQueueCapacity = 32;
    static constexpr double kMinScale = 1.0;
    static constexpr double kMaxScale = 3.0;
    // The environment variable a user sets to force a scale, whatever host and screen say.
    static constexpr const char* kScaleVariable = "BRAMBLE_CASCADER_SCALE";

protected:
    // True on the editor's thread (and before any thread became it).
    bool onEditorThread() const;
    // Called by open: the opening thread is the editor's until an idle pass comes from another.
    void becomeEditorThread();
    // A parameter changed on another thread: its controls follow at the next idle pass. Takes no
    // lock and allocates nothing, so the audio thread may call it.
    void deferParameter(VstInt32 index);

    // The effect as the editor reaches it: the VST effect's, or another format's; null for an
    // editor without an effect.
    EditorEffect* editedEffect() const { return edited; }

    // The editor's size at scale 1; rect is this times the scale.
    void setBaseSize(int32_t width, int32_t height);
    // The scale for an editor opening in parent: the user's forced one, else the host's, else
    // the screen's (parent null: the screen it would most likely open on). Sets rect to match.
    double chooseScale(void* parent);
    // Called on the editor's thread before the open frame changes to scale: the views take
    // images of the new scale.
    virtual void scaleChanging(double /*scale*/) {}
    // Brings an open frame to the scale chosen now, resizing the window and redrawing.
    void applyScale();

    ERect rect;
    int32_t baseWidth = 0;
    int32_t baseHeight = 0;
    double currentScale = 1.0;
    // The screen's scale as last read: before any open, then for the window the editor is in.
    double screenScale = 0.0; // 0: not read yet
    uint32_t nextIdleTicks = 0;
    bool inIdle = false;
    CFrame* frame = nullptr;
    // Held by open, close and the idle pass; re-entered from inside an idle pass.
    std::recursive_mutex editorMutex;

private:
    VstEditorEffect vstEffect;
    EditorEffect* edited;

    struct QueuedKey
    {
        VstKeyCode key;
        bool down;
    };
    bool takeKey(VstKeyCode& keyCode, bool down);
    bool queueKey(const VstKeyCode& keyCode, bool down);
    void deliverQueuedKeys();
    void applyDeferredParameters();
    // What a key from another thread is answered with, from the focus as the last pass left it.
    void noteKeyTaking();

    // The host's scale; 0 while the host said nothing. Set from any thread; a change that came
    // from another thread while open is applied by the next idle pass.
    std::atomic<float> hostScale{0.0f};
    std::atomic<bool> scalePending{false};

    std::atomic<std::thread::id> editorThread{};
    std::atomic<uint32_t> deferredParameters{0};
    std::mutex keyQueueMutex;
    QueuedKey queuedKeys[kKeyQueueCapacity] = {};
    int32_t queuedKeyCount = 0;
    enum KeyTaking
    {
        kTakesNoKeys,
        kTakesArrowKeys, // a knob has the focus
        kTakesAllKeys    // a value field is being edited
    };
    std::atomic<int32_t> keyTaking{kTakesNoKeys};
};
