#pragma once

namespace zuvo::app {

/// The start-up measurement, off unless ZUVO_FIRST_FRAME_PROBE is set in the environment.
bool firstFrameProbeRequested();

/// Called right after the first frame of any window: writes one line to standard error and
/// ends the program. When that window was the wallet's root (start-up succeeded) the line is
///     first-frame monotonic_ns=<CLOCK_MONOTONIC now> rss_kb=<VmRSS now>
/// and the exit code 0; else "first-frame: start-up failed" and 1. bench/startup/run reads it.
void reportFirstFrame(bool rootShown);

} // namespace zuvo::app
