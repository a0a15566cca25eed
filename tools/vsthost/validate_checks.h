// The checks of vsthost --validate. Each runs in a child process of its own (natively) or in a
// child that runs the checks in turn (Windows), makes the instances it needs and returns one
// verdict; validate.cpp lists them in the order they run and reports them.
#pragma once

#include "validate_rig.h"

// Library and life cycle (validate_lifecycle.cpp)
Verdict checkLibraryLoad(const CheckSettings& settings);
Verdict checkSeveralInstances(const CheckSettings& settings);
Verdict checkCloseWithoutOpen(const CheckSettings& settings);
Verdict checkSuspendResume(const CheckSettings& settings);
Verdict checkDestroyOrder(const CheckSettings& settings);
Verdict checkIndependentInstances(const CheckSettings& settings);
Verdict checkReload(const CheckSettings& settings);
Verdict checkUnload(const CheckSettings& settings);

// Texts (validate_texts.cpp); the kind is an index into the text requests.
Verdict checkText(const CheckSettings& settings, int kind);
int textKindCount();
const char* textCheckName(int kind);

// Opcodes with sane buffers and with null pointers (validate_texts.cpp): one probe is one
// opcode of one of the two kinds, run in a child of its own; the verdicts of the probes of a
// kind make up that kind's check.
constexpr int kLastProbedOpcode = 80;
constexpr int kProbesPerKind = kLastProbedOpcode + 1;
const char* probeKindName(int kind); // "opcodes.sane", "opcodes.null"
Verdict runOpcodeProbe(const CheckSettings& settings, int kind, VstInt32 opcode);
// The verdict of a kind's check from its probes' verdicts (one per opcode, in order).
Verdict summarizeProbes(int kind, const std::vector<Verdict>& probes);

// Audio (validate_audio.cpp)
Verdict checkSampleRates(const CheckSettings& settings);
Verdict checkBlockSizes(const CheckSettings& settings);
Verdict checkRandomBlocks(const CheckSettings& settings);
Verdict checkInPlace(const CheckSettings& settings);
Verdict checkFiniteOutput(const CheckSettings& settings);
Verdict checkSubnormalOutput(const CheckSettings& settings);
Verdict checkFloatingPointState(const CheckSettings& settings);
Verdict checkAllocations(const CheckSettings& settings);
Verdict checkSilenceCost(const CheckSettings& settings);

// Parameters, programs and threads (validate_parameters.cpp)
Verdict checkParameterValues(const CheckSettings& settings);
Verdict checkParameterOutput(const CheckSettings& settings);
Verdict checkProgramValues(const CheckSettings& settings);
Verdict checkProgramNames(const CheckSettings& settings);
Verdict checkConcurrentThreads(const CheckSettings& settings);
