/*
 * Answers where the current process stands by combining the kernel's positions with the frame kept
 * on the process. ChooseFrame stores the frame number and drops the scope cached for the old one;
 * EvaluationScope fills that cache again when it is next asked. The process and thread are fetched
 * through the host at each call, so nothing here outlives a change of either.
 */
#include "drossel/engine/DebuggerFrames.h"

#include "drossel/engine/EvaluatorLock.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/SourceLocations.h"
#include "drossel/engine/Thread.h"

namespace drossel {

std::string TDebuggerFrames::InternalFileNameFromIndex(uint32_t symtabNo, uint32_t fileIndex) {
    // File index 0 stands for no file, so it never reaches the search.
    if (!FHost.CurrentProcess() || fileIndex == 0)
        return {};
    return FindSourceFile(*FHost.CurrentProcess(), {fileIndex, 0, symtabNo});
}

vorn::TCodePos TDebuggerFrames::GetCodePos(std::string_view fileName, int line) {
    TProcess* process = FHost.CurrentProcess();
    return process ? CodePosInProcess(*process, fileName, line) : vorn::TCodePos{};
}

TOTASourceLocation TDebuggerFrames::GetCurrentSourceLocation() {
    TThread* thread = FHost.CurrentThread();
    if (!thread || FHost.Evaluator.Held())
        return {};
    // At an exception the cached position is used instead of the thread's location. When its file
    // is not found the line is 0 too, so no line is given without a file.
    if (FHost.CurrentProcess()->FindExceptionAddress()) {
        const vorn::TCodePos pos = FHost.CurrentProcess()->CachedCodePos();
        const std::string file = FindSourceFile(*FHost.CurrentProcess(), pos);
        return {file, file.empty() ? 0 : static_cast<int>(pos.LineNo)};
    }
    return thread->GetCurrentLocation();
}

void TDebuggerFrames::ChooseFrame(int frame) {
    TProcess* process = FHost.CurrentProcess();
    // Choosing the same frame again ends here, without a second FrameChanged.
    if (!process || !IsPausedState(process->GetProcessState()) || process->FChosenFrame == frame)
        return;
    process->FChosenFrame = frame;
    process->FChosenScope.reset();
    if (TThread* thread = FHost.CurrentThread())
        thread->VornThread().ChooseFrame(static_cast<uint32_t>(frame));
    FHost.FrameChanged();
}

vorn::TCodePos TDebuggerFrames::EvaluationScope(const TOTASourceLocation& place) {
    TThread* thread = FHost.CurrentThread();
    TProcess* process = FHost.CurrentProcess();
    if (!thread || !process)
        return {};
    vorn::TCodePos scope;
    vorn::TProcAddr addr;
    if (process->FChosenFrame > 0) {
        // The kernel is asked once for a chosen frame. A failed call is not cached, so the next
        // request tries again.
        if (!process->FChosenScope &&
            vorn::IsOk(thread->VornThread().GetCallPos(static_cast<uint32_t>(process->FChosenFrame), addr, scope)))
            process->FChosenScope = scope;
        scope = process->FChosenScope.value_or(scope);
    } else if (process->GetProcessState() == TOTAProcessState::Exception && process->FindExceptionAddress())
        scope = process->CachedCodePos();
    if (place.FileName.empty())
        return scope;
    const vorn::TCodePos at = GetCodePos(place.FileName, place.Line);
    return at.FileIndex == scope.FileIndex && at.SymtabNo == scope.SymtabNo ? scope : at;
}

bool TDebuggerFrames::FrameHasDebugInfo(int frame) {
    TThread* thread = FHost.CurrentThread();
    if (!thread)
        return false;
    vorn::TProcAddr addr;
    vorn::TCodePos pos;
    return vorn::IsOk(thread->VornThread().GetCallPos(frame, addr, pos)) && pos.FileIndex != 0;
}

}  // namespace drossel
