/*
 * Makes the options page on which the user sets the explorer's highlighting, sorting and
 * categories, and class completion. A static table describes the controls, and the page's
 * constructor builds them and ties them to the fields of ModExplorerOpts. The category list edits
 * the tick and the glyph of each row directly in the fields, and reports a drop so that the page
 * can rewrite the stored order. Accepting the page saves the three property sets. ModExplorerOpts
 * must be set before a page is made.
 */
#include "tavrin/workbench/options/ModExplorerPage.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

#include "base/Format.h"
#include "base/Text.h"
#include "controls/PropControls.h"
#include "controls/PropertySheets.h"
#include "tavrin/services/ui/OptionAreas.h"
#include "tavrin/workbench/options/ModExplorerOptions.h"
#include "ui/Connect.h"
#include "ui/Images.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using K = TControlKind;
// The names here are the keys by which the constructor asks for captions, groups and labels, so
// both must change together. The last entry names "CategoryList", the object name that the list
// gives itself.
constexpr TDescribedControl ExplorerControls[] = {
    {K::Group, "gbExplorerOptions", " Explorer options "},
    {K::CheckBox, "cbHighlight", "Highlight &incomplete class items", "gbExplorerOptions"},
    {K::CheckBox, "cbDeclSyntax", "Show &declaration syntax", "gbExplorerOptions"},
    {K::Group, "rgSorting", " Explorer sorting "},
    {K::Group, "gbClassCompletion", " Class completion option "},
    {K::CheckBox, "cbFinishProperties", "&Finish incomplete properties", "gbClassCompletion"},
    {K::Label, "CategoriesLabel", "Explorer ca&tegories:", "", "CategoryList"},
};
constexpr TPageDescription ExplorerPage{"TModuleExplorerPage", "Explorer", EnvironmentOptionsArea, 2060,
                                        ExplorerControls};
// Holds the category's Name, since the visible text is the Label: the row that reads "Field"
// belongs to "Fields" and would not be found by its text.
constexpr int CategoryRole = Qt::UserRole;

/// The categories: the tick shows the category, the glyph beside it says whether its folder starts expanded, and
/// dragging an item changes the order.
class TCategoryList : public QListWidget {
public:
    TCategoryList() {
        setObjectName("CategoryList");
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setMouseTracking(true);
    }

    std::function<void()> OnOrderChanged;

    TExplorerCategory& CategoryOf(QListWidgetItem& item) const {
        // The result is dereferenced unchecked, so an item must carry the name of an existing
        // category. InitializeCategories adds rows only for names it has found.
        return *ModExplorerOpts->FindCategory(FromQt(item.data(CategoryRole).toString()));
    }
    void ShowExpand(QListWidgetItem& item) const {
        item.setIcon(ThemeIcon(CategoryOf(item).Expand->Value() ? "arrow-down" : "arrow-right"));
    }
    void ToggleExpand(QListWidgetItem& item) {
        auto& expand = *CategoryOf(item).Expand;
        expand.Set(!expand.Value());
        // Comes after Set because ShowExpand reads the field. A new icon can make Qt emit
        // itemChanged; the page's handler then just writes the unchanged tick into Visible again.
        ShowExpand(item);
    }

protected:
    enum class TArea { None, Check, Glyph };

    // Also hands back the item under the position, which is null only when there is none; over the
    // text the area is None but the item is set.
    TArea AreaAt(const QPoint& position, QListWidgetItem*& item) const {
        item = itemAt(position);
        if (!item)
            return TArea::None;
        const int check = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 2;
        // The distance is measured from the edge where the row begins, which is the right one in a
        // right-to-left layout. With an indicator of 13 and icons of 16 pixels, check is 15: up to
        // 15 is the tick, from 16 to 37 the glyph, and beyond that None.
        const int x =
            isRightToLeft() ? visualItemRect(item).right() - position.x() : position.x() - visualItemRect(item).left();
        if (x <= check)
            return TArea::Check;
        return x <= check + iconSize().width() + 6 ? TArea::Glyph : TArea::None;
    }

