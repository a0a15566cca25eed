#include "number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool readWholeNumber(const std::string& text, long long lowest, long long highest, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    // The number must end where the text ends, not at a zero byte inside it.
    return !text.empty() && end == text.c_str() + text.size() && errno != ERANGE &&
           value >= lowest && value <= highest;
}

bool readRealNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // As above: a zero byte inside the text does not end it.
    return !text.empty() && end == text.c_str() + text.size() && errno != ERANGE &&
           std::isfinite(value);
}
