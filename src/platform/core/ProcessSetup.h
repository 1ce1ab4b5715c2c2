// What the process needs in place before any library runs, and the limits it checks before the
// toolkit starts, and how it ends when the environment fails. Private to the platform layer.
#pragma once

#include <string>

namespace widokan {

// Runs once, before main (from the application object's construction): descriptors 0 to 2 are
// kept open, on /dev/null where the caller closed them, opened against their direction so that
// the program's own reads and writes on them still fail as on a closed stream, and no descriptor
// the program opens later can land there (an X connection on descriptor 2 would receive every
// line meant for standard error). A write to a closed pipe or socket fails with EPIPE, and one
// past a file-size limit with EFBIG, instead of ending the process. glibc's malloc arenas are
// bounded, so that the address space does not grow with the number of threads, which the GL driver
// makes one a core.
void PrepareProcess();

// Malloc arenas at most; MALLOC_ARENA_MAX or the glibc tunable, when set, takes precedence.
constexpr int MaxMallocArenas = 4;

// Before the toolkit starts: ends the program with one line and status 1 when the descriptor
// limit leaves too few for the toolkit, the fonts and the X connection (the toolkit would abort
// with a core, or report the wrong reason). A soft limit below the need is raised first, as far
// as the hard limit allows.
void EnsureEnoughDescriptors();

// Before the toolkit and the GL driver start: the software rasteriser starts a thread for each
// processor and, when some of them cannot start, waits for ever on the first frame for the ones
// that never ran. Where a process limit or an address-space limit leaves room for fewer threads,
// it is given that many (LP_NUM_THREADS, none at all on the tightest limits; a value the user set
// is left alone).
void FitGraphicsThreadsToLimits();

// Under an address-space or data-size limit the GL driver dereferences the allocations it could
// not make, and its shader compiler aborts: from then on a segmentation fault, bus error or abort
// ends the program with one line and status 1 instead of the signal. Without such a limit the
// signals keep their default action.
void ReportCrashesUnderMemoryLimits();

// Writes "<program>: <reason>" to standard error (through ReportDiagnostic).
void ReportEnvironmentFailure(const std::string& reason);

// Reports the reason, flushes the streams and ends the process with status 1 at once, without
// running destructors. Only the first thread to call it reports; any other waits for the end.
[[noreturn]] void LeaveAtOnce(const std::string& reason);

// The system's text for an error number, starting in lower case to follow a colon.
std::string SystemErrorText(int error);

} // namespace widokan
