// The host's process calls, run by the effect's signal path.
#include "plugin_core.h"

void PluginCore::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    signalPath.process(inputs, outputs, sampleFrames);
}

void PluginCore::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames)
{
    signalPath.process(inputs, outputs, sampleFrames);
}
