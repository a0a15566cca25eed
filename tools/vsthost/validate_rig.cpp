/*
 * Holds the shared machinery of the validation checks: loading an effect into an Instance,
 * building test signals, choosing parameter sets, rendering audio through the effect block by
 * block, and examining the result. makeSignal produces planar double audio, and parameterSets with
 * applyParameters set up the effect. render or renderFresh push the signal through
 * processReplacing or processDoubleReplacing, chosen by sample type. scanSamples and identical
 * then inspect or compare the output. Findings gathers failures and warnings and turns them into
 * one Verdict, failures first.
 */
#include "validate_rig.h"

#include "signal_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace
{

// Room for any text an effect writes outside the text checks, which look at the limits.
constexpr size_t kRoomyText = 1024;

// How many findings a detail lists before it only counts the rest.
constexpr size_t kListedFindings = 3;

// Joins at most kListedFindings findings with "; " and only counts the rest: five findings give
// the first three and " (and 2 more)".
std::string listed(const std::vector<std::string>& findings)
{
    std::string text;
    for (size_t i = 0; i < findings.size() && i < kListedFindings; ++i)
        text += (i ? "; " : "") + findings[i];
    if (findings.size() > kListedFindings)
        text += " (and " + std::to_string(findings.size() - kListedFindings) + " more)";
    return text;
}

// These overloads pick the single or double precision entry from the buffer type, so render can be
// a single template.
void processCall(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    effect->processReplacing(effect, inputs, outputs, frames);
}

void processCall(AEffect* effect, double** inputs, double** outputs, VstInt32 frames)
{
    effect->processDoubleReplacing(effect, inputs, outputs, frames);
}

} // namespace

const char* statusWord(Status status)
{
    switch (status)
    {
    case Status::pass:
        return "PASS";
    case Status::warn:
        return "WARN";
    case Status::fail:
        return "FAIL";
    case Status::skip:
        return "SKIP";
    }
    // Reached only for a value outside the named ones, and that reads as a failure.
    return "FAIL";
}

// Failures outrank warnings; passDetail is used only when both lists are empty.
Verdict Findings::verdict(const std::string& passDetail) const
{
    if (!failures.empty()) return {Status::fail, listed(failures)};
    if (!warnings.empty()) return {Status::warn, listed(warnings)};
    return {Status::pass, passDetail};
}

void resetFloatingPointControl()
{
#if defined(__SSE__) || defined(_M_X64)
    // Writes one fixed value to the SSE control and status register, replacing any mode an effect
    // left behind; without SSE the function does nothing.
    _mm_setcsr(0x1F80u);
#endif
}

