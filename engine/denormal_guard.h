// The one place the signal path touches the processor's floating-point mode (MXCSR). Every target
// computes with SSE2, so this register governs all of the chain's arithmetic.
#pragma once

#include <xmmintrin.h>

// For the span of one process call: subnormal results flush to zero (FTZ), subnormal operands
// read as zero (DAZ), rounding to nearest and every exception masked, whatever the host had set.
// The host's mode, status flags included, comes back when the guard goes.
class DenormalGuard
{
public:
    // FTZ | DAZ | all six exception masks; rounding-control bits 0 (to nearest); flags clear.
    static constexpr unsigned kProcessingMode = 0x8000u | 0x0040u | 0x1F80u;

    DenormalGuard() : hostMode(_mm_getcsr()) { _mm_setcsr(kProcessingMode); }
    ~DenormalGuard() { _mm_setcsr(hostMode); }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    const unsigned hostMode;
};
