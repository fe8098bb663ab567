/*
 * Keeps the list of design packages the user can install, together with the run-time packages a
 * project links with. The list is filled from the loaded packages, then from the known ones in the
 * environment options; installing an item loads its package at once, picks up whatever came with
 * it and adjusts the run-time list. Items and list share state closely: items write the list's
 * flags and search path, and the list reads the items' installed flags. These flags remember what
 * was installed at the start and what was installed since. On destruction the list either saves
 * itself to the environment or uses the flags to undo the changes.
 */
#include "pellam/packages/packagelist/PakList.h"

#include <set>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "pellam/packages/packagelist/PakRemRu.h"
#include "pellam/personality/project/PackageFileSearch.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Platforms.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/project-manager/browsing/DirList.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/packages/PackageList.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr char KnownPackagesKey[] = "Known Packages", DisabledPackagesKey[] = "Disabled Packages";
constexpr char PackageSearchHistory[] = "hIPackageSearchPath";
constexpr char PackageSourceExt[] = ".spk", PlatformPackageSourceExt[] = ".spkw", ProjectSourceExt[] = ".spr";
constexpr char SymbolFileExt[] = ".scp", UntitledPackage[] = "(untitled)";

// Gives an empty path when the personality has no compiler options.
std::string LibraryPath() {
    const auto options = GetCompilerEnvOptions(sSarvikPersonality);
    return options ? options->GetValue(TCompilerEnvOption::LibraryPath, cLinux64Platform) : std::string();
}

bool SameName(std::string_view a, std::string_view b) {
    return SameText(a, b);
}

}  // namespace

// The items

TPackageListItem::TPackageListItem(const Ref<TDesignPackage>& package, std::string_view name, TPackageList& list)
    : FFileName(name), FPackageList(list), FDesignPackage(package) {
    // A loaded package named without a directory takes the path of its module. This has to come
    // before SetPackageFlags, which may look the file up by FFileName.
    if (package && package->IsLoaded() && ExtractFilePath(name).empty())
        FFileName = package->GetModuleFileName();
    SetPackageFlags(package);
    // A package of the IDE itself counts as not installed below, even when it is loaded, which
    // keeps it out of the steps that install, remove or save the user's packages.
    FIsIDEPackage =
        package && (package->OfIDE || IndexText(package->Name(), Packages().HostPackages()) >= 0);
    FIsInstalled = package && package->GetInstalled() && !FIsIDEPackage;
    (list.FFetchingNewPackages ? FIsTempInstalled : FIsOriginallyInstalled) = FIsInstalled;
}

// Takes the flags from the package in memory if it is loaded or pending, and from the file
// otherwise. A missing file leaves the item neither installable nor usable, with the reason as its
// description. A file that cannot be read sets FCouldNotLoad and goes on with the defaults of
// TPackageInfo, so the symbol name falls back to the file's stem.
void TPackageListItem::SetPackageFlags(const Ref<TDesignPackage>& package) {
    TPackageInfo info;
    if (package && (package->IsLoaded() || package->Pending)) {
        info = package->Info();
    } else if (!FileExists(FFileName)) {
        FCanBeInstalled = FCanBeUsed = false;
        FDescription = Format("File %s not found", FFileName);
        return;
    } else {
        try {
            info = TPackageInfo::Read(FFileName);
            FCouldNotLoad = false;
        } catch (const std::exception&) {
            FCouldNotLoad = true;
        }
    }
    FCanBeInstalled = !info.Flags.RuntimeOnly();
    FCanBeUsed = !info.Flags.DesigntimeOnly();
    FConsumer = info.Flags.Consumer();
    FProducer = info.Flags.Producer();
    FSymbolFileName = info.SymbolFileName.empty() ? ExtractFileStem(FFileName) : info.SymbolFileName;
}

// Caches the text found, but not the untitled placeholder, so an empty description is looked up
// again next time. Without a design package the file is read here, and an exception from that goes
// on to the caller; several callers wrap the call for this reason.
std::string TPackageListItem::GetDescription() {
    if (!FDescription.empty())
        return FDescription;
    std::string description =
        GetDesignPackage() ? FDesignPackage->GetDescription() : TPackageInfo::Read(FFileName).Description;
    if (description.empty())
        return UntitledPackage;
    return FDescription = description;
}

