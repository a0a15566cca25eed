// The Turtle files of the LV2 bundle, written from the engine's own tables: the parameter names,
// the defaults, the units and the factory bank. Generated at build time, so they cannot drift
// from the engine.
#pragma once

#include <string>
#include <vector>

struct Lv2BundleFiles
{
    std::string dspBinary; // file names inside the bundle
    std::string uiBinary;
    int minorVersion = 0;
    int microVersion = 0;
};

struct Lv2TurtleFile
{
    std::string name;
    std::string text;
};

// The port symbol of a parameter name: lower case, the dot an underscore ("Sh.Enable" is
// "sh_enable").
std::string lv2PortSymbol(const char* parameterName);

// A number as Turtle reads it back to the same float: nine significant digits, always with a
// decimal point or an exponent.
std::string turtleNumber(float value);

// manifest.ttl, one description per plug-in and the presets, in that order.
std::vector<Lv2TurtleFile> lv2BundleTurtle(const Lv2BundleFiles& files);
