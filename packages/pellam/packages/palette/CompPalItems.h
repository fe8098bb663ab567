#pragma once

#include <QImage>
#include <array>
#include <map>
#include <optional>
#include <string>

#include "base/Interfaces.h"
#include "pellam/packages/palette/PaletteItemIntf.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/palette/PalMgr.h"

namespace pellam {

class TPaletteItemDelegate;

/// An item of the component palette: a registered component, the frames item or a component template. It paints
/// its icon from the manager's store and answers what it lacks through the delegate of its kind, which decides
/// where it can be used, makes its component and says what a drag of it carries.
class TPalettePageItem : public tavrin::TBasePaletteItem,
                         public IOTAComponentPaletteItem,
                         public IInternalComponentItemConsumer,
                         public INTAPalettePaintIcon {
public:
    TPalettePageItem(std::string name, std::string idString, std::string className, std::string groupName,
                     std::string unitName, std::string packageName, TPackageConsumer consumer,
                     std::weak_ptr<TPaletteItemOwner> parentGroup);
    ~TPalettePageItem() override;

    bool QueryDelegates(TInterfaceQuery& query) override;

    std::string GetHintText() override;
    /// Places the component at its default place in the form being designed.
    void Execute() override;

    /// A new image of the icon at that size, or none.
    virtual std::optional<QImage> GetImage(TPaintIconSize size);
    void AllocIcon(TPaintIconSize size);
    void Paint(QPainter& painter, int x, int y, int iconSize) override;

    std::string GetClassName() override { return FClassName; }
    std::string GetPackageName() override { return FPackageName; }
    std::string GetUnitName() override { return FUnitName; }
    std::string GetGroupName() override { return FGroupName; }
    TPackageConsumer GetPackageConsumer() override { return FPackageConsumer; }
    void SetClassName(const std::string& value) override { FClassName = value; }
    void SetPackageName(const std::string& value) override { FPackageName = value; }
    void SetUnitName(const std::string& value) override { FUnitName = value; }
    void SetPackageConsumer(TPackageConsumer value) override { FPackageConsumer = value; }

    TPaletteItemDelegate& GetItemDelegate();
    /// Null once the manager is gone.
    TComponentPaletteManager* ParentGroup() const;
    /// The manager's store of icons; null once the manager is gone.
    TBasePaletteIcons* PaletteIcons() const;
    /// -1 while the size has no slot.
    std::array<int, 3> FIconIndecies = {-1, -1, -1};

    // The base item's, which the component interface repeats.
    using tavrin::TBasePaletteItem::Delete;
    using tavrin::TBasePaletteItem::GetCanDelete;
    using tavrin::TBasePaletteItem::GetHelpName;
    using tavrin::TBasePaletteItem::GetIDString;
    using tavrin::TBasePaletteItem::GetName;
    using tavrin::TBasePaletteItem::GetVisible;
    using tavrin::TBasePaletteItem::SetHelpName;
    using tavrin::TBasePaletteItem::SetHintText;
    using tavrin::TBasePaletteItem::SetName;
    using tavrin::TBasePaletteItem::SetVisible;

protected:
    virtual Owned<TPaletteItemDelegate> CreateItemDelegate() = 0;

private:
    std::weak_ptr<TPaletteItemOwner> FParentGroup;
    std::string FClassName, FGroupName, FUnitName, FPackageName;
    TPackageConsumer FPackageConsumer;
    Owned<TPaletteItemDelegate> FPaletteItemDelegate;
};

/// A component of a registered class. It keeps the icons read from the package cache until it has its class,
/// and, per designer name, whether the class can be used there.
class TComponentPalettePageItem : public TPalettePageItem {
public:
    using TPalettePageItem::TPalettePageItem;

    /// "Controls.TControl.TButton": the class group, then the class without unit or package.
    std::string GetHelpName() override;
    std::optional<QImage> GetImage(TPaintIconSize size) override;

    /// Icons read from the package cache, per size.
    std::array<std::optional<QImage>, 3> FImages;
    /// The PNG bytes of the icons that the package cache holds, per size, until the item's first painting at that
    /// size decodes them into FImages: a start registers every cached item, and shows none of them until a form is
    /// designed.
    std::array<std::string, 3> FCachedIcons;
    /// Whether it shows an icon of the package cache at that size, decoded or not yet.
    bool HasCachedIcon(TPaintIconSize size) const { return FImages[size] || !FCachedIcons[size].empty(); }
    /// Per kind of root (CustomModuleName): whether the class is valid there. Empty until first checked.
    std::optional<std::map<std::string, bool, TLessText>> FValidCustomModules;

protected:
    Owned<TPaletteItemDelegate> CreateItemDelegate() override;
};

/// "Frames": places one of the project's frames, picked from a list.
class TFramePalettePageItem : public TPalettePageItem {
public:
    TFramePalettePageItem(std::string name, std::string idString, std::weak_ptr<TPaletteItemOwner> parentGroup);

    std::string GetHelpName() override { return sFrames; }
    std::optional<QImage> GetImage(TPaintIconSize size) override;

protected:
    Owned<TPaletteItemDelegate> CreateItemDelegate() override;

private:
    /// Each size is read when it is first asked for: the item stays hidden until a project has frames.
    std::array<std::optional<std::optional<QImage>>, 3> FBitmaps;
};

/// What every kind of item does by default: no image, always valid, nothing made.
class TPaletteItemDelegate : public virtual IInternalBaseComponentItem {
public:
    explicit TPaletteItemDelegate(TPalettePageItem& outer) : FOuter(outer) {}

    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(&FOuter); }

