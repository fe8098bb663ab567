#pragma once

#include <optional>
#include <string>

#include "controls/cpu/CpuPaneFrame.h"
#include "debug-kernel/Kernel.h"

namespace drossel {

class TDebugger;
class TProcess;
class TThread;

/// The engine's debugger that a pane is bound to, or none.
TDebugger* BoundEngine(const TBaseCPUViewFrame& pane);
/// Lets the pane's dialogs offer what the user typed into them before.
void UseTypingHistory(TBaseCPUViewFrame& pane);
/// The instruction at an address as the current thread's disassembler decodes it; nothing when it cannot.
std::optional<vorn::TInstruction> DecodeInstruction(TDebugger& debugger, TCpuAddress address);
/// The `size` bytes at an address as a value, least significant first; nothing unless all could be read.
std::optional<uint64_t> ReadValue(TDebugger& debugger, TCpuAddress address, size_t size = sizeof(TCpuAddress));

}  // namespace drossel