const std::string& TPackageListItem::GetDisplayName() {
    if (FDisplayName.empty())
        FDisplayName = TPackage::MakeDisplayName(FFileName);
    return FDisplayName;
}

// The remembered package is used only while it is still in the global list and its file still
// matches, since it can be unloaded or the item pointed at another file. Otherwise the list is
// searched by name and the match remembered; null means that no such package is there.
Ref<TDesignPackage> TPackageListItem::GetDesignPackage() {
    if (FDesignPackage) {
        const auto items = Packages().Items();
        if (std::ranges::find(items, FDesignPackage) != items.end() && MatchName(FDesignPackage->FileName()))
            return FDesignPackage;
        FDesignPackage = nullptr;
    }
    for (const auto& package : Packages().Items())
        if (MatchName(package->FileName()))
            return FDesignPackage = package;
    return nullptr;
}

// Compares file names without their directories. A name without an extension is compared with the
// stem too, so "Grid" matches an item for "/lib/Grid.ext", while "Grid.other" does not.
bool TPackageListItem::MatchName(std::string_view name) {
    const std::string file = ExtractFileName(name);
    if (SameName(file, ExtractFileName(FFileName)))
        return true;
    return ExtractFileExt(file).empty() && SameName(file, ExtractFileStem(FFileName));
}

bool TPackageListItem::MatchSymbolName(std::string_view symbolName) const {
    return SameName(symbolName, FSymbolFileName);
}

// Only the change from hidden to shown raises the list's flag, which SetIsInstalled reads
// afterwards to tell whether lines were added.
void TPackageListItem::SetIsShownInList(bool value) {
    if (value && !FIsShownInList)
        FPackageList.FAreItemsShownInList = true;
    FIsShownInList = value;
}

// Installs or uninstalls at once. If loading fails, the exception leaves before the run-time
// packages are touched or the editor is told.
void TPackageListItem::SetIsInstalled(bool value) {
    FPackageList.FAreItemsShownInList = false;
    {
        // What goes along with it changes the design library once.
        const TDesignLibraryUpdate libraryUpdate;
        // Both update objects live until the end of this block, so they are finished before the
        // run-time packages are worked out below.
        const TPaletteUpdate update;
        if (value) {
            // Ticked by the user, one that failed is tried again: what it needed may be there now. A new failure is
            // told of here, once; the projects' lists then leave it until it is ticked again or its file changes.
            ForgetPackageFailure(FFileName);
            try {
                LoadDesignPackage();
            } catch (...) {
                NotePackageFailure(FFileName);
                throw;
            }
            FPackageList.FetchNewPackages();
        } else {
            ReleaseDesignPackage(TReleaseMode::RequiredBy);
        }
    }
    // RemoveRequiredRuntimePackages compares with the names recorded before this change, so
    // SaveRequiredBy may renew the record only after it.
    if (value)
        AddRequiredRuntimePackages();
    else
        FPackageList.RemoveRequiredRuntimePackages();
    FPackageList.SaveRequiredBy();
    // The whole list is announced as changed only if FetchNewPackages made an item visible;
    // otherwise just the installed state is.
    FPackageList.UpdateEditor(FPackageList.FAreItemsShownInList ? TPackageListUpdate::InstalledList
                                                                : TPackageListUpdate::InstalledState);
}

void TPackageListItem::LoadWait(TDesignPackage& package) {
    const TWaitCursor wait;
    package.DelayLoad();
}

// Reuses the package if it is already in the global list, loading it only when it is not
// installed. Otherwise it creates one and releases it again if loading fails, passing the message
// on as an ENonAIRException. An item that was installed from the start is not marked temporary, so
// loading it again just restores it.
void TPackageListItem::LoadDesignPackage() {
    if (const auto package = GetDesignPackage()) {
        if (!package->GetInstalled())
            LoadWait(*package);
    } else {
        const auto created = Packages().Create<TIDEDesignPackage>(FFileName);
        try {
            LoadWait(*created);
        } catch (const std::exception& error) {
            Guarded([&] { created->Release(); });
            throw ENonAIRException(error.what());
        }
        FDesignPackage = created;
        // The file could not be read earlier, so the flags hold defaults; now that the package is
        // loaded they are taken from it.
        if (FCouldNotLoad) {
            FCouldNotLoad = false;
            SetPackageFlags(created);
        }
    }
    FIsInstalled = true;
    if (!FIsOriginallyInstalled)
        FIsTempInstalled = true;
}

