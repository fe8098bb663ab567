/*
 * Recording only updates the status bar and then tells the listeners, while playback is left to
 * the kernel and does nothing without a view.
 */
#include "tavrin/editor/control/EditorMacros.h"

#include "tavrin/editor-core/kernel/EdKrnl.h"

namespace tavrin {

void TEditorMacros::BeginRecord() {
    FHost.ShowRecording(true);
    FHost.OnBeginMacroRecord.Send();
}

void TEditorMacros::EndRecord() {
    FHost.ShowRecording(false);
    FHost.OnEndMacroRecord.Send();
}

void TEditorMacros::StartPlayback() {
    if (TEkView* view = FHost.Page.EkView())
        tavrin::StartPlayback(*view);
}

void TEditorMacros::StopPlayback() {
    if (TEkView* view = FHost.Page.EkView())
        tavrin::StopPlayback(*view);
}

}  // namespace tavrin