    void mousePressEvent(QMouseEvent* event) override {
        QListWidgetItem* item = nullptr;
        if (event->button() == Qt::LeftButton && AreaAt(event->position().toPoint(), item) == TArea::Glyph) {
            ToggleExpand(*item);
            // The base class does not see this press, so a click on the glyph neither selects the
            // row nor starts a drag.
            return;
        }
        QListWidget::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Both arrows toggle, whichever way they point: Right on an expanded category collapses
        // it.
        if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && currentItem()) {
            ToggleExpand(*currentItem());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

    bool viewportEvent(QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return QListWidget::viewportEvent(event);
        auto* help = static_cast<QHelpEvent*>(event);
        QListWidgetItem* item = nullptr;
        const TArea area = AreaAt(help->pos(), item);
        if (area == TArea::Check)
            QToolTip::showText(help->globalPos(), item->checkState() == Qt::Checked ? "Visible" : "Hidden", this);
        else if (area == TArea::Glyph)
            QToolTip::showText(help->globalPos(), CategoryOf(*item).Expand->Value() ? "Expanded" : "Collapsed", this);
        else
            QToolTip::hideText();
        // Reports the tooltip event as handled, so the base class does not put up a tooltip of its
        // own.
        return true;
    }

    void dropEvent(QDropEvent* event) override {
        // The base class moves the row first; the callback reads the rows and would otherwise
        // store the old order.
        QListWidget::dropEvent(event);
        if (OnOrderChanged)
            OnOrderChanged();
    }
};

class TModuleExplorerPage : public TPropertySheet {
public:
    TModuleExplorerPage() : TPropertySheet(ExplorerPage) {
        const TPageDescription& d = ExplorerPage;
        auto& o = *ModExplorerOpts;
        // The button index is one less than the stored value: Alphabetical is 1 and index 0,
        // Source is 2 and index 1. A stored value other than 1 shows as Source. The handler is
        // added after this call, so showing the value does not write it back.
        FSorting->SetItemIndex(o.GetSorting() == TExplorerSorting::Alphabetical ? 0 : 1);
        FSorting->Changed.Add(this, [this, &o] { o.Sorting.Set(FSorting->ItemIndex() == 0 ? 1 : 2); });
        auto* label = Label(d, "CategoriesLabel");
        label->setBuddy(FCategories);
        const auto check = [](std::string_view name, TBooleanPropField& field) {
            return new TPropCheckBox(name, ExplorerPage.CaptionOf(name), field);
        };
        SetBody(Row{
            Column{
                Group(d, "gbExplorerOptions",
                      Column{check("cbHighlight", o.HighlightIncomplete), check("cbDeclSyntax", o.DeclarationSyntax)}),
                FSorting, Group(d, "gbClassCompletion", Column{check("cbFinishProperties", o.FinishProperties)}),
                Stretch()},
            Column{label, Stretch(FCategories)}});
        InitializeCategories();
        FCategories->OnOrderChanged = [this] { UpdateSortOrder(); };
        // Connected only once the rows are filled. Qt emits itemChanged for other item data as
        // well as the tick, and setting Visible to the current state is then no change.
        Connect(FCategories, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            FCategories->CategoryOf(*item).Visible->Set(item->checkState() == Qt::Checked);
        });
        // The handlers above put each edit into its field as it is made; accepting is what saves
        // the sets.
        OnAccept([&o] {
            for (auto* set : {&o.ClassCompletion, &o.ModuleExplorer, &o.ModuleExplorerCategories})
                set->SavePropValues();
        });
    }

private:
    /// Throws for a name in the stored order that is no category: the page is then not made.
    void InitializeCategories() {
        auto& o = *ModExplorerOpts;
        const QSignalBlocker quiet(FCategories);
        // Only names in the stored order get a row. The default order has neither "Includes" nor
        // "Macros", so these two are not listed and their fields cannot be changed here.
        for (const auto& name : o.CategoryOrder()) {
            auto* category = o.FindCategory(name);
            if (!category)
                throw Exception(Format("Unknown property %s", name + "Expand"));
            // Passing the list as parent appends the item, so the rows follow the stored order,
            // and the list owns them.
            auto* item = new QListWidgetItem(ToQt(category->Label), FCategories);
            item->setData(CategoryRole, ToQt(category->Name));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
            // Without this a row could be dropped onto another one instead of between two.
            item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
            item->setCheckState(category->Visible->Value() ? Qt::Checked : Qt::Unchecked);
            QFont font = item->font();
            // Bold marks the categories that go before the others.
            font.setBold(category->Precedence);
            item->setFont(font);
            FCategories->ShowExpand(*item);
        }
    }

    void UpdateSortOrder() {
        TStrings names;
        // Writes names, not labels, because CategoryOrder's result is looked up by name. With
        // "Public" dragged above "Private" the value begins "Public;Private".
        for (int i = 0; i < FCategories->count(); ++i)
            names.push_back(FromQt(FCategories->item(i)->data(CategoryRole).toString()));
        ModExplorerOpts->CategorySort.Set(Join(names, ";"));
    }

    // Both widgets are made by these initializers, before the constructor's body runs and fills
    // them.
    TRadioGroup* FSorting = RadioGroup(ExplorerPage, "rgSorting", {"Alpha&betical", "&Source"});
    TCategoryList* FCategories = new TCategoryList;
};

}  // namespace

void InitModExplorerPage() {
    RegisterPropertySheetClass<TModuleExplorerPage>(ExplorerPage);
}

void DoneModExplorerPage() {
    UnregisterPropertySheetClass(ExplorerPage.ClassName);
}

}  // namespace tavrin
