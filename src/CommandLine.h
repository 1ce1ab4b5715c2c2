// The demo's command line: --help and --version answer and end the program before any window
// system is touched; anything else but no argument at all is a usage error.
#pragma once

#include <optional>
#include <ostream>
#include <span>

// Returns the exit status when the program should end at once (0 after --help or --version, 1
// when their answer could not be written, 2 with the usage on err for any other argument), or
// nothing when it should start as usual.
std::optional<int> HandleCommandLine(std::span<const char* const> arguments, std::ostream& out,
                                     std::ostream& err);
