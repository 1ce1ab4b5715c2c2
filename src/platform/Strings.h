// Text helpers of the form library.
#pragma once

#include "Api.h"

#include <string>

#pragma GCC visibility push(default)

// The extension of a file name: from its last dot on, provided no path separator follows.
std::string ExtractFileExt(const std::string& fileName);
// A number in the general format with 15 significant digits and the locale's decimal separator.
std::string FloatToStr(long double value);

#pragma GCC visibility pop