// Releases the package after the installed packages that need it, when the mode asks for that.
// Does nothing if no package is found. The installed flags are cleared only at the end, once the
// package is gone.
void TPackageListItem::ReleaseDesignPackage(TReleaseMode mode) {
    const auto package = GetDesignPackage();
    if (!package)
        return;
    if (!FIsTempInstalled && package->GetInstalled())
        MakeComponentsDormant(true);
    // The loop runs over a copy of the item list, which holds its own references. Each dependent
    // releases its own dependents first: if C needs B and B needs A, releasing A releases C, then
    // B, then A.
    if (mode == TReleaseMode::RequiredBy)
        for (const auto& item : TPackageListItems(FPackageList.FItems))
            if (item.Get() != this && item->FIsInstalled && IsDesigntimeRequiredBy(*item))
                item->ReleaseDesignPackage(TReleaseMode::RequiredBy);
    package->Release();
    FDesignPackage = nullptr;
    FIsTempInstalled = FIsInstalled = false;
    // A Pascal package's components live in the design library, which is built again without it.
    UpdateDesignLibrary();
}

// Tells whether the given item needs this one, directly or through others. If C requires B and B
// requires A, asking A about C finds no direct match, looks B up in the list and asks A about B,
// which succeeds. Items that are not installed give false, so a chain also ends at a link that is
// not installed.
bool TPackageListItem::IsDesigntimeRequiredBy(TPackageListItem& item) {
    if (!item.FIsInstalled || &item == this)
        return false;
    const auto package = item.GetDesignPackage();
    if (!package)
        return false;
    for (const std::string& name : package->Info().Requires) {
        if (MatchName(name))
            return true;
        if (const auto between = FPackageList.FindPackageName(name); between && between.Get() != &item)
            if (IsDesigntimeRequiredBy(*between))
                return true;
    }
    return false;
}

bool TPackageListItem::GetIsRequiredDesignPackage() {
    return std::ranges::any_of(FPackageList.FItems, [&](const auto& item) { return IsDesigntimeRequiredBy(*item); });
}

// Each entry is a quoted description with the file name, or the bare file name when the
// description is empty, untitled or cannot be had.
std::string TPackageListItem::GetRequiredByDesignPackages() {
    TStrings names;
    for (const auto& item : TPackageListItems(FPackageList.FItems))
        if (IsDesigntimeRequiredBy(*item)) {
            std::string description;
            Guarded([&] { description = item->GetDescription(); });
            names.push_back(description.empty() || description == UntitledPackage
                                ? item->FFileName
                                : Format("\"%s\" (%s)", description, item->FFileName));
        }
    return Join(names, ", ");
}

// The question needs three %s in this order: the dependents, this item's description and its file
// name. With no dependents nothing is asked and the answer is yes.
bool TPackageListItem::PromptCanUninstallRequired(std::string_view question) {
    if (!GetIsRequiredDesignPackage())
        return true;
    return MessageDlg(Format(question, GetRequiredByDesignPackages(), GetDescription(), FFileName),
                      TMsgDlgType::Confirmation, Yes | No) == Yes;
}

bool TPackageListItem::PromptCanUninstall() {
    return !IsInstalled() || PromptCanUninstallRequired("Package(s) %s will also be uninstalled because they require "
                                                        "package \"%s\" (%s).  Continue uninstall?");
}

// One question is asked in either case: the warning about dependents if there are any, the plain
// confirmation otherwise.
bool TPackageListItem::PromptCanRemove() {
    if (GetIsRequiredDesignPackage())
        return PromptCanUninstallRequired("Package(s) %s will be uninstalled because they require package \"%s\" "
                                          "(%s).  Continue remove?");
    return MessageDlg(Format("Remove '%s' from the design package list?", FFileName), TMsgDlgType::Confirmation,
                      Yes | No) == Yes;
}

