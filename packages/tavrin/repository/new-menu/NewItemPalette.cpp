/*
 * Puts the gallery's items on the tool palette as buttons and keeps them in step with the IDE.
 * InitNewItemPalette ties one shared set of items to the main window: it is loaded when the window
 * comes and freed when it goes. The set fills palette groups from the gallery and listens for
 * changes of project, options, packages and palette updates. A change frees the items and loads
 * them again, either at once or, through a flag, when the running palette update ends. Each item
 * owns its gallery item and asks the set for visibility and drawing.
 */
#include "tavrin/repository/new-menu/NewItemPalette.h"

#include <QApplication>
#include <QPainter>
#include <optional>

#include "base/Packages.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Gallery.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/services/IDEIntf.h"

namespace tavrin {

namespace {

Ref<IToolPaletteNewItems> Instance;
std::optional<TObject> Listener;

bool ShowPaletteWizards() {
    return EnvironmentOptions().ToolPaletteShowPaletteWizards.Value();
}

}  // namespace

// The items

TNewPaletteItem::TNewPaletteItem(std::unique_ptr<TGalleryItem> item, TToolPaletteNewItems& owner)
    : TBasePaletteItem(item->Name, NewItemIdPrefix + item->GetIDString()),
      FOwner(&owner),
      FGalleryItem(std::move(item)) {}

// Defined here because the header only declares TGalleryItem, and the unique_ptr needs the whole
// type to delete it.
TNewPaletteItem::~TNewPaletteItem() = default;

std::string TNewPaletteItem::GetHintText() {
    if (!FGalleryItem)
        return {};
    return FGalleryItem->Description.empty() ? FGalleryItem->Name : FGalleryItem->Description;
}

bool TNewPaletteItem::GetVisible() {
    return FGalleryItem && FOwner && FOwner->NewItemsVisible() && IsItemVisible(*FGalleryItem);
}

// Frees the gallery item held before; LoadItems uses this to give a kept palette item its freshly
// loaded counterpart.
void TNewPaletteItem::SetGalleryItem(std::unique_ptr<TGalleryItem> item) {
    FGalleryItem = std::move(item);
}

void TNewPaletteItem::Execute() {
    if (!FGalleryItem)
        return;
    // The update stays open while the item runs, so a change of the active project only marks a
    // reload. Reloading at once could replace FGalleryItem in the middle of its own DoSelect. The
    // local copy makes the begin and the end go to the same services.
    auto services = PaletteServices;
    if (services)
        services->BeginUpdate();
    TFinally ending([&] {
        if (services)
            services->EndUpdate();
    });
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::CreateNewGroup);
    FGalleryItem->DoSelect(TBrowseOption::Copy);
}

void TNewPaletteItem::Paint(QPainter& painter, int x, int y, int iconSize) {
    if (FGalleryItem && FOwner)
        FOwner->DrawImage(painter, x, y, *FGalleryItem, iconSize);
}

// The set of them

void TToolPaletteNewItems::Start() {
    // The first load comes before the palette notifier is added, so its own update does not call
    // back into this object.
    LoadItems();
    FIDENotifier.Add(Service<IOTAServices>(), Ref<IOTAIDENotifier>(this));
    FPaletteNotifier.Add(PaletteServices, Ref<IOTANotifier>(static_cast<IOTAPaletteNotifier*>(this)));
    EnvironmentOptions().EvToolPaletteOptionsChanged.Add(this, [this] { ReloadItems(); });
    // RemoveNotifiers leaves this handler in place; the destructor takes it out.
    PackageUnloading().Add(this, [this](TLibraryModule& module) { ModuleUnloaded(module.FileName()); });
    FListening = true;
}

TToolPaletteNewItems::~TToolPaletteNewItems() {
    PackageUnloading().Remove(this);
    RemoveNotifiers();
    FreeItems();
}

