#pragma once

class QWidget;

namespace zuvo::app {

/// The start-up measurement, off unless ZUVO_FIRST_FRAME_PROBE is set in the environment: once
/// `window` has painted and flushed its first frame, one line goes to standard error,
///     first-frame monotonic_ns=<CLOCK_MONOTONIC then> rss_kb=<VmRSS then>
/// and the program ends. bench/startup/run starts the program and reads that line.
bool firstFrameProbeRequested();
void probeFirstFrame(QWidget& window);

} // namespace zuvo::app