// Searches once and keeps the result, even an empty one. The flag is set after the search, so one
// that throws is tried again on the next call.
const std::string& TPackageListItem::GetSPKFileName() {
    if (!FSearchedForSPKFile)
        FSPKFileName = SourceSearch().Find();
    FSearchedForSPKFile = true;
    return FSPKFileName;
}

// Only gathers what to look for; the looking is done by Find on the result.
TPackageSourceSearch TPackageListItem::SourceSearch() const {
    const std::string directory = ExtractFilePath(FFileName);
    const std::string symbol = FSymbolFileName.empty() ? ExtractFileStem(FFileName) : FSymbolFileName;
    const auto full = [&](const char* ext) { return directory.empty() ? std::string() : directory + symbol + ext; };
    const auto bare = [&](const char* ext) { return symbol + ext; };
    TPackageSourceSearch search{
        .Files = TPackageFileSearch(FPackageList.SearchPath),
        .History = Join(EnvironmentOptions().HistoryLists.GetHistoryList(PackageSearchHistory), ";"),
        .Root = fnRootDir()};
    // Names beside the package file come before bare ones. For "/lib/Grid.ext" with the symbol
    // name "Grid" the order is /lib/Grid.spk, /lib/Grid.spkw, Grid.spk, Grid.spkw. Without a
    // directory the full names are empty and left out.
    for (std::string candidate : {full(PackageSourceExt), full(PlatformPackageSourceExt), bare(PackageSourceExt),
                                  bare(PlatformPackageSourceExt)})
        if (!candidate.empty())
            search.Candidates.push_back(std::move(candidate));
    for (const char* ext : {PackageSourceExt, PlatformPackageSourceExt})
        search.Bare.push_back(bare(ext));
    for (const char* ext : {PackageSourceExt, PlatformPackageSourceExt, ProjectSourceExt})
        search.Below.emplace_back(bare(ext), full(ext));
    return search;
}

void TPackageListItem::Remove() {
    FPackageList.RemoveItem(*this);
}

bool TPackageListItem::GetIsUsed() const {
    return FPackageList.FindPackageString(FFileName, FPackageList.FRuntimePackages) >= 0;
}

void TPackageListItem::SetIsUsed(bool value) {
    if (value)
        FPackageList.AddAutoRuntimePackage(FFileName);
    else
        FPackageList.RemoveRuntimePackage(FFileName);
    FPackageList.UpdateEditor(TPackageListUpdate::RuntimePackages);
}

// Tells whether this item is needed at run time by the given one. It works from the RequiredBy
// names of this item's package, so without a package in the global list the answer is no. A usable
// package counts as required by itself.
bool TPackageListItem::IsRuntimeRequiredBy(TPackageListItem& item) {
    if (!GetCanBeUsed())
        return false;
    const auto package = GetDesignPackage();
    if (!package)
        return false;
    if (&item == this)
        return true;
    return std::ranges::any_of(package->RequiredBy(), [&](const std::string& name) { return item.MatchName(name); });
}

// An installed package counts as its own reason. For others, at least one name in RequiredBy must
// lead to an item that is installed.
bool TPackageListItem::GetIsRuntimeRequiredByAnyInstalled() {
    if (!GetCanBeUsed() || FCouldNotLoad)
        return false;
    const auto package = GetDesignPackage();
    if (!package)
        return false;
    if (FIsInstalled)
        return true;
    return std::ranges::any_of(package->RequiredBy(), [&](const std::string& name) {
        const auto item = FPackageList.FindPackageName(name);
        return item && item->FIsInstalled;
    });
}

// Puts the packages this one needs at run time on the run-time list. Those already there are left
// alone, so an entry the user made does not turn into an automatic one.
void TPackageListItem::AddRequiredRuntimePackages() {
    for (const auto& item : TPackageListItems(FPackageList.FItems)) {
        if (!item->IsRuntimeRequiredBy(*this) || item->GetIsUsed())
            continue;
        // Consumers clash only when both are specific and differ; pcCompat on either side goes
        // with anything.
        if (FPackageList.Consumer != pcCompat && item->FConsumer != pcCompat && item->FConsumer != FPackageList.Consumer)
            continue;
        item->SetIsUsed(true);
        Guarded([&] {
            const std::string directory = ExtractFilePath(FFileName);
            // When the symbol file lies in this package's directory, that directory joins the
            // search path. SaveToEnvironment later sees that the path differs from the stored one
            // and writes it.
            if (!directory.empty() && FileExists(directory + item->FSymbolFileName + SymbolFileExt)) {
                TDirList path(directory, FPackageList.SearchPath);
                path.IncludePath(ExcludeTrailingPathDelimiter(directory));
                FPackageList.SearchPath = path.DirList();
            }
        });
    }
}