void TToolPaletteNewItems::LoadItems(std::map<std::string, Ref<INewPaletteItem>> kept) {
    // Both callers come here with no list, so FItemsList stays null and the kept items are let go.
    if (!ShowPaletteWizards() || !PaletteServices)
        return;
    // The palette reloads at every change of the active project: a damaged library is told of once, not each time.
    TGalleryItems gallery = LoadWholeGalleryQuietly();
    FItemsList = std::make_unique<std::vector<Ref<INewPaletteItem>>>();
    auto services = PaletteServices;
    services->BeginUpdate();
    // The flag is cleared before EndUpdate, because FreeItems may have set it and BeforeEndUpdate
    // would answer it with another reload.
    TFinally finishing([&] {
        FNeedReload = false;
        UpdateNewItemsVisible();
        services->EndUpdate();
    });
    auto base = services->GetBaseGroup();
    // The last first: within a group the gallery's last item comes first.
    for (auto entry = gallery.rbegin(); entry != gallery.rend(); ++entry) {
        std::unique_ptr<TGalleryItem>& item = *entry;
        const std::string idString = item->GetIDString();
        // An id already on the palette is skipped. As the loop runs backwards, the later of two
        // gallery items with one id wins.
        if (idString.empty() || base->FindItem(NewItemIdPrefix + idString, true))
            continue;
        const std::string path = GalleryCategoryPath(item->Category);
        // An item without a category has no group to go to; it is left out, and the others still come.
        if (path.empty())
            continue;
        // No image yet: DrawImage gives the item an index when it is first painted.
        item->ImageIndex = -1;
        auto group = base->AddGroup(path, path);
        Ref<INewPaletteItem> paletteItem;
        // Kept only as it was: its hint comes from the gallery item.
        if (auto old = kept.find(NewItemIdPrefix + idString);
            old != kept.end() && old->second->GetName() == item->Name &&
            old->second->GetHintText() == (item->Description.empty() ? item->Name : item->Description)) {
            paletteItem = old->second;
            paletteItem->SetGalleryItem(std::move(item));
        } else {
            paletteItem = New<TNewPaletteItem>(std::move(item), *this);
        }
        group->AddItem(paletteItem);
        // FreeItems takes out of the palette just what is listed here.
        FItemsList->push_back(paletteItem);
    }
}

// Walks from the category up to its ancestors: "Forms" within "Web" gives "Forms | Web". An
// ancestor without a name ends the walk, and those above it are left out.
std::string TToolPaletteNewItems::GalleryCategoryPath(const std::string& categoryId) {
    auto manager = Service<IOTAGalleryCategoryManager>();
    auto category = manager ? manager->FindCategory(categoryId) : nullptr;
    if (!category)
        return categoryId;
    std::string path = category->GetDisplayName();
    for (auto parent = category->GetParent(); parent; parent = parent->GetParent()) {
        const std::string name = parent->GetDisplayName();
        if (name.empty())
            break;
        path += " | " + name;
    }
    return path;
}

void TToolPaletteNewItems::FreeItems() {
    if (!FItemsList)
        return;
    if (PaletteServices)
        if (auto base = PaletteServices->GetBaseGroup())
            for (const auto& item : *FItemsList)
                base->RemoveItem(item->GetIDString(), true);
    // Both image lists go together with the items, since one index serves both.
    FItemsList.reset();
    FSmallImages.clear();
    FLargeImages.clear();
    // Makes the next BeforeEndUpdate load the items again, unless the caller loads them or clears
    // the flag first.
    FNeedReload = true;
    if (FUpdateCount == 0 && PaletteServices)
        PaletteServices->Modified();
}

void TToolPaletteNewItems::ReloadItems() {
    auto services = PaletteServices;
    if (!services)
        return;
    // One update around both steps, so that FreeItems does not report a change while the palette
    // is half empty.
    services->BeginUpdate();
    TFinally ending([&] { services->EndUpdate(); });
    // An item that comes again is the one that was there: the palette, whose buttons hold the items, sees nothing
    // new where nothing changed.
    std::map<std::string, Ref<INewPaletteItem>> kept;
    // These references keep the palette items alive when FreeItems drops the list.
    if (FItemsList)
        for (const auto& item : *FItemsList)
            kept.emplace(item->GetIDString(), item);
    FreeItems();
    LoadItems(std::move(kept));
}

// Works the answer out once for all items; GetVisible only reads the flag.
void TToolPaletteNewItems::UpdateNewItemsVisible() {
    FNewItemsVisible =
        PaletteServices && !PaletteServices->ContainsPaletteState(DesignerActiveState) && ShowPaletteWizards();
}

