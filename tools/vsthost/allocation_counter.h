// Counting the heap calls a thread makes while it is inside a stretch the validator marks (the
// effect's process calls). Where the tool can count (natively with glibc, without sanitizers)
// allocation_counter_glibc.cpp replaces malloc, free and their relatives and the global operator
// new and delete for the whole process; elsewhere allocation_counter_none.cpp counts nothing.
#pragma once

struct AllocationCount
{
    long allocations = 0; // malloc, calloc, realloc, the aligned ones, operator new
    long releases = 0;    // free, operator delete
};

// Whether this build of the tool counts at all; when not, the reason for the report.
bool allocationCountingAvailable(const char** reasonIfNot = nullptr);

// Marks the start and the end of a stretch on the calling thread; the calls that thread makes in
// between are added to its count. Other threads are never counted.
void beginCountingAllocations();
void endCountingAllocations();

// What the calling thread's marked stretches have counted since the last reset.
AllocationCount countedAllocations();
void resetAllocationCount();