std::string numberText(double value)
{
    char text[40];
    // Nine significant digits, enough to tell apart the floats being compared.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string quotedText(const std::string& text)
{
    std::string quoted = "\"";
    for (unsigned char c : text)
    {
        // Printable ASCII other than the quote and the backslash passes through; every other byte
        // becomes \xHH, so a tab shows as \x09 and a quote as \x22.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            quoted += static_cast<char>(c);
        else
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

Instance::Instance(const CheckSettings& settings, double rate, VstInt32 maxBlock, bool sendOpen)
    : session(std::make_unique<HostSession>())
{
    session->setSampleRate(rate);
    session->setBlockSize(maxBlock);
    std::string error;
    // A failed load throws CheckAbort with the loader's error, so no Instance exists without a
    // loaded effect.
    if (!session->load(settings.pluginPath, error, sendOpen)) throw CheckAbort(error);
}

Instance::~Instance() = default;

bool Instance::canProcess(bool doublePrecision) const
{
    const AEffect* record = effect();
    if (doublePrecision)
        return (record->flags & effFlagsCanDoubleReplacing) && record->processDoubleReplacing;
    return (record->flags & effFlagsCanReplacing) && record->processReplacing;
}

std::string Instance::text(VstInt32 opcode, VstInt32 index, VstIntPtr value) const
{
    // The buffer starts zeroed, so an effect that writes nothing yields an empty string.
    std::vector<char> buffer(kRoomyText, 0);
    dispatch(opcode, index, value, buffer.data());
    // Forcing the last byte to zero makes the text end inside the buffer even when the effect
    // leaves no terminator.
    buffer.back() = 0;
    return buffer.data();
}

std::string Instance::parameterName(VstInt32 index) const
{
    // Only a reminder of which parameter it is: the text checks judge the names themselves.
    constexpr size_t kShownName = 24;
    std::string name = text(effGetParamName, index);
    // Names longer than 24 characters are cut to 24 and marked "...". A short name gives, for
    // example, "parameter 3 (Cutoff)".
    if (name.size() > kShownName) name = name.substr(0, kShownName) + "...";
    return "parameter " + std::to_string(index) + (name.empty() ? "" : " (" + name + ")");
}

Planar<double> makeSignal(const SignalRecipe& recipe, int channels, int64_t frames, double rate,
                          uint64_t seed)
{
    constexpr double kTwoPi = 6.283185307179586;
    // At least one channel is produced, even when channels is 0 or negative.
    Planar<double> signal(static_cast<size_t>(std::max(channels, 1)));
    for (size_t c = 0; c < signal.size(); ++c)
    {
        std::vector<double>& samples = signal[c];
        samples.assign(static_cast<size_t>(frames), 0.0);
        // Each channel gets its own noise sequence, derived from the seed and the channel index,
        // so channels differ and the same seed repeats the same signal.
        NoiseGenerator noise(seed * 7919 + c * 104729 + 1);
        // programme splits the signal into eight equal stretches. With 800 frames each stretch is
        // 100 frames: 0–99 noise, 100–199 silence, and so on. Leftover frames when frames is not a
        // multiple of 8 fall into the last stretch through the min with 7.
        const int64_t stretch = std::max<int64_t>(frames / 8, 1);
        for (int64_t i = 0; i < frames; ++i)
        {
            Shape shape = recipe.shape;
            double level = recipe.level;
            if (shape == Shape::programme)
            {
                static const Shape kStretches[] = {Shape::noise,    Shape::silence, Shape::sine,
                                                   Shape::impulses, Shape::dc,      Shape::noise,
                                                   Shape::nyquist,  Shape::noise};
                static const double kLevels[] = {0.8, 0.0, 0.9, 1.0, -0.5, 0.01, 0.7, 1.0};
                const size_t part = static_cast<size_t>(std::min<int64_t>(i / stretch, 7));
                shape = kStretches[part];
                // Levels are scaled relative to 0.8: at recipe level 0.8 the table applies as it
                // is, and at 0.4 every stretch is halved.
                level = recipe.level / 0.8 * kLevels[part];
            }
            double x = 0.0;
            switch (shape)
            {
            case Shape::silence:
                break;
            case Shape::noise:
                x = level * noise.next();
                break;
            case Shape::sine:
                // Each channel's phase is shifted by half a radian.
                x = level * std::sin(kTwoPi * recipe.frequency * static_cast<double>(i) / rate +
                                     0.5 * static_cast<double>(c));
                break;
            case Shape::impulses:
                // Places one impulse every 997 frames, with channel c shifted 13·c frames earlier:
                // channel 0 at 0, 997, …; channel 1 at 984, 1981, ….
                x = (i + static_cast<int64_t>(c) * 13) % 997 == 0 ? level : 0.0;
                break;
            case Shape::dc:
                x = level;
                break;
            case Shape::nyquist:
                // Alternates +level and −level on every frame.
                x = i % 2 ? -level : level;
                break;
            // Never reached, because a programme shape was replaced by its stretch above.
            case Shape::programme:
                break;
            }
            samples[static_cast<size_t>(i)] = x;
        }
    }
    return signal;
}

Planar<double> joined(const Planar<double>& first, const Planar<double>& second)
{
    Planar<double> signal = first;
    // Channels missing from second keep only first's samples, and extra channels of second are
    // dropped.
    for (size_t c = 0; c < signal.size() && c < second.size(); ++c)
        signal[c].insert(signal[c].end(), second[c].begin(), second[c].end());
    return signal;
}

int64_t frameCount(const Planar<double>& signal)
{
    return signal.empty() ? 0 : static_cast<int64_t>(signal[0].size());
}

std::vector<ParameterSet> parameterSets(const Instance& instance, uint64_t seed, int randomSets,
                                        bool eachAtItsEnds)
{
    const size_t count = static_cast<size_t>(std::max(instance.parameters(), 0));
    // The defaults set has no values, so applyParameters leaves the effect as it loaded.
    std::vector<ParameterSet> sets = {{"the defaults", {}}};
    if (count == 0) return sets;
    sets.push_back({"every parameter at 0", std::vector<float>(count, 0.0f)});
    sets.push_back({"every parameter at 1", std::vector<float>(count, 1.0f)});
    if (eachAtItsEnds)
    {
        std::vector<float> defaults(count);
        // The current values serve as the base, so each end set differs from the defaults in one
        // parameter only.
        for (size_t index = 0; index < count; ++index)
            defaults[index] = instance.getParameter(static_cast<VstInt32>(index));
        // Effects with very many parameters get a sample spread over all of them.
        constexpr size_t kMostAlone = 48;
        // The step is count/48 rounded up: 100 parameters give step 3, testing indices 0, 3, …,
        // 99, which is 34 parameters and 68 sets.
        const size_t step = (count + kMostAlone - 1) / kMostAlone;
        for (size_t index = 0; index < count; index += step)
        {
            for (float end : {0.0f, 1.0f})
            {
                ParameterSet set{instance.parameterName(static_cast<VstInt32>(index)) + " at " +
                                     (end == 0.0f ? "0" : "1"),
                                 defaults};
                set.values[index] = end;
                sets.push_back(set);
            }
        }
    }
    NoiseGenerator random(seed * 13 + 7);
    for (int i = 0; i < randomSets; ++i)
    {
        ParameterSet set{"random set " + std::to_string(i + 1) + " (seed " + std::to_string(seed) +
                             ")",
                         std::vector<float>(count)};
        for (float& value : set.values)
            value = static_cast<float>(0.5 * (random.next() + 1.0));
        sets.push_back(set);
    }
    return sets;
}

void applyParameters(const Instance& instance, const ParameterSet& set)
{
    // Sets the values in index order; an empty list changes nothing.
    for (size_t index = 0; index < set.values.size(); ++index)
        instance.setParameter(static_cast<VstInt32>(index), set.values[index]);
}

std::vector<VstInt32> evenBlocks(int64_t frames, VstInt32 size)
{
    std::vector<VstInt32> blocks;
    // The last block takes the remainder: 1000 frames in blocks of 256 give 256, 256, 256, 232.
    for (int64_t done = 0; done < frames; done += size)
        blocks.push_back(static_cast<VstInt32>(std::min<int64_t>(size, frames - done)));
    return blocks;
}

template <class T>
Planar<T> render(Instance& instance, const Planar<double>& input, const RenderPlan& plan)
{
    AEffect* effect = instance.effect();
    const int64_t frames = frameCount(input);
    const std::vector<VstInt32> blocks =
        plan.blocks.empty() ? evenBlocks(frames, instance.maxBlock()) : plan.blocks;
    VstInt32 largest = 0;
    for (VstInt32 block : blocks)
        largest = std::max(largest, block);

    // Buffers of the largest block for every channel; an effect without inputs or outputs
    // still gets a valid array. In place, each output that has an input of the same number
    // shares its buffer.
    const size_t inputs = static_cast<size_t>(std::max(instance.inputs(), 1));
    const size_t outputs = static_cast<size_t>(std::max(instance.outputs(), 1));
    // Buffers hold at least one sample, so an empty block list still gives valid pointers.
    const size_t room = static_cast<size_t>(std::max(largest, 1));
    std::vector<std::vector<T>> inBuffers(inputs, std::vector<T>(room, T(0)));
    std::vector<std::vector<T>> outBuffers(outputs, std::vector<T>(room, T(0)));
    std::vector<T*> inPointers(inputs);
    std::vector<T*> outPointers(outputs);
    for (size_t c = 0; c < inputs; ++c)
        inPointers[c] = inBuffers[c].data();
    for (size_t c = 0; c < outputs; ++c)
        outPointers[c] = plan.inPlace && c < inputs ? inBuffers[c].data() : outBuffers[c].data();

    // Output has the effect's real number of outputs, possibly zero, while the buffers always
    // number at least one.
    Planar<T> output(static_cast<size_t>(instance.outputs()));
    for (std::vector<T>& channel : output)
        channel.reserve(static_cast<size_t>(frames));
    int64_t done = 0;
    int call = 0;
    for (VstInt32 block : blocks)
    {
        for (size_t c = 0; c < inputs; ++c)
        {
            // When the signal has fewer channels than the effect has inputs, its last channel
            // feeds the remaining inputs.
            const std::vector<double>& source = input[std::min(c, input.size() - 1)];
            for (VstInt32 i = 0; i < block; ++i)
                inPointers[c][i] = static_cast<T>(source[static_cast<size_t>(done + i)]);
        }
        // Per call the order is betweenCalls, watcher->before, the process call, then
        // watcher->after.
        if (plan.betweenCalls) plan.betweenCalls(call);
        if (plan.watcher) plan.watcher->before(call);
        processCall(effect, inPointers.data(), outPointers.data(), block);
        if (plan.watcher) plan.watcher->after(call);
        // Output is copied right after each call, because the next block's input (in place, its
        // output too) overwrites the buffers.
        for (size_t c = 0; c < output.size(); ++c)
            output[c].insert(output[c].end(), outPointers[c], outPointers[c] + block);
        done += block;
        ++call;
    }
    return output;
}

template <class T>
Planar<T> renderFresh(const CheckSettings& settings, const Planar<double>& input,
                      const RenderPlan& plan, VstInt32 maxBlock, double rate)
{
    Instance instance(settings, rate, maxBlock);
    if (plan.parameters) applyParameters(instance, *plan.parameters);
    // Parameters are applied before resume, which is told the precision that render will use.
    instance.resume(std::is_same<T, double>::value);
    Planar<T> output = render<T>(instance, input, plan);
    instance.close();
    return output;
}

template <class T> SampleScan scanSamples(const Planar<T>& audio)
{
    SampleScan scan;
    for (size_t c = 0; c < audio.size(); ++c)
    {
        for (size_t i = 0; i < audio[c].size(); ++i)
        {
            const int kind = std::fpclassify(audio[c][i]);
            ++scan.samples;
            if (kind == FP_NAN || kind == FP_INFINITE)
            {
                // Keeps the earliest frame across all channels. On a tie the lower channel stays,
                // since channels are scanned in order and only a strictly smaller frame replaces
                // the one kept.
                if (scan.nonFinite++ == 0 || static_cast<int64_t>(i) < scan.firstNonFiniteFrame)
                {
                    scan.firstNonFiniteFrame = static_cast<int64_t>(i);
                    scan.firstNonFiniteChannel = static_cast<int>(c);
                }
            }
            else if (kind == FP_SUBNORMAL)
            {
                if (scan.subnormal++ == 0 || static_cast<int64_t>(i) < scan.firstSubnormalFrame)
                {
                    scan.firstSubnormalFrame = static_cast<int64_t>(i);
                    scan.firstSubnormalChannel = static_cast<int>(c);
                }
            }
        }
    }
    return scan;
}

template <class T>
bool identical(const Planar<T>& a, const Planar<T>& b, std::string* firstDifference)
{
    if (a.size() != b.size())
    {
        if (firstDifference) *firstDifference = "different numbers of channels";
        return false;
    }
    int64_t frame = -1;
    size_t channel = 0;
    for (size_t c = 0; c < a.size(); ++c)
    {
        const size_t common = std::min(a[c].size(), b[c].size());
        for (size_t i = 0; i < common; ++i)
        {
            // The comparison is bitwise: NaNs with the same bits count as equal, while 0.0 and
            // −0.0 differ.
            if (std::memcmp(&a[c][i], &b[c][i], sizeof(T)) == 0) continue;
            // Only the first difference in each channel is examined, and the earliest frame over
            // all channels is kept.
            if (frame < 0 || static_cast<int64_t>(i) < frame)
            {
                frame = static_cast<int64_t>(i);
                channel = c;
            }
            break;
        }
        // A length mismatch is reported only while no differing sample has been found.
        if (frame < 0 && a[c].size() != b[c].size())
        {
            if (firstDifference) *firstDifference = "different lengths";
            return false;
        }
    }
    if (frame < 0) return true;
    if (firstDifference)
        *firstDifference =
            "first at frame " + std::to_string(frame) + " of channel " + std::to_string(channel) +
            ": " + numberText(static_cast<double>(a[channel][static_cast<size_t>(frame)])) +
            " against " + numberText(static_cast<double>(b[channel][static_cast<size_t>(frame)]));
    return false;
}

template Planar<float> render<float>(Instance&, const Planar<double>&, const RenderPlan&);
template Planar<double> render<double>(Instance&, const Planar<double>&, const RenderPlan&);
template Planar<float> renderFresh<float>(const CheckSettings&, const Planar<double>&,
                                          const RenderPlan&, VstInt32, double);
template Planar<double> renderFresh<double>(const CheckSettings&, const Planar<double>&,
                                            const RenderPlan&, VstInt32, double);
template SampleScan scanSamples<float>(const Planar<float>&);
template SampleScan scanSamples<double>(const Planar<double>&);
template bool identical<float>(const Planar<float>&, const Planar<float>&, std::string*);
template bool identical<double>(const Planar<double>&, const Planar<double>&, std::string*);
