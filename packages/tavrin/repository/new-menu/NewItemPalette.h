#pragma once

#include <QPixmap>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin-api/GeneralServices.h"
#include "plugin-api/IDENotifier.h"
#include "plugin-api/NotifierSlot.h"
#include "tavrin/designer/palette/PalMgr.h"

namespace tavrin {

class TGalleryItem;
class TToolPaletteNewItems;

/// A gallery item offered on the palette: running it makes what the gallery's dialog would make. It owns its gallery
/// item.
struct INewPaletteItem : virtual IOTABasePaletteItem {
    virtual TGalleryItem* GetGalleryItem() = 0;
    virtual void SetGalleryItem(std::unique_ptr<TGalleryItem> item) = 0;
};

class TNewPaletteItem : public TBasePaletteItem, public INewPaletteItem, public INTAPalettePaintIcon {
public:
    TNewPaletteItem(std::unique_ptr<TGalleryItem> item, TToolPaletteNewItems& owner);
    ~TNewPaletteItem() override;

    void Execute() override;
    std::string GetHintText() override;
    bool GetVisible() override;
    TGalleryItem* GetGalleryItem() override { return FGalleryItem.get(); }
    void SetGalleryItem(std::unique_ptr<TGalleryItem> item) override;
    void Paint(QPainter& painter, int x, int y, int iconSize) override;

private:
    /// Weak: the owner takes its items out of the palette before it goes.
    TToolPaletteNewItems* FOwner;
    std::unique_ptr<TGalleryItem> FGalleryItem;
};

struct IToolPaletteNewItems : virtual IInterface {
    virtual void FreeItems() = 0;
    virtual void ReloadItems() = 0;
    virtual void RemoveNotifiers() = 0;
};

/// The gallery's new items on the palette, each in a group named after its category path, shown while no designer
/// is active and the palette's options ask for them. They are made again when a design package is installed, the
/// active project changes, the palette's options change or a module is unloaded; a request inside a palette update
/// is served once, at the end of the outermost one.
class TToolPaletteNewItems : public IToolPaletteNewItems,
                             public IOTAPaletteNotifier,
                             public IInternalPaletteNotifier,
                             public IOTAIDENotifier {
public:
    ~TToolPaletteNewItems() override;
    /// Puts the items into the palette and starts listening.
    void Start();

    void FreeItems() override;
    void ReloadItems() override;
    void RemoveNotifiers() override;

    bool NewItemsVisible() const { return FNewItemsVisible; }
    /// Paints the item's icon; the icon joins the image lists when it is first painted, at one index in both.
    void DrawImage(QPainter& painter, int x, int y, TGalleryItem& item, int iconSize);
    int ImageCount() const { return static_cast<int>(FSmallImages.size()); }
    /// The category's display name followed by its ancestors', " | " between them; the id for an unknown category.
    static std::string GalleryCategoryPath(const std::string& categoryId);

    // The palette services
    void BeginUpdate() override { ++FUpdateCount; }
    void EndUpdate() override { --FUpdateCount; }
    void BeforeEndUpdate() override;
    void BeforeModified() override { UpdateNewItemsVisible(); }
    void Destroyed() override { RemoveNotifiers(); }
    void ItemAdded(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override {}
    void ItemRemoved(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override {}
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>&) override {}

    // The IDE
    void FileNotification(TOTAFileNotification code, const std::string& fileName, bool& cancel) override;
    bool TakesFileNotification(TOTAFileNotification code) override;

    void ModuleUnloaded(const std::string& fileName);

private:
    /// Makes an item of each gallery item, or takes the one kept under its id.
    void LoadItems(std::map<std::string, Ref<INewPaletteItem>> kept = {});
    void UpdateNewItemsVisible();

    bool FNewItemsVisible = false;
    bool FNeedReload = false;
    std::vector<QPixmap> FSmallImages;
    std::vector<QPixmap> FLargeImages;
    /// Null while it has put nothing into the palette.
    std::unique_ptr<std::vector<Ref<INewPaletteItem>>> FItemsList;
    TNotifierSlot<IOTAServices> FIDENotifier;
    TNotifierSlot<IOTAPaletteServices> FPaletteNotifier;
    int FUpdateCount = 0;
    bool FListening = false;
};

/// Makes the new items, or makes them again.
void LoadNewItems();
void FreeNewItems();
/// The gallery item of that id, exactly; null when there is none. The caller owns it.
std::unique_ptr<TGalleryItem> FindGalleryItem(const std::string& idString);

inline constexpr char NewItemIdPrefix[] = "NewItems_";

void InitNewItemPalette();
void DoneNewItemPalette();

}  // namespace tavrin
