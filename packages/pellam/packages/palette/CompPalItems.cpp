#include "pellam/packages/palette/CompPalItems.h"

#include <deque>
#include <iterator>
#include <memory>

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include "base/Format.h"
#include "base/Settings.h"
#include "base/Threads.h"
#include "base/forms/FormStreams.h"
#include "pellam/packages/modules/SarvikModuleIntf.h"
#include "pellam/packages/palette/PaletteIcons.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tavrin/workbench/modules/ViewDlg.h"
#include "ui/Components.h"
#include "ui/Images.h"
#include "ui/LoopJobs.h"
#include "ui/QtText.h"

namespace pellam {

namespace {

constexpr int SelectFrameHelp = 6030;
constexpr char CacheRoot[] = "Palette\\Cache\\";
/// The values of an entry that hold its icons, by size: read for each of the palette's cached items as a start
/// registers them.
constexpr std::string_view IconValueNames[] = {"Icon16", "Icon24", "Icon32"};

/// The items whose entry in the package cache is out of date. A designer's first showing checks every item of the
/// palette; the entries are written afterwards, their icons read, scaled and made PNG bytes aside, so that the showing
/// waits for none of it.
std::deque<TWeak<TComponentPalettePageItem>> UncachedItems;

/// The entries taken from the items, whose icons are being made aside; written once they are all made.
struct TCacheBatch {
    std::vector<TPaletteCacheEntry> Entries;
    /// Set once they are written, so that they are written once however the batch ends.
    bool Written = false;
};
std::shared_ptr<TCacheBatch> MakingBatch;
/// Ended with the window's loop: an icon scaled or encoded once the application is gone would use what went with it.
TLoopJob MakingJob;

/// Declared before the batch it works on: ended, it waits for the piece that runs.
TKeptWorkers& IconMakers() {
    static TKeptWorkers workers("palette icons");
    return workers;
}

void CacheSomeItems();

void WriteBatch(TCacheBatch& batch) {
    if (std::exchange(batch.Written, true) || !tavrin::PackageCacheEnabled())
        return;
    for (const TPaletteCacheEntry& entry : batch.Entries)
        WritePaletteCacheEntry(entry, *tavrin::ComponentPackageCache);
}

void BatchMade(const std::shared_ptr<TCacheBatch>& batch) {
    if (batch != MakingBatch)
        return;
    WriteBatch(*batch);
    MakingBatch.reset();
    MakingJob.LetGo();
    // What came to be out of date meanwhile goes in the next batch.
    if (!UncachedItems.empty())
        CacheSomeItems();
}

/// The entries of the items that wait, taken from them as they are now; null for none.
std::shared_ptr<TCacheBatch> TakeBatch() {
    auto batch = std::make_shared<TCacheBatch>();
    for (const auto& waiting : std::exchange(UncachedItems, {}))
        if (const Ref<TComponentPalettePageItem> item = waiting.Lock(); item && tavrin::PackageCacheEnabled())
            if (auto* delegate = dynamic_cast<TComponentPalettePageItemDelegate*>(
                    Supports<IInternalComponentItem>(item).Get()))
                batch->Entries.push_back(delegate->CacheEntry());
    return batch->Entries.empty() ? nullptr : batch;
}

void CacheSomeItems() {
    if (MakingBatch)
        return;
    auto batch = TakeBatch();
    if (!batch)
        return;
    // Once the window's loop has ended the batch is handed over to no job: the package's end makes it.
    MakingBatch = batch;
    MakingJob.Run(IconMakers(), "palette icons", [batch](const TKeptJob& job) {
        for (TPaletteCacheEntry& entry : batch->Entries)
            if (!job.Terminated())
                MakePaletteCacheIcons(entry);
        if (!job.Terminated())
            Post(nullptr, [batch] { BatchMade(batch); });
    });
}

void CacheLater(TComponentPalettePageItem& item) {
    if (std::ranges::any_of(UncachedItems, [&](const auto& waiting) { return waiting == &item; }))
        return;
    UncachedItems.emplace_back(&item);
    if (UncachedItems.size() == 1 && !MakingBatch)
        Post(nullptr, CacheSomeItems);
}

/// The classes whose icons stand for a component: its own, then its ancestors' up to TComponent.
TStrings IconClasses(const TComponentClassRef& componentClass) {
    if (!componentClass)
        return {"TComponent"};
    TStrings names{componentClass->Name};
    if (SameText(componentClass->Name, "TComponent"))
        return names;
    for (const auto& ancestor : componentClass->Ancestors) {
        names.push_back(ancestor);
        if (SameText(ancestor, "TComponent"))
            break;
    }
    return names;
}

/// A binary value: as such in the settings, as hexadecimal text in any other ini file.
void WriteBinary(TCustomIniFile& iniFile, std::string_view section, std::string_view name, std::string_view bytes) {
    if (auto* registry = dynamic_cast<TRegistryIniFile*>(&iniFile))
        registry->Store().Write(JoinKey(registry->BaseKey(), section), name, TSettingValue::Binary(bytes));
    else
        iniFile.WriteString(section, name, BytesToHex(bytes));
}

/// What every PNG file begins with.
constexpr std::string_view PngSignature = "\x89PNG\r\n\x1A\n";

std::optional<std::string> ReadBinary(TCustomIniFile& iniFile, std::string_view section, std::string_view name) {
    if (auto* registry = dynamic_cast<TRegistryIniFile*>(&iniFile)) {
        auto value = registry->Store().Find(JoinKey(registry->BaseKey(), section), name);
        return value ? std::optional(value->Data) : std::nullopt;
    }
    auto text = iniFile.Find(section, name);
    return text ? HexToBytes(*text) : std::nullopt;
}

}  // namespace

std::string PaletteCacheSection(std::string_view packageName, std::string_view groupName, std::string_view name) {
    // What the IDE brings has no package, and gets no key of an empty name.
    if (packageName.empty())
        return Concat({CacheRoot, groupName, ".", name});
    return Concat({CacheRoot, packageName, "\\", groupName, ".", name});
}

bool ShowTesselDesignerItem() { return tavrin::EnvironmentOptions().ToolPaletteAlwaysShowDesignerOptions.Value(); }

std::string CreateFakeTemplate(std::string_view className, const TRect& rect) {
    std::string_view name = className;
    if (name.starts_with('T') || name.starts_with('t'))
        name.remove_prefix(1);
    std::string text = Format("object %s1: %s\n  Left = %d\n  Top = %d\n", name, className, rect.Left, rect.Top);
    if (rect.Width > 8)
        text += Format("  Width = %d\n", rect.Width);
    if (rect.Height > 8)
        text += Format("  Height = %d\n", rect.Height);
    text += "end\n";
    return ObjectTextToBinary(text);
}

// Items

TPalettePageItem::TPalettePageItem(std::string name, std::string idString, std::string className,
                                   std::string groupName, std::string unitName, std::string packageName,
                                   TPackageConsumer consumer, std::weak_ptr<TPaletteItemOwner> parentGroup)
    : TBasePaletteItem(std::move(name), std::move(idString)),
      FParentGroup(std::move(parentGroup)),
      FClassName(std::move(className)),
      FGroupName(std::move(groupName)),
      FUnitName(std::move(unitName)),
      FPackageName(std::move(packageName)),
      FPackageConsumer(consumer) {}

TPalettePageItem::~TPalettePageItem() = default;

TComponentPaletteManager* TPalettePageItem::ParentGroup() const {
    auto owner = FParentGroup.lock();
    return owner ? owner->Manager : nullptr;
}

TBasePaletteIcons* TPalettePageItem::PaletteIcons() const {
    auto owner = FParentGroup.lock();
    return owner ? owner->Icons : nullptr;
}

TPaletteItemDelegate& TPalettePageItem::GetItemDelegate() {
    if (!FPaletteItemDelegate)
        FPaletteItemDelegate = CreateItemDelegate();
    return *FPaletteItemDelegate;
}

bool TPalettePageItem::QueryDelegates(TInterfaceQuery& query) { return query.Ask(&GetItemDelegate()); }

std::string TPalettePageItem::GetHintText() {
    if (FClassName.empty())
        return TBasePaletteItem::GetHintText();
    std::string hint = Format(sNameLabel, FClassName);
    if (!FUnitName.empty())
        hint += Format(sUnitLabel, FUnitName);
    if (!FPackageName.empty())
        hint += Format(sPackageLabel, FPackageName);
    return hint;
}

void TPalettePageItem::Execute() {
    auto designer = ActiveDesigner();
    if (!designer || !designer->GetRoot())
        return;
    // No parent: the designer puts it where a new component goes, into the selected container or onto the root.
    if (auto item = Supports<IInternalPaletteItem>(this))
        item->CreateComponent(designer, nullptr, TRect{});
}

std::optional<QImage> TPalettePageItem::GetImage(TPaintIconSize size) { return GetItemDelegate().GetImage(size); }

void TPalettePageItem::AllocIcon(TPaintIconSize size) {
    auto* icons = PaletteIcons();
    if (!icons || FIconIndecies[size] >= 0)
        return;
    const auto image = GetImage(size);
    // Its drawing is being decoded aside: the slot is taken once it is.
    if (const auto* aside = TBitmapsMadeAside::Current(); aside && aside->Pending())
        return;
    FIconIndecies[size] = icons->Allocate(image ? &*image : nullptr, size);
}

void TPalettePageItem::Paint(QPainter& painter, int x, int y, int iconSize) {
    if (iconSize < pisSmall || iconSize > pisLarge)
        return;
    const auto size = static_cast<TPaintIconSize>(iconSize);
    {
        // On a window, an icon whose drawing is not decoded yet is left out, and the window painted again once it is
        // decoded aside; what paints into an image, as a drag's picture, has it at once.
        std::optional<TBitmapsMadeAside> aside;
        if (QPointer<QWidget> window = dynamic_cast<QWidget*>(painter.device()))
            aside.emplace([window] {
                if (window)
                    window->update();
            });
        AllocIcon(size);
    }
    if (auto* icons = PaletteIcons(); icons && FIconIndecies[size] >= 0)
        icons->Draw(FIconIndecies[size], painter, x, y, size);
}

std::string TComponentPalettePageItem::GetHelpName() {
    const std::string name = GetClassName();
    std::string_view className = name;
    std::string part(className);
    if (const auto comma = className.find(','); comma != std::string_view::npos) {
        std::string_view qualified = className.substr(0, comma);
        if (const auto dot = qualified.rfind('.'); dot != std::string_view::npos)
            qualified.remove_prefix(dot + 1);
        part = Trim(qualified);
    }
    return GetGroupName().empty() ? part : GetGroupName() + "." + part;
}

std::optional<QImage> TComponentPalettePageItem::GetImage(TPaintIconSize size) {
    if (const std::string bytes = std::exchange(FCachedIcons[size], {}); !bytes.empty()) {
        // The cache's entry was a PNG when it was read; one whose data is damaged shows the class's own icon.
        // Read as a PNG: Qt's reader, left to find the kind, would map every image plugin on the first icon.
        try {
            FImages[size] = DecodeImage(bytes).toImage();
        } catch (const EConvertError&) {
        }
    }
    if (FImages[size])
        return FImages[size];
    return TPalettePageItem::GetImage(size);
}

Owned<TPaletteItemDelegate> TComponentPalettePageItem::CreateItemDelegate() {
    return NewOwned<TComponentPalettePageItemDelegate>(*this);
}

TFramePalettePageItem::TFramePalettePageItem(std::string name, std::string idString,
                                             std::weak_ptr<TPaletteItemOwner> parentGroup)
    : TPalettePageItem(std::move(name), std::move(idString), {}, {}, {}, {}, tavrin::pcCompat,
                       std::move(parentGroup)) {
    SetVisible(false);
}

std::optional<QImage> TFramePalettePageItem::GetImage(TPaintIconSize size) {
    if (FBitmaps[size])
        return *FBitmaps[size];
    auto bitmap = LoadPaletteBitmap("NESTEDFRAME", size, false);
    if (const auto* aside = TBitmapsMadeAside::Current(); !aside || !aside->Pending())
        FBitmaps[size] = bitmap;
    return bitmap;
}

Owned<TPaletteItemDelegate> TFramePalettePageItem::CreateItemDelegate() {
    return NewOwned<TFramePalettePageItemDelegate>(*this);
}

// Delegates

void TPaletteItemDelegate::Invalidate() {
    auto* icons = FOuter.PaletteIcons();
    for (const TPaintIconSize size : PaintIconSizes) {
        if (icons && FOuter.FIconIndecies[size] > 0)
            icons->Release(FOuter.FIconIndecies[size], size);
        FOuter.FIconIndecies[size] = -1;
    }
}

void TInternalPaletteItemDelegate::DragOver(const Ref<IOTAPaletteDragAcceptor>& target, int, int, TPaletteDragState,
                                            bool& accept) {
    accept = Supports<IDesignDropTarget>(target) != nullptr;
}

void TInternalPaletteItemDelegate::DragDrop(const Ref<IOTAPaletteDragAcceptor>& target, int x, int y) {
    if (auto surface = Supports<IDesignDropTarget>(target))
        surface->DropPaletteItem(Ref<IInternalPaletteItem>(this), x, y);
}

std::string TInternalPaletteItemDelegate::GetFormat() { return PaletteItemFormat; }

bool TInternalPaletteItemDelegate::GetData(const std::string& format, std::string& data) {
    if (!QueryGetData(format))
        return false;
    data = FOuter.GetIDString();
    return true;
}

// Components

TComponentPalettePageItemDelegate::TComponentPalettePageItemDelegate(TComponentPalettePageItem& item)
    : TInternalPaletteItemDelegate(item), FComponentPalettePageItem(item) {
    item.SetVisible(false);
}

void TComponentPalettePageItemDelegate::CheckValid(const Ref<IDesigner>& customModule) {
    auto& item = FComponentPalettePageItem;
    bool visible = item.GetVisible();
    if (customModule) {
        const std::string key = CustomModuleName(customModule);
        if (!item.FValidCustomModules)
            item.FValidCustomModules.emplace();
        if (auto known = item.FValidCustomModules->find(key); known != item.FValidCustomModules->end()) {
            visible = known->second;
        } else if (FComponentClass) {
            visible = DesignerAcceptsClass(customModule, *FComponentClass);
            item.FValidCustomModules->emplace(key, visible);
            // What the IDE brings is always described; only design packages' components need the cache.
            if (tavrin::PackageCacheEnabled() && !item.GetPackageName().empty())
                CacheLater(item);
        } else if (!customModule->GetRootComponent()) {
            // A form that waits for the design library is checked again once it opens, when the packages that load
            // meanwhile have given their items their classes: nothing is loaded for it now.
            return;
        } else if (!FChecking) {
            // The package's registration gives the item its class; one that no longer has it hides the item.
            FChecking = true;
            try {
                EnsurePackageLoaded();
            } catch (...) {
                FChecking = false;
                throw;
            }
            FChecking = false;
            if (FComponentClass)
                return CheckValid(customModule);
            visible = false;
        } else {
            visible = false;
        }
    } else {
        visible = visible && ShowTesselDesignerItem();
    }
    if (visible && item.GetPackageConsumer() != tavrin::pcCompat)
        if (auto root = ActiveRoot())
            if (auto consumer = Supports<IModulePackageConsumer>(root->GetModule())) {
                // A Pascal unit that links packages consumes this personality's.
                const auto consumed = consumer->GetPackageConsumer() ? tavrin::pcSarvik : tavrin::pcCompat;
                visible = consumed == item.GetPackageConsumer();
            }
    item.SetVisible(visible);
}

Ref<IDesignComponent> TComponentPalettePageItemDelegate::CreateComponent(const Ref<IDesigner>& designer,
                                                                         const Ref<IDesignComponent>& parent,
                                                                         const TRect& rect) {
    EnsurePackageLoaded();
    if (!FComponentClass || !designer)
        return nullptr;
    // An all-empty rectangle asks for the default place; a point without size leaves the size to the class.
    const std::optional<TRect> place = rect == TRect{} ? std::nullopt : std::optional(rect);
    return designer->CreateComponent(FComponentClass->Name, parent, place);
}

void TComponentPalettePageItemDelegate::EnsurePackageLoaded() {
    const std::string package = FComponentPalettePageItem.GetPackageName();
    if (FComponentClass || package.empty())
        return;
    TPaletteUpdate update;
    tavrin::Packages().LoadDelayLoadPackage(package);
}

void TComponentPalettePageItemDelegate::SetComponentClass(TComponentClassRef componentClass) {
    FComponentClass = std::move(componentClass);
    for (auto& image : FComponentPalettePageItem.FImages)
        image.reset();
    for (auto& bytes : FComponentPalettePageItem.FCachedIcons)
        bytes.clear();
    Invalidate();
}

void TComponentPalettePageItemDelegate::Invalidate() {
    TInternalPaletteItemDelegate::Invalidate();
    auto& item = FComponentPalettePageItem;
    for (const TPaintIconSize size : PaintIconSizes)
        if (item.HasCachedIcon(size)) {
            item.FImages[size].reset();
            item.FCachedIcons[size].clear();
            EnsurePackageLoaded();
        }
}

std::optional<QImage> TComponentPalettePageItemDelegate::GetImage(TPaintIconSize size) {
    const auto* aside = TBitmapsMadeAside::Current();
    for (const auto& name : IconClasses(FComponentClass))
        if (auto bitmap = LoadPaletteBitmap(name, size, false))
            return bitmap;
        else if (aside && aside->Pending())
            break;  // its own icon, or an ancestor's, is being decoded
    return std::nullopt;
}

bool TComponentPalettePageItemDelegate::ValidateIconStatus(TComponentIconStatus& status) {
    for (const TPaintIconSize size : PaintIconSizes) {
        status[size].clear();
        if (!FComponentClass) {
            status[size] = "no ComponentClass";
            continue;
        }
        const auto bitmap = LoadPaletteBitmap(FComponentClass->Name, size, true);
        const int pixels = cActualIconSize[size];
        if (!bitmap)
            status[size] = "missing";
        else if (bitmap->width() != pixels || bitmap->height() != pixels)
            status[size] = Format("mis-matched size %dx%d", bitmap->width(), bitmap->height());
    }
    return std::ranges::all_of(status, [](const std::string& text) { return text.empty(); });
}

TPaletteCacheEntry TComponentPalettePageItemDelegate::CacheEntry() {
    auto& item = FComponentPalettePageItem;
    TPaletteCacheEntry entry;
    entry.Section = PaletteCacheSection(item.GetPackageName(), item.GetGroupName(), item.GetName());
    entry.PackageName = item.GetPackageName();
    for (const TPaintIconSize size : PaintIconSizes) {
        // What it shows: its class's icon, else the nearest ancestor's.
        TPaletteCacheEntry::TIcon& icon = entry.Icons[size];
        if (const auto& image = item.FImages[size])
            icon.Image = *image;
        else if (!item.FCachedIcons[size].empty())
            icon.Bytes = item.FCachedIcons[size];
        else if (FComponentClass)
            icon.Classes = IconClasses(FComponentClass);
        const std::string& name = item.GetName();
        icon.Classes.push_back(name.empty() ? "TComponent" : name);
    }
    entry.Modules = item.FValidCustomModules;
    return entry;
}

void TComponentPalettePageItemDelegate::SaveData(TCustomIniFile& iniFile) {
    TPaletteCacheEntry entry = CacheEntry();
    MakePaletteCacheIcons(entry);
    WritePaletteCacheEntry(entry, iniFile);
}

void MakePaletteCacheIcons(TPaletteCacheEntry& entry) {
    for (const TPaintIconSize size : PaintIconSizes) {
        TPaletteCacheEntry::TIcon& icon = entry.Icons[size];
        if (icon.Image)
            icon.Bytes = EncodePng(*std::exchange(icon.Image, std::nullopt));
        // The bytes of a file's icon are made once.
        for (const auto& name : icon.Classes)
            if (!icon.Bytes.empty())
                break;
            else if (auto bytes = PaletteBitmapPng(name, size))
                icon.Bytes = std::move(*bytes);
        icon.Classes.clear();
    }
}

void WritePaletteCacheEntry(const TPaletteCacheEntry& entry, TCustomIniFile& iniFile) {
    iniFile.WriteString(entry.Section, "Package Name", entry.PackageName);
    for (const TPaintIconSize size : PaintIconSizes)
        if (const std::string& bytes = entry.Icons[size].Bytes; !bytes.empty())
            WriteBinary(iniFile, entry.Section, IconValueNames[size], bytes);
    if (entry.Modules)
        for (const auto& [designer, valid] : *entry.Modules)
            iniFile.WriteBool(entry.Section + "\\Modules", designer, valid);
}

void FinishPaletteCache() {
    // A batch still being made is made here, and the items that wait for the next one with it: the next start shows
    // them from the cache.
    MakingJob.End();
    auto batch = std::exchange(MakingBatch, nullptr);
    if (!batch)
        batch = TakeBatch();
    else if (auto more = TakeBatch())
        std::ranges::move(more->Entries, std::back_inserter(batch->Entries));
    if (!batch || batch->Written)
        return;
    for (TPaletteCacheEntry& entry : batch->Entries)
        MakePaletteCacheIcons(entry);
    WriteBatch(*batch);
}

void TComponentPalettePageItemDelegate::LoadData(TCustomIniFile& iniFile) {
    auto& item = FComponentPalettePageItem;
    const std::string section = PaletteCacheSection(item.GetPackageName(), item.GetGroupName(), item.GetName());
    item.SetPackageName(iniFile.ReadString(section, "Package Name", item.GetPackageName()));
    auto* icons = item.PaletteIcons();
    for (const TPaintIconSize size : PaintIconSizes) {
        auto bytes = ReadBinary(iniFile, section, IconValueNames[size]);
        if (!bytes || bytes->empty())
            continue;
        // Decoded as the item is first painted at that size: only what is no PNG at all is refused here.
        if (!bytes->starts_with(PngSignature))
            throw Exception(Format("The cached %d-pixel icon of %s cannot be read.", cActualIconSize[size],
                                   item.GetName()));
        item.FCachedIcons[size] = std::move(*bytes);
        item.FImages[size].reset();
        // An entry read again takes the place of the slot that the last reading filled, at the next painting.
        if (int& slot = item.FIconIndecies[size]; icons && slot >= 0) {
            if (slot > 0)
                icons->Release(slot, size);
            slot = -1;
        }
    }
    item.FValidCustomModules.emplace();
    for (const auto& designer : iniFile.ReadSection(section + "\\Modules"))
        item.FValidCustomModules->emplace(designer, iniFile.ReadBool(section + "\\Modules", designer));
}

// Frames

TFramePalettePageItemDelegate::TFramePalettePageItemDelegate(TFramePalettePageItem& item)
    : TInternalPaletteItemDelegate(item) {
    item.SetVisible(false);
}

void TFramePalettePageItemDelegate::CheckValid(const Ref<IDesigner>& customModule) {
    if (!customModule) {
        FOuter.SetVisible(FOuter.GetVisible() && ShowTesselDesignerItem());
        return;
    }
    // A frame is a control: a data module cannot hold one.
    const std::string designer = DesignerName(customModule);
    FOuter.SetVisible((SameText(designer, "sfm") || SameText(designer, "cfm")) && DesignerShowsControls(customModule));
}

Ref<IDesignComponent> TFramePalettePageItemDelegate::CreateComponent(const Ref<IDesigner>& designer,
                                                                     const Ref<IDesignComponent>& parent,
                                                                     const TRect& rect) {
    if (!designer)
        return nullptr;
    auto project = tavrin::MainProjectGroup().GetActiveProject();
    if (!project)
        throw ENonAIRException(sNoProject);

    // The project's forms that are frames, by the designer's own test where it has one, else by the class that
    // the project names for the form.
    auto test = Supports<IDesignerFrames>(designer);
    auto designers = LoadedDesigners();
    auto classes = designers ? designers->GetClasses() : nullptr;
    const auto isFrame = [&](const tavrin::TUsesEntry& entry) {
        if (test)
            return test->IsFrame(entry.FormName);
        const TClassDescription* described = classes ? classes->FindClass(entry.DesignClass) : nullptr;
        return described ? described->InheritsFrom("TCustomFrame") : SameText(entry.DesignClass, "TFrame");
    };
    std::vector<Ref<tavrin::TUsesEntry>> entries;
    if (auto forms = Supports<tavrin::IProject>(project))
        entries = forms->GetFormList();
    // The form being designed cannot hold itself.
    const std::string owner = designer->GetRootComponent() ? designer->GetRootComponent()->GetName() : "";
    if (auto self = std::find_if(entries.rbegin(), entries.rend(),
                                 [&](const auto& entry) { return entry && SameText(entry->FormName, owner); });
        self != entries.rend())
        entries.erase(std::next(self).base());
    std::vector<Ref<tavrin::TUsesEntry>> frames;
    for (const auto& entry : entries)
        if (entry && !entry->FormName.empty() && isFrame(*entry))
            frames.push_back(entry);
    if (frames.empty())
        throw ENonAIRException(sNoFramesToSelect);

    tavrin::TViewDialog dialog(nullptr);
    dialog.SetCaption(sSelectFrame);
    SetHelpContext(&dialog, SelectFrameHelp);
    QListWidget& list = dialog.ListBox();
    for (const auto& frame : frames)
        list.addItem(ToQt(frame->FormName));
    list.setCurrentRow(0);
    if (!dialog.Execute() || list.currentRow() < 0)
        return nullptr;
    const auto& frame = frames.at(list.currentRow());
    const std::string className = "T" + frame->FormName;
    if (test)
        return test->PasteStream(CreateFakeTemplate(className, rect), parent, rect);
    // A designer that places the frames it has open inline makes the frame as a component of its class.
    return designer->CreateComponent(className, parent, rect == TRect{} ? std::nullopt : std::optional(rect));
}

}  // namespace pellam
