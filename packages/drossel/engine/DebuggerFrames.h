#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "debug-interface/Kernel.h"
#include "plugin-api/DebugProcess.h"

namespace drossel {

class TEvaluatorLock;
class TProcess;
class TThread;

/// Where a debugger's current process stands: the source location of its stop, the call frame that the user chose,
/// and the scope in which watches, hover and Evaluate read; also the kernel's positions of files and lines in it.
/// While an evaluation is under way the stop has no location.
class TDebuggerFrames {
public:
    /// What it asks of the debugger whose process it looks at.
    struct THost {
        TEvaluatorLock& Evaluator;
        std::function<TProcess*()> CurrentProcess;
        std::function<TThread*()> CurrentThread;
        /// Tells the windows that what they show of the process may have changed.
        std::function<void()> FrameChanged;
    };

    explicit TDebuggerFrames(THost host) : FHost(std::move(host)) {}

    TOTASourceLocation GetCurrentSourceLocation();
    /// Chooses the call frame, counted from 1, whose scope watches, hover and Evaluate read until the program runs on.
    void ChooseFrame(int frame);
    /// The frame that the user chose, else the place that the editor shows for the stop; nothing when that is the
    /// innermost frame. A place in another file has the scope of the innermost frame in that file.
    vorn::TCodePos EvaluationScope(const TOTASourceLocation& place = {});
    bool FrameHasDebugInfo(int frame);

    /// The file of a link unit's file index, found along the source paths when the kernel's name does not exist.
    std::string InternalFileNameFromIndex(uint32_t symtabNo, uint32_t fileIndex);
    /// The kernel's position of a file and line in the current process; file 0 when it has none.
    vorn::TCodePos GetCodePos(std::string_view fileName, int line);

private:
    THost FHost;
};

}  // namespace drossel
