/*
 * Builds the text of every Turtle file in the LV2 bundle from the engine's parameter names,
 * defaults, unit scales and factory bank, and returns each file's name with its text.
 * lv2BundleTurtle works out the distinct presets once and hands the same list to the manifest and
 * to the presets file, so both name the same preset URIs. Every file starts with kPrefixes. Port
 * indices come from the identity.h helpers, the same ones the DSP's connect uses, so each index in
 * a description leads to the buffer the DSP reads.
 */
#include "lv2/turtle.h"

#include "engine/parameters.h"
#include "engine/value_texts.h"
#include "lv2/identity.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

const char* const kPrefixes = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                              "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                              "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";

const char* const kPresetFile = "presets.ttl";
const char* const kUiFile = "bramble_cascader_ui.ttl";

// Puts the text in double quotes and sets a backslash before each double quote or backslash, so
// a"b becomes "a\"b". No other character is changed.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string uri(const std::string& text)
{
    return "<" + text + ">";
}

// A program of the bank as a preset: programs with the same name and values are one preset.
struct Preset
{
    std::string name;
    const float* values;
    std::string uriSuffix;
};

// The values are compared as raw bytes over all kNumParams floats, so 0.0 and -0.0 count as
// different programs.
bool sameProgram(const FactoryProgram& a, const Preset& b)
{
    return b.name == a.name && std::memcmp(a.values, b.values, sizeof(float) * kNumParams) == 0;
}

// The bank's distinct programs in bank order, each with a URI suffix made from its name (and its
// program number where two distinct programs share a name).
std::vector<Preset> distinctPrograms()
{
    // The check against earlier presets is linear, and the first program of a group of equal ones
    // sets the preset's place in bank order.
    std::vector<Preset> presets;
    for (int32_t p = 0; p < kNumPrograms; ++p)
    {
        const FactoryProgram program = factoryProgram(p);
        bool known = false;
        for (const Preset& preset : presets)
            known = known || sameProgram(program, preset);
        if (known) continue;
        // Each letter or digit is lower-cased and any other byte becomes '-', so "Big Room" gives
        // "big-room".
        std::string suffix;
        for (const char* c = program.name; *c; ++c)
            suffix += std::isalnum(static_cast<unsigned char>(*c))
                          ? static_cast<char>(std::tolower(static_cast<unsigned char>(*c)))
                          : '-';
        // When the suffix matches an earlier one, the one-based program number is added: a second
        // distinct "Init" at p = 4 becomes "init-5".
        for (const Preset& preset : presets)
            if (preset.uriSuffix == suffix) suffix += "-" + std::to_string(p + 1);
        presets.push_back(Preset{program.name, program.values, suffix});
    }
    return presets;
}

std::string presetUri(const Lv2Variant& variant, const Preset& preset)
{
    // The same suffix is used under each variant's URI, so a preset has one URI per plug-in.
    return std::string(variant.uri) + "#preset-" + preset.uriSuffix;
}

