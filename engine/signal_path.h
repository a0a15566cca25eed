// The effect's chain on its own: the live values it reads, its envelopes and the kernels that run
// it. It knows nothing of the plug-in interface; the effect owns one and drives it.
#pragma once

#include "parameters.h"
#include "stages.h"

#include <atomic>
#include <cstdint>

class SignalPath
{
public:
    // The chain is compiled for the baseline instruction set and for SSE4.1.
    enum class Kernel
    {
        Baseline,
        Sse41
    };

    // One or two channels. Both channels of a frame travel together in the two lanes of a
    // vector; with one channel it runs in both lanes and the first is kept. Starts at 44100 Hz
    // with every value 0, empty envelopes and the fastest kernel the processor has.
    explicit SignalPath(int channels);

    int channels() const { return lastChannel + 1; }

    // The rate the next blocks run at; the envelopes keep their state. A rate that is no
    // positive normal number is ignored and false returned.
    bool prepare(float sampleRate);
    float sampleRate() const { return rate.load(std::memory_order_relaxed); }

    // Empties the envelopes. Audio-thread state: not while a block is being processed.
    void reset();

    // Inputs and outputs may be the same buffers. With one channel only the first of each is
    // used. Subnormals are flushed for the span of the call; a count below 1 does nothing.
    void process(const float* const* inputs, float* const* outputs, int32_t frames);
    void process(const double* const* inputs, double* const* outputs, int32_t frames);

    // The live values, stored as given: any thread may set them while another processes, and
    // the next frame uses them. Indices outside the parameters are ignored (and read as 0).
    void setValue(int32_t index, float value);
    float value(int32_t index) const;

    // SSE4.1 falls back to the baseline on processors without it.
    void selectKernel(Kernel wanted);
    Kernel selectedKernel() const { return kernel; }

    // The integrator as a single-sample operation on the envelope of channel 1 or 2.
    double integrateSample(double x, float threshold, float tCharge, float tDischarge, int channel);

private:
    struct FrameSettings;
    FrameSettings readFrameSettings();
    template <class Sample>
    void processBlock(const Sample* const* inputs, Sample* const* outputs, int32_t frames);
    void processSse41(const float* const* inputs, float* const* outputs, int32_t frames);
    void processSse41(const double* const* inputs, double* const* outputs, int32_t frames);

    // Written by any thread, read by the audio thread on every frame: relaxed atomics are plain
    // loads and stores on x86 and keep that sharing well defined.
    std::atomic<float> rate;
    std::atomic<float> values[kNumParams];
    // Counts changes of the values above. The audio thread reads it on every frame and reads the
    // values again only when it moved, so an unchanged setting costs one load per frame.
    std::atomic<uint32_t> settingsGeneration;
    // Audio-thread state: the envelopes and the follow factors of the current rate and times.
    double envelope[2];
    stage::FollowFactorCache chargeFactor;
    stage::FollowFactorCache dischargeFactor;
    int lastChannel; // 0 or 1: the channel the second lane reads and writes
    Kernel kernel;
};
