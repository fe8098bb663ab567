/*
 * Runs the search bar and the status bar of an edit window. Place must come before the other
 * calls, since they use the panels without checking them, and SetEditControl before the search bar
 * is first activated. The search bar may be absent, so calls meant for it then do nothing.
 */
#include "tavrin/editor/window/EditWindowBars.h"

#include <QBoxLayout>

#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/search/SearchBar.h"
#include "tavrin/editor/window/EditWindowPages.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/editor/window/MacroBar.h"
#include "ui/Components.h"

namespace tavrin {

void TEditWindowBars::Place(TEditorStatusBar& statusBar, QWidget& codePanel, QWidget& editorPanel) {
    FStatusBar = &statusBar;
    FCodePanel = &codePanel;
    FEditorPanel = &editorPanel;
}

// The search bar

void TEditWindowBars::ActivateSearchPane(bool incremental, qvreditu::TEdSearchFlags savedFlags) {
    // The weak pointer turns null if the bar is destroyed, and a new one is then made.
    if (!FSearchBar)
        FSearchBar = new TSearchBar(*FEditControl);
    auto& column = static_cast<QBoxLayout&>(*FCodePanel->layout());
    // Taken out and put in again on each activation, so that a changed setting takes effect.
    // Removing it first keeps it out of the count: with just the editor panel left, the count is 1
    // and the bar goes below it, while index 0 puts it above.
    column.removeWidget(FSearchBar);
    column.insertWidget(TSearchBar::BelongsOnTop() ? 0 : column.count(), FSearchBar);
    FSearchBar->Activate(incremental, savedFlags);
}

void TEditWindowBars::SearchPanelClose() {
    if (FSearchBar)
        FSearchBar->Close();
    // An incremental search is ended even if no bar was ever made.
    if (FEditControl)
        FEditControl->Searcher().EndIncremental();
}

void TEditWindowBars::SetMatchCount(std::optional<int> count) {
    if (FSearchBar)
        FSearchBar->SetMatchCount(count);
}

void TEditWindowBars::UpdateIncrSearchText() {
    if (FSearchBar)
        FSearchBar->UpdateIncrSearchText();
}

void TEditWindowBars::SetSearchWrapIndicator(bool wrapped) {
    if (FSearchBar)
        FSearchBar->SetSearchWrapIndicator(wrapped);
}

bool TEditWindowBars::SearchBoxHasFocus() const {
    // The code panel holds both the editor panel and the search bar, so the focus is in the first
    // but not in the second.
    return ContainsFocus(FCodePanel) && !ContainsFocus(FEditorPanel);
}

// The status bar

void TEditWindowBars::ConfigureStatusBar(TCustomEditView* page) {
    FStatusBar->setVisible(page);
    // Looked up by name, so the macro bar is made once, with the first page.
    if (page && !FindComponent<TMacroBar>(FStatusBar, RecordToolBarName))
        new TMacroBar(FStatusBar, FActivateEditor);
    // Also with the same panels: the caret's place belongs to the code tab, not to a sub-view's frame.
    if (FStatusBar->Configure(page ? page->TopLevelView().GetStatusPanels() : std::vector<TViewStatusPanel>()) || page)
        FStatus.ForceUpdate();
}

bool TEditWindowBars::ShowsCodeView() {
    // Both must hold: the current view is a code view, and no frame covers it. An empty
    // FShowsFrame counts as no frame.
    return dynamic_cast<TEditView*>(FPages.CurrentEditView()) && !(FShowsFrame && FShowsFrame());
}

void TEditWindowBars::SetPanelText(int panel, std::string_view text) {
    FStatusBar->SetPanelText(panel, text);
}

void TEditWindowBars::SetSimpleText(std::string_view text) {
    FStatusBar->SetSimpleText(text);
}

bool TEditWindowBars::FitsStatusBar(std::string_view text) {
    return FStatusBar->Fits(text);
}

void TEditWindowBars::ShowViewBar(bool visible) {
    FStatusBar->ViewBarPanel->setVisible(visible);
}

void TEditWindowBars::ShowRecordToolBar(bool visible) {
    FStatusBar->ShowControl(RecordToolBarName, visible);
}

}  // namespace tavrin
