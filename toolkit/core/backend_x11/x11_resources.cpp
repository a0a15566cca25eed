#include "toolkit/core/backend_x11/x11_resources.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace
{
constexpr double kBaseDotsPerInch = 96.0;

// One component of an entry's resource name and the binding before it.
struct Component
{
    bool loose = false; // "*": any number of levels may come before it
    std::string text;   // a name, a class or "?"
};

// One level of a lookup: what an entry's component there may name.
struct Level
{
    const char* name;
    const char* className;
};

// XGetDefault(display, "Xft", "dpi") asks for these two levels.
constexpr Level kXftDpi[] = {{"Xft", "Program"}, {"dpi", "Name"}};
constexpr size_t kXftDpiLevels = sizeof(kXftDpi) / sizeof(kXftDpi[0]);

// The database's lines with each backslash-newline joined away; an escaped backslash before a
// newline ends its line.
std::vector<std::string> logicalLines(const char* text)
{
    std::vector<std::string> lines(1);
    for (const char* c = text; *c; ++c)
    {
        if (*c == '\\' && c[1] == '\n')
        {
            ++c;
            continue;
        }
        if (*c == '\\' && c[1])
        {
            lines.back() += c[0];
            lines.back() += c[1];
            ++c;
            continue;
        }
        if (*c == '\n')
            lines.emplace_back();
        else
            lines.back() += *c;
    }
    return lines;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// A value's escapes resolved: "\ " and "\<tab>" (leading blanks), "\n", "\\" and "\ooo".
std::string unescape(const std::string& raw)
{
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const char c = raw[i];
        if (c != '\\' || i + 1 == raw.size())
        {
            value += c;
            continue;
        }
        const char next = raw[i + 1];
        if (isBlank(next) || next == '\\' || next == 'n')
        {
            value += next == 'n' ? '\n' : next;
            ++i;
        }
        else if (i + 3 < raw.size() && isOctal(next) && isOctal(raw[i + 2]) && isOctal(raw[i + 3]))
        {
            value += static_cast<char>(((next - '0') << 6) | ((raw[i + 2] - '0') << 3) |
                                       (raw[i + 3] - '0'));
            i += 3;
        }
        else
            value += c;
    }
    return value;
}

// An entry's name and its value; false for comments, includes, blank lines and lines that are no
// entry.
bool parseEntry(const std::string& line, std::vector<Component>& name, std::string& value)
{
    name.clear();
    size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    bool loose = false;
    for (;;)
    {
        // A run of bindings is loose when any of them is.
        while (i < line.size() && (line[i] == '.' || line[i] == '*'))
            loose = loose || line[i++] == '*';
        const size_t start = i;
        if (i < line.size() && line[i] == '?')
            ++i;
        else
            while (i < line.size() && isNameChar(line[i]))
                ++i;
        if (i == start) break;
        name.push_back({loose, line.substr(start, i - start)});
        loose = false;
        if (i == line.size() || (line[i] != '.' && line[i] != '*')) break;
    }
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (name.empty() || i == line.size() || line[i] != ':') return false;
    ++i;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    value = unescape(line.substr(i));
    return true;
}

// How an entry's name matches a lookup, level by level from the first; the greater wins. A level
// counts 0 when a loose binding skips it, else by its component (a name over a class over "?")
// and then by its binding (tight over loose), as the resource manager ranks entries.
using Rank = std::vector<int>;

int componentRank(const Component& component, const Level& level)
{
    int kind = 0;
    if (component.text == level.name)
        kind = 3;
    else if (component.text == level.className)
        kind = 2;
    else if (component.text == "?")
        kind = 1;
    return kind ? kind * 2 + (component.loose ? 0 : 1) : 0;
}

// The best rank of name[part...] against levels[level...]; false when they do not match.
bool bestRank(const std::vector<Component>& name, size_t part, const Level* levels, size_t level,
              size_t levelCount, Rank& rank)
{
    if (part == name.size())
    {
        rank.clear();
        return level == levelCount;
    }
    if (level == levelCount) return false;
    bool found = false;
    Rank rest;
    if (const int here = componentRank(name[part], levels[level]))
    {
        if (bestRank(name, part + 1, levels, level + 1, levelCount, rest))
        {
            rank.assign(1, here);
            rank.insert(rank.end(), rest.begin(), rest.end());
            found = true;
        }
    }
    if (name[part].loose && bestRank(name, part, levels, level + 1, levelCount, rest))
    {
        Rank skipped(1, 0);
        skipped.insert(skipped.end(), rest.begin(), rest.end());
        if (!found || skipped > rank) rank = skipped;
        found = true;
    }
    return found;
}

// The value of the entry that ranks first for the lookup; the later of two equal entries, as
// the later line replaces the earlier one in the database.
bool lookUp(const char* resources, const Level* levels, size_t levelCount, std::string& value)
{
    bool found = false;
    Rank best;
    std::vector<Component> name;
    std::string entryValue;
    for (const std::string& line : logicalLines(resources))
    {
        Rank rank;
        if (!parseEntry(line, name, entryValue) ||
            !bestRank(name, 0, levels, 0, levelCount, rank) || (found && rank < best))
            continue;
        best = rank;
        value = entryValue;
        found = true;
    }
    return found;
}

// The number a text begins with as strtod reads it in the C locale (sign, digits, a point, an
// exponent), whatever locale the host set; false when it begins with none.
bool leadingNumber(const std::string& text, double& number)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double mantissa = 0.0;
    int exponent = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true)
        mantissa = mantissa * 10.0 + (text[i] - '0');
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true)
        {
            mantissa = mantissa * 10.0 + (text[i] - '0');
            --exponent;
        }
    if (!digits) return false;
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (text[j] == '+' || text[j] == '-') negativeExponent = text[j++] == '-';
        int written = 0;
        bool exponentDigits = false;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j, exponentDigits = true)
            if (written < 10000) written = written * 10 + (text[j] - '0');
        if (exponentDigits) exponent += negativeExponent ? -written : written;
    }
    // Dividing by an exact power of ten keeps "144.0" exactly 144.
    number =
        exponent < 0 ? mantissa / std::pow(10.0, -exponent) : mantissa * std::pow(10.0, exponent);
    if (negative) number = -number;
    return true;
}
} // namespace

double screenScaleOfResources(const char* resources)
{
    std::string value;
    double dotsPerInch = 0.0;
    if (!resources || !lookUp(resources, kXftDpi, kXftDpiLevels, value) ||
        !leadingNumber(value, dotsPerInch) || !std::isfinite(dotsPerInch) || dotsPerInch <= 0.0)
        return 1.0;
    return dotsPerInch / kBaseDotsPerInch;
}
