#pragma once

#include <string>
#include <string_view>

#include "controls/PropertySheets.h"
#include "ui/Forms.h"

class QBoxLayout;

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv

namespace tavrin {

enum TTreeStartState { tsExpandNone, tsExpandAll, tsExpandSelected };

/// Every options dialog: a tree of pages on the left, the chosen page on the right. Add the pages, broadcast what they
/// need in order to fill themselves, and execute it. The dialog itself broadcasts TValidateMessage and TCloseMessage.
class TBaseOptionsForm : public TDialog {
public:
    explicit TBaseOptionsForm(std::string_view caption = "Options");

    TPropertySheetControl& Pages() const { return *FPages; }

    /// The dotted path of the selected page.
    std::string GetCurrentArea() const;
    /// A path that leads nowhere selects as much of it as there is.
    void SetCurrentArea(std::string_view area);

    TTreeStartState TreeStartState = tsExpandAll;
    /// Shows the tree even for a single page.
    bool ForceTree = false;
    /// The control of the first page shown that gets the focus.
    std::string FocusControlName;

    void setVisible(bool visible) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    /// Room for a dialog's own controls: above the page, below it, and beside the buttons.
    QBoxLayout& HeaderArea() const { return *FHeader; }
    QBoxLayout& FooterArea() const { return *FFooter; }
    QBoxLayout& ButtonArea() const { return *FBesideButtons; }
    /// For a dialog whose pages change while it shows.
    void FillTreeView();

    /// Where it keeps its size; the name of its class unless overridden.
    virtual std::string IniSection() const;
    virtual void LoadState();
    virtual void SaveState();
    virtual void DoFocusControl();

    bool CloseQuery(TModalResult result) override;

private:
    void AddShortcut(std::string_view name, const QKeySequence& keys, std::function<void()> handler);
    void PrepareToShow();
    TVirtualNode* FindChildNode(TVirtualNode* parent, std::string_view text) const;
    void CreateTreeNode(TPropertySheet& sheet);
    void NodeFocused(TVirtualNode* node);
    void PageChanged();
    void FitPage();
    void FitTreeToCaptions();
    void KeepTreeWidth();
    void SelectNode(TVirtualNode* node);
    void SelectSibling(bool previous);
    void SelectNextNode(bool previous);
    bool ValidatePages();

    TVirtualTree* FTree;
    TPropertySheetControl* FPages;
    QLabel* FTitle;
    QSplitter* FSplitter;
    QBoxLayout* FHeader;
    QBoxLayout* FFooter;
    QBoxLayout* FBesideButtons;
    std::string FCurrentArea;
    QString FSaveCaption;
    int FTimerIndex = -1;
    /// The tree's width as the dialog opened or as the user dragged it since; a page that needs more room does not
    /// take it from the tree.
    int FTreeWidth = 0;
    bool FTreeSizedByUser = false;
};

/// The environment options dialog. TEnvironmentOptions::Edit runs it.
class TDefaultEnvironmentDialog : public TBaseOptionsForm {};

}  // namespace tavrin
