/*
 * Runs child processes, reads their timings and memory, and prints the results as text lines.
 * RunProbe joins the process helpers: it makes a pipe, starts the child with SpawnChild, collects
 * events with ReadUntilEof and ends with ReapChild. Parent and child both stamp times with the
 * monotonic clock, which is what allows an event's time to be subtracted from the spawn time.
 * StartupBenchmark repeats such runs for each cache state and passes the samples through Summarise
 * to Figures.
 */
#include "BenchSupport.h"

#include "platform/core/Testing.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The benchmark reaches the platform's internals.
using namespace widokan;

namespace bench {

namespace {

std::int64_t ClockNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Interpolates linearly between the two nearest samples. For {10, 20, 30, 40} and q = 0.9 the
// position is 2.7, so the result is 30 + 10 * 0.7 = 37. The input must be sorted and not empty,
// since size() - 1 would wrap around; Summarise returns early for that reason.
double Quantile(const std::vector<double>& sorted, double q) {
  const double position = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(position));
  // At q = 1 the position is the last index, and the clamp keeps the upper neighbour inside the
  // vector.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double fraction = position - static_cast<double>(below);
  return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

// A file descriptor closed when it goes out of scope.
class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    // Marks the descriptor as released, so the destructor does not close the number again after an
    // early Reset, when it may already belong to another file.
    fd_ = -1;
  }

private:
  int fd_;
};

// posix_spawn's file actions, destroyed with the object.
class FileActions {
public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* Get() { return &actions_; }

private:
  posix_spawn_file_actions_t actions_{};
};

std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry)
    env.emplace_back(*entry);
  for (const auto& [name, value] : options.environment) {
    // The "=" keeps the prefix test exact: "PATH=" does not match an entry for PATHEXT. Old
    // entries are erased first, so a set value replaces the inherited one and nullopt simply
    // leaves the name out.
    const std::string key = name + "=";
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(key); });
    if (value) env.push_back(key + *value);
  }
  return env;
}

// Builds the null-terminated array that posix_spawn expects. The pointers lead into the given
// strings, which must stay alive and unchanged while the array is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// "probe <event> <ns>" lines into the run's events; anything else is passed through.
void ParseLine(const std::string& line, ChildRun& run) {
  std::istringstream in(line);
  std::string tag, event;
  std::int64_t ns = 0;
  if (in >> tag >> event >> ns && tag == "probe") {
    // try_emplace keeps the time already stored, so a repeated event does not move its first
    // report.
    run.eventsNs.try_emplace(event, ns);
  } else if (!line.empty()) {
    std::printf("  [child] %s\n", line.c_str());
  }
}

// Reads the child's stdout until end of file or the deadline.
bool ReadUntilEof(int fd, std::int64_t deadlineNs, ChildRun& run) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    // Whole milliseconds, rounded down: with less than one left the result is 0 and counts as the
    // deadline.
    const std::int64_t left = (deadlineNs - MonotonicNs()) / 1'000'000;
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 1000)));
    if (ready < 0 && errno != EINTR) return false;
    // Neither a quiet second nor an interrupting signal ends the reading; both lead back to the
    // deadline check.
    if (ready <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    // One read may bring several lines or only part of one. After "probe a 5\npro" the first line
    // is parsed and "pro" waits in pending for the rest.
    for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      ParseLine(pending.substr(0, eol), run);
      pending.erase(0, eol + 1);
    }
  }
  // The last line may have come without a newline.
  ParseLine(pending, run);
  return true;
}

} // namespace

std::int64_t MonotonicNs() { return ClockNs(CLOCK_MONOTONIC); }
std::int64_t ProcessCpuNs() { return ClockNs(CLOCK_PROCESS_CPUTIME_ID); }

// Takes the samples by value because it sorts them. With no samples all figures stay 0, and only
// count tells this from real zeros.
Summary Summarise(std::vector<double> samples) {
  Summary s;
  s.count = samples.size();
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  s.median = Quantile(samples, 0.5);
  s.p10 = Quantile(samples, 0.1);
  s.p90 = Quantile(samples, 0.9);
  s.min = samples.front();
  s.max = samples.back();
  s.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(s.count);
  return s;
}

