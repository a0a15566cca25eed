#include "toolkit/core/key_twins.h"

#include <cctype>

namespace
{
// The virtual key when there is one, else the character without its case: hosts differ in the
// case and in the modifier bits they send for the same press.
int32_t identityOf(const VstKeyCode& key)
{
    if (key.virt) return 0x10000 + key.virt;
    if (key.character >= 0 && key.character < 256) return std::tolower(key.character);
    return key.character;
}
} // namespace

void CKeyTwins::forgetOlderThan(uint32_t now)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (now - entries[i].time <= kPairMilliseconds) entries[kept++] = entries[i];
    count = kept;
}

bool CKeyTwins::takeTwin(const VstKeyCode& key, bool down, Source source, uint32_t now,
                         int32_t& result)
{
    forgetOlderThan(now);
    const int32_t identity = identityOf(key);
    // The oldest unpaired arrival from the other source is the one this key repeats.
    for (int32_t i = 0; i < count; ++i)
    {
        const Entry& entry = entries[i];
        if (entry.source == source || entry.down != down || entry.identity != identity) continue;
        result = entry.result;
        for (int32_t j = i + 1; j < count; ++j)
            entries[j - 1] = entries[j];
        --count;
        return true;
    }
    return false;
}

void CKeyTwins::delivered(const VstKeyCode& key, bool down, Source source, uint32_t now,
                          int32_t result)
{
    forgetOlderThan(now);
    if (count == kCapacity)
    {
        for (int32_t j = 1; j < count; ++j)
            entries[j - 1] = entries[j];
        --count;
    }
    Entry& entry = entries[count++];
    entry.identity = identityOf(key);
    entry.down = down;
    entry.source = source;
    entry.time = now;
    entry.result = result;
}
