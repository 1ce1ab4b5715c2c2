// Benchmark support: clocks, summary statistics, labelled figures, showing a form on the display
// and running a probe program as a fresh process.
#pragma once

#include "platform/Forms.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// CLOCK_MONOTONIC in nanoseconds: comparable between processes on one machine.
std::int64_t MonotonicNs();
// CPU time of the whole process (all threads) in nanoseconds.
std::int64_t ProcessCpuNs();

struct Summary {
  double median = 0, p10 = 0, p90 = 0, min = 0, max = 0, mean = 0;
  std::size_t count = 0;
};
Summary Summarise(std::vector<double> samples);

// One figure as "name = value unit".
void Figure(const std::string& name, double value, const std::string& unit = "");
void Note(const std::string& name, const std::string& text);
// One line: "name.median_<unit> = m  (p10 .., p90 .., min .., max .., n ..)".
void Figures(const std::string& name, const Summary& summary, const std::string& unit);

// Sets the client size, shows the form and waits (at most 10 s) until its window is exposed.
bool ShowAndWait(TForm& form, int clientWidth, int clientHeight);
// Runs the event loop for the given time.
void PumpEvents(int milliseconds);

// A probe prints "probe <event> <MonotonicNs>" lines; ReportEvent writes one and flushes.
void ReportEvent(const char* event);

struct ChildRun {
  std::int64_t spawnNs = 0;                     // just before the process was created
  std::map<std::string, std::int64_t> eventsNs; // first time each event was reported
  int exitStatus = -1;                          // exit code, or -1 when killed or not started
  bool timedOut = false;
};
struct ChildOptions {
  std::string program;
  std::vector<std::string> args;
  std::string workingDirectory; // empty: the current one
  std::vector<std::pair<std::string, std::optional<std::string>>> environment; // nullopt unsets
  int timeoutMs = 30000;
};
// Starts the program, collects its probe lines until it exits (or is killed at the timeout).
ChildRun RunProbe(const ChildOptions& options);

// The start-up benchmark shared by the framework and the demo probes: per cache state (warm, after
// one unmeasured run; cold, with the shader cache disabled), `runs` fresh processes, each event's
// time since the spawn summarised as "<prefix>.<event>.<state>.*_ms". False if a run failed.
bool StartupBenchmark(const std::string& prefix, ChildOptions probe, int runs);

} // namespace bench
