#include "CommandLine.h"

#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "Usage: widokan-demo [--help | --version]\n"
    "Shows text in bitmap and extruded 3D fonts turning under two OpenGL lights.\n"
    "Drag with the left button to turn the scene, with the right one to pan; the wheel zooms;\n"
    "F1 lists the keys, Escape quits. The texture files are read from the working directory,\n"
    "or else from the program's data folder (../share/widokan beside its bin folder).\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

} // namespace

std::optional<int> HandleCommandLine(std::span<const char* const> arguments, std::ostream& out,
                                     std::ostream& err) {
  if (arguments.size() <= 1) return std::nullopt;
  if (arguments.size() == 2) {
    const std::string_view argument = arguments[1] ? arguments[1] : "";
    if (argument == "--help") {
      out << kUsage;
      return 0;
    }
    if (argument == "--version") {
      out << "widokan-demo " << WIDOKAN_VERSION << '\n';
      return 0;
    }
  }
  err << kUsage;
  return 2;
}
