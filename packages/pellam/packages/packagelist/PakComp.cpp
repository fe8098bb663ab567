/*
 * Shows the components of one package in a sorted list whose rows a delegate paints by hand.
 * Showing the dialog runs ListDetails, which asks OnGetPakListItem for an item, collects the
 * palette items of its package and fills the list box and FItems side by side. Each row carries
 * the position of its palette item in FItems, and the delegate reads that position back, through a
 * reference to the same vector, to find the icon. List box and vector must therefore be filled and
 * emptied together; hiding the dialog empties both.
 */
#include "pellam/packages/packagelist/PakComp.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "plugin-api/PaletteAPI.h"
#include "ui/Components.h"

namespace pellam {
namespace {

constexpr int ComponentsHelp = 1417;
constexpr int ItemHeight = 30, IconSizeIndex = 1;
constexpr int PaletteItemRole = Qt::UserRole + 1;

/// The item's icon in a square of the row's height, the name beside it.
class TComponentDelegate : public QStyledItemDelegate {
public:
    TComponentDelegate(QObject* parent, const std::vector<Ref<IOTAComponentPaletteItem>>& items)
        : QStyledItemDelegate(parent), FItems(items) {}

    // Draws the whole row without calling the base class, so background, selection colours and
    // text all have to be handled here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        const QRect square(option.rect.left(), option.rect.top() + 1, ItemHeight, ItemHeight);
        painter->fillRect(square, palette.button());
        // The stored position is used, not the row number, because sorting moves rows away from
        // the order of FItems. A position outside the vector gives a null item instead of a read
        // past its end.
        const int position = index.data(PaletteItemRole).toInt();
        const auto item = position >= 0 && position < std::ssize(FItems) ? FItems[position] : nullptr;
        if (const auto icon = Supports<INTAPalettePaintIcon>(item)) {
            icon->Paint(*painter, square.left() + 3, option.rect.top() + 4, IconSizeIndex);
            // Light lines at the top and left, dark ones at the bottom and right, make the square
            // look like a raised button.
            painter->setPen(palette.light().color());
            painter->drawLine(square.topLeft(), square.topRight());
            painter->drawLine(square.topLeft(), square.bottomLeft());
            painter->setPen(palette.dark().color());
            painter->drawLine(square.bottomLeft(), square.bottomRight());
            painter->drawLine(square.topRight(), square.bottomRight());
        }
        // The text starts 32 pixels in: the 30 of the square and a gap of 2. A row 240 wide leaves
        // 208 for the name, which is elided to fit.
        QRect text = option.rect.adjusted(32, 0, 0, 0);
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        const QString name = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width() + 32, ItemHeight};
    }

private:
    // Refers to the dialog's own vector, so a refilled list needs no new delegate, but the vector
    // has to outlive the painting.
    const std::vector<Ref<IOTAComponentPaletteItem>>& FItems;
};

/// What the package put on the palette. A Pascal package's components come from the design library, which owns
/// them: they are those of its units.
std::vector<std::pair<std::string, Ref<IOTAComponentPaletteItem>>> PaletteItemsOf(TComponentPaletteManager& manager,
                                                                                  tavrin::TDesignPackage& package) {
    // Only a Pascal package takes the second way, where registered items are matched by unit name;
    // the others are looked up in the manager by display name.
    const auto* own = dynamic_cast<const TIDEDesignPackage*>(&package);
    if (!own || !own->IsPascal())
        return manager.GetPaletteItemsOfPackage(package.GetDisplayName());
    const auto units = PascalPackageUnits(package.FileName());
    std::vector<std::pair<std::string, Ref<IOTAComponentPaletteItem>>> items;
    for (const auto& item : manager.GetRegisteredPaletteItems())
        if (std::ranges::any_of(units, [&](const auto& unit) { return SameText(unit.Name, item->GetUnitName()); }))
            items.emplace_back(item->GetName(), item);
    return items;
}

}  // namespace

TPakComponentsDlg::TPakComponentsDlg()
    : TDialog("Components", ComponentsHelp), FComponentsListBox(ListBox("ComponentsListBox")) {
    setObjectName("PakComponentsDlg");
    FComponentsListBox->setSortingEnabled(true);
    FComponentsListBox->setUniformItemSizes(true);
    FComponentsListBox->setItemDelegate(new TComponentDelegate(FComponentsListBox, FItems));
    SetBody(Column{Stretch(Group(" &Installed components ", Column{Stretch(FComponentsListBox)})),
                   Buttons(Ok | Help)});
    SetComponentName(StandardButton(Ok), "OKButton");
    SetComponentName(StandardButton(Help), "Button1");
    resize(260, 340);
}

// Empties the list first, so that no handler, no item, an item that is not installed or a missing
// palette manager leaves it empty and not stale.
void TPakComponentsDlg::ListDetails() {
    FComponentsListBox->clear();
    FItems.clear();
    const Ref<TPackageListItem> item = OnGetPakListItem ? OnGetPakListItem() : nullptr;
    const auto package = item && item->IsInstalled() ? item->GetComponentPackage() : nullptr;
    auto* manager = ComponentPaletteManager();
    if (!package || !manager)
        return;
    for (const auto& [name, paletteItem] : PaletteItemsOf(*manager, *package)) {
        auto* line = new QListWidgetItem(ToQt(name));
        // The size before push_back is the index the palette item is about to get: the first line
        // stores 0, the second 1.
        line->setData(PaletteItemRole, static_cast<int>(FItems.size()));
        FItems.push_back(paletteItem);
        FComponentsListBox->addItem(line);
    }
}

// Reads the rows of the list box, so the order is the sorted one and not that of FItems.
TStrings TPakComponentsDlg::Names() const {
    TStrings names;
    for (int index = 0; index < FComponentsListBox->count(); ++index)
        names.push_back(FromQt(FComponentsListBox->item(index)->text()));
    return names;
}

void TPakComponentsDlg::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    // A package whose units cannot be read any more shows none.
    Guarded([&] { ListDetails(); });
    FComponentsListBox->setFocus();
}

void TPakComponentsDlg::hideEvent(QHideEvent* event) {
    TDialog::hideEvent(event);
    // The dialog is kept for the next showing, without what this one listed.
    FComponentsListBox->clear();
    FItems.clear();
}

}  // namespace pellam
