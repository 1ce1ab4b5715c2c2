// Fresh runs of a GUI program watched from outside (FirstFrameWatch): to its first frame, and
// spinning for a while. Shared by the benchmarks that compare the demo binary with an anchor.
#pragma once

#include "BenchProcess.h"
#include "FirstFrameWatch.h"

namespace bench {

// One fresh process to its first frame, then asked to close after `lingerMs` (so that a shader
// cache written behind the frame is complete for the next warm run). False if it failed (the
// reason printed, a failure counted in `into`). Into `into` when given: window_mapped,
// first_damage, first_frame (ms since the spawn) and peak_rss_at_first_frame (MiB).
bool RunToFirstFrame(FirstFrameWatch& watch, const ChildOptions& options, MeasuredProgram* into,
                     int lingerMs, int stdoutFd = -1, FirstFrame* seen = nullptr);

// One fresh process, after its first frame and `warmUpMs` of running, watched for `windowMs`:
// cpu_share (percent of one core, all threads), frames_per_second (damage reports), vm_hwm and,
// after WM_DELETE_WINDOW, max_rss_at_exit (MiB) into `subject`. The exit code must be 0.
void RunSpinning(FirstFrameWatch& watch, MeasuredProgram& subject, int warmUpMs, int windowMs);

} // namespace bench
