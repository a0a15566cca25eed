// The committed artwork: each 2x and 3x image must be the picture drawn again at the finer pixel
// size, not the 1x image enlarged, and must show what the 1x image shows where it shows it.
//
// Drawn finer, an edge is still about one pixel wide, so a row crosses each edge with about the
// same squared step as a 1x row: the edge energy per line stays. Enlarged smoothly, every step is
// spread over `scale` pixels and the energy drops to about 1 / scale. Enlarged by repeating pixels,
// the energy stays but every step falls between two copies: the steps inside a copied pixel's
// span (phases 0 to scale - 2 of x mod scale) carry none of it, where a drawing has edges at
// every phase. Both enlargements are made here from the 1x images to show the limits reject them.
#include "toolkit/core/image_reduce.h"
#include "toolkit/core/png_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

const char* const kImages[] = {"bramble_face", "bramble_knob", "bramble_power_button",
                               "bramble_route_button"};

PngImage loadArtwork(const std::string& name)
{
    const std::string path = std::string(ARTWORK_DIR) + "/" + name + ".png";
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    PngImage image;
    if (bytes.empty() || !decodePng(bytes.data(), bytes.size(), image))
        ADD_FAILURE() << "cannot read " << path;
    return image;
}

std::string scaled(const char* name, int scale)
{
    return std::string(name) + "@" + std::to_string(scale) + "x";
}

uint8_t channel(const PngImage& image, int32_t x, int32_t y, int c)
{
    return image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + c];
}

// Squared differences of neighbouring pixels along one direction, all channels, summed per
// phase (position mod scale of the first of the two pixels) and divided by the number of lines.
struct EdgeEnergy
{
    std::vector<double> byPhase;

    double perLine() const
    {
        double sum = 0;
        for (double e : byPhase)
            sum += e;
        return sum;
    }
    double smallestPhaseShare() const
    {
        return *std::min_element(byPhase.begin(), byPhase.end()) / perLine();
    }
};

enum class Direction
{
    alongRows,
    alongColumns
};

EdgeEnergy edgeEnergy(const PngImage& image, int scale, Direction direction)
{
    const bool rows = direction == Direction::alongRows;
    const int32_t length = rows ? image.width : image.height;
    const int32_t lines = rows ? image.height : image.width;
    EdgeEnergy energy;
    energy.byPhase.assign(static_cast<size_t>(scale), 0.0);
    for (int32_t line = 0; line < lines; ++line)
        for (int32_t at = 0; at + 1 < length; ++at)
            for (int c = 0; c < 4; ++c)
            {
                const int a = rows ? channel(image, at, line, c) : channel(image, line, at, c);
                const int b =
                    rows ? channel(image, at + 1, line, c) : channel(image, line, at + 1, c);
                energy.byPhase[static_cast<size_t>(at % scale)] += double(b - a) * (b - a);
            }
    for (double& e : energy.byPhase)
        e /= lines;
    return energy;
}

// Every pixel repeated scale times across and down.
PngImage repeated(const PngImage& image, int scale)
{
    PngImage out;
    out.width = image.width * scale;
    out.height = image.height * scale;
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c)
                out.pixels.push_back(channel(image, x / scale, y / scale, c));
    return out;
}

// Bilinear enlargement: each destination pixel centre mapped into the source, edges clamped.
PngImage bilinear(const PngImage& image, int scale)
{
    auto sample = [&](double at, int32_t size, int32_t& low, int32_t& high, double& t)
    {
        const double clamped = std::min(std::max(at, 0.0), double(size - 1));
        low = static_cast<int32_t>(std::floor(clamped));
        high = std::min(low + 1, size - 1);
        t = clamped - low;
    };
    PngImage out;
    out.width = image.width * scale;
    out.height = image.height * scale;
    for (int32_t y = 0; y < out.height; ++y)
    {
        int32_t y0, y1;
        double ty;
        sample((y + 0.5) / scale - 0.5, image.height, y0, y1, ty);
        for (int32_t x = 0; x < out.width; ++x)
        {
            int32_t x0, x1;
            double tx;
            sample((x + 0.5) / scale - 0.5, image.width, x0, x1, tx);
            for (int c = 0; c < 4; ++c)
            {
                const double top =
                    channel(image, x0, y0, c) * (1 - tx) + channel(image, x1, y0, c) * tx;
                const double bottom =
                    channel(image, x0, y1, c) * (1 - tx) + channel(image, x1, y1, c) * tx;
                out.pixels.push_back(
                    static_cast<uint8_t>(std::lround(top * (1 - ty) + bottom * ty)));
            }
        }
    }
    return out;
}

struct Sharpness
{
    double energyRatio;        // edge energy per line against the 1x image's
    double smallestPhaseShare; // of the edge energy
};

