// The LV2 bundle in the tools hosts are built on: LV2's own validator, lilv's
// listing and description of the plug-ins from the build tree, lilv applying a preset, and
// lv2apply rendering files that vsthost renders through the VST library too.
#include "engine/parameters.h"
#include "engine/value_texts.h"
#include "lv2/identity.h"
#include "lv2/turtle.h"
#include "run_tool.h"

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>
#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

// The bundle lives in this directory of the build tree, and the tools get it through LV2_PATH; the
// scratch directory holds the files the tests write and is reused, so each render overwrites the
// previous one's WAV files.
const std::string kLv2Path = BRAMBLE_LV2_DIR;
const std::string kBundle = kLv2Path + "/bramble-cascader.lv2";
const std::string kScratch = SCRATCH_DIR;

// The tools find the bundle through LV2_PATH, as a user points a host at the build tree.
class Lv2Tools : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The last argument 1 replaces any LV2_PATH already in the environment, so lilv-based
        // tools search only the build tree; the exact listing lv2ls must print depends on that.
        setenv("LV2_PATH", kLv2Path.c_str(), 1);
        // `mkdir -p` succeeds when the directory already exists, and the quotes keep a path with
        // spaces as one argument; the status is not checked.
        std::system(("mkdir -p '" + kScratch + "'").c_str());
    }
    static ToolResult run(const std::string& program, const std::vector<std::string>& arguments)
    {
        ToolOptions options;
        // Every tool's standard error goes to this one file in the scratch directory.
        options.errorFile = kScratch + "/stderr.txt";
        options.withoutDisplay = true;
        return runProgram(program, arguments, options);
    }
};

TEST_F(Lv2Tools, theBundlesTurtlePassesLv2ValidateWithoutAnError)
{
    // The five Turtle files are named one by one, so a file added to the bundle is validated only
    // once it is listed here.
    std::vector<std::string> files;
    for (const char* name : {"manifest.ttl", "bramble_cascader.ttl", "bramble_cascader_mono.ttl",
                             "bramble_cascader_ui.ttl", "presets.ttl"})
        files.push_back(kBundle + "/" + name);
    const ToolResult result = run("lv2_validate", files);
    // The validator's lines are looked for in standard output and standard error together. Besides
    // the zero count, any "error:" or "warning:" text fails the test, so a warning counts as much
    // as an error.
    const std::string all = result.out + result.err;
    EXPECT_NE(all.find("Found 0 errors"), std::string::npos) << all;
    EXPECT_EQ(all.find("error:"), std::string::npos) << all;
    EXPECT_EQ(all.find("warning:"), std::string::npos) << all;
}

TEST_F(Lv2Tools, lv2lsListsBothPluginsFromTheBuildTree)
{
    const ToolResult result = run("lv2ls", {});
    EXPECT_EQ(result.status, 0);
    // The whole output is compared, order and final newline included, so any other plug-in found
    // through LV2_PATH breaks the equality.
    EXPECT_EQ(result.out, "urn:vextrum:bramble-cascader\nurn:vextrum:bramble-cascader-mono\n");
}

