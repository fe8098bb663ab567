#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plugin-api/IDEInsight.h"
#include "ui/Forms.h"

class QPushButton;

inline namespace kiriv {
class TFilterEdit;
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv

namespace tavrin {

class TBaseIDEInsightManager;
struct TIDEInsightCategory;

using INTAIDEInsightItemArray = std::vector<Ref<INTAIDEInsightItem>>;

/// A filter box over a tree of categories and items that a manager fills: the user types words, moves through what
/// matches with the keys, and picks one or more items. Shown once, modally, by whoever made it.
class TPopupSearchForm : public TDialog {
public:
    /// The manager loads its items now; it is not owned.
    explicit TPopupSearchForm(TBaseIDEInsightManager& manager, std::string_view caption = "Popup Search Form");

    /// Whether the user picked; `items` then holds the chosen items in tree order.
    bool Execute(INTAIDEInsightItemArray& items);
    /// Runs each chosen item.
    bool Execute();

    void Filter(const std::string& text);
    /// Loads the items again and filters on what the box holds.
    void Refresh();
    void SelectNode(TVirtualNode* node);
    /// Whether something is selected, and only items.
    bool CanClose() const;
    void UpdateButtons();
    void ClearItems();

    TFilterEdit& FilterEdit() const { return *FFilterEdit; }
    /// Whether the box holds text that the results do not show yet.
    bool FilterPending() const;
    TVirtualTree& DrawTree() const { return *FDrawTree; }

protected:
    /// After each filter run.
    virtual void OnFilter() {}
    virtual void OnGetCategoryText(TIDEInsightCategory&, std::string&) {}
    virtual void OnGetItemText(INTAIDEInsightItem&, std::string&) {}

    /// Where the size is kept: the name of the class.
    virtual std::string SettingsSection() const;
    /// The form's own show and hide work; a descendant adds its own around them.
    virtual void FormShow();
    virtual void FormHide();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool CloseQuery(TModalResult result) override;

    TBaseIDEInsightManager& Manager() const { return FManager; }

    /// Room between the tree and the buttons, for a descendant's controls.
    QWidget* const ExtraPanel;

private:
    void CheckClose();
    void RunPendingFilter();
    bool FilterKey(int key);
    bool TreeKey(int key);
    std::string NodeText(TVirtualNode& node);

    TBaseIDEInsightManager& FManager;
    TFilterEdit* FFilterEdit;
    TVirtualTree* FDrawTree;
    QPushButton *FOKBtn, *FCancelBtn;
    INTAIDEInsightItemArray FChosen;
    /// What the results show; none before the first run.
    std::optional<std::string> FLastFiltered;
    bool FShown = false;
};

}  // namespace tavrin
