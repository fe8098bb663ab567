#pragma once

#include <vector>

#include "plugin-api/DebugProcess.h"

namespace tavrin {

/// An Evaluate/Modify window.
struct IEvaluatorWindow : virtual IInterface {
    /// Without one it evaluates constants.
    virtual Ref<IOTAThread> GetThread() = 0;
    virtual void SetThread(const Ref<IOTAThread>& thread) = 0;
    /// Closes and destroys it.
    virtual void Free() = 0;
};

/// The open Evaluate/Modify windows, one for each thread. A window leaves the list when it is destroyed.
class TEvaluatorList {
public:
    void Add(IEvaluatorWindow& window);
    /// Null when the thread, which may be empty, has none.
    IEvaluatorWindow* Find(const Ref<IOTAThread>& thread) const;

    /// The window without a thread gets the new one.
    void ThreadCreated(const Ref<IOTAThread>& thread);
    void ThreadDestroyed(const Ref<IOTAThread>& thread);

private:
    std::vector<TWeak<IEvaluatorWindow>> FWindows;
};

}  // namespace tavrin
