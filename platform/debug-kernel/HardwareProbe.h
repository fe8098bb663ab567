#pragma once

namespace vorn {

/// Whether the processor's debug registers report writes here: some machines accept hardware watchpoints and never
/// fire them. Runs a program of a few instructions under gdb once, on first use, and remembers the answer.
bool HardwareWatchpointsFire();

}  // namespace vorn
