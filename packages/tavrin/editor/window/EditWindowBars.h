#pragma once

#include <QPointer>
#include <functional>

#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/control/SearchPanel.h"

class QWidget;

namespace tavrin {

class TCustomEditView;
class TEditControl;
class TEditWindowPages;
class TEditorStatusBar;
class TSearchBar;

/// The bars of an edit window: the status bar under its text, which the control's TStatus fills in, and the search
/// bar, made on first use above or below the text as the settings want it.
class TEditWindowBars : public IStatusWindow, public ISearchPanel {
public:
    /// `activateEditor` brings the window to the front with the focus in its editor, for the macro buttons;
    /// `showsFrame` says whether a sub-view's frame, such as a form's designer, fills the editor panel in place of
    /// the page's code.
    TEditWindowBars(const TEditWindowPages& pages, std::function<void()> activateEditor,
                    std::function<bool()> showsFrame)
        : FPages(pages), FActivateEditor(std::move(activateEditor)), FShowsFrame(std::move(showsFrame)) {}

    /// The code panel is the column that holds the editor panel; the search bar goes into it.
    void Place(TEditorStatusBar& statusBar, QWidget& codePanel, QWidget& editorPanel);
    void SetEditControl(TEditControl& control) { FEditControl = &control; }
    /// Empties the weak pointers to the bars, as the window goes.
    void Leave() { Expire(); }

    TStatus& Status() { return FStatus; }
    /// Gives the status bar the panels that the page wants now, filled in for the view tab that shows; without a page
    /// it hides.
    void ConfigureStatusBar(TCustomEditView* page);
    /// The focus is in the search bar, or elsewhere around the text but not in the editor.
    bool SearchBoxHasFocus() const;

    void ActivateSearchPane(bool incremental, qvreditu::TEdSearchFlags savedFlags) override;
    void SearchPanelClose() override;
    void SetMatchCount(std::optional<int> count) override;

private:
    bool ShowsCodeView() override;
    void SetPanelText(int panel, std::string_view text) override;
    void SetSimpleText(std::string_view text) override;
    bool FitsStatusBar(std::string_view text) override;
    void ShowViewBar(bool visible) override;
    void ShowRecordToolBar(bool visible) override;
    void UpdateIncrSearchText() override;
    void SetSearchWrapIndicator(bool wrapped) override;

    const TEditWindowPages& FPages;
    std::function<void()> FActivateEditor;
    std::function<bool()> FShowsFrame;
    TEditorStatusBar* FStatusBar = nullptr;
    QWidget* FCodePanel = nullptr;
    QWidget* FEditorPanel = nullptr;
    TEditControl* FEditControl = nullptr;
    /// Made on first use.
    QPointer<TSearchBar> FSearchBar;
    TStatus FStatus{*this};
};

}  // namespace tavrin