// The list

TPackageList::TPackageList() : SearchPath(LibraryPath()), FStoredSearchPath(SearchPath) {
    FetchPackages();
}

// The items have to exist until ResolveChanges is done, since their flags say what to undo, so
// Clear comes last. With ApplyChanges set, ResolveChanges returns without undoing anything.
TPackageList::~TPackageList() {
    if (ApplyChanges)
        Guarded([&] { SaveToEnvironment(); });
    Guarded([&] { ResolveChanges(); });
    Clear();
}

void TPackageList::Clear() {
    FItems.clear();
    FRemovedItems.clear();
}

// Loaded packages come first, so that their items are made with the package at hand; a known file
// of the same name then finds that item instead of adding a second. SaveRequiredBy needs the
// finished list and comes last.
void TPackageList::FetchPackages() {
    Clear();
    FetchLoadedPackages();
    FetchKnownPackages();
    FetchRuntimePackages();
    SaveRequiredBy();
}

void TPackageList::FetchLoadedPackages() {
    // The IDE's own packages are not the user's to install or remove: they are known but not offered.
    for (const auto& package : Packages().Items())
        if (const auto item = CreateItem(package, package->FileName(), false); item && item->FIsInstalled)
            item->SetIsShownInList(true);
}

void TPackageList::FetchKnownPackages() {
    const TOptionsPackageList& known = EnvironmentOptions().KnownPackages();
    // A known package that cannot be read keeps the description stored with it, because its own is
    // out of reach.
    for (int index = 0; index < known.GetCount(); ++index)
        if (const auto item = CreateItem(nullptr, known.GetFile(index), true); item && item->FCouldNotLoad)
            item->FDescription = known.GetDescription(index);
}

void TPackageList::FetchRuntimePackages() {
    for (const std::string& name : TStrings(FRuntimePackages))
        CreateItem(nullptr, name, false);
}

// Called after a package was loaded, to take in what came along with it. Items already in the list
// are brought up to date, and packages without an item get one, shown if installed.
void TPackageList::FetchNewPackages() {
    FFetchingNewPackages = true;
    // Resets the flag on an exception too; left on, it would make later items count as temporary.
    TFinally done([&] { FFetchingNewPackages = false; });
    for (const auto& package : Packages().Items()) {
        if (const auto item = FindPackageName(package->FileName())) {
            if (package->GetInstalled() && !item->FIsIDEPackage) {
                if (!item->FIsTempInstalled)
                    item->FIsOriginallyInstalled = true;
                item->FIsInstalled = true;
                item->SetIsShownInList(true);
            }
        } else {
            Guarded([&] { CreateItem(package, package->FileName(), package->GetInstalled()); });
        }
    }
}

// Returns the item already listed under that name, ignoring the package argument, or makes a new
// one. An empty name gives null, and so does a failure, which is reported here and not thrown, so
// one bad package does not stop the filling of the list.
Ref<TPackageListItem> TPackageList::CreateItem(const Ref<TDesignPackage>& package, std::string_view name, bool show) {
    if (name.empty())
        return nullptr;
    Ref<TPackageListItem> item = FindPackageName(name);
    if (!item) {
        try {
            item = New<TPackageListItem>(package, name, *this);
            AddItem(item);
        } catch (...) {
            HandleException();
            return nullptr;
        }
    }
    if (show)
        item->SetIsShownInList(true);
    return item;
}

// Compares display names and returns the first match. A name whose display name has no extension
// also matches on the stem, which lets the names in a requires list find their items.
Ref<TPackageListItem> TPackageList::FindPackageName(std::string_view name) const {
    const std::string display = TPackage::MakeDisplayName(name);
    for (const auto& item : FItems)
        if (SameText(item->GetDisplayName(), display) ||
            (ExtractFileExt(display).empty() && SameText(ExtractFileStem(item->GetDisplayName()), display)))
            return item;
    return nullptr;
}