// lv2info prints each port's type, symbol, name, range and default, the presets by name and
// the UI with its class and binary.
TEST_F(Lv2Tools, lv2infoDescribesEachPluginsPortsPresetsAndUi)
{
    for (const Lv2Variant& variant : kLv2Variants)
    {
        SCOPED_TRACE(variant.uri);
        const ToolResult result = run("lv2info", {variant.uri});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string& info = result.out;
        auto has = [&](const std::string& text) {
            EXPECT_NE(info.find(text), std::string::npos) << "no '" << text << "' in\n" << info;
        };
        // The label is padded with spaces to lilv's column, and the name must end the line, so a
        // longer name with this one as its prefix does not match.
        has(std::string("Name:              ") + variant.name + "\n");
        has("Has latency:       no");
        // The UI's URI, class and binary must follow one another exactly as lilv prints them, tabs
        // included, with the binary given as a file URI inside the bundle.
        has("urn:vextrum:bramble-cascader#ui\n"
            "\t\t\tClass:  http://lv2plug.in/ns/extensions/ui#X11UI\n"
            "\t\t\tBinary: file://" +
            kBundle + "/bramble_cascader_ui.so");
        has("Binary:            file://" + kBundle + "/bramble_cascader_dsp.so");
        has("Optional Features: http://lv2plug.in/ns/lv2core#hardRTCapable\n");
        // No required features may be listed at all; only hardRTCapable is listed as optional.
        EXPECT_EQ(info.find("Required Features"), std::string::npos);
        // Exactly one preset line, named Default, must come right after the heading.
        has("Presets: \n\t         Default\n");
        for (int32_t index = 0; index < kNumParams; ++index)
        {
            char numbers[200];
            const UnitScale scale = unitScale(index);
            // `%f` prints six decimals as lilv does, so the minimum, maximum and default of each
            // control port are compared at that precision. The default is the engine's default
            // value converted to port units, not a number written separately.
            std::snprintf(numbers, sizeof numbers,
                          "\t\tMinimum:     %f\n\t\tMaximum:     %f\n\t\tDefault:     %f\n",
                          scale.minimum, scale.maximum, valueToUnits(index, kDefaultValues[index]));
            // Control ports come first, numbered by parameter index from 0.
            has("\tPort " + std::to_string(index) + ":\n");
            has("\t\tSymbol:      " + lv2PortSymbol(kParameterNames[index]) +
                "\n\t\tName:        " + kParameterNames[index] + "\n" + numbers);
        }
        const int channels = variant.channels;
        // The row is picked by channels - 1: mono has one input and one output symbol, stereo two
        // of each, and inputs come before outputs.
        const char* audio[2][4] = {{"in", "out"}, {"in_l", "in_r", "out_l", "out_r"}};
        for (int port = 0; port < 2 * channels; ++port)
        {
            // A port's block runs to the next empty line; lilv lists its types in any order.
            const std::string heading = "\tPort " + std::to_string(kNumParams + port) + ":\n";
            const size_t start = info.find(heading);
            ASSERT_NE(start, std::string::npos) << heading;
            // Where no empty line follows, find gives npos and substr stops at the end of the
            // text, so the last port's block is its whole tail.
            const std::string block = info.substr(start, info.find("\n\n", start) - start);
            for (const std::string& text :
                 {std::string("lv2core#AudioPort\n"),
                  std::string(port < channels ? "lv2core#InputPort\n" : "lv2core#OutputPort\n"),
                  std::string("\t\tSymbol:      ") + audio[channels - 1][port] + "\n"})
                EXPECT_NE(block.find(text), std::string::npos) << text << " in\n" << block;
        }
        // No port may follow the audio ports: the count is kNumParams + 2 * channels in all.
        EXPECT_EQ(info.find("\tPort " + std::to_string(kNumParams + 2 * channels) + ":"),
                  std::string::npos);
    }
}

// What a host may hand the UI it learns from the UI's description, read here through lilv as
// hosts read it: the features it takes when offered, the scale option it follows and the
// interfaces it answers for; and it requires nothing.
TEST_F(Lv2Tools, lilvReadsTheUisOptionalFeaturesItsScaleOptionAndItsInterfaces)
{
    LilvWorld* world = lilv_world_new();
    // `lilv_world_load_all` reads the bundles found through LV2_PATH, which SetUpTestSuite has
    // set.
    lilv_world_load_all(world);
    const std::string ui = "http://lv2plug.in/ns/extensions/ui#";
    const std::string lv2 = "http://lv2plug.in/ns/lv2core#";
    const std::string options = "http://lv2plug.in/ns/ext/options#";
    for (const Lv2Variant& variant : kLv2Variants)
    {
        SCOPED_TRACE(variant.uri);
        LilvNode* pluginUri = lilv_new_uri(world, variant.uri);
        const LilvPlugin* plugin =
            lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), pluginUri);
        ASSERT_NE(plugin, nullptr);
        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        LilvNode* uiUri = lilv_new_uri(world, kLv2UiUri);
        ASSERT_NE(lilv_uis_get_by_uri(uis, uiUri), nullptr);
        // Loading the UI as a resource reads the data files that describe it, so its properties
        // are in the world before the lambda below queries them.
        lilv_world_load_resource(world, uiUri);
        // Collects the URI of every object of a (UI, predicate, ?) statement as a set, which makes
        // the comparisons below independent of order.
        auto objects = [&](const std::string& predicate)
        {
            std::set<std::string> found;
            LilvNode* property = lilv_new_uri(world, predicate.c_str());
            LilvNodes* nodes = lilv_world_find_nodes(world, uiUri, property, nullptr);
            LILV_FOREACH(nodes, i, nodes)
            {
                found.insert(lilv_node_as_uri(lilv_nodes_get(nodes, i)));
            }
            lilv_nodes_free(nodes);
            lilv_node_free(property);
            return found;
        };
        // Each listed feature must be there once; further optional features would not fail the
        // test.
        const std::set<std::string> optional = objects(lv2 + "optionalFeature");
        for (const std::string& feature :
             {ui + "parent", ui + "resize", ui + "touch", options + "options",
              std::string("http://lv2plug.in/ns/ext/urid#map")})
            EXPECT_EQ(optional.count(feature), 1u) << feature;
        // The supported options must be exactly the scale factor, so an extra option fails.
        EXPECT_EQ(objects(options + "supportedOption"), std::set<std::string>{ui + "scaleFactor"});
        const std::set<std::string> interfaces = objects(lv2 + "extensionData");
        for (const std::string& interface : {ui + "idleInterface", options + "interface"})
            EXPECT_EQ(interfaces.count(interface), 1u) << interface;
        // An empty set means a host offering no features at all can still instantiate the UI.
        EXPECT_TRUE(objects(lv2 + "requiredFeature").empty());
        lilv_node_free(uiUri);
        lilv_uis_free(uis);
        lilv_node_free(pluginUri);
    }
    lilv_world_free(world);
}

