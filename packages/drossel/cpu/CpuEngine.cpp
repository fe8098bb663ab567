/*
 * Helpers that the CPU panes share for getting from a pane to its engine debugger and for reading
 * instructions and values from the current process. The readers ask for what they need without
 * waiting: they give nothing while it is on its way, and the caller asks again when `ready` is
 * called.
 */
#include "drossel/cpu/CpuEngine.h"

#include "drossel/cpu/CpuDebugger.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace drossel {

// A cast of null gives null, so an unbound pane and one bound to another kind of debugger both
// give none.
TDebugger* BoundEngine(const TBaseCPUViewFrame& pane) {
    const auto* cpu = dynamic_cast<const TCpuDebugger*>(pane.Debugger());
    return cpu ? cpu->Engine() : nullptr;
}

void UseTypingHistory(TBaseCPUViewFrame& pane) { pane.SetHistory(&tavrin::EnvironmentOptions().HistoryLists); }

std::optional<vorn::TInstruction> DecodeInstruction(TDebugger& debugger, TCpuAddress address,
                                                    std::function<void()> ready) {
    TThread* thread = debugger.ProcessList().CurrentThread();
    TProcess* process = debugger.ProcessList().Current();
    if (!thread || !process)
        return std::nullopt;
    try {
        // Both are asked for at once; whoever waits may hear twice.
        const bool registers = thread->ContextReady(ready);
        // The memory is asked for before `registers` is tested. Testing the registers first would
        // put off the request for the bytes and cost a second wait.
        if (!process->Memory().Ready(address, LongestInstruction, std::move(ready)) || !registers)
            return std::nullopt;
        Ref<vorn::IVornDisassembler> disassembler;
        if (!vorn::IsOk(thread->VornThread().GetDisassembler(disassembler)) || !disassembler)
            return std::nullopt;
        vorn::TInstruction instruction;
        if (!vorn::IsOk(disassembler->Decode(vorn::GetNativeProcAddr(address), instruction)))
            return std::nullopt;
        return instruction;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<uint64_t> ReadValue(TDebugger& debugger, TCpuAddress address, size_t size,
                                  std::function<void()> ready) {
    TProcess* process = debugger.ProcessList().Current();
    if (!process)
        return std::nullopt;
    try {
        if (!process->Memory().Ready(address, size, std::move(ready)))
            return std::nullopt;
        const std::string bytes = process->ReadProcessMemory(address, size);
        // A short read is refused, since a value made from part of its bytes would look like a
        // real one.
        if (bytes.size() != size)
            return std::nullopt;
        uint64_t value = 0;
        // Goes from the last byte to the first: the bytes 34 12 00 00 give 0x1234. A size above 8
        // would push the highest bytes out of the result.
        for (size_t i = size; i-- > 0;)
            value = value << 8 | static_cast<uint8_t>(bytes[i]);
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace drossel
