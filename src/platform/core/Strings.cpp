/*
 * Takes a file name's extension and formats numbers, with the decimal separator the back-end
 * reports.
 */
#include "platform/Strings.h"

#include "platform/core/Backend.h"

#include <cmath>
#include <cstdio>

std::string ExtractFileExt(const std::string& fileName) {
  const auto dot = fileName.find_last_of('.');
  if (dot == std::string::npos) return {};
  // A dot in a directory name does not count: "a.b/c" has no extension.
  if (fileName.find_first_of("/\\:", dot) != std::string::npos) return {};
  return fileName.substr(dot);
}

std::string FloatToStr(long double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  char buffer[64];
  // Fifteen significant digits hide binary rounding: 0.1 gives 0.1.
  std::snprintf(buffer, sizeof buffer, "%.15LG", value);
  std::string text(buffer);
  const std::string separator = widokan::backend::DecimalSeparator();
  if (separator != ".") {
    if (const auto at = text.find('.'); at != std::string::npos) text.replace(at, 1, separator);
  }
  return text;
}
