// Base of the toolkit's shared objects: drawing contexts, bitmaps, views and drag containers.
// Whoever creates one holds its first reference; every further holder adds one and drops it.
#pragma once

#include <atomic>
#include <cstdint>

class CReferenceCounter
{
public:
    CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;
    virtual ~CReferenceCounter() {}

    // Destroys the object when the last reference goes.
    virtual void dropReference()
    {
        if (nbReference.fetch_sub(1) == 1) delete this;
    }
    virtual void addReference() { nbReference.fetch_add(1); }
    int32_t getNbReference() const { return nbReference.load(); }

private:
    // Atomic: images are shared by the frames of every editor thread of the process.
    std::atomic<int32_t> nbReference{1};
};
