// Keys that arrive from the host and from the window system count once.
#include "toolkit/core/key_twins.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One key event as it reaches the filter: which side sent it, its character and virtual key, its
// tick time, and whether it is a press or a release.
struct Arrival
{
    CKeyTwins::Source source;
    int32_t character;
    unsigned char virt;
    uint32_t time;
    bool down;
};

// The arrivals that get delivered (not taken as twins), by their index.
std::vector<int> delivered(const std::vector<Arrival>& arrivals)
{
    // Each call makes its own filter, so no pairing left over from one case can reach the next.
    CKeyTwins twins;
    std::vector<int> result;
    for (size_t i = 0; i < arrivals.size(); ++i)
    {
        const Arrival& a = arrivals[i];
        const VstKeyCode key{a.character, a.virt, 0};
        int32_t answer = 0;
        // An arrival that the filter takes as a twin is dropped. Every other arrival is recorded
        // as delivered with answer 1, so a later arrival from the other source can pair with it.
        if (twins.takeTwin(key, a.down, a.source, a.time, answer)) continue;
        twins.delivered(key, a.down, a.source, a.time, 1);
        result.push_back(static_cast<int>(i));
    }
    return result;
}

constexpr auto kHost = CKeyTwins::kFromHost;
constexpr auto kWindow = CKeyTwins::kFromWindow;
} // namespace

// Each case lists the arrivals and the indices expected to get through. In the wrap case the times
// 0xFFFFFFF0 and 0x20 are 0x30, or 48 ticks, apart in unsigned arithmetic, so they still pair. A
// gap of 501 ticks does not pair.
TEST(KeyTwins, EachPressCountsOnceWhicheverWayItCameFirst)
{
    const struct
    {
        const char* what;
        std::vector<Arrival> arrivals;
        std::vector<int> delivered;
    } cases[] = {
        {"window then host", {{kWindow, '5', 0, 0, true}, {kHost, '5', 0, 40, true}}, {0}},
        {"host then window", {{kHost, '5', 0, 0, true}, {kWindow, '5', 0, 90, true}}, {0}},
        {"a key typed twice from one source is two keys",
         {{kHost, '1', 0, 0, true}, {kHost, '1', 0, 30, true}},
         {0, 1}},
        {"two typed keys, both sources, interleaved late",
         {{kHost, '1', 0, 0, true},
          {kHost, '1', 0, 30, true},
          {kWindow, '1', 0, 80, true},
          {kWindow, '1', 0, 90, true}},
         {0, 1}},
        {"the case and a virtual key's character do not matter",
         {{kWindow, 'a', 0, 0, true},
          {kHost, 'A', 0, 10, true},
          {kWindow, ' ', kVirtualKeySpace, 20, true},
          {kHost, 0, kVirtualKeySpace, 30, true}},
         {0, 2}},
        {"a press and a release are different keys",
         {{kWindow, '5', 0, 0, true}, {kHost, '5', 0, 10, false}},
         {0, 1}},
        {"different keys never pair",
         {{kWindow, '5', 0, 0, true}, {kHost, '6', 0, 10, true}},
         {0, 1}},
        {"an arrival too late is a key of its own",
         {{kWindow, '5', 0, 0, true}, {kHost, '5', 0, 501, true}},
         {0, 1}},
        {"the tick count wrapping keeps pairing",
         {{kWindow, '5', 0, 0xFFFFFFF0u, true}, {kHost, '5', 0, 0x20, true}},
         {0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(delivered(c.arrivals), c.delivered) << c.what;
}

TEST(KeyTwins, ATwinIsAnsweredAsItsFirstArrivalWas)
{
    CKeyTwins twins;
    const VstKeyCode up{0, kVirtualKeyUp, 0};
    // The first arrival is recorded with answer 1.
    twins.delivered(up, true, kWindow, 100, 1);
    int32_t answer = 0;
    // takeTwin writes the recorded answer into answer; the next call finds no recorded arrival
    // left to pair with.
    ASSERT_TRUE(twins.takeTwin(up, true, kHost, 120, answer));
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(twins.takeTwin(up, true, kHost, 130, answer)) << "a twin pairs once";
}
