#pragma once

#include <optional>

namespace vorn {

/// Whether the processor's debug registers report writes here: some machines accept hardware watchpoints and never
/// fire them. A program of a few instructions runs under gdb once, on a thread of its own, and the answer is kept.
/// Answers at once: nothing while that probe has not answered yet, which the first ask starts.
std::optional<bool> HardwareWatchpointsFire();
/// Starts the probe before anyone asks, so that the answer is there by the time a data breakpoint is set.
void StartHardwareProbe();

}  // namespace vorn