Sharpness sharpness(const PngImage& finer, const PngImage& base, int scale, Direction direction)
{
    const EdgeEnergy fine = edgeEnergy(finer, scale, direction);
    return {fine.perLine() / edgeEnergy(base, 1, direction).perLine(), fine.smallestPhaseShare()};
}

// The committed images give 0.96 to 1.09 times the 1x energy, a smooth enlargement 0.30 to 0.37;
// the smallest phase share is 0.44 to 0.50 at 2x and 0.20 to 0.32 at 3x (a third where a drawing's
// edges fall evenly, less where they keep to the 1x grid as the face's grain lines do), and 0
// for repeated pixels.
constexpr double kLeastEnergyRatio = 0.7;
double leastPhaseShare(int scale)
{
    return 0.4 / scale;
}

bool drawnAtScale(const Sharpness& s, int scale)
{
    return s.energyRatio >= kLeastEnergyRatio && s.smallestPhaseShare >= leastPhaseShare(scale);
}

std::string describe(const Sharpness& s)
{
    return "energy ratio " + std::to_string(s.energyRatio) + ", smallest phase share " +
           std::to_string(s.smallestPhaseShare);
}

TEST(ArtworkSharpness, FinerSetsAreDrawnAtTheirScaleWhereEitherEnlargementOfTheBaseIsNot)
{
    for (const char* name : kImages)
    {
        const PngImage base = loadArtwork(name);
        ASSERT_FALSE(base.pixels.empty());
        for (int scale : {2, 3})
        {
            const PngImage finer = loadArtwork(scaled(name, scale));
            ASSERT_EQ(finer.width, base.width * scale) << scaled(name, scale);
            ASSERT_EQ(finer.height, base.height * scale) << scaled(name, scale);
            const PngImage copied = repeated(base, scale);
            const PngImage smooth = bilinear(base, scale);
            for (Direction direction : {Direction::alongRows, Direction::alongColumns})
            {
                SCOPED_TRACE(scaled(name, scale) + (direction == Direction::alongRows
                                                        ? " along rows"
                                                        : " along columns"));
                const Sharpness drawn = sharpness(finer, base, scale, direction);
                EXPECT_TRUE(drawnAtScale(drawn, scale)) << "drawn: " << describe(drawn);
                const Sharpness fromCopies = sharpness(copied, base, scale, direction);
                EXPECT_FALSE(drawnAtScale(fromCopies, scale))
                    << "repeated pixels: " << describe(fromCopies);
                const Sharpness fromBilinear = sharpness(smooth, base, scale, direction);
                EXPECT_FALSE(drawnAtScale(fromBilinear, scale))
                    << "bilinear: " << describe(fromBilinear);
            }
        }
    }
}

// Mean absolute difference per channel of a against b moved right by `shift` pixels, over the
// pixels both cover.
std::vector<double> meanDifference(const PngImage& a, const PngImage& b, int32_t shift)
{
    std::vector<double> sum(4, 0.0);
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = shift; x < a.width; ++x)
            for (int c = 0; c < 4; ++c)
                sum[c] += std::abs(int(channel(a, x, y, c)) - int(channel(b, x - shift, y, c)));
    for (double& s : sum)
        s /= double(a.width - shift) * a.height;
    return sum;
}

// The reduced finer sets differ from the 1x images by 0.1 to 1.7 per channel on average; the same
// comparison one 1x pixel off gives 4.2 and more, which the limit must catch.
constexpr double kMostMeanDifference = 2.5;

bool depictsTheSame(const std::vector<double>& difference)
{
    return *std::max_element(difference.begin(), difference.end()) < kMostMeanDifference;
}

TEST(ArtworkSharpness, FinerSetsReducedToTheBaseSizeShowTheBaseImageInItsPlace)
{
    for (const char* name : kImages)
    {
        const PngImage base = loadArtwork(name);
        for (int scale : {2, 3})
        {
            SCOPED_TRACE(scaled(name, scale));
            PngImage reduced;
            ASSERT_TRUE(
                reduceImage(loadArtwork(scaled(name, scale)), base.width, base.height, reduced));
            EXPECT_TRUE(depictsTheSame(meanDifference(reduced, base, 0)));
            EXPECT_FALSE(depictsTheSame(meanDifference(reduced, base, 1)))
                << "a pixel off passes for the same place";
        }
    }
}

} // namespace

// The face shows the version text it was drawn with; the generator records it beside the images
// and takes it from the project's version, so a new version without new artwork shows here.
TEST(ArtworkVersion, TheFaceWasDrawnWithTheProjectsVersion)
{
    std::ifstream recorded(std::string(ARTWORK_DIR) + "/artwork_version.txt");
    std::string version;
    ASSERT_TRUE(std::getline(recorded, version)) << "tools/artwork/generate.sh writes it";
    EXPECT_EQ(version, PROJECT_VERSION_TEXT)
        << "the version changed: run tools/artwork/generate.sh to draw it on the face";
}