void Figure(const std::string& name, double value, const std::string& unit) {
  // Fewer decimals for larger values: 123.456 prints as 123.5, 12.3456 as 12.346 and 0.01234 as
  // 0.0123.
  const int decimals = std::fabs(value) >= 100 ? 1 : std::fabs(value) >= 1 ? 3 : 4;
  std::printf("%s = %.*f%s%s\n", name.c_str(), decimals, value, unit.empty() ? "" : " ",
              unit.c_str());
  std::fflush(stdout);
}

void Note(const std::string& name, const std::string& text) {
  std::printf("%s = %s\n", name.c_str(), text.c_str());
  std::fflush(stdout);
}

void Figures(const std::string& name, const Summary& summary, const std::string& unit) {
  std::printf("%s.median_%s = %.3f  (p10 %.3f, p90 %.3f, min %.3f, max %.3f, n %zu)\n",
              name.c_str(), unit.c_str(), summary.median, summary.p10, summary.p90, summary.min,
              summary.max, summary.count);
  std::fflush(stdout);
}

void PumpEvents(int milliseconds) { Application->ProcessMessagesFor(milliseconds); }

bool ShowAndWait(TForm& form, int clientWidth, int clientHeight) {
  // A width of zero or less leaves the form at the size it already has.
  if (clientWidth > 0) form.SetClientSize(clientWidth, clientHeight);
  form.Show();
  if (!WaitUntilExposed(form)) return false;
  PumpEvents(100); // the window manager's framing and the first paints
  return true;
}

void ReportEvent(const char* event) {
  std::printf("probe %s %lld\n", event, static_cast<long long>(MonotonicNs()));
  // Output to a pipe is buffered in blocks, so without the flush an event could be lost if the
  // process were killed later.
  std::fflush(stdout);
}

// The file actions run in the child before the program is executed, so a relative program path is
// resolved from the working directory given in the options. PATH is not searched.
pid_t SpawnChild(const ChildOptions& options, int stdoutFd) {
  FileActions actions;
  if (stdoutFd >= 0)
    posix_spawn_file_actions_adddup2(actions.Get(), stdoutFd, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (!options.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(actions.Get(), options.workingDirectory.c_str());

  std::vector<std::string> argv{options.program};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> argvPointers = Pointers(argv), envPointers = Pointers(env);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, which is why strerror gets the result and not
  // errno.
  const int error = posix_spawn(&pid, options.program.c_str(), actions.Get(), nullptr,
                                argvPointers.data(), envPointers.data());
  if (error != 0) {
    std::printf("  cannot start %s: %s\n", options.program.c_str(), std::strerror(error));
    return -1;
  }
  return pid;
}

int ReapChild(pid_t pid, int timeoutMs, rusage* usage) {
  rusage ignored{};
  rusage* into = usage ? usage : &ignored;
  int status = 0;
  const std::int64_t deadline = MonotonicNs() + timeoutMs * 1'000'000LL;
  for (;;) {
    // Checked before the deadline, so even a zero timeout reports the real exit code of a process
    // that has already ended.
    const pid_t done = wait4(pid, &status, WNOHANG, into);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) return -1;
    if (MonotonicNs() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  // After the kill a blocking wait is still needed: it removes the zombie and fills in the
  // resource use.
  while (wait4(pid, &status, 0, into) < 0 && errno == EINTR) {
  }
  return -1;
}

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')'); // the command name may hold spaces
  if (close == std::string::npos) return -1;
  // Skips the parenthesis and the space after it. From "42 (a b) S 1 ..." the stream starts at
  // "S", which the loop counts as field 3; utime and stime are then fields 14 and 15.
  std::istringstream fields(stat.substr(close + 2)); // from field 3, the state, on
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
  }
  // Both times are in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessStatusMiB(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // The name must stand at the start of the line and be followed by the colon, so a longer name
    // does not match. stod skips the blanks and stops before "kB": 20480 kB gives 20.
    if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024.0;
  }
  return -1;
}

