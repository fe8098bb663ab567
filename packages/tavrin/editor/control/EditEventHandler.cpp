/*
 * Ties an edit window to whichever editor control is current. `SetEditControl` moves the hints and
 * the event hooks from the old control to the new one; through those hooks the control's save
 * events reach the active module, and its block events open a file dialog and stream the block. In
 * the other direction the search methods pass command names to the control through `RunInControl`.
 * Without a control, clearing, hiding and searching do nothing.
 */
#include "tavrin/editor/control/EditEventHandler.h"

#include "base/Streams.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorHints.h"
#include "tavrin/projects/documents/DocModule.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

// Goes by the active module, not by the control that raised the event; with no module, or a locked
// one, nothing is saved.
void SaveActiveModule(bool changeName) {
    if (TDocModule* module = ActiveModule(); module && !module->IsLocked)
        module->Save(changeName, true);
}

}  // namespace

std::string ReadWriteBlockFilter;

void DoneEditEventHandler() {
    EvEditorHintShowEvent.Clear();
    ReadWriteBlockFilter.clear();
}

TEditEventHandler::TEditEventHandler(IEditWindow* window) : TCustomEditEventHandler(window) {}

TEditEventHandler::~TEditEventHandler() = default;

void TEditEventHandler::SetEditControl(TCustomEditControl* control) {
    if (FEditControl == control)
        return;
    // The old control has to be unhooked while `FEditControl` still points to it; otherwise its
    // events would go on calling this handler.
    if (FEditControl)
        UnhookEditControl(*FEditControl);
    FControl = control;
    FEditControl = control;
    if (control)
        HookEditControl(*control);
}

void TEditEventHandler::HookEditControl(TCustomEditControl& control) {
    FHints = std::make_unique<TEditorHints>(control);
    control.OnSaveFile.Add(this, [] { SaveActiveModule(false); });
    control.OnSaveFileAs.Add(this, [] { SaveActiveModule(true); });
    control.OnReadBlock.Add(this, &TEditEventHandler::EditReadBlock);
    control.OnWriteBlock.Add(this, &TEditEventHandler::EditWriteBlock);
}

void TEditEventHandler::UnhookEditControl(TCustomEditControl& control) {
    FHints.reset();
    // One `Remove` per event suffices for lambdas and methods alike, since all were added under
    // `this`.
    for (TEvent<>* event : {&control.OnSaveFile, &control.OnSaveFileAs, &control.OnReadBlock, &control.OnWriteBlock})
        event->Remove(this);
}

void TEditEventHandler::ClearEditor() {
    if (FEditControl)
        FEditControl->SetEditView(nullptr);
}

void TEditEventHandler::HideEditor() {
    if (FEditControl)
        FEditControl->hide();
}

void TEditEventHandler::RunInControl(std::string_view command) {
    if (TCustomEditControl* control = FEditControl.Get()) {
        control->setFocus();
        control->DoCommandExecute(command);
    }
}

void TEditEventHandler::DoSearchFind() {
    RunInControl("GetFindString");
}

void TEditEventHandler::DoSearchReplace() {
    RunInControl("Replace");
}

void TEditEventHandler::DoSearchAgain() {
    RunInControl("RepeatSearch");
}

void TEditEventHandler::DoSearchIncremental() {
    RunInControl("IncrementalSearch");
}

void TEditEventHandler::DoSearchGotoLine() {
    RunInControl("GoToLine");
}

// The same set with or without a control.
TValidSearchCommands TEditEventHandler::GetValidSearchCommands() {
    return {scFind, scReplace, scFindAgain, scIncremental, scGotoLine};
}

void TEditEventHandler::EditReadBlock() {
    if (const auto fileName =
            TFileDialog{.Title = "Read File as Block", .Filter = ReadWriteBlockFilter, .DefaultExt = "pas"}.Open()) {
        const TWaitCursor wait;
        TFileStream stream(*fileName);
        FEditControl->Block().ReadFromStream(stream);
    }
}

void TEditEventHandler::EditWriteBlock() {
    // Checked before the dialog, so that no file name is asked for when there is nothing to write.
    if (const TEkView* view = FEditControl->EkView(); !view || !BlockIsMarked(*view))
        return;
    if (const auto fileName =
            TFileDialog{.Title = "Write Block to File", .Filter = ReadWriteBlockFilter, .DefaultExt = "pas"}.Save()) {
        const TWaitCursor wait;
        TSafeFileStream stream(*fileName);
        FEditControl->Block().WriteToStream(stream);
        // Reached only once the whole block is written: an exception from `WriteToStream` leaves
        // the stream uncommitted.
        stream.Commit();
    }
}

}  // namespace tavrin
