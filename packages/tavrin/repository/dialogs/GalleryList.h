#pragma once

#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QStandardItemModel>

#include "base/Event.h"
#include "tavrin/repository/dialogs/DialogMemory.h"

class QAbstractItemView;
class QListView;
class QTreeView;

namespace tavrin {

class TGalleryItem;

/// The columns, and the orders. The settings hold these two as numbers.
enum class TGalleryListDetails { Name, Description, Modified, Author };
enum class TGalleryView { LargeIcons, SmallIcons, List, Details };

inline constexpr TListColumn GalleryDetails[] = {{"Name", 120}, {"Description", 145}, {"Modified", 65}, {"Author", 60}};

/// Shows the gallery items of one category, as icons or with their details. They must outlive their showing.
class TGalleryList : public QStackedWidget, public virtual TObject {
public:
    TGalleryList();
    ~TGalleryList() override;

    /// Selects the first.
    void SetItems(std::vector<TGalleryItem*> items);
    /// In the order shown.
    const std::vector<TGalleryItem*>& GetItems() const { return FItems; }

    TGalleryItem* GetSelectedItem() const;
    /// Does nothing for an index that it lacks.
    void SetSelected(int index);
    /// By identifier. Answers whether it is there.
    bool SelectItem(std::string_view id);

    TGalleryView View() const { return FView; }
    void SetView(TGalleryView view);
    TGalleryListDetails Arrange() const { return FArrange; }
    void SetArrange(TGalleryListDetails detail);
    QHeaderView& Header() const;

    /// The items that it says no to are shown in grey.
    std::function<bool(const TGalleryItem&)> IsAvailable;
    TEvent<> OnSelectItem, OnItemDblClick;
    /// The item under the mouse, or null.
    TEvent<TGalleryItem*> OnHover;

private:
    void Attach(QAbstractItemView& view);
    void Refill(const TGalleryItem* selected);

    std::vector<TGalleryItem*> FItems;
    TGalleryView FView = TGalleryView::LargeIcons;
    TGalleryListDetails FArrange = TGalleryListDetails::Name;
    bool FSettingItems = false;

    QStandardItemModel* FModel = new QStandardItemModel(this);
    QItemSelectionModel* FSelection = new QItemSelectionModel(FModel, this);
    QListView* FIcons;
    QTreeView* FDetails;
};

}  // namespace tavrin
