// The effect: parameters, programs, identity and the signal path.
#pragma once

#include "../host/audioeffectx.h"
#include "parameters.h"
#include "signal_path.h"

class ParameterObserver;

class PluginCore : public AudioEffectX
{
public:
    explicit PluginCore(audioMasterCallback audioMaster);
    ~PluginCore() override;

    void resume() override;
    void setSampleRate(float newRate) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstIntPtr vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) override;
    VstInt32 getPlugCategory() override;

    // The effect uses the fastest kernel the processor has. Tests and benchmarks may pick the
    // baseline.
    using Kernel = SignalPath::Kernel;
    void selectKernel(Kernel wanted) { signalPath.selectKernel(wanted); }
    Kernel selectedKernel() const { return signalPath.selectedKernel(); }

    // The integrator as a single-sample operation on the envelope of channel 1 or 2.
    double integrateSample(double x, float threshold, float tCharge, float tDischarge, int channel)
    {
        return signalPath.integrateSample(x, threshold, tCharge, tDischarge, channel);
    }

private:
    ProgramRecord* programs;
    // The chain and the live values it reads.
    SignalPath signalPath;
    ParameterObserver* editorObserver;
    // The editor the observer belongs to; another editor attached later is not told.
    AEffEditor* observedEditor;
};