Ref<TPackageListItem> TPackageList::FindPackageSymbolName(std::string_view symbolName) const {
    for (const auto& item : FItems)
        if (item->MatchSymbolName(symbolName))
            return item;
    return nullptr;
}

// The item moves to FRemovedItems and is not dropped, because ResolveChanges may have to load it
// again if it was installed at the start.
void TPackageList::RemoveItem(TPackageListItem& item) {
    const auto found = std::ranges::find_if(FItems, [&](const auto& each) { return each.Get() == &item; });
    if (found == FItems.end())
        return;
    FRemovedItems.push_back(*found);
    FItems.erase(found);
}

// Adds a package file and installs it, or leaves the list as it was and throws. A name that
// matches an existing item but has another path points that item at the new file, unless the old
// one is loaded.
Ref<TPackageListItem> TPackageList::AddPackage(std::string_view name) {
    Ref<TPackageListItem> item = FindPackageName(name);
    std::string oldFile;
    if (item && !ExtractFilePath(name).empty() && item->FFileName != name) {
        if (const auto loaded = item->GetDesignPackage(); loaded && loaded->IsLoaded())
            throw EPackageError(Format("Package %s can't be installed because another package with the same base "
                                       "name is already loaded (%s)",
                                       name, item->FFileName));
        oldFile = item->FFileName;
        item->FFileName = name;
        // Display name and description were derived from the old file, so they are cleared to be
        // worked out again, and the flags are read from the new one.
        item->FDisplayName.clear();
        item->FDescription.clear();
        item->SetPackageFlags(nullptr);
    }
    const bool created = !item;
    if (created) {
        item = New<TPackageListItem>(nullptr, name, *this);
        if (item->FCouldNotLoad || !FileExists(item->FFileName))
            throw EPackageError(Format("Invalid package file '%s'", name));
        AddItem(item);
        if (!item->FIsIDEPackage)
            item->SetIsShownInList(true);
    }
    try {
        item->SetIsInstalled(true);
    } catch (...) {
        // A new item is taken out of the list and out of FRemovedItems as well, as if it had not
        // been added. An item pointed at another file gets its old name back, with caches and
        // flags renewed.
        if (created) {
            item->Remove();
            std::erase(FRemovedItems, item);
        } else if (!oldFile.empty()) {
            item->FFileName = oldFile;
            item->FDisplayName.clear();
            item->FDescription.clear();
            item->SetPackageFlags(nullptr);
        }
        throw;
    }
    // A new item was shown before SetIsInstalled cleared the flag for shown items, so that call
    // may have announced only a changed state. The new line needs this update of the whole list.
    UpdateEditor(TPackageListUpdate::InstalledList);
    return item;
}

// An item whose description cannot be read is uninstalled and shown by its file name. The file
// name also stands in for a blank description or one that just repeats the stem.
std::string TPackageList::ListCaption(TPackageListItem& item) {
    std::string description;
    try {
        description = item.GetDescription();
    } catch (const std::exception&) {
        Guarded([&] { item.SetIsInstalled(false); });
    }
    if (Trim(description).empty() || SameText(description, ExtractFileStem(item.FFileName)))
        return item.FFileName;
    return description;
}

std::vector<std::pair<std::string, Ref<TPackageListItem>>> TPackageList::GetDesignItems() {
    std::vector<std::pair<std::string, Ref<TPackageListItem>>> lines;
    // Loops over a copy, because ListCaption can uninstall an item and so set off other changes to
    // the list.
    for (const auto& item : TPackageListItems(FItems))
        if (item->FIsShownInList)
            lines.emplace_back(ListCaption(*item), item);
    return lines;
}

void TPackageList::UpdateEditor(TPackageListUpdate update) {
    if (!DontUpdate && OnUpdateEditor)
        OnUpdateEditor(*this, update);
}

