/*
 * Keeps the stacked panel in the middle of an edit window and the one edit control made for it.
 * Build must run first, since NeedControl and Show use the panel. NeedControl then makes the
 * control once and wires its events to the drop target, the history, code insight and the
 * structure explorer of the page's language. SetActive records a control and shows it, while Show
 * changes only what the panel displays.
 */
#include "tavrin/editor/window/EditWindowEditor.h"

#include <QStackedWidget>

#include "plugin-api/EditView.h"
#include "plugin-api/History.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/editor-core/views/ExplorerIntf.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/editor/window/EditWindowBars.h"
#include "tavrin/editor/window/EditWindowDragDrop.h"
#include "tavrin/editor/window/EditWindowMenus.h"
#include "tavrin/services/parser/ParserThread.h"
#include "ui/Components.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

// Set as the panel's minimum, so the layout does not squeeze the editor below 280 by 100 pixels.
constexpr QSize SmallestEditor{280, 100};

void Navigate(bool forward) {
    if (const auto history = Service<IOTAHistoryServices>())
        history->Execute(forward);
}

using TExplorerCommand = TEditorPosition (IModuleExplorer::*)(ISource&, int);

/// Runs a command of the structure that the page's language reads from its source at the caret, and moves the caret
/// where that says. A source without such a structure has nothing to do.
void RunExplorerCommand(const TCustomEditControl& control, TExplorerCommand command) {
    TEditView* view = control.CurEditView();
    // Each lookup yields null once the one before it did, so the single test of the source covers
    // a missing view or explorer too.
    const auto explorer = view ? Supports<IModuleExplorer>(view->GetStructureContext()) : nullptr;
    const auto source = explorer ? Supports<ISource>(SourceEditorOf(*view)) : nullptr;
    if (!source)
        return;
    const auto page = view->GetOTAEditView();
    // Explorer commands take the caret as one integer position, so the cursor is converted from an
    // edit position to a character position and then to that.
    const int position = static_cast<int>(page->CharPosToPos(page->ConvertPos(page->GetCursorPos())));
    TEditorPosition target;
    {
        // The parser thread may be reading the structure; the wait serves the calls that it hands over.
        const TParseLock lock;
        target = ((*explorer).*command)(*source, position);
    }
    // The lock's block has ended here, so the caret moves without the parse lock being held.
    MoveEditor(*source, target);
}

}  // namespace

QStackedWidget& TEditWindowEditor::Build() {
    FPanel = Named<QStackedWidget>("EditorPanel");
    // Added first, this page gets index 0, which Show relies on for null.
    FPanel->addWidget(Named<QWidget>("NoEditor"));
    FPanel->setMinimumSize(SmallestEditor);
    return *FPanel;
}

bool TEditWindowEditor::NeedControl() {
    if (FControl)
        return false;
    FControl = Named<TEditControl>("Editor");
    FControl->SetStatus(&FBars.Status());
    FControl->SearchPanel = &FBars;
    FBars.SetEditControl(*FControl);
    FControl->PopupMenu = &FMenus.LocalMenu();
    const TObject* receiver = &FReceiver;
    FControl->OnOpenFiles.Add(receiver, [this](const TStrings& fileNames) { FDragDrop.OpenFiles(fileNames); });
    FControl->OnNavigate.Add(receiver, Navigate);
    FControl->OnCodeCompletion.Add(receiver, [control = FControl](char32_t key, bool automatic) {
        if (const auto insight = Service<IEditorCodeInsight>())
            insight->Invoke(*control, key, automatic);
    });
    FControl->EvHotlinkClicked.Add(receiver, [](TCustomEditControl& control) {
        if (const auto insight = Service<IEditorCodeInsight>())
            insight->Hotlink(control);
    });
    FControl->OnClassComplete.Add(
        receiver, [control = FControl] { RunExplorerCommand(*control, &IModuleExplorer::CompleteClass); });
    // Up and down alike go from a declaration to its implementation, or back.
    FControl->OnClassNavigate.Add(
        receiver, [control = FControl](char32_t) { RunExplorerCommand(*control, &IModuleExplorer::Navigate); });
    // The panel already has its empty page, so adding the control does not make it current; that
    // is left to Show.
    FPanel->addWidget(FControl);
    return true;
}

void TEditWindowEditor::SetActive(QWidget* control) {
    // Held in a QPointer, so it turns null by itself when the widget is destroyed.
    FActive = control;
    Show(control);
}

void TEditWindowEditor::Show(QWidget* control) {
    if (!control)
        return FPanel->setCurrentIndex(0);
    if (FPanel->indexOf(control) < 0)
        FPanel->addWidget(control);
    FPanel->setCurrentWidget(control);
    // Selecting the widget that is already current does nothing in Qt, so a current control that
    // was hidden needs this call to reappear.
    control->show();
}

QWidget* TEditWindowEditor::Shown() const {
    return FPanel->currentWidget();
}

void TEditWindowEditor::Focus() const {
    // The focus goes back to the child that last had it within the shown widget, or to the widget
    // itself where there is none.
    QWidget* shown = FPanel->currentWidget();
    (shown->focusWidget() ? shown->focusWidget() : shown)->setFocus();
}

void TEditWindowEditor::UpdateModified() {
    // Without a view there is no text to report on, so the indicator keeps its last state.
    if (FControl && FControl->EkView())
        FBars.Status().SetModified(FControl->GetModified());
}

void TEditWindowEditor::UpdateStatus() {
    if (FControl)
        FControl->UpdateStatus();
}

}  // namespace tavrin
