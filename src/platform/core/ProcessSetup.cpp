#include "platform/core/ProcessSetup.h"

#include "platform/Forms.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace widokan {

namespace {

// The demo starts and draws everything with a limit of 8 descriptors (the toolkit's plugins, the
// X connection, the GL driver, its event descriptors, one font or texture file at a time); twice
// that leaves room for a derived program's own files.
constexpr rlim_t kDescriptorsNeeded = 16;

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower ones are open, so this lands on fd itself.
    const int opened = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

bool ArenaCountChosenByUser() {
  if (std::getenv("MALLOC_ARENA_MAX")) return true;
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return tunables && std::strstr(tunables, "arena_max");
}

std::string MiB(rlim_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; }

// The message the crash handler writes; made before any crash, as a handler may not allocate.
std::array<char, 256>& CrashLine() {
  static std::array<char, 256> line{};
  return line;
}

void OnCrashUnderMemoryLimit(int /*signal*/) {
  const std::array<char, 256>& line = CrashLine();
  const ssize_t written = write(STDERR_FILENO, line.data(), strnlen(line.data(), line.size()));
  static_cast<void>(written);
  _exit(1);
}

// What the toolkit's plugins, the GL driver, the fonts and the textures map beyond what the
// process holds before the toolkit starts (the demo peaks near 600 MiB on one processor).
constexpr std::uint64_t kGraphicsReserve = std::uint64_t{512} << 20;
// Threads besides the driver's rasterisers: the toolkit's, the font loading and meshing threads
// and the driver's own queues.
constexpr int kOtherThreads = 8;

// Threads the software rasteriser starts for each processor: a rasteriser and a compute worker.
constexpr int kDriverThreadsPerProcessor = 2;

// Processors this process may run on: how many rasteriser threads llvmpipe starts.
int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// Threads that can be started at once now, up to `wanted`: the process limit and the memory
// for their stacks both count.
int StartableThreads(int wanted) {
  std::atomic<bool> release{false};
  std::vector<pthread_t> started;
  started.reserve(static_cast<std::size_t>(wanted));
  const auto wait = [](void* flag) -> void* {
    auto* done = static_cast<std::atomic<bool>*>(flag);
    while (!done->load())
      done->wait(false);
    return nullptr;
  };
  for (int i = 0; i < wanted; ++i) {
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, wait, &release) != 0) break;
    started.push_back(thread);
  }
  release = true;
  release.notify_all();
  for (pthread_t thread : started)
    pthread_join(thread, nullptr);
  return static_cast<int>(started.size());
}

// Stacks of the size new threads get that fit under an address-space limit beside the graphics.
int StacksUnderAddressLimit(int wanted) {
  rlimit address{}, stack{};
  if (getrlimit(RLIMIT_AS, &address) != 0 || address.rlim_cur == RLIM_INFINITY) return wanted;
  std::uint64_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  std::uint64_t stackBytes = std::uint64_t{8} << 20; // glibc's default without a stack limit
  if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY)
    stackBytes = std::max<std::uint64_t>(stack.rlim_cur, 1 << 16);
  if (address.rlim_cur <= used + kGraphicsReserve) return 0;
  return static_cast<int>(
      std::min<std::uint64_t>((address.rlim_cur - used - kGraphicsReserve) / stackBytes, wanted));
}

} // namespace

void PrepareProcess() {
  KeepStandardDescriptorsOpen();
  std::signal(SIGPIPE, SIG_IGN);
  // Under a file-size limit (ulimit -f) the GL driver's shader cache write fails instead.
  std::signal(SIGXFSZ, SIG_IGN);
#ifdef __GLIBC__
  if (!ArenaCountChosenByUser()) mallopt(M_ARENA_MAX, MaxMallocArenas);
#endif
}

void EnsureEnoughDescriptors() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kDescriptorsNeeded) return;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kDescriptorsNeeded) {
    limit.rlim_cur = kDescriptorsNeeded;
    if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return;
  }
  ReportEnvironmentFailure("too few file descriptors: the limit is " +
                           std::to_string(limit.rlim_cur) + ", at least " +
                           std::to_string(kDescriptorsNeeded) + " are needed (ulimit -n)");
  std::fflush(nullptr);
  std::_Exit(1);
}

void ReportCrashesUnderMemoryLimits() {
  std::string limits;
  for (const auto& [resource, name] : {std::pair{RLIMIT_AS, "an address-space limit of "},
                                       std::pair{RLIMIT_DATA, "a data-size limit of "}}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
    limits += (limits.empty() ? "" : " and ") + std::string(name) + MiB(limit.rlim_cur);
  }
  if (limits.empty()) return;
  std::snprintf(CrashLine().data(), CrashLine().size(), "%s: out of memory under %s\n",
                program_invocation_short_name, limits.c_str());
  struct sigaction action {};
  action.sa_handler = OnCrashUnderMemoryLimit;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
  sigaction(SIGABRT, &action, nullptr); // the driver's compiler aborts when it gets no memory
}

namespace {

// Whether a process or address-space limit is tight enough that threads may be refused: only then
// are they counted, which starts and joins as many threads as the driver and the program need.
bool ThreadsMayBeRefused() {
  constexpr rlim_t kRoomyProcessLimit = 65536; // well above any desktop's processes and threads
  rlimit processes{}, address{};
  const bool fewProcesses = getrlimit(RLIMIT_NPROC, &processes) == 0 &&
                            processes.rlim_cur != RLIM_INFINITY &&
                            processes.rlim_cur < kRoomyProcessLimit;
  const bool addressLimited =
      getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY;
  return fewProcesses || addressLimited;
}

} // namespace

void FitGraphicsThreadsToLimits() {
  if (std::getenv("LP_NUM_THREADS")) return; // the user's choice
  if (!ThreadsMayBeRefused()) return;
  const int rasterisers = UsableProcessors();
  const int wanted = kDriverThreadsPerProcessor * rasterisers + kOtherThreads;
  const int startable = std::min(StartableThreads(wanted), StacksUnderAddressLimit(wanted));
  if (startable >= wanted) return;
  const int fitting =
      std::clamp((startable - kOtherThreads) / kDriverThreadsPerProcessor, 0, rasterisers);
  setenv("LP_NUM_THREADS", std::to_string(fitting).c_str(), 0);
}

void ReportEnvironmentFailure(const std::string& reason) { ReportDiagnostic(reason); }

void LeaveAtOnce(const std::string& reason) {
  // The toolkit's threads may all find the connection broken; the first one reports it.
  static std::atomic_flag leaving = ATOMIC_FLAG_INIT;
  if (leaving.test_and_set()) {
    for (;;)
      pause(); // until the reporting thread ends the process
  }
  ReportEnvironmentFailure(reason);
  std::fflush(nullptr);
  std::_Exit(1);
}

std::string SystemErrorText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

} // namespace widokan
