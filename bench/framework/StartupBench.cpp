// Process start to the framework window shown and to its first presented frame, fresh processes.
#include "BenchSupport.h"

#include <cstdio>

int main() {
  std::printf("Start-up of an empty TWidokan scene; each run a fresh process, times from spawn.\n");
  bench::ChildOptions probe;
  probe.program = WIDOKAN_STARTUP_PROBE;
  return bench::StartupBenchmark("framework.startup", probe, 10) ? 0 : 1;
}
