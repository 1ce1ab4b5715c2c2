// The demo program.
#include "CommandLine.h"
#include "ProgramEntry.h"
#include "Unit1.h"

#include <cstddef>
#include <iostream>

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  if (const auto status = HandleCommandLine(arguments, std::cout, std::cerr)) return *status;
  Application->SetTitle("Widokan"); // the title of its message boxes
  return RunProgram(Form1);
}
