// The real demo binary, run from the folder that holds the textures: its window found from
// outside, its CPU share over 10 s of running, its peak memory, and its exit on Escape.
#include "BenchSupport.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kWarmUpMs = 1000, kWindowMs = 10000;

struct PipeCloser {
  void operator()(FILE* f) const { pclose(f); }
};

// The first line a shell command prints.
std::string FirstLine(const std::string& command) {
  std::unique_ptr<FILE, PipeCloser> pipe(popen((command + " 2>/dev/null").c_str(), "r"));
  if (!pipe) return {};
  std::array<char, 256> line{};
  if (!std::fgets(line.data(), line.size(), pipe.get())) return {};
  std::string text(line.data());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

// utime + stime of a process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2)); // from field 3, the state, on
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A "Name: value kB" line of /proc/<pid>/status, in MiB.
double StatusMiB(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024.0;
  }
  return -1;
}

pid_t Spawn(const std::string& program, const std::string& directory) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Waits for the process to end, killing it after the timeout; -1 unless it exited by itself.
int Reap(pid_t pid, int timeoutMs, rusage& usage) {
  int status = 0;
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (wait4(pid, &status, WNOHANG, &usage) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  wait4(pid, &status, 0, &usage);
  return -1;
}

std::string FindWindow(pid_t pid, int timeoutMs) {
  const std::string search =
      "xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '^Widokan, OpenGL'";
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    std::string window = FirstLine(search);
    if (!window.empty()) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

} // namespace

int main() {
  std::printf("The real demo binary (%s), run from %s.\n", WIDOKAN_DEMO_BINARY, WIDOKAN_ASSETS_DIR);
  const std::int64_t spawnNs = bench::MonotonicNs();
  const pid_t pid = Spawn(WIDOKAN_DEMO_BINARY, WIDOKAN_ASSETS_DIR);
  if (pid < 0) {
    std::printf("cannot start the demo: %s\n", std::strerror(errno));
    return 1;
  }
  rusage usage{};
  const std::string window = FindWindow(pid, 20000);
  if (window.empty()) {
    std::printf("the demo's window did not appear\n");
    Reap(pid, 0, usage);
    return 1;
  }
  bench::Figure("demo.real.window_mapped_polled_ms",
                static_cast<double>(bench::MonotonicNs() - spawnNs) / 1e6);

  std::this_thread::sleep_for(std::chrono::milliseconds(kWarmUpMs));
  const double cpuStart = CpuSeconds(pid);
  const std::int64_t wallStart = bench::MonotonicNs();
  std::this_thread::sleep_for(std::chrono::milliseconds(kWindowMs));
  const double cpuEnd = CpuSeconds(pid);
  const double wall = static_cast<double>(bench::MonotonicNs() - wallStart) / 1e9;
  bench::Figure("demo.real.window_s", wall, "s");
  bench::Figure("demo.real.cpu_share_pct", 100.0 * (cpuEnd - cpuStart) / wall);
  bench::Note("demo.real.cpu_share_basis", "percent of one core; " +
                                               std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) +
                                               " cores online");
  bench::Figure("demo.real.vm_hwm_mib", StatusMiB(pid, "VmHWM"));
  bench::Figure("demo.real.vm_rss_mib", StatusMiB(pid, "VmRSS"));

  FirstLine("xdotool windowactivate --sync " + window);
  FirstLine("xdotool key --window " + window + " Escape");
  const int exitCode = Reap(pid, 10000, usage);
  bench::Figure("demo.real.max_rss_at_exit_mib", static_cast<double>(usage.ru_maxrss) / 1024.0);
  bench::Note("demo.real.exit_code_after_escape",
              exitCode < 0 ? "none (killed)" : std::to_string(exitCode));
  return exitCode == 0 ? 0 : 1;
}