    virtual std::optional<QImage> GetImage(TPaintIconSize) { return std::nullopt; }
    void CheckValid(const Ref<IDesigner>&) override {}
    /// Releases the item's own slots; slot 0, the shared default, stays.
    void Invalidate() override;
    bool ValidateIconStatus(TComponentIconStatus&) override { return true; }

protected:
    TPalettePageItem& FOuter;
};

/// The delegate of items that make a component: it is the item the designer asks to make one, and what a drag of
/// the item onto a design surface or another window carries.
class TInternalPaletteItemDelegate : public TPaletteItemDelegate,
                                     public IInternalPaletteItem,
                                     public IInternalComponentItem,
                                     public IOTAPaletteDragDropOp,
                                     public IOTAPaletteOleDragDropOp {
public:
    using TPaletteItemDelegate::TPaletteItemDelegate;

    Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>&, const Ref<IDesignComponent>&,
                                          const TRect&) override {
        return nullptr;
    }
    void SetComponentClass(TComponentClassRef componentClass) override { FComponentClass = std::move(componentClass); }
    TComponentClassRef GetComponentClass() override { return FComponentClass; }
    void EnsurePackageLoaded() override {}
    void LoadData(TCustomIniFile&) override {}
    void SaveData(TCustomIniFile&) override {}
    void CheckValid(const Ref<IDesigner>& customModule) override { TPaletteItemDelegate::CheckValid(customModule); }
    void Invalidate() override { TPaletteItemDelegate::Invalidate(); }
    bool ValidateIconStatus(TComponentIconStatus& status) override {
        return TPaletteItemDelegate::ValidateIconStatus(status);
    }

    /// Accepted by a design surface only.
    void DragOver(const Ref<IOTAPaletteDragAcceptor>& target, int x, int y, TPaletteDragState state,
                  bool& accept) override;
    /// Makes the component where it was dropped on the surface.
    void DragDrop(const Ref<IOTAPaletteDragAcceptor>& target, int x, int y) override;
    /// The item's id, for other windows.
    std::string GetFormat() override;
    bool QueryGetData(const std::string& format) override { return format == GetFormat(); }
    bool GetData(const std::string& format, std::string& data) override;

protected:
    TComponentClassRef FComponentClass;
};

/// An item's entry of the package cache, taken from the item on the main thread: its icons as what they are made
/// of, so that reading, scaling and encoding them can be done on any thread before the entry is written.
struct TPaletteCacheEntry {
    struct TIcon {
        /// The PNG bytes, as the cache gave them or once made.
        std::string Bytes;
        /// What the item shows, to be encoded.
        std::optional<QImage> Image;
        /// Else the classes whose bitmap files may stand for it, the first found taken.
        TStrings Classes;
    };
    std::string Section, PackageName;
    std::array<TIcon, 3> Icons;
    std::optional<std::map<std::string, bool, TLessText>> Modules;
};
/// Gives each icon of the entry its bytes; touches neither the item nor the cache, so any thread may.
void MakePaletteCacheIcons(TPaletteCacheEntry& entry);
/// On the main thread.
void WritePaletteCacheEntry(const TPaletteCacheEntry& entry, TCustomIniFile& iniFile);
/// Writes at once the entries that are being made aside or wait to be, as the package ends.
void FinishPaletteCache();

class TComponentPalettePageItemDelegate : public TInternalPaletteItemDelegate {
public:
    explicit TComponentPalettePageItemDelegate(TComponentPalettePageItem& item);

    std::optional<QImage> GetImage(TPaintIconSize size) override;
    void CheckValid(const Ref<IDesigner>& customModule) override;
    void Invalidate() override;
    bool ValidateIconStatus(TComponentIconStatus& status) override;
    Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent,
                                          const TRect& rect) override;
    void SetComponentClass(TComponentClassRef componentClass) override;
    void EnsurePackageLoaded() override;
    void LoadData(TCustomIniFile& iniFile) override;
    void SaveData(TCustomIniFile& iniFile) override;
    /// SaveData's entry, before its icons are made.
    TPaletteCacheEntry CacheEntry();

private:
    TComponentPalettePageItem& FComponentPalettePageItem;
    /// Set while the package is loaded for a check, so that a package that no longer has the class ends it.
    bool FChecking = false;
};

class TFramePalettePageItemDelegate : public TInternalPaletteItemDelegate {
public:
    explicit TFramePalettePageItemDelegate(TFramePalettePageItem& item);

    void CheckValid(const Ref<IDesigner>& customModule) override;
    /// Asks which of the project's frames to place; makes it with the frame's own components.
    Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent,
                                          const TRect& rect) override;
};

/// The Tool Palette option "Always Show Designer Items".
bool ShowTesselDesignerItem();
/// The form text of one component of the class, named after it ("TFrame2" gives "Frame21"), at the rectangle's
/// place; its size only where it is more than 8 pixels. In the binary form.
std::string CreateFakeTemplate(std::string_view className, const TRect& rect);
/// The section of an item's entry in the package cache.
std::string PaletteCacheSection(std::string_view packageName, std::string_view groupName, std::string_view name);

inline constexpr char PaletteItemFormat[] = "application/x-sarvik-component";

}  // namespace pellam
