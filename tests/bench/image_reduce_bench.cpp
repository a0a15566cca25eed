// What reducing the 2x artwork costs when the editor opens at a scale between the sets: the knob
// strip to 1.5x, whose frames stay whole (128 rows a frame to 96), and the face to 1.25x.
#include "toolkit/core/image_reduce.h"
#include "toolkit/core/png_image.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

PngImage loadArtwork(const char* name)
{
    std::ifstream file(std::string(ARTWORK_DIR) + "/" + name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    PngImage image;
    if (bytes.empty()) return image;
    decodePng(bytes.data(), bytes.size(), image);
    return image;
}

void reduce(benchmark::State& state, const char* name, int32_t width, int32_t height)
{
    const PngImage source = loadArtwork(name);
    if (source.pixels.empty())
    {
        state.SkipWithError("cannot read the artwork");
        return;
    }
    PngImage reduced;
    for (auto _ : state)
    {
        reduceImage(source, width, height, reduced);
        benchmark::DoNotOptimize(reduced.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
    state.SetLabel(std::to_string(source.width) + "x" + std::to_string(source.height) + " to " +
                   std::to_string(width) + "x" + std::to_string(height));
}

// For scale: decoding the image the reduction starts from.
void decode(benchmark::State& state, const char* name)
{
    std::ifstream file(std::string(ARTWORK_DIR) + "/" + name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    PngImage image;
    for (auto _ : state)
        if (!decodePng(bytes.data(), bytes.size(), image))
        {
            state.SkipWithError("cannot decode the artwork");
            return;
        }
}

BENCHMARK_CAPTURE(decode, knob_strip_2x, "bramble_knob@2x.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, face_2x, "bramble_face@2x.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reduce, knob_strip_2x_to_1_5x, "bramble_knob@2x.png", 96, 5856)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reduce, face_2x_to_1_25x, "bramble_face@2x.png", 940, 200)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
