#pragma once

#include <functional>

#include "base/Event.h"
#include "tavrin/editor/control/ControlPage.h"

namespace tavrin {

/// The key macros of an editor control: recording, which the status bar shows and listeners hear of, and playback,
/// during which the page's changes are one step to undo.
class TEditorMacros {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
        /// Shows on the status bar, if there is one, whether keys are being recorded.
        std::function<void(bool)> ShowRecording;
        TEvent<>& OnBeginMacroRecord;
        TEvent<>& OnEndMacroRecord;
    };

    explicit TEditorMacros(THost host) : FHost(std::move(host)) {}

    void BeginRecord();
    void EndRecord();
    void StartPlayback();
    void StopPlayback();

private:
    THost FHost;
};

}  // namespace tavrin
