// Keys can reach an editor twice: a host forwards the keys it receives to the plug-in, and the
// window system may deliver the same key press to the plug-in's own window. CKeyTwins pairs a
// key from one source with the same key from the other source that came shortly before, so that
// each press counts once. Keys of one source never pair with each other (a key typed twice is
// two keys). Portable; no platform header.
#pragma once

#include "common/vst_key_code.h"

#include <cstdint>

class CKeyTwins
{
public:
    enum Source
    {
        kFromHost,
        kFromWindow
    };

    // How far apart the two arrivals of one key may be. Window events wait for the next idle
    // pass (up to 100 ms with the slowest hosts), host calls do not.
    static constexpr uint32_t kPairMilliseconds = 500;

    // True when the key is the twin of an unpaired key delivered from the other source; result
    // then holds what that delivery answered, and both are paired.
    bool takeTwin(const VstKeyCode& key, bool down, Source source, uint32_t now, int32_t& result);
    // Records a key that was delivered, with the views' answer.
    void delivered(const VstKeyCode& key, bool down, Source source, uint32_t now, int32_t result);

private:
    struct Entry
    {
        int32_t identity = 0;
        bool down = false;
        Source source = kFromHost;
        uint32_t time = 0;
        int32_t result = -1;
    };
    static constexpr int32_t kCapacity = 32;

    void forgetOlderThan(uint32_t now);

    Entry entries[kCapacity];
    int32_t count = 0;
};
