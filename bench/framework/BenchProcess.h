// Benchmark support without the platform layer: clocks, summary statistics, labelled figures and
// child processes (programs that include X or Qt headers can use it).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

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

// Starts the program as a fresh process with its standard output on `stdoutFd` (-1: /dev/null);
// -1 when it could not be started (the reason printed).
pid_t SpawnChild(const ChildOptions& options, int stdoutFd = -1);
// Waits at most `timeoutMs` for the process to end, then kills it. Its exit code, or -1 when it was
// killed or ended by a signal; `usage` (if given) receives its resource use.
int ReapChild(pid_t pid, int timeoutMs, rusage* usage = nullptr);
// utime + stime of a running process (all its threads), in seconds; -1 if it cannot be read.
double ProcessCpuSeconds(pid_t pid);
// A "Name: value kB" line of /proc/<pid>/status (VmHWM, VmRSS ...) in MiB; -1 if it is missing.
double ProcessStatusMiB(pid_t pid, const std::string& name);

// A program measured in several fresh runs: how to start it, and its samples per figure.
struct MeasuredProgram {
  struct Series {
    std::string unit;
    std::vector<double> values;
  };
  MeasuredProgram(std::string name_, ChildOptions options_)
      : name(std::move(name_)), options(std::move(options_)) {}
  std::string name;
  ChildOptions options;
  std::map<std::string, Series> series;
  int failures = 0;

  void Add(const std::string& figure, const std::string& unit, double value);
  double Median(const std::string& figure) const; // 0 without samples
  // Each series as "<prefix>.<name>.<figure>.median_<unit> = ...", and the failed runs.
  void Print(const std::string& prefix) const;
};
// "<name> = a / b" of two medians, with the goal beside it (none when empty).
void RatioFigure(const std::string& name, double value, double anchor, const std::string& goal);

// The start-up benchmark shared by the framework and the demo probes: per cache state (warm, after
// one unmeasured run; cold, with the shader cache disabled), `runs` fresh processes, each event's
// time since the spawn summarised as "<prefix>.<event>.<state>.*_ms". False if a run failed.
bool StartupBenchmark(const std::string& prefix, ChildOptions probe, int runs);

} // namespace bench