// A host applies a preset by handing each of its port values to the plug-in: lilv reads them
// from the bundle as Ardour, Carla and jalv do. Each gives its program's value exactly.
TEST_F(Lv2Tools, aPresetAppliedByLilvGivesExactlyTheValuesOfItsProgram)
{
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    // lilv maps URIs while it reads a preset's values; any consistent mapping will do.
    static std::vector<std::string> uris;
    LV2_URID_Map map{nullptr,
                     [](LV2_URID_Map_Handle, const char* uri) -> LV2_URID
                     {
                         for (size_t i = 0; i < uris.size(); ++i)
                             if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
                         uris.push_back(uri);
                         return static_cast<LV2_URID>(uris.size());
                     }};
    for (const Lv2Variant& variant : kLv2Variants)
    {
        SCOPED_TRACE(variant.uri);
        LilvNode* uri = lilv_new_uri(world, variant.uri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        ASSERT_NE(plugin, nullptr);
        LilvNode* presetClass = lilv_new_uri(world, "http://lv2plug.in/ns/ext/presets#Preset");
        LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
        // Each plug-in must have exactly one related preset.
        ASSERT_EQ(lilv_nodes_size(presets), 1u);
        const LilvNode* preset = lilv_nodes_get(presets, lilv_nodes_begin(presets));
        lilv_world_load_resource(world, preset);
        LilvState* state = lilv_state_new_from_world(world, &map, preset);
        ASSERT_NE(state, nullptr);
        // The preset's label must be the name of factory program 0.
        EXPECT_STREQ(lilv_state_get_label(state), factoryProgram(0).name);
        std::map<std::string, float> values;
        // lilv calls back once per port value with its size; only a 4-byte value is copied, any
        // other size is stored as 0. Values are keyed by port symbol, so a repeated symbol would
        // overwrite and the size check below would fall short.
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t)
            {
                float number = 0.0f;
                if (size == sizeof number) std::memcpy(&number, value, sizeof number);
                (*static_cast<std::map<std::string, float>*>(data))[symbol] = number;
            },
            &values);
        ASSERT_EQ(values.size(), static_cast<size_t>(kNumParams));
        // After conversion from units, each value must equal the program's exactly, with no
        // tolerance.
        for (int32_t index = 0; index < kNumParams; ++index)
            EXPECT_EQ(unitsToValue(index, values[lv2PortSymbol(kParameterNames[index])]),
                      factoryProgram(0).values[index])
                << kParameterNames[index];
        lilv_state_free(state);
        lilv_nodes_free(presets);
        lilv_node_free(presetClass);
        lilv_node_free(uri);
    }
    lilv_world_free(world);
}