// Undoes the changes of this list unless they are to be applied. Releasing a temporary package can
// take along dependents that were installed from the start, so the second pass, which loads
// everything that was originally installed and now is not, has to follow the first. It also covers
// removed items.
void TPackageList::ResolveChanges() {
    const TDesignLibraryUpdate libraryUpdate;
    const TPaletteUpdate update;
    if (ApplyChanges)
        return;
    for (const auto& item : TPackageListItems(FItems))
        if (item->FIsTempInstalled)
            Guarded([&] { item->ReleaseDesignPackage(TReleaseMode::RequiredBy); });
    for (const TPackageListItems* items : {&FItems, &FRemovedItems})
        for (const auto& item : TPackageListItems(*items))
            if (item->FIsOriginallyInstalled && !item->FIsInstalled)
                Guarded([&] { item->LoadDesignPackage(); });
}

// Rebuilds the known packages from the visible items that are not the IDE's, and takes the
// installed ones off the disabled list. A description that cannot be read is saved empty. The
// lists in memory change even when there is no ini file to save to.
void TPackageList::SaveToEnvironment() {
    TOptionsPackageList& known = EnvironmentOptions().KnownPackages();
    TOptionsPackageList& disabled = EnvironmentOptions().DisabledPackages();
    known.Clear();
    for (const auto& item : FItems)
        if (item->FIsShownInList && !item->FIsIDEPackage) {
            std::string description;
            Guarded([&] { description = item->GetDescription(); });
            known.Add(item->FFileName, description);
        }
    for (const auto& item : FItems)
        if (item->FIsInstalled)
            disabled.Remove(item->FFileName);
    if (SearchPath != FStoredSearchPath)
        if (const auto options = GetCompilerEnvOptions(sSarvikPersonality))
            options->SetValue(TCompilerEnvOption::LibraryPath, cLinux64Platform, SearchPath);
    if (HasAppIniFile()) {
        known.Save(AppIniFile(), KnownPackagesKey);
        disabled.Save(AppIniFile(), DisabledPackagesKey);
    }
}

// Run-time packages

std::string TPackageList::MakeRuntimePackageName(std::string_view name) const {
    const auto item = FindPackageName(name);
    return item && !item->FSymbolFileName.empty() ? item->FSymbolFileName : std::string(name);
}

int TPackageList::FindPackageString(std::string_view name, const TStrings& list) const {
    return IndexText(MakeRuntimePackageName(name), list);
}

void TPackageList::AddRuntimePackageInternal(std::string_view name, bool automatic) {
    if (FindPackageString(name, FRuntimePackages) >= 0)
        return;
    const std::string runtimeName = MakeRuntimePackageName(name);
    FRuntimePackages.push_back(runtimeName);
    // Names recorded here are dropped without asking once nothing installed needs them; see
    // RemoveRequiredRuntimePackages.
    if (automatic)
        FAutoDeleteRuntimePackages.push_back(runtimeName);
}

void TPackageList::AddRuntimePackage(std::string_view name) {
    AddRuntimePackageInternal(name, false);
    UpdateEditor(TPackageListUpdate::RuntimePackages);
}

void TPackageList::RemoveRuntimePackage(std::string_view name) {
    if (const int index = FindPackageString(name, FRuntimePackages); index >= 0)
        FRuntimePackages.erase(FRuntimePackages.begin() + index);
}

// Splits at semicolons and skips blank parts, so "A; ;B" gives A and B, each turned into its
// symbol name. Automatic entries that are no longer on the run-time list are forgotten afterwards,
// which is why the list must be filled first.
void TPackageList::ListPackagesString(std::string_view packages, TStrings& list) {
    list.clear();
    for (const std::string& part : Split(packages, ";"))
        if (const std::string name = Trim(part); !name.empty())
            list.push_back(MakeRuntimePackageName(name));
    std::erase_if(FAutoDeleteRuntimePackages,
                  [&](const std::string& name) { return IndexText(name, FRuntimePackages) < 0; });
}

void TPackageList::SetCompilerPackages(std::string_view packages) {
    ListPackagesString(packages, FRuntimePackages);
    UpdateEditor(TPackageListUpdate::RuntimePackages);
}

void TPackageList::SetBuildWithRuntimePackages(bool value) {
    FBuildWithRuntimePackages = value;
    UpdateEditor(TPackageListUpdate::BuildWithRuntimePackages);
}

