#include "ProcessSetup.h"

#include "WindowSystem.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

std::string SystemErrorText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}
