#pragma once

#include <functional>
#include <optional>
#include <string>

#include "controls/cpu/CpuPaneFrame.h"
#include "debug-interface/Kernel.h"

namespace drossel {

class TDebugger;
class TProcess;
class TThread;

/// The engine's debugger that a pane is bound to, or none.
TDebugger* BoundEngine(const TBaseCPUViewFrame& pane);
/// Lets the pane's dialogs offer what the user typed into them before.
void UseTypingHistory(TBaseCPUViewFrame& pane);
/// The longest instruction, in bytes.
inline constexpr size_t LongestInstruction = 15;
/// The instruction at an address as the current thread's disassembler decodes it; nothing when it cannot, or while
/// the kernel reads its bytes or the thread's registers, which are asked for without waiting: `ready` hears once they
/// are there.
std::optional<vorn::TInstruction> DecodeInstruction(TDebugger& debugger, TCpuAddress address,
                                                    std::function<void()> ready = {});
/// The `size` bytes at an address as a value, least significant first; nothing unless all could be read, or while the
/// kernel reads them, as DecodeInstruction.
std::optional<uint64_t> ReadValue(TDebugger& debugger, TCpuAddress address, size_t size = sizeof(TCpuAddress),
                                  std::function<void()> ready = {});

}  // namespace drossel