// May run more than once: FreeNewItems, Destroyed and the destructor all call it.
void TToolPaletteNewItems::RemoveNotifiers() {
    if (FListening) {
        EnvironmentOptions().EvToolPaletteOptionsChanged.Remove(this);
        FListening = false;
    }
    FIDENotifier.Remove();
    FPaletteNotifier.Remove();
}

void TToolPaletteNewItems::BeforeEndUpdate() {
    if (FNeedReload)
        ReloadItems();
    UpdateNewItemsVisible();
}

bool TToolPaletteNewItems::TakesFileNotification(TOTAFileNotification code) {
    return code == TOTAFileNotification::PackageInstalled || code == TOTAFileNotification::ActiveProjectChanged;
}

void TToolPaletteNewItems::FileNotification(TOTAFileNotification code, const std::string&, bool&) {
    if (!TakesFileNotification(code))
        return;
    if (QApplication::closingDown()) {
        RemoveNotifiers();
        FreeItems();
        // FreeItems has just asked for a reload; at shutdown the items must not come back.
        FNeedReload = false;
    } else if (FUpdateCount > 0) {
        // Several changes within one update lead to a single reload, in BeforeEndUpdate.
        FNeedReload = true;
    } else {
        ReloadItems();
    }
}

void TToolPaletteNewItems::ModuleUnloaded(const std::string& fileName) {
    // The test module of the package tests brings no gallery items.
    if (SameFileName(ExtractFileName(fileName), "fendrow.qpl"))
        return;
    // Its items may come from the module; the next outermost update's end makes them again.
    FreeItems();
}

void TToolPaletteNewItems::DrawImage(QPainter& painter, int x, int y, TGalleryItem& item, int iconSize) {
    if (item.ImageIndex < 0 || item.ImageIndex >= ImageCount()) {
        // The count before growing is the new index: with 3 images the item gets 3, and both lists
        // grow to 4.
        item.ImageIndex = ImageCount();
        FSmallImages.emplace_back();
        FLargeImages.emplace_back();
    }
    // Drawn in the size shown only, when first shown.
    const auto at = static_cast<size_t>(item.ImageIndex);
    // Size 2 draws 32 pixels and size 0 draws 16. Other sizes draw the 16 pixel image 4 pixels in,
    // so x = 10 becomes 14.
    const bool large = iconSize == 2;
    QPixmap& image = (large ? FLargeImages : FSmallImages)[at];
    if (image.isNull())
        image = large ? item.Icon.Image.pixmap(32, 32) : item.Icon.Image.pixmap(16, 16);
    if (iconSize == 0 || large)
        painter.drawPixmap(x, y, image);
    else
        painter.drawPixmap(x + 4, y + 4, image);
}

// The unit's entry points

namespace {

// Start makes references from the bare object, so it runs only once a Ref already holds it.
Ref<TToolPaletteNewItems> Start(Ref<TToolPaletteNewItems> items) {
    items->Start();
    return items;
}

}  // namespace

void LoadNewItems() {
    if (Instance)
        Instance->ReloadItems();
    else
        Instance = Start(New<TToolPaletteNewItems>());
}

void FreeNewItems() {
    if (!Instance)
        return;
    // The notifiers were given references to the object, so they are removed before Instance lets
    // go of its own.
    Instance->FreeItems();
    Instance->RemoveNotifiers();
    Instance = nullptr;
}

std::unique_ptr<TGalleryItem> FindGalleryItem(const std::string& idString) {
    TGalleryItems gallery = LoadWholeGallery();
    // The match is moved out to the caller; the rest of the gallery is freed on return.
    for (auto& item : gallery)
        if (item->GetIDString() == idString)
            return std::move(item);
    return nullptr;
}

void InitNewItemPalette() {
    Listener.emplace();
    // The gallery is whole once every package has registered its items, which is so when the main window comes.
    MainFormCreated().Add(&*Listener, [] { LoadNewItems(); });
    MainFormDestroyed().Add(&*Listener, [] { FreeNewItems(); });
}

void DoneNewItemPalette() {
    Listener.reset();
    // Does nothing if the main window's end has already freed the items.
    FreeNewItems();
}

}  // namespace tavrin
