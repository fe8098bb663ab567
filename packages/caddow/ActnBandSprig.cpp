/*
 * Reads a bar's items through TBarItems and hangs one row for each below the bar's sprig. A row
 * keeps just the bar and the item's index, which it hands to FocusItem when it is selected.
 */
#include "caddow/ActnBandSprig.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "caddow/ActnBandItems.h"
#include "caddow/ActnBandKeys.h"
#include "plugin-api/DesignEditors.h"

namespace caddow {
namespace {

/// One client item of a bar, by its place: "1 - Save1", after the action it shows.
class TActionItemSprig : public TSprig {
public:
    // With an empty caption at index 2 the row reads "2 - TActionClientItem".
    TActionItemSprig(TRootSprig& root, Ref<IDesignComponent> bar, Ref<IPersistentObject> item, int index,
                     const std::string& shows)
        : TSprig(root, nullptr, std::move(item), TSprigKind::CollectionItem,
                 Format("%d - %s", index, shows.empty() ? std::string("TActionClientItem") : shows)),
          FBar(std::move(bar)) {
        SetItemIndex(index);
    }
    Ref<IPersistentObject> FigureParent() const override { return FBar; }
    // A row is a leaf: items of the item's own menu get no rows.
    void FigureChildren() override {}
    bool Select() override {
        // The index dates from when the rows were made; FocusItem throws EListError if the bar no
        // longer has that many items.
        FocusItem(Designer(), FBar, ItemIndex());
        return true;
    }

private:
    Ref<IDesignComponent> FBar;
};

}  // namespace

void TActionBarSprig::FigureChildren() {
    TComponentSprig::FigureChildren();
    const auto bar = Component();
    if (!bar || !Designer())
        return;
    try {
        const TBarItems items(Designer(), bar);
        const TStrings shows = items.Captions();
        for (int index = 0; index < static_cast<int>(shows.size()); ++index)
            AddChild(std::make_unique<TActionItemSprig>(Root(), bar, InspectedItem(items, index), index, shows[index]));
    } catch (const EInvalidOperation&) {
        // A bar of no manager has no items.
    }
}

void RegisterActionBandSprigs() {
    RegisterSprigType("TCustomActionBar", SprigTypeOf<TActionBarSprig>(), "caddow::TActionBarSprig");
}

}  // namespace caddow