std::string controlPort(int32_t index)
{
    // The default is written in the port's units through valueToUnits, the conversion the DSP
    // undoes with unitsToValue, so the host's default becomes the engine's default value.
    const UnitScale scale = unitScale(index);
    std::string port = "    lv2:port [\n"
                       "        a lv2:InputPort , lv2:ControlPort ;\n"
                       "        lv2:index " +
                       std::to_string(index) + " ;\n        lv2:symbol " +
                       quoted(lv2PortSymbol(kParameterNames[index])) + " ;\n        lv2:name " +
                       quoted(kParameterNames[index]) + " ;\n        lv2:default " +
                       turtleNumber(valueToUnits(index, kDefaultValues[index])) +
                       " ;\n        lv2:minimum " + turtleNumber(scale.minimum) +
                       " ;\n        lv2:maximum " + turtleNumber(scale.maximum) + " ;\n";
    auto scalePoint = [](const char* label, float value)
    { return "[ rdfs:label " + quoted(label) + " ; rdf:value " + turtleNumber(value) + " ]"; };
    // Choice ports get two labelled integer points at 0 and 1. Toggles are marked integer and
    // toggled. Decibel ports get a point at the scale's minimum.
    switch (scale.unit)
    {
    case ValueUnit::kChoice:
        port += "        lv2:portProperty lv2:integer , lv2:enumeration ;\n"
                "        lv2:scalePoint " +
                scalePoint("Sh->Int", 0.0f) + " ,\n            " + scalePoint("Int->Sh", 1.0f) +
                " ;\n";
        break;
    case ValueUnit::kToggle:
        port += "        lv2:portProperty lv2:toggled , lv2:integer ;\n";
        break;
    case ValueUnit::kPercent:
        port += "        units:unit units:pc ;\n";
        break;
    case ValueUnit::kMillisecond:
        port += "        units:unit units:ms ;\n";
        break;
    case ValueUnit::kDecibel:
        // The bottom of the scale is silence, as the editor shows it.
        port += "        units:unit units:db ;\n"
                "        lv2:scalePoint " +
                scalePoint("-oo", scale.minimum) + " ;\n";
        break;
    }
    return port + "    ] ;\n";
}

std::string audioPort(const char* direction, uint32_t index, const char* symbol, const char* name)
{
    // The port ends with "] " and no separator, so that pluginTurtle can close it with ';' or '.'.
    return std::string("    lv2:port [\n        a lv2:") + direction +
           " , lv2:AudioPort ;\n        lv2:index " + std::to_string(index) +
           " ;\n        lv2:symbol " + quoted(symbol) + " ;\n        lv2:name " + quoted(name) +
           " ;\n    ] ";
}

std::string pluginTurtle(const Lv2Variant& variant, const Lv2BundleFiles& files)
{
    std::string text = kPrefixes;
    text += uri(variant.uri) + "\n    a lv2:Plugin , lv2:DynamicsPlugin ;\n    doap:name " +
            quoted(variant.name) +
            " ;\n    doap:license <https://spdx.org/licenses/MIT> ;\n"
            "    lv2:minorVersion " +
            std::to_string(files.minorVersion) + " ;\n    lv2:microVersion " +
            std::to_string(files.microVersion) +
            " ;\n    lv2:optionalFeature lv2:hardRTCapable ;\n    ui:ui " + uri(kLv2UiUri) + " ;\n";
    // Each control port ends in " ;" because audio ports always follow.
    for (int32_t index = 0; index < kNumParams; ++index)
        text += controlPort(index);
    const bool stereo = variant.channels == 2;
    // The names are chosen by [stereo][c]: mono reads row 0, which has one entry, and stereo reads
    // row 1.
    const char* inputSymbols[2][2] = {{"in", nullptr}, {"in_l", "in_r"}};
    const char* inputNames[2][2] = {{"In", nullptr}, {"In L", "In R"}};
    const char* outputSymbols[2][2] = {{"out", nullptr}, {"out_l", "out_r"}};
    const char* outputNames[2][2] = {{"Out", nullptr}, {"Out L", "Out R"}};
    std::vector<std::string> ports;
    for (int c = 0; c < variant.channels; ++c)
        ports.push_back(audioPort("InputPort", lv2InputPort(c), inputSymbols[stereo][c],
                                  inputNames[stereo][c]));
    for (int c = 0; c < variant.channels; ++c)
        ports.push_back(audioPort("OutputPort", lv2OutputPort(variant.channels, c),
                                  outputSymbols[stereo][c], outputNames[stereo][c]));
    // Only the last audio port ends the plug-in's statement with '.'.
    for (size_t i = 0; i < ports.size(); ++i)
        text += ports[i] + (i + 1 < ports.size() ? ";\n" : ".\n");
    return text;
}

