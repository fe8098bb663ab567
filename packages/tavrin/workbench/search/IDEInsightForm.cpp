/*
 * Runs the search window's narrowed list: every change of filter, size or narrow state ends in
 * NarrowMatchList, which hides rows so that each category keeps a share of the visible height.
 * UpdateCaption then brings the button in step and repaints the category rows, whose counts depend
 * on the same state. The categories menu changes the manager's Disabled flags and filters again.
 * The narrow state is read from the settings when the window shows and written back when it hides.
 */
#include "tavrin/workbench/search/IDEInsightForm.h"

#include <QPushButton>
#include <QResizeEvent>

#include "base/Format.h"
#include "base/IniFile.h"
#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/search/IDEInsightMgr.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Images.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char NarrowValue[] = "Narrow";
constexpr int IDEInsightHelp = 1676;

/// Each top-level node with the rows it may show; every one starts with two, its own row and one item.
struct TRowBudget {
    TVirtualNode* Node;
    int ChildCount;
    int Budget = 2;
};

}  // namespace

TIDEInsightForm::TIDEInsightForm(TBaseIDEInsightManager& manager)
    : TPopupSearchForm(manager, "VID Odudova"),
      FNarrowBtn(Button("NarrowBtn", "Show &all", [this] { SetNarrow(!FNarrow); })),
      pmCats(new TMenu("pmCats", {}, this)) {
    SetHelpContext(this, IDEInsightHelp);
    FNarrowBtn->setFixedWidth(117);
    SetLayout(ExtraPanel, Row{FNarrowBtn, Stretch()}, TMargins::None);
    QAction* categories = FilterEdit().addAction(ThemeIcon("view-filter"), QLineEdit::TrailingPosition);
    categories->setObjectName("CategoriesAction");
    categories->setToolTip("Categories");
    Connect(categories, &QAction::triggered, this, [this] {
        PopulateCategoriesMenu();
        pmCats->Popup(FilterEdit().mapToGlobal(FilterEdit().rect().bottomRight()));
    });
    // Each resize event restarts this single-shot timer, so dragging the window's edge narrows the
    // list once, half a second after the last event.
    FResizeTimer.setSingleShot(true);
    FResizeTimer.setInterval(500);
    Connect(&FResizeTimer, &QTimer::timeout, this, [this] {
        NarrowMatchList();
        UpdateCaption();
    });
}

void TIDEInsightForm::SetNarrow(bool narrow) {
    // The new state is stored before the comparison, so NarrowMatchList already works with it;
    // setting the same state again does nothing.
    if (std::exchange(FNarrow, narrow) == narrow)
        return;
    NarrowMatchList();
    UpdateCaption();
}

int TIDEInsightForm::Rows() const {
    // The row height is estimated from the font, and at least 1 so that the division holds. With a
    // font height of 16 and a viewport of 400, rows are 22 high, 18 fit, and 17 are returned.
    const int rowHeight = std::max(1, DrawTree().fontMetrics().height() + 6);
    return DrawTree().viewport()->height() / rowHeight - 1;
}

int TIDEInsightForm::TotalNodeCount() {
    int count = 0;
    for (TVirtualNode* node = DrawTree().First(); node; node = DrawTree().Next(node))
        ++count;
    return count;
}

bool TIDEInsightForm::CanListNarrow() const {
    return !Text(&FilterEdit()).empty() && Rows() < const_cast<TIDEInsightForm*>(this)->TotalNodeCount();
}

