#pragma once

#include <functional>

#include "base/Event.h"
#include "tavrin/editor/control/ControlPage.h"

namespace tavrin {

class TCustomStatus;

/// The line of an editor control's page that a compile's error points to, which the gutter and the line's colours
/// show, and which goes with the error as soon as the user works on the text again.
class TEditorErrorLine {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
        /// Loses the error's text and code once the error is cleared.
        const TWeak<TCustomStatus>& Status;
        /// Repaints the pages that show the buffer.
        std::function<void()> EdRefresh;
    };

    explicit TEditorErrorLine(THost host) : FHost(std::move(host)) {}

    /// Marks the line, 0 for none, and takes the mark off the line marked before.
    void Set(int line);
    /// Takes the mark off, and clears the IDE's current error when it lies in this page's text.
    void Clear();
    /// A new page has no marked line.
    void Forget() { FLine = 0; }

private:
    THost FHost;
    int FLine = 0;
};

}  // namespace tavrin