ChildRun RunProbe(const ChildOptions& options) {
  ChildRun run;
  int fds[2];
  // O_CLOEXEC keeps the two pipe descriptors themselves out of the started program; the copy that
  // dup2 places on its standard output does not carry the flag and stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  Fd readEnd(fds[0]), writeEnd(fds[1]);
  run.spawnNs = MonotonicNs();
  const pid_t pid = SpawnChild(options, writeEnd.Get());
  if (pid < 0) return run;
  // The parent must drop its own write end, or the read end would not reach end of file when the
  // child exits.
  writeEnd.Reset();
  const bool finished =
      ReadUntilEof(readEnd.Get(), run.spawnNs + options.timeoutMs * 1'000'000LL, run);
  run.timedOut = !finished;
  // End of file means only that the output was closed, so the child gets up to 10 s to exit. After
  // a timeout it is killed unless it has already ended.
  run.exitStatus = ReapChild(pid, finished ? 10000 : 0);
  return run;
}

void MeasuredProgram::Add(const std::string& figure, const std::string& unit, double value) {
  Series& s = series[figure];
  s.unit = unit;
  s.values.push_back(value);
}

double MeasuredProgram::Median(const std::string& figure) const {
  const auto s = series.find(figure);
  return s == series.end() ? 0 : Summarise(s->second.values).median;
}

void MeasuredProgram::Print(const std::string& prefix) const {
  const std::string base = prefix + "." + name + ".";
  for (const auto& [figure, s] : series)
    Figures(base + figure, Summarise(s.values), s.unit);
  if (failures) Note(prefix + "." + name + ".failed_runs", std::to_string(failures));
}

void RatioFigure(const std::string& name, double value, double anchor, const std::string& goal) {
  // An anchor of 0, which is what Median gives without samples, prints no ratio; the goal is still
  // noted.
  if (anchor > 0) Figure(name, value / anchor);
  if (!goal.empty()) Note(name + "_goal", goal);
}

bool StartupBenchmark(const std::string& prefix, ChildOptions probe, int runs) {
  struct State {
    const char* name;
    std::optional<std::string> cacheDisabled;
    int unmeasured;
  };
  const State states[] = {{"warm", std::nullopt, 1}, {"cold", "true", 0}};
  bool allFine = true;
  for (const State& state : states) {
    // Replaces the whole environment list of the probe. For the warm state nullopt removes the
    // variable even if this process inherited it, so the setting cannot leak into those runs.
    probe.environment = {{"MESA_SHADER_CACHE_DISABLE", state.cacheDisabled}};
    for (int i = 0; i < state.unmeasured; ++i)
      RunProbe(probe);
    std::map<std::string, std::vector<double>> samples;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
      const ChildRun run = RunProbe(probe);
      // A failed run adds no samples at all, even for events it did report, so partial runs do not
      // shift the medians.
      if (run.timedOut || run.exitStatus != 0 || !run.eventsNs.contains("first_frame")) {
        std::printf("  run %d failed: %s, exit status %d, %zu events\n", i + 1,
                    run.timedOut ? "timed out" : "ended", run.exitStatus, run.eventsNs.size());
        ++failures;
        continue;
      }
      // Samples are kept per event, so an event missing from some runs is summarised over fewer
      // values, as its n shows.
      for (const auto& [event, ns] : run.eventsNs)
        samples[event].push_back(static_cast<double>(ns - run.spawnNs) / 1e6);
    }
    // In the order the events happen.
    std::vector<std::pair<std::string, Summary>> summaries;
    summaries.reserve(samples.size());
    for (const auto& [event, values] : samples)
      summaries.emplace_back(event, Summarise(values));
    std::sort(summaries.begin(), summaries.end(),
              [](const auto& a, const auto& b) { return a.second.median < b.second.median; });
    for (const auto& [event, summary] : summaries) {
      std::string figure = prefix + ".";
      figure.append(event).append(".").append(state.name);
      Figures(figure, summary, "ms");
    }
    if (failures) Note(prefix + "." + state.name + ".failed_runs", std::to_string(failures));
    // A failure does not stop the loop: the remaining runs and the other state are still measured
    // and printed.
    allFine = allFine && failures == 0;
  }
  return allFine;
}

} // namespace bench
