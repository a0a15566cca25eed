// The allocation counter of builds that cannot replace the allocator: Windows, whose C runtime
// is linked into each module separately, and sanitizer builds, whose runtime owns malloc.
#include "allocation_counter.h"

bool allocationCountingAvailable(const char** reasonIfNot)
{
    if (reasonIfNot)
    {
#if defined(_WIN32)
        *reasonIfNot = "not checked on Windows: each module there has its own allocator, which "
                       "the host cannot replace";
#else
        *reasonIfNot = "not checked in a sanitizer build: the sanitizer's runtime owns malloc";
#endif
    }
    return false;
}

void beginCountingAllocations() {}

void endCountingAllocations() {}

AllocationCount countedAllocations()
{
    return {};
}

void resetAllocationCount() {}