// Loads a project's options. If an ordinary project names no packages, the list is filled with
// what the installed ones need; packages themselves are left empty.
void TPackageList::SetPackageData(IPackageOptions& options) {
    SetCompilerPackages(options.GetPackages());
    SetBuildWithRuntimePackages(options.GetUsePackages());
    if (options.GetPackages().empty() && !options.IsAPackage()) {
        // Each package added would tell the editor, so updates are held back until the single one
        // at the end. The former value is restored, so a caller's own block on updates stays in
        // force.
        const bool dontUpdate = DontUpdate;
        DontUpdate = true;
        TFinally restore([&] { DontUpdate = dontUpdate; });
        AddAllRequiredRuntimePackages();
    }
    UpdateEditor(TPackageListUpdate::RuntimePackages);
}

void TPackageList::GetPackageData(IPackageOptions& options) {
    const std::string packages = GetCompilerPackages();
    // Has to come before the setters, since it compares the new values with those the options
    // still hold.
    options.SetClearPackageCache(packages != options.GetPackages() ||
                                 options.GetUsePackages() != FBuildWithRuntimePackages);
    options.SetPackages(options.IsAPackage() ? "" : packages);
    options.SetUsePackages(FBuildWithRuntimePackages);
}

void TPackageList::AddAllRequiredRuntimePackages() {
    for (const auto& item : TPackageListItems(FItems))
        if (item->FIsInstalled && !item->FIsIDEPackage)
            item->AddRequiredRuntimePackages();
}

// Records the symbol names needed by installed packages at this moment, for comparison after the
// next uninstall.
void TPackageList::SaveRequiredBy() {
    FRequiredRuntimePackages.clear();
    for (const auto& item : TPackageListItems(FItems))
        if (item->GetIsRuntimeRequiredByAnyInstalled())
            FRequiredRuntimePackages.push_back(MakeRuntimePackageName(item->FFileName));
}

// Run after an uninstall. Entries still needed stay, and automatic ones no longer needed go
// silently. The rest are offered in a dialog, but only if they were needed before; others are the
// user's own and stay.
void TPackageList::RemoveRequiredRuntimePackages() {
    std::optional<TPakRemoveRuntimeDlg> dialog;
    for (size_t index = 0; index < FRuntimePackages.size();) {
        const std::string name = FRuntimePackages[index];
        const auto item = FindPackageSymbolName(name);
        if (item && item->GetIsRuntimeRequiredByAnyInstalled()) {
            ++index;
        } else if (const int automatic = IndexText(name, FAutoDeleteRuntimePackages); automatic >= 0) {
            FAutoDeleteRuntimePackages.erase(FAutoDeleteRuntimePackages.begin() + automatic);
            // The index stays put after an erase, as the next name has moved into its place: with
            // A, B, C and B erased at 1, C is now at 1.
            FRuntimePackages.erase(FRuntimePackages.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            if (IndexText(name, FRequiredRuntimePackages) >= 0) {
                if (!dialog)
                    dialog.emplace();
                dialog->AddPackage(name);
            }
            ++index;
        }
    }
    if (dialog && dialog->ShowModal() == Yes)
        for (const std::string& name : dialog->SelectedPackages())
            RemoveRuntimePackage(name);
}

// Finds where a package stands in the text, as start and length. The text must list the names in
// the order of FRuntimePackages, since the position there is used to count semicolons; too few of
// them give no result.
std::optional<std::pair<int, int>> TPackageList::FindRuntimePackageText(std::string_view name,
                                                                         std::string_view text) const {
    const int position = FindPackageString(name, FRuntimePackages);
    if (position < 0)
        return std::nullopt;
    int start = 0;
    for (int segment = 0; segment < position; ++segment) {
        const auto next = text.find(';', start);
        if (next == std::string_view::npos)
            return std::nullopt;
        start = static_cast<int>(next) + 1;
    }
    const auto end = text.find(';', start);
    // The length takes in the semicolon that follows, if any. In "AA;BB;CC" the second name gives
    // start 3 and length 5 - 3 + 1 = 3, and the last gives start 6 and length 8 - 6 = 2.
    const int length = end == std::string_view::npos ? static_cast<int>(text.size()) - start
                                                     : static_cast<int>(end) - start + 1;
    return std::pair{start, length};
}

}  // namespace pellam
