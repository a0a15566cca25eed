// Box reduction in exact integers: a destination pixel's footprint is measured in units that
// divide both pixel grids, so every weight is a whole number and the sum of a pixel's weighted
// values divided by the sum of its weights is the true area mean before the one rounding.
#include "image_reduce.h"

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace
{

// Which source pixels each destination pixel of one axis covers, and how much of each.
struct Footprints
{
    int32_t taps = 0;             // the most source pixels one destination pixel covers
    uint64_t total = 0;           // the weights of every destination pixel add up to this
    std::vector<int32_t> first;   // per destination pixel, its first source pixel
    std::vector<int32_t> count;   // per destination pixel, how many source pixels it covers
    std::vector<uint32_t> weight; // taps entries per destination pixel
};

// Measured in units of 1 / (size / g) source pixel, where g = gcd(source, size), a destination
// pixel spans `span` units and a source pixel `unit` units.
Footprints footprints(int32_t source, int32_t size)
{
    const int32_t g = std::gcd(source, size);
    const uint64_t span = static_cast<uint64_t>(source / g);
    const uint64_t unit = static_cast<uint64_t>(size / g);
    Footprints f;
    f.total = span;
    // A span not aligned to the source grid touches one pixel more than it fills.
    f.taps = static_cast<int32_t>((span + unit - 1) / unit + (span % unit != 0 ? 1 : 0));
    f.first.resize(static_cast<size_t>(size));
    f.count.resize(static_cast<size_t>(size));
    f.weight.assign(static_cast<size_t>(size) * static_cast<size_t>(f.taps), 0);
    for (int32_t d = 0; d < size; ++d)
    {
        const uint64_t start = static_cast<uint64_t>(d) * span, end = start + span;
        const uint64_t first = start / unit, last = (end - 1) / unit;
        f.first[static_cast<size_t>(d)] = static_cast<int32_t>(first);
        f.count[static_cast<size_t>(d)] = static_cast<int32_t>(last - first + 1);
        uint32_t* weight = &f.weight[static_cast<size_t>(d) * static_cast<size_t>(f.taps)];
        for (uint64_t s = first; s <= last; ++s)
        {
            const uint64_t from = s * unit > start ? s * unit : start;
            const uint64_t to = (s + 1) * unit < end ? (s + 1) * unit : end;
            weight[s - first] = static_cast<uint32_t>(to - from);
        }
    }
    return f;
}

// n / divisor rounded to the nearest integer (halves up), for n at most 255 * divisor. A divisor
// below 2^23 is served by a multiplication and a shift that give exactly the quotient
// (Granlund and Montgomery: with 2^k <= m * divisor <= 2^k + 2^(k - N), the product's top bits are
// floor(n / divisor) for every n below 2^N); larger ones, which only enormous images give, divide.
class RoundedDivision
{
public:
    explicit RoundedDivision(uint64_t divisor) : divisor(divisor), half(divisor / 2)
    {
        int log2 = 0; // ceil(log2(divisor))
        while ((uint64_t(1) << log2) < divisor)
            ++log2;
        if (log2 <= 23)
        {
            // n + half < 256 * divisor <= 2^(8 + log2) = 2^N, and m * n stays below 2^64.
            shift = 8 + 2 * log2;
            multiplier = ((uint64_t(1) << shift) + divisor - 1) / divisor;
        }
    }

    uint32_t operator()(uint64_t n) const
    {
        n += half;
        return static_cast<uint32_t>(multiplier ? (n * multiplier) >> shift : n / divisor);
    }

private:
    uint64_t divisor;
    uint64_t half;
    uint64_t multiplier = 0;
    int shift = 0;
};

// The horizontal pass over each source row of a destination pixel's footprint, then the
// vertical weighting of those sums, pixel by pixel: nothing but the result is stored.
template <class Sum>
void reduceInto(const PngImage& source, const Footprints& columns, const Footprints& rows,
                const RoundedDivision& divide, PngImage& result)
{
    const size_t sourceStride = static_cast<size_t>(source.width) * 4;
    uint8_t* out = result.pixels.data();
    for (int32_t y = 0; y < result.height; ++y)
    {
        const uint32_t* rowWeight = &rows.weight[static_cast<size_t>(y) * rows.taps];
        const int32_t rowCount = rows.count[static_cast<size_t>(y)];
        const uint8_t* firstRow =
            source.pixels.data() +
            static_cast<size_t>(rows.first[static_cast<size_t>(y)]) * sourceStride;
        for (int32_t x = 0; x < result.width; ++x, out += 4)
        {
            const uint32_t* columnWeight = &columns.weight[static_cast<size_t>(x) * columns.taps];
            const int32_t columnCount = columns.count[static_cast<size_t>(x)];
            const uint8_t* firstPixel =
                firstRow + static_cast<size_t>(columns.first[static_cast<size_t>(x)]) * 4;
            Sum sum[4] = {0, 0, 0, 0};
            for (int32_t j = 0; j < rowCount; ++j)
            {
                const uint8_t* pixel = firstPixel + static_cast<size_t>(j) * sourceStride;
                Sum across[4] = {0, 0, 0, 0};
                for (int32_t i = 0; i < columnCount; ++i, pixel += 4)
                    for (int c = 0; c < 4; ++c)
                        across[c] += Sum(columnWeight[i]) * pixel[c];
                for (int c = 0; c < 4; ++c)
                    sum[c] += across[c] * rowWeight[j];
            }
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>(divide(sum[c]));
        }
    }
}

} // namespace

bool reduceImage(const PngImage& source, int32_t width, int32_t height, PngImage& reduced)
{
    const bool whole = source.width > 0 && source.height > 0 &&
                       source.pixels.size() == static_cast<size_t>(source.width) *
                                                   static_cast<size_t>(source.height) * 4;
    if (!whole || width < 1 || height < 1 || width > source.width || height > source.height)
    {
        reduced = PngImage{};
        return false;
    }

    const Footprints columns = footprints(source.width, width);
    const Footprints rows = footprints(source.height, height);
    const RoundedDivision divide(columns.total * rows.total);

    // Built aside and moved in at the end, so that reduced may be the source.
    PngImage result;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);

    // Sums fit 32 bits for any footprint short of enormous, and 32-bit processors multiply and add
    // those in single instructions.
    if (255 * columns.total * rows.total <= UINT32_MAX)
        reduceInto<uint32_t>(source, columns, rows, divide, result);
    else
        reduceInto<uint64_t>(source, columns, rows, divide, result);
    reduced = std::move(result);
    return true;
}