// The defaults a host reads from the bundle give the engine's defaults exactly, so a render at
// the defaults is the VST plug-in's render at its defaults.
TEST_F(Lv2Tools, theDefaultsLilvReadsAreTheEnginesDefaultsExactly)
{
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    for (const Lv2Variant& variant : kLv2Variants)
    {
        SCOPED_TRACE(variant.uri);
        LilvNode* uri = lilv_new_uri(world, variant.uri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        ASSERT_NE(plugin, nullptr);
        // The port count must equal the library's count for this many channels before the arrays,
        // sized by that count, are filled by index.
        ASSERT_EQ(lilv_plugin_get_num_ports(plugin), lv2PortCount(variant.channels));
        std::vector<float> minimum(lv2PortCount(variant.channels));
        std::vector<float> maximum(minimum.size());
        std::vector<float> defaults(minimum.size());
        // All three arrays are indexed by port, so control ports line up with parameter indices;
        // only those are checked below.
        lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
        for (int32_t index = 0; index < kNumParams; ++index)
        {
            EXPECT_EQ(unitsToValue(index, defaults[index]), kDefaultValues[index])
                << kParameterNames[index];
            // The minimum of every port's unit range must stand for value 0 and the maximum for
            // value 1.
            EXPECT_EQ(unitsToValue(index, minimum[index]), 0.0f) << kParameterNames[index];
            EXPECT_EQ(unitsToValue(index, maximum[index]), 1.0f) << kParameterNames[index];
        }
        lilv_node_free(uri);
    }
    lilv_world_free(world);
}

// What ldd shows the DSP library needs: the C and C++ runtimes, no window system, no font
// engine, no image library; and each library exports its descriptor function alone.
TEST_F(Lv2Tools, theDspLibraryNeedsNoWindowSystemFontOrImageLibraryAndEachExportsItsDescriptorAlone)
{
    const std::string dsp = kBundle + "/bramble_cascader_dsp.so";
    const ToolResult needs = run("ldd", {dsp});
    ASSERT_EQ(needs.status, 0) << needs.err;
    // The substrings are looked for anywhere in ldd's output; the dot in "libz." keeps it from
    // matching names such as libzstd.
    for (const char* library : {"libX", "libxcb", "freetype", "fontconfig", "libpng", "libz."})
        EXPECT_EQ(needs.out.find(library), std::string::npos) << needs.out;
    // libc.so must be listed, which also shows that ldd produced a listing at all.
    EXPECT_NE(needs.out.find("libc.so"), std::string::npos) << needs.out;
    const struct
    {
        std::string library;
        std::string exported;
    } exports[] = {{dsp, "lv2_descriptor"},
                   {kBundle + "/bramble_cascader_ui.so", "lv2ui_descriptor"}};
    for (const auto& e : exports)
    {
        // `nm -D --defined-only` prints one line per dynamic symbol the library defines; the name
        // is the text after the last space.
        const ToolResult symbols = run("nm", {"-D", "--defined-only", e.library});
        ASSERT_EQ(symbols.status, 0) << symbols.err;
        std::vector<std::string> names;
        size_t start = 0;
        for (size_t end; (end = symbols.out.find('\n', start)) != std::string::npos;
             start = end + 1)
        {
            const std::string line = symbols.out.substr(start, end - start);
            names.push_back(line.substr(line.rfind(' ') + 1));
        }
        // Comparing with a one-element vector requires the descriptor function to be the only
        // defined dynamic symbol.
        EXPECT_EQ(names, std::vector<std::string>{e.exported}) << symbols.out;
    }
}

// Loud and quiet stretches of noise and a sine, as 32-bit float samples.
void writeInput(const std::string& path, int channels)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // 24000 frames at 48000 Hz make half a second, written as interleaved 32-bit floats.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> frames;
    for (int k = 0; k < 24000; ++k)
        for (int c = 0; c < channels; ++c)
        {
            // Every third stretch of 2000 frames is quiet: k = 2500 gives 2500 / 2000 = 1 and 1 %
            // 3 = 1, a level of 0.02; k = 500 gives 0 and a level of 1.1, above full scale, which
            // float samples keep.
            const float level = (k / 2000) % 3 == 1 ? 0.02f : 1.1f;
            // Channel 0 carries noise and channel 1 a sine; the generator is reseeded with 5 on
            // every call, so each file is identical.
            frames.push_back(level *
                             (c == 0 ? noise(random) : static_cast<float>(std::sin(k * 0.031))));
        }
    sf_writef_float(file, frames.data(), 24000);
    sf_close(file);
}

std::vector<float> readSamples(const std::string& path, int& channels)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // On failure the vector is empty and channels is left as it was; callers start it at 0, so an
    // unreadable file fails the channel check.
    if (!file) return {};
    // Interleaved, so a stereo file gives two samples per frame.
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    channels = info.channels;
    return samples;
}