std::string presetTurtle(const std::vector<Preset>& presets)
{
    std::string text = kPrefixes;
    // Every distinct preset is written once for each variant, and its values are keyed by port
    // symbol and given in the port's units.
    for (const Lv2Variant& variant : kLv2Variants)
        for (const Preset& preset : presets)
        {
            text += uri(presetUri(variant, preset)) + "\n    a pset:Preset ;\n    lv2:appliesTo " +
                    uri(variant.uri) + " ;\n    rdfs:label " + quoted(preset.name) + " ;\n";
            // The last parameter closes the preset's statement and leaves a blank line before the
            // next one.
            for (int32_t index = 0; index < kNumParams; ++index)
                text += "    lv2:port [ lv2:symbol " +
                        quoted(lv2PortSymbol(kParameterNames[index])) + " ; pset:value " +
                        turtleNumber(valueToUnits(index, preset.values[index])) + " ]" +
                        (index + 1 < kNumParams ? " ;\n" : " .\n\n");
        }
    return text;
}

std::string uiTurtle()
{
    return std::string(kPrefixes) + uri(kLv2UiUri) +
           "\n    a ui:X11UI ;\n"
           "    lv2:optionalFeature ui:parent , ui:resize , ui:touch , ui:idleInterface ,\n"
           "        ui:noUserResize , opts:options , <http://lv2plug.in/ns/ext/urid#map> ;\n"
           "    opts:supportedOption ui:scaleFactor ;\n"
           "    lv2:extensionData ui:idleInterface , opts:interface .\n";
}

std::string manifestTurtle(const Lv2BundleFiles& files, const std::vector<Preset>& presets)
{
    std::string text = kPrefixes;
    // The manifest gives each plug-in its binary and description file, the UI its binary, and each
    // preset under each variant a pointer to the presets file.
    for (const Lv2Variant& variant : kLv2Variants)
        text += uri(variant.uri) + "\n    a lv2:Plugin ;\n    lv2:binary " + uri(files.dspBinary) +
                " ;\n    rdfs:seeAlso " + uri(variant.turtleFile) + " .\n\n";
    text += uri(kLv2UiUri) + "\n    a ui:X11UI ;\n    ui:binary " + uri(files.uiBinary) +
            " ;\n    rdfs:seeAlso " + uri(kUiFile) + " .\n\n";
    for (const Lv2Variant& variant : kLv2Variants)
        for (const Preset& preset : presets)
            text += uri(presetUri(variant, preset)) + "\n    a pset:Preset ;\n    lv2:appliesTo " +
                    uri(variant.uri) + " ;\n    rdfs:seeAlso " + uri(kPresetFile) + " .\n\n";
    return text;
}

} // namespace

std::string lv2PortSymbol(const char* parameterName)
{
    std::string symbol;
    // A dot becomes an underscore and every other character is lower-cased.
    for (const char* c = parameterName; *c; ++c)
        symbol += *c == '.' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return symbol;
}

std::string turtleNumber(float value)
{
    char text[40];
    // Nine significant digits are enough to bring a float back to the same value when it is read.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string number = text;
    // An integral result such as "1" becomes "1.0". Anything with a point or an exponent, such as
    // "0.5" or "1e+10", is left as it is.
    if (number.find_first_of(".e") == std::string::npos) number += ".0";
    return number;
}

std::vector<Lv2TurtleFile> lv2BundleTurtle(const Lv2BundleFiles& files)
{
    // The list is computed once, so the manifest and the presets file agree on the preset URIs.
    const std::vector<Preset> presets = distinctPrograms();
    std::vector<Lv2TurtleFile> out;
    // The manifest comes first, then one description per variant, the UI description and the
    // presets.
    out.push_back({"manifest.ttl", manifestTurtle(files, presets)});
    for (const Lv2Variant& variant : kLv2Variants)
        out.push_back({variant.turtleFile, pluginTurtle(variant, files)});
    out.push_back({kUiFile, uiTurtle()});
    out.push_back({kPresetFile, presetTurtle(presets)});
    return out;
}
