// The allocation counter of native builds: malloc, free and their relatives and the global
// operator new and delete are defined here, in the executable, so that the dynamic linker binds
// every library's calls to them, the effect's included (it loads later and finds them first).
// Each passes the call on to glibc's own allocator (its __libc_ entry points) and, while the
// calling thread is inside a marked stretch, counts it for that thread.
#include "allocation_counter.h"

#include <cerrno>
#include <cstddef>
#include <new>

// Glibc's own allocator entry points. The definitions below pass each call on to these rather than
// to malloc and its relatives, so they never call themselves.
extern "C"
{
    void* __libc_malloc(size_t size);
    void* __libc_calloc(size_t count, size_t size);
    void* __libc_realloc(void* block, size_t size);
    void __libc_free(void* block);
    void* __libc_memalign(size_t alignment, size_t size);
    void* __libc_valloc(size_t size);
    void* __libc_pvalloc(size_t size);
}

namespace
{

// Plain thread-local numbers: the executable's own thread storage needs no allocation, so the
// allocator can touch it at any time.
thread_local int tMarkDepth = 0;
// Per-thread totals. Ending a stretch leaves them as they are; only resetAllocationCount clears
// them.
thread_local long tAllocations = 0;
thread_local long tReleases = 0;

// Counted before the call is passed on, so a call that then fails counts as well.
inline void noteAllocation()
{
    if (tMarkDepth > 0) ++tAllocations;
}

inline void noteRelease()
{
    if (tMarkDepth > 0) ++tReleases;
}

// Example: 8 & 7 is 0, so true; 12 & 11 is 8, so false; 0 is excluded before the mask, since 0 &
// (0 - 1) would be 0.
bool isPowerOfTwo(size_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Asks for 1 byte when size is 0, so every new returns a distinct non-null block. After a failure
// the installed new_handler runs, which may free memory or throw, and the loop tries again; with
// no handler it throws bad_alloc.
void* allocateOrThrow(size_t size)
{
    for (;;)
    {
        if (void* block = __libc_malloc(size ? size : 1)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocateAlignedOrThrow(size_t size, std::align_val_t alignment)
{
    // Alignments below the pointer size are raised to it; on a 64-bit build a request for 4
    // becomes 8.
    size_t bytes = static_cast<size_t>(alignment);
    if (bytes < sizeof(void*)) bytes = sizeof(void*);
    for (;;)
    {
        if (void* block = __libc_memalign(bytes, size ? size : 1)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

} // namespace

// This build always counts, so the reason is never written.
bool allocationCountingAvailable(const char** /*reasonIfNot*/)
{
    return true;
}

void beginCountingAllocations()
{
    // A depth rather than a flag: begin, begin, end leaves the stretch open until the second end.
    ++tMarkDepth;
}

void endCountingAllocations()
{
    // An end without a matching begin leaves the depth at zero instead of making it negative.
    if (tMarkDepth > 0) --tMarkDepth;
}

AllocationCount countedAllocations()
{
    AllocationCount count;
    count.allocations = tAllocations;
    count.releases = tReleases;
    return count;
}

// Clears only the calling thread's totals.
void resetAllocationCount()
{
    tAllocations = 0;
    tReleases = 0;
}

extern "C"
{

    void* malloc(size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(size_t count, size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    // Each realloc counts as one allocation and no release, whatever it does to the block.
    void* realloc(void* block, size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc(block, size);
    }

    void* reallocarray(void* block, size_t count, size_t size) noexcept
    {
        noteAllocation();
        // Guards the product against wrapping: with size 16 on a 64-bit build, any count above
        // (2^64 - 1) / 16 fails with ENOMEM and the block is left untouched.
        if (size != 0 && count > static_cast<size_t>(-1) / size)
        {
            errno = ENOMEM;
            return nullptr;
        }
        return __libc_realloc(block, count * size);
    }

    void free(void* block) noexcept
    {
        // free(nullptr) does nothing, so it is not counted; every operator delete below treats a
        // null block the same way.
        if (block) noteRelease();
        __libc_free(block);
    }

    void* memalign(size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** result, size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        // The alignment must be a power of two and a multiple of the pointer size: on a 64-bit
        // build 16 passes, while 4 and 24 get EINVAL. The error goes back as the return value, not
        // in errno, and result is written only on success.
        if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
        void* block = __libc_memalign(alignment, size);
        if (!block) return ENOMEM;
        *result = block;
        return 0;
    }

    void* valloc(size_t size) noexcept
    {
        noteAllocation();
        return __libc_valloc(size);
    }

    void* pvalloc(size_t size) noexcept
    {
        noteAllocation();
        return __libc_pvalloc(size);
    }

} // extern "C"

void* operator new(size_t size)
{
    noteAllocation();
    return allocateOrThrow(size);
}

void* operator new[](size_t size)
{
    noteAllocation();
    return allocateOrThrow(size);
}

// A single attempt with no new_handler; a failure gives nullptr.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc(size ? size : 1);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    noteAllocation();
    return allocateAlignedOrThrow(size, alignment);
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    noteAllocation();
    return allocateAlignedOrThrow(size, alignment);
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteAllocation();
    // Turns the bad_alloc, or anything the new_handler throws, into nullptr.
    try
    {
        return allocateAlignedOrThrow(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteAllocation();
    try
    {
        return allocateAlignedOrThrow(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Every delete form frees with __libc_free, because glibc's free also takes blocks from memalign.
// The size and alignment arguments of the other forms are therefore ignored.
void operator delete(void* block) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete[](void* block) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete(void* block, size_t) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    if (block) noteRelease();
    __libc_free(block);
}