struct RenderCase
{
    const char* name;
    // Parameter values; those not listed keep their defaults.
    std::vector<std::pair<int32_t, float>> values;
};

// lv2apply sets each control from its units and vsthost the VST effect from the value; the values
// are ones whose units read back to exactly them (checked first), so the two run the same
// settings.
TEST_F(Lv2Tools, lv2applyRendersBitForBitWhatVsthostRendersThroughTheVstLibrary)
{
    // Each case lists the values the two hosts must both be set to; parameters not listed stay at
    // their defaults in both.
    const RenderCase cases[] = {
        {"defaults", {}},
        {"integrator first, hard shaper",
         {{kRoute, 1.0f}, {kShThr, 0.25f}, {kShDrive, 0.75f}, {kIntCh, 0.125f}, {kInGain, 0.75f}}},
        {"asymmetric, slow integrator",
         {{kAsymm, 0.25f},
          {kIntThr, 0.1f},
          {kIntCh, 1.0f},
          {kIntDisch, 0.0625f},
          {kOutGain, 0.375f}}},
        {"stages out, silent input gain",
         {{kShEnable, 0.0f}, {kIntEnable, 0.0f}, {kAsymm, 1.0f}, {kInGain, 0.0f}}},
    };
    for (const Lv2Variant& variant : kLv2Variants)
        for (const RenderCase& c : cases)
        {
            SCOPED_TRACE(std::string(variant.name) + ", " + c.name);
            const std::string input = kScratch + "/input.wav";
            const std::string vstOutput = kScratch + "/vst.wav";
            const std::string lv2Output = kScratch + "/lv2.wav";
            // The input is written again for every case and variant, the same each time.
            writeInput(input, variant.channels);
            std::vector<std::string> vstArguments = {variant.channels == 2 ? STEREO_PLUGIN_PATH
                                                                           : MONO_PLUGIN_PATH,
                                                     "--input", input, "--output", vstOutput};
            std::vector<std::string> lv2Arguments = {"-i", input, "-o", lv2Output};
            for (const auto& [index, value] : c.values)
            {
                // lv2apply gets the units as the text turtleNumber gives; the assertion reads that
                // text back and requires it to convert to exactly the value, so both hosts run the
                // same setting.
                const std::string units = turtleNumber(valueToUnits(index, value));
                ASSERT_EQ(unitsToValue(index, std::strtof(units.c_str(), nullptr)), value)
                    << kParameterNames[index] << " " << value << " as " << units;
                char valueText[32];
                // Nine significant digits are enough for any float to read back exactly, so
                // vsthost receives the value unchanged.
                std::snprintf(valueText, sizeof valueText, "%.9g", value);
                vstArguments.push_back("--set");
                vstArguments.push_back(std::string(kParameterNames[index]) + "=" + valueText);
                // Each control is given to lv2apply by its port symbol; the plug-in URI must come
                // after all the options.
                lv2Arguments.insert(lv2Arguments.end(),
                                    {"-c", lv2PortSymbol(kParameterNames[index]), units});
            }
            lv2Arguments.push_back(variant.uri);
            ASSERT_EQ(run(VSTHOST_PATH, vstArguments).status, 0);
            const ToolResult lv2 = run("lv2apply", lv2Arguments);
            ASSERT_EQ(lv2.status, 0) << lv2.err;
            int vstChannels = 0;
            int lv2Channels = 0;
            const std::vector<float> expected = readSamples(vstOutput, vstChannels);
            const std::vector<float> actual = readSamples(lv2Output, lv2Channels);
            ASSERT_EQ(vstChannels, variant.channels);
            ASSERT_EQ(lv2Channels, variant.channels);
            ASSERT_EQ(actual.size(), expected.size());
            // Both files must hold 24000 frames times the channel count, the length of the input.
            ASSERT_EQ(actual.size(), 24000u * variant.channels);
            size_t differing = 0;
            // Samples are compared by their bits, so 0 against -0, or NaNs with different bits,
            // count as differing.
            for (size_t k = 0; k < actual.size(); ++k)
                differing += std::memcmp(&actual[k], &expected[k], sizeof(float)) != 0;
            EXPECT_EQ(differing, 0u);
        }
}

} // namespace
