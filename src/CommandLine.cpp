/*
 * Turns the argument list into an exit status or a go-ahead to start: a lone recognised option
 * goes to Answer, whose write result becomes the status, and other arguments fall through to the
 * usage text.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstring>
#include <string>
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

// Writes the answer to --help or --version. Like the usual command-line tools, a write that
// fails (a full disk, a closed stream) gives status 1 and the reason on err.
int Answer(std::ostream& out, std::ostream& err, std::string_view text) {
  // Cleared first, since a successful call need not reset errno and a stale reason could be
  // printed.
  errno = 0;
  // The flush brings out a buffered write's failure while the status can still report it.
  out << text << std::flush;
  if (out) return 0;
  const int error = errno;
  err << "widokan-demo: cannot write to standard output"
      << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n'
      << std::flush;
  return 1;
}

} // namespace

std::optional<int> HandleCommandLine(std::span<const char* const> arguments, std::ostream& out,
                                     std::ostream& err) {
  // The first entry is the program's name, so size 1 means no arguments.
  if (arguments.size() <= 1) return std::nullopt;
  if (arguments.size() == 2) {
    // A string_view must not be built from a null pointer.
    const std::string_view argument = arguments[1] ? arguments[1] : "";
    if (argument == "--help") return Answer(out, err, kUsage);
    if (argument == "--version")
      return Answer(out, err, std::string("widokan-demo ") + WIDOKAN_VERSION + "\n");
  }
  err << kUsage;
  return 2;
}
