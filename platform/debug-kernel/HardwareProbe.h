#pragma once

#include <optional>

namespace vorn {

/// Whether the processor's debug registers report writes here: some machines accept hardware watchpoints and never
/// fire them. A program of a few instructions runs under gdb once, on a thread of its own, and the answer is kept.
/// Answers at once: nothing while that probe has not answered yet, which the first ask starts. Nothing runs for it
/// before a data breakpoint is asked for.
std::optional<bool> HardwareWatchpointsFire();

}  // namespace vorn
