#pragma once

#include <QTimer>

#include "tavrin/workbench/search/PopupSearchForm.h"

class QPushButton;

inline namespace tessel {
class TMenu;
}

namespace tavrin {

/// The IDE's search window. While the list is narrowed, each category shows only a few of its matches, so that every
/// category fits on screen; the user widens it with a button, and switches categories off and on from the box's menu.
class TIDEInsightForm : public TPopupSearchForm {
public:
    explicit TIDEInsightForm(TBaseIDEInsightManager& manager);

    bool Narrow() const { return FNarrow; }
    void SetNarrow(bool narrow);
    /// Whether there is a filter and more rows than the tree can show.
    bool CanListNarrow() const;
    /// Shows every row, or while narrowed a share of each category's matches.
    void NarrowMatchList();
    void UpdateCaption();

    QPushButton& NarrowBtn() const { return *FNarrowBtn; }
    /// Rebuilt each time it drops down.
    TMenu& CategoriesMenu() const { return *pmCats; }
    void PopulateCategoriesMenu();

protected:
    void OnFilter() override;
    void OnGetCategoryText(TIDEInsightCategory& category, std::string& text) override;
    void FormShow() override;
    void FormHide() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int Rows() const;
    int TotalNodeCount();

    QPushButton* FNarrowBtn;
    TMenu* pmCats;
    QTimer FResizeTimer;
    bool FNarrow = true;
};

}  // namespace tavrin
