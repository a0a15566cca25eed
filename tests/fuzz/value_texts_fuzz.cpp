// Typed texts to parameter values and values to display texts, on arbitrary bytes. What must
// hold: every text reads as a finite value inside the parameter's range (0..1), every display
// text fits the display-text size with its terminator, and typing a displayed number back shows
// the same text again.
#include "engine/value_texts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

struct Conversion
{
    const char* name;
    float (*read)(const char*);
    void (*show)(float, char*);
};

const Conversion kConversions[] = {
    {"gain", textToGain, gainToText},
    {"threshold", textToThreshold, thresholdToText},
    {"drive", textToDrive, driveToText},
    {"time", textToTime, timeToText},
    {"asymmetry", textToAsymmetry, asymmetryToText},
};

[[noreturn]] void fail(const Conversion& c, const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s (text '%s')\n", c.name, what, text.c_str());
    std::abort();
}

// The display text of value in a heap buffer of exactly the display-text size, so that a write
// past it is an AddressSanitizer finding.
std::string show(const Conversion& c, float value, const std::string& source)
{
    std::unique_ptr<char[]> text(new char[kDisplayTextSize]);
    std::memset(text.get(), 0x7f, kDisplayTextSize);
    c.show(value, text.get());
    if (!std::memchr(text.get(), 0, kDisplayTextSize))
        fail(c, "display text not terminated", source);
    return std::string(text.get());
}

// Display texts print as printf does, so a value just below zero shows as "-0" (or "-0.0"); it
// reads back as 0 and shows without the sign. Both stand for the same number.
std::string withoutNegativeZero(const std::string& text)
{
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        return text.substr(1);
    return text;
}

float read(const Conversion& c, const std::string& text)
{
    // Exactly the text and its terminator on the heap: reading past it is a finding too.
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    const float value = c.read(copy.get());
    if (!std::isfinite(value)) fail(c, "value not finite", text);
    if (value < 0.0f || value > 1.0f) fail(c, "value outside 0..1", text);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The typed text ends at the first zero byte, as a C string does.
    const std::string typed(reinterpret_cast<const char*>(data),
                            strnlen(reinterpret_cast<const char*>(data), size));
    // The first four bytes also stand for any value a host may have stored.
    float stored = 0.0f;
    if (size >= sizeof stored) std::memcpy(&stored, data, sizeof stored);

    for (const Conversion& c : kConversions)
    {
        const float value = read(c, typed);
        const std::string shown = show(c, value, typed);
        const float again = read(c, shown);
        // "-oo" is shown for silence but, as any text without a number, reads as 0 (0 dB): the
        // one display text that does not read back.
        if (shown != "-oo" &&
            withoutNegativeZero(show(c, again, typed)) != withoutNegativeZero(shown))
            fail(c, "typing the display text shows another text", typed);
        show(c, stored, typed);
    }
    return 0;
}
