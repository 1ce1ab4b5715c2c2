// Process start to the demo's window shown and to its first presented frame, fresh processes run
// from the folder that holds the textures.
#include "BenchSupport.h"

#include <cstdio>
#include <filesystem>

int main() {
  const std::filesystem::path assets = WIDOKAN_ASSETS_DIR;
  for (const char* name : {"tekstura1.bmp", "tekstura2.bmp", "tekstura3.bmp"}) {
    if (!std::filesystem::exists(assets / name))
      std::printf("note: %s is missing: the demo starts with a message box for it\n", name);
  }
  std::printf("Start-up of the demo's main form; each run a fresh process, times from spawn.\n");
  bench::ChildOptions probe;
  probe.program = WIDOKAN_DEMO_PROBE;
  probe.workingDirectory = assets.string();
  return bench::StartupBenchmark("demo.startup", probe, 10) ? 0 : 1;
}
