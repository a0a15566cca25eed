// What an effect instance costs while no editor is open, the built library loaded as a host
// loads it: the time of the entry call that makes the first instance of a freshly loaded library
// (each repetition unloads and loads it again), the time of every further instance, and the heap
// each further instance keeps (bytes_per_instance).
#include "host_session.h"
#include "plugin_library.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

void closeEffect(AEffect* effect)
{
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

double secondsOf(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Loads the library and finds its entry; null, with the benchmark skipped, when that fails.
PluginEntryProc loadEntry(benchmark::State& state, PluginLibrary& library, const char* path)
{
    std::string error;
    if (library.open(path, error)) return findPluginEntry(library);
    state.SkipWithError(error.c_str());
    return nullptr;
}

void firstInstance(benchmark::State& state, const char* path)
{
    for (auto _ : state)
    {
        PluginLibrary library;
        PluginEntryProc entry = loadEntry(state, library, path);
        if (!entry) return;
        const auto start = std::chrono::steady_clock::now();
        AEffect* effect = entry(quietHost);
        state.SetIterationTime(secondsOf(std::chrono::steady_clock::now() - start));
        closeEffect(effect);
        library.close();
    }
}

void furtherInstance(benchmark::State& state, const char* path)
{
    PluginLibrary library;
    PluginEntryProc entry = loadEntry(state, library, path);
    if (!entry) return;
    AEffect* first = entry(quietHost);
    std::vector<AEffect*> kept;
    kept.reserve(1 << 16);
    const struct mallinfo2 before = mallinfo2();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        AEffect* effect = entry(quietHost);
        state.SetIterationTime(secondsOf(std::chrono::steady_clock::now() - start));
        kept.push_back(effect);
    }
    const struct mallinfo2 after = mallinfo2();
    const double heap =
        static_cast<double>((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd));
    state.counters["bytes_per_instance"] =
        benchmark::Counter(kept.empty() ? 0.0 : heap / static_cast<double>(kept.size()));
    for (AEffect* effect : kept)
        closeEffect(effect);
    closeEffect(first);
}

} // namespace

BENCHMARK_CAPTURE(firstInstance, stereo, STEREO_PLUGIN_PATH)->UseManualTime()->Iterations(50);
BENCHMARK_CAPTURE(furtherInstance, stereo, STEREO_PLUGIN_PATH)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(firstInstance, mono, MONO_PLUGIN_PATH)->UseManualTime()->Iterations(50);
BENCHMARK_CAPTURE(furtherInstance, mono, MONO_PLUGIN_PATH)->UseManualTime()->Iterations(2000);

BENCHMARK_MAIN();