void TIDEInsightForm::NarrowMatchList() {
    TVirtualTree& tree = DrawTree();
    // The selection is remembered and cleared before rows are hidden, then set again and scrolled
    // into view once the update has ended.
    TVirtualNode* selected = tree.FirstSelected();
    tree.SelectOnly(nullptr);
    tree.BeginUpdate();
    const int total = TotalNodeCount(), rows = Rows();
    if (!FNarrow) {
        for (TVirtualNode* node = tree.First(); node; node = tree.Next(node))
            tree.SetNodeVisible(node, true);
    } else if (!Text(&FilterEdit()).empty() && rows < total) {
        std::vector<TRowBudget> records;
        int used = 0;
        for (int index = 0; index < tree.RootNodeCount(); ++index) {
            TVirtualNode* node = tree.Child(nullptr, index);
            records.push_back({node, tree.ChildCount(node)});
            // A heading and one match are reserved for each category, even if that alone exceeds
            // the rows that fit.
            used += 2;
        }
        // Deals the spare rows out in turn, one per category and round. With 9 rows and categories
        // of 10 and 8 matches, 4 rows are reserved and the other 5 raise the budgets to 5 and 4.
        // The bound on i ends the loop when no category can take more.
        for (int i = 0; !records.empty() && used < rows && i < total; ++i)
            if (TRowBudget& record = records[i % records.size()]; record.ChildCount > record.Budget) {
                ++record.Budget;
                ++used;
            }
        for (TRowBudget& record : records) {
            // One row of the budget is the heading's own, so budgets of 5 and 4 show 4 and 3
            // matches, which makes 9 rows with the two headings.
            int budget = record.Budget - 1;
            for (int index = 0; index < record.ChildCount; ++index) {
                TVirtualNode* child = tree.Child(record.Node, index);
                const bool shown = budget > 0;
                budget -= shown;
                tree.SetNodeVisible(child, shown);
                if (!shown && child == selected)
                    selected = index > 0 ? tree.Child(record.Node, index - 1) : record.Node;
            }
        }
    }
    tree.EndUpdate();
    if (selected) {
        tree.ScrollIntoView(selected, true);
        tree.SelectOnly(selected, true);
    }
    UpdateCaption();
}

void TIDEInsightForm::UpdateCaption() {
    const bool can = CanListNarrow();
    // The text names what a click will do, not the present state.
    FNarrowBtn->setText(FNarrow ? "Show &all" : "Coll&apse list");
    FNarrowBtn->setEnabled(!Text(&FilterEdit()).empty() && can);
    // The category rows show their counts only while narrowed.
    DrawTree().Invalidate();
}

void TIDEInsightForm::OnFilter() {
    NarrowMatchList();
}

void TIDEInsightForm::OnGetCategoryText(TIDEInsightCategory& category, std::string& text) {
    if (FNarrow && category.GetVisible() && CanListNarrow())
        text = Format("%s (%d)", category.Caption.c_str(), category.MatchCount);
}

void TIDEInsightForm::PopulateCategoriesMenu() {
    pmCats->Clear();
    TBaseIDEInsightManager& manager = Manager();
    for (int index = 0; index < manager.CategoryCount(); ++index) {
        TIDEInsightCategory& category = manager.GetCategory(index);
        QAction* entry = pmCats->addAction(ToQt(EscapeHotkeys(category.Caption)));
        entry->setCheckable(true);
        entry->setChecked(!category.Disabled);
        entry->setData(index);
        // Connected after setChecked, as the initial check mark would otherwise run this handler
        // and filter again while the menu is being built.
        Connect(entry, &QAction::toggled, this, [this, &category](bool on) {
            category.Disabled = !on;
            Filter(Text(&FilterEdit()));
        });
    }
    if (manager.CategoryCount() == 0)
        return;
    pmCats->AddSeparator();
    Connect(pmCats->addAction("Enable All"), &QAction::triggered, this, [this] {
        // The tree is emptied before the items it lists are unloaded. The flags are cleared before
        // loading, because the default sources add nothing to a category that is switched off.
        DrawTree().Clear();
        Manager().UnloadItems();
        for (int index = 0; index < Manager().CategoryCount(); ++index)
            Manager().GetCategory(index).Disabled = false;
        Manager().LoadItems();
        Filter(Text(&FilterEdit()));
    });
}

void TIDEInsightForm::FormShow() {
    // Read before the base class shows the window; without a stored value the list starts
    // narrowed.
    FNarrow = AppIniFile().ReadBool(SettingsSection(), NarrowValue, true);
    UpdateCaption();
    TPopupSearchForm::FormShow();
}

void TIDEInsightForm::FormHide() {
    TPopupSearchForm::FormHide();
    AppIniFile().WriteBool(SettingsSection(), NarrowValue, FNarrow);
}

void TIDEInsightForm::resizeEvent(QResizeEvent* event) {
    TPopupSearchForm::resizeEvent(event);
    FResizeTimer.start();
}

}  // namespace tavrin
