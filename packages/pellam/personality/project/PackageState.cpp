/*
 * Keeps a package project's contained units, required packages and resources as three lists, and
 * changes them along with the project. Load fills the lists from the project's uses list; the add
 * and remove methods go to the project first and to the list after it. Required packages are
 * added, and entries removed, under a TSnapshot, which puts back the lists, but not the project,
 * when an exception leaves its scope. A build runs BeforeBuild, Build and AfterBuild in that
 * order; the first and last share FBackupName, where the old library waits. Analyze may change the
 * package before or after the compile.
 */
#include "pellam/personality/project/PackageState.h"

#include "pellam/packages/designpackages/ProjectPackages.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Environment.h"
#include "base/Packages.h"
#include "base/Scope.h"
#include "pellam/packages/packagelist/PakAnaly.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/project/PackageFileSearch.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

constexpr char UnitSourceExt[] = ".pas";
constexpr int DuplicateUnitHelp = 5160, DuplicatePackageHelp = 5161;
// Where Analyze keeps the dialog's detail setting from one run to the next.
constexpr char CompilingSection[] = "Compiling", ShowPackageDetailsValue[] = "ShowPackageDetails";

// Compares the text alone: two different spellings of the path to one file do not match.
bool SameFileName(std::string_view a, std::string_view b) {
    return SameText(a, b);
}

// An entry that is no TUsesEntry counts as Custom, which makes Load ask it for IRequiresItem.
TUsesFormType KindOf(const TCustomFileEntry& entry) {
    const auto* unit = dynamic_cast<const TUsesEntry*>(&entry);
    return unit ? unit->UsesFormType : TUsesFormType::Custom;
}

/// Removes what is not in the snapshot, and puts back what is missing.
void RestoreList(TPackageEntries& list, const TPackageEntries& saved) {
    list = saved;
}

TPackageToAnalyze PackageToAnalyze(const TPackageState& state) {
    TPackageToAnalyze package;
    for (const auto& entry : state.ContainsList())
        package.Contains.push_back(entry->Name);
    for (const auto& entry : state.RequiresList())
        package.Requires.push_back(entry->Name);
    package.OutputFile = state.DLLOutputFileName();
    package.SearchPath = state.SearchPath();
    return package;
}

}  // namespace

/// The lists as they were before a change, which a failure puts back.
class TPackageState::TSnapshot {
public:
    // Copies the lists but shares their entries. A restore therefore brings back which entries a
    // list held and in what order, while a FileName changed in the meantime stays changed.
    explicit TSnapshot(TPackageState& state)
        : FState(state), FContains(state.FContains), FRequires(state.FRequires), FResources(state.FResources) {}
    TSnapshot(const TSnapshot&) = delete;
    ~TSnapshot() {
        // More exceptions in flight than at construction means that this scope is being left by a
        // throw. Made at 0, a throw gives 1 > 0 and the lists are restored. Made at 1, while
        // another exception unwinds, a normal exit gives 1 > 1 and they are left alone, which a
        // plain test for nonzero would get wrong.
        if (std::uncaught_exceptions() > FExceptions) {
            RestoreList(FState.FContains, FContains);
            RestoreList(FState.FRequires, FRequires);
            RestoreList(FState.FResources, FResources);
        }
    }

private:
    TPackageState& FState;
    const TPackageEntries FContains, FRequires, FResources;
    const int FExceptions = std::uncaught_exceptions();
};

TPackageState::TPackageState(const Ref<IProject>& project) : FProject(project.Get()) {}

void TPackageState::Clear() {
    FContains.clear();
    FRequires.clear();
    FResources.clear();
}

void TPackageState::Load() {
    // Cleared before the project is asked, so that a failure leaves no entries from an earlier
    // load.
    Clear();
    TFileEntries entries;
    if (!Guarded([&] { entries = FProject->GetUsesList(); }))
        return;
    for (const auto& entry : entries) {
        switch (KindOf(*entry)) {
            // Forms and data modules are units with a designer root, so they are contained like
            // plain units.
            case TUsesFormType::Form:
            case TUsesFormType::DataModule:
            case TUsesFormType::Unit:
                FContains.push_back(New<TContainsEntry>(entry->ModuleName(), entry->FileName()));
                break;
            case TUsesFormType::Res: FResources.push_back(New<TResourceEntry>(entry->FileName())); break;
            case TUsesFormType::PackageImport:
                FRequires.push_back(New<TRequiresEntry>(entry->ModuleName(), entry->FileName()));
                break;
            // A custom entry is kept only when it declares itself a required package. Kinds
            // without a case of their own, such as ProjUnit and Rc, are passed over.
            case TUsesFormType::Custom:
                if (GetContainerInterface<IRequiresItem>(*entry))
                    FRequires.push_back(New<TRequiresEntry>(entry->ModuleName(), entry->FileName()));
                break;
            default: break;
        }
    }
}

void TPackageState::Reload() {
    Load();
    // The located file replaces the one that the project gave, even when nothing was found:
    // FileName is then empty. Required packages and resources keep theirs.
    for (const auto& entry : FContains)
        entry->FileName = LocateUnitFile(entry->Name);
}

std::string TPackageState::LocateUnitFile(std::string_view unit) const {
    // The package's own folder comes first in this path, ahead of the library path. The macros are
    // expanded after the two are joined, so both parts may hold them.
    const std::string path = ExpandRootMacro(ExtendedSearchPath());
    std::string found = FileSearch(std::string(unit) + UnitSourceExt, path);
    if (found.empty()) {
        const std::string platform = As<ICustomProject>(FProject.Get())->GetCurrentPlatform();
        found = FileSearch(std::string(unit) + FileExtension(TOTAFileType::CompiledUnit, platform), path);
    }
    return found;
}

// Lookups

TPackageEntry* TPackageState::FindByName(const TPackageEntries& list, std::string_view name) {
    // Gives the first match, or null. The list still owns the entry, so the pointer must not be
    // kept beyond its removal.
    const auto found = std::ranges::find_if(list, [&](const auto& entry) { return SameFileName(entry->Name, name); });
    return found == list.end() ? nullptr : found->Get();
}

TPackageEntry* TPackageState::FindByFile(const TPackageEntries& list, std::string_view file) {
    const auto found =
        std::ranges::find_if(list, [&](const auto& entry) { return SameFileName(entry->FileName, file); });
    return found == list.end() ? nullptr : found->Get();
}

void TPackageState::ValidateUnit(std::string_view unit) const {
    if (FindContainsUnit(unit))
        throw EModuleError(Format("The package already contains unit named %s", unit), DuplicateUnitHelp);
}

void TPackageState::ValidatePackage(std::string_view package) const {
    if (FindRequiresPackage(package))
        throw EModuleError(Format("The package already requires a package named %s", package), DuplicatePackageHelp);
}

std::string TPackageState::MakeResourceName(std::string_view unit) {
    return ExtractModuleName(unit) + ".scr";
}

TUsesFormType TPackageState::GetFormType(std::string_view fileName) const {
    // Without a callback each file is Custom, so AddContainsInternal tries AddModuleItself before
    // it adds the file on its own.
    return OnGetUsesFormType ? OnGetUsesFormType(fileName) : TUsesFormType::Custom;
}

// Names and paths

std::string TPackageState::SPKFileName() const {
    return FProject->GetMainSourceName();
}

std::string TPackageState::FileName() const {
    const std::string platform = As<ICustomProject>(FProject.Get())->GetCurrentPlatform();
    return ChangeFileExt(SPKFileName(), FileExtension(TOTAFileType::Package, platform));
}

std::string TPackageState::DLLOutputFileName() const {
    return TargetName();
}

std::string TPackageState::TargetName() const {
    // The one source of the library's path for BeforeBuild, Build, AfterBuild and RestoreBackup,
    // which must agree on it for the backup to return to its place.
    return As<ICustomProjectGroupProject>(FProject.Get())->GetTargetName();
}

std::string TPackageState::SearchPath() const {
    const auto project = As<ICustomProject>(FProject.Get());
    // Options that exist settle the matter, even when their path is empty.
    if (const auto environment = GetCompilerEnvOptions(project->GetPersonality()))
        return environment->GetValue(TCompilerEnvOption::LibraryPath, project->GetCurrentPlatform());
    // The project's personality has no options: the paths of the known ones are joined instead,
    // read without a platform. Empty ones are left out, so "/a", "" and "/c" give "/a;/c".
    TStrings paths;
    for (const char* personality : {sSarvikPersonality, sDotNetPersonality, sCppPersonality})
        if (const auto environment = GetCompilerEnvOptions(personality))
            if (std::string path = environment->GetValue(TCompilerEnvOption::LibraryPath, ""); !path.empty())
                paths.push_back(std::move(path));
    return Join(paths, ";");
}

void TPackageState::SetSearchPath(std::string_view path) {
    // An unchanged path returns early, which spares the options a write and the units a new
    // search.
    if (path == SearchPath())
        return;
    const auto project = As<ICustomProject>(FProject.Get());
    // The path is stored in the options of the personality and platform, not in this object, and
    // SearchPath reads it back from there.
    if (const auto environment = GetCompilerEnvOptions(project->GetPersonality()))
        environment->SetValue(TCompilerEnvOption::LibraryPath, project->GetCurrentPlatform(), path);
    // Files found along the old path may not be the ones that the new path leads to, so each unit
    // is looked for again.
    for (const auto& entry : FContains)
        entry->FileName = LocateUnitFile(entry->Name);
}

// Adding and removing

bool TPackageState::AddModuleItself(std::string_view unitFile) {
    const std::string file(unitFile);
    TDocModule* module = FindDocModule(file);
    // Remembers who opened the module: one that was open already belongs to someone else and must
    // stay open.
    const bool opened = !module;
    if (opened)
        Guarded([&] { module = OpenFile(file, false, false); });
    // A failed open has been dealt with by Guarded; false makes the caller add the file by name
    // instead.
    if (!module)
        return false;
    // Runs on each way out from here, also when AddToProject throws.
    TFinally close([&] {
        if (opened)
            module->Close(false);
    });
    const auto base = Supports<IBaseModule>(module->GetModuleIntf());
    if (base)
        base->AddToProject(As<ICustomProject>(FProject.Get()));
    // A module without IBaseModule cannot add itself, and the caller falls back to AddModule.
    return base != nullptr;
}

void TPackageState::AddContainsInternal(std::string_view unit, std::string_view unitFile) {
    // Comes before anything is changed, so a duplicate leaves both the project and the lists as
    // they were.
    ValidateUnit(unit);
    using enum TUsesFormType;
    // A unit with a form or another root knows best what the clause says of it: its form's name and kind.
    const TUsesFormType kind = GetFormType(unitFile);
    // A plain Unit skips AddModuleItself and is not opened for this. For the kinds named here a
    // false result still leads to AddModule below, so the unit is added one way or the other.
    const bool itself = (kind == Form || kind == DataModule || kind == ProjUnit || kind == Rc || kind == Custom) &&
                        AddModuleItself(unitFile);
    if (!itself)
        FProject->AddModule({.FileName = std::string(unitFile), .ModuleName = std::string(unit)});
    // Reached only when the project took the unit without an exception, so the list does not name
    // a unit that the project refused.
    FContains.push_back(New<TContainsEntry>(unit, unitFile));
    // The unit's palette bitmaps, when it has any.
    if (const std::string resource = FileSearch(MakeResourceName(unitFile), ExpandRootMacro(ExtendedSearchPath()));
        !resource.empty() && !FindResource(resource)) {
        FProject->AddModule({.FileName = resource});
        FResources.push_back(New<TResourceEntry>(resource));
    }
}

void TPackageState::AddContains(std::string_view unit, std::string_view unitFile, TAddContainsMode mode) {
    // One guard covers both steps: when the unit cannot be added, its used packages are not looked
    // for.
    Guarded([&] {
        AddContainsInternal(unit, unitFile);
        if (mode == TAddContainsMode::AddUnitsAndUsedPackages)
            AddUsedPackages({std::string(unitFile)});
    });
}

void TPackageState::AddContainsList(const TStrings& unitFiles, TAddContainsMode mode) {
    // Each file has its own guard, so a duplicate among three files does not keep the other two
    // out. The used packages are collected afterwards from the whole list, including files that
    // failed here.
    for (const std::string& file : unitFiles)
        Guarded([&] { AddContainsInternal(ExtractModuleName(file), file); });
    if (mode == TAddContainsMode::AddUnitsAndUsedPackages)
        Guarded([&] { AddUsedPackages(unitFiles); });
}

void TPackageState::AddUsedPackages(const TStrings& unitFiles) {
    TStrings usedUnits;
    for (const std::string& file : unitFiles) {
        // Another kind of file has nothing to say about units; those after it still have.
        if (!HasExtension(file, UnitSourceExt))
            continue;
        // A module that is open is used as it is, which also takes in edits that are not saved
        // yet.
        TDocModule* module = FindDocModule(file);
        const bool opened = !module;
        if (opened)
            module = As<ICustomProject>(FProject.Get())->OpenModule(file, false);
        if (!module)
            continue;
        // Declared inside the loop, so each module opened here is closed before the next file's
        // turn, also on a continue or an exception.
        TFinally close([&] {
            if (opened)
                module->Close(false);
        });
        const auto updater = Supports<IModuleUpdater>(module->GetModuleIntf());
        if (!updater)
            continue;
        // Units from both uses clauses go into one list, each name once: a unit that two files use
        // is looked up a single time.
        for (const TStrings& section : {updater->GetUsedInterfaceUnits(), updater->GetUsedImplementationUnits()})
            for (const std::string& unit : section)
                if (IndexText(unit, usedUnits) < 0)
                    usedUnits.push_back(unit);
    }
    AddRequiresList(GetRequiredPackages(usedUnits));
}

TStrings TPackageState::GetRequiredPackages(const TStrings& usedUnits) {
    TUnitHolders units;
    for (const std::string& unit : usedUnits)
        units.push_back({unit});
    TFoundPackages found;
    TAnalyzePackage::GetPackagesContainingUnits(DLLOutputFileName(), units, found);
    TStrings files;
    // A package whose file is unknown is passed on by its name, and AddRequiresInternal then tries
    // to read its information under that name.
    for (const TFoundPackage& package : found)
        files.push_back(package.FileName.empty() ? package.Name : package.FileName);
    return files;
}

void TPackageState::AddRequiresInternal(std::string_view package, std::string_view packageFile) {
    // Checks the name as given. A second check follows below, because the symbol file may carry
    // another name than the library.
    ValidatePackage(package);
    std::string name(package), file(packageFile);
    const std::string platform = As<ICustomProject>(FProject.Get())->GetCurrentPlatform();
    const std::string importExt = FileExtension(TOTAFileType::PackageImport, platform);
    if (!SameText(ExtractFileExt(packageFile), importExt)) {
        // A library is required by its symbol file, which its package information names.
        try {
            // Both the name and the file now come from the symbol file. For a library "Foo70"
            // whose symbol file is named "Foo", the package is required as "Foo".
            name = file = ReadPackageInformation(packageFile).SymbolFileName;
            // Caught just below, like a failed read, so that the user sees one message that names
            // the package file.
            if (name.empty())
                throw Exception("no symbol file");
        } catch (const std::exception&) {
            throw Exception(Format("%s cannot be added to the REQUIRES list of this package", packageFile));
        }
        // "Foo70" passed the first check, but "Foo" may be required already.
        ValidatePackage(ExtractModuleName(name));
    }
    const std::string unit = ExtractModuleName(name);
    // The source may name the package while the list does not; then only the list gains an entry.
    if (!FProject->FindUsesEntry(unit, TUsesNameType::Unit))
        FProject->AddModule({.FileName = ChangeFileExt(file, importExt), .ModuleName = unit});
    FRequires.push_back(New<TRequiresEntry>(unit, ChangeFileExt(file, importExt)));
}

void TPackageState::AddRequires(std::string_view package, std::string_view packageFile) {
    // AddRequiresInternal is not guarded here: the exception passes through the snapshot, which
    // restores the lists, and on to the caller.
    TSnapshot snapshot(*this);
    AddRequiresInternal(package, packageFile);
}

void TPackageState::AddRequiresList(const TStrings& packageFiles) {
    for (const std::string& file : packageFiles)
        Guarded([&] {
            // The snapshot has to sit inside the guarded function. Outside it, the exception would
            // be caught before the destructor ran, and the lists would not be restored. One per
            // file also means that a failure undoes that file alone.
            TSnapshot snapshot(*this);
            AddRequiresInternal(ExtractModuleName(file), file);
        });
}

void TPackageState::RemoveContains(std::string_view unit) {
    TSnapshot snapshot(*this);
    // An entry without a file is removed by its module name. When the project does not know the
    // unit, the list is still cleaned below.
    if (const TUsesEntry* entry = FProject->FindUsesEntry(unit, TUsesNameType::Unit))
        FProject->RemoveModule(entry->FileName().empty() ? entry->ModuleName() : entry->FileName());
    std::erase_if(FContains, [&](const auto& each) { return SameFileName(each->Name, unit); });
    if (TPackageEntry* resource = FindResource(MakeResourceName(unit))) {
        FProject->RemoveModule(resource->FileName);
        std::erase_if(FResources, [&](const auto& each) { return each.Get() == resource; });
    }
}

void TPackageState::RemoveRequires(const TPackageEntry& entry) {
    TSnapshot snapshot(*this);
    // The caller's reference may be to an entry of FRequires itself. This hold keeps the entry
    // alive until the method ends, whatever the lists let go of.
    const Ref<TPackageEntry> kept(const_cast<TPackageEntry*>(&entry));
    // The source names the package too: it goes there as well as from the list.
    if (const TUsesEntry* used = FProject->FindUsesEntry(entry.Name, TUsesNameType::Unit))
        FProject->RemoveModule(used->FileName().empty() ? used->ModuleName() : used->FileName());
    // Matches the very object, not its name, so the entry has to come from this list.
    std::erase_if(FRequires, [&](const auto& each) { return each.Get() == &entry; });
}

// The build

bool TPackageState::Analyze(bool& needChanges, bool& changed, TAnalyzeOption option) {
    // Both flags are set at once because the callers read them whatever is returned. False means
    // stop; true with changed unset means go on with the package as it is.
    needChanges = changed = false;
    TAnalyzePackage analysis(PackageToAnalyze(*this), option);
    if (!analysis.GetCanApply())
        return true;
    needChanges = true;
    // No dialog may be shown during a background compile. The findings become a fatal message, and
    // needChanges stays true, by which Build knows that the package is unfit.
    if (GetBackgroundCompileActive()) {
        analysis.PostAsFatalMessage();
        return false;
    }
    const bool details = HasAppIniFile() && AppIniFile().ReadBool(CompilingSection, ShowPackageDetailsValue, false);
    analysis.SetEnableDetails(details);
    TAnalyzePackageDlg dialog;
    dialog.SetCaption(Format(FromQt(dialog.windowTitle()), ExtractFileName(SPKFileName())));
    dialog.SetAnalyze(&analysis);
    const TModalResult result = dialog.ShowModal();
    // Kept whichever way the dialog was closed, also after a cancel.
    if (HasAppIniFile())
        AppIniFile().WriteBool(CompilingSection, ShowPackageDetailsValue, analysis.EnableDetails());
    // A cancel stops a build that has not started. An answer other than Cancel, Ok or Yes lets it
    // go on without the changes.
    if (result == Cancel)
        return false;
    if (result != Ok && result != Yes)
        return true;
    changed = true;
    // The proposals go through the same methods as the user's own changes, so the project follows
    // the lists.
    for (const std::string& unit : analysis.AddUnits())
        AddContains(unit, "", TAddContainsMode::AddUnits);
    for (const std::string& unit : analysis.RemoveUnits())
        RemoveContains(unit);
    for (const TFoundPackage& package : analysis.AddPackages())
        AddRequires(package.Name, package.FileName.empty() ? package.Name : package.FileName);
    return true;
}

bool TPackageState::BeforeBuild(const TBuildControl& control) {
    const std::string target = TargetName();
    // Nothing has been moved yet when this fails, so there is nothing to put back.
    if (UnloadForCompile(target, false) == 0)
        return false;
    // An empty name means that no library was put aside. It stays so for a clean, and for a first
    // build that finds no library.
    FBackupName.clear();
    if (control.Mode != TCompileMode::Clean && FileExists(target)) {
        FBackupName = MakeBackupFileName(target, false);
        RenameFile(target, FBackupName, TOverwrite::Yes);
    }
    bool needChanges = false, changed = false;
    if (Analyze(needChanges, changed, TAnalyzeOption::BeforeBuild))
        return true;
    // This build ends here, so the old library returns at once instead of waiting for AfterBuild.
    RestoreBackup();
    return false;
}

void TPackageState::Build(ICompiler& compiler, TProjectBuildInfo& info, const TBuildControl& control) {
    const std::string target = TargetName();
    const auto dontAnalyze = Supports<IDontAnalyzePackages>(info.Project);
    // A project that does not offer IDontAnalyzePackages is analysed.
    const bool analyze = !dontAnalyze || dontAnalyze->ShouldAnalyze();
    compiler.CompilePackage(info, control);
    // A clean or a check makes no library, so there is nothing to analyse after it.
    if (info.Success && control.Mode != TCompileMode::Clean && control.Mode != TCompileMode::Check && analyze) {
        bool needChanges = false, changed = false;
        // The result is not needed, as the flags tell what to do: after a cancel changed is false,
        // and the library just compiled stands.
        Analyze(needChanges, changed, TAnalyzeOption::AfterBuild);
        if (changed) {
            // The units and packages it was built of have changed.
            compiler.ClearUnitCache();
            compiler.ClearPackageCache();
            // The library just made is of the old contents. With it gone, AfterBuild cannot take
            // it for the result if the second compile makes none.
            if (FileExists(target))
                DeleteFile(target);
            compiler.CompilePackage(info, control);
        } else if (needChanges && GetBackgroundCompileActive()) {
            // Nobody could be asked: the package stays unfit to load, and the build says so.
            info.Success = false;
        }
    }
}

void TPackageState::AfterBuild(const TBuildControl& control, bool success) {
    // A check may succeed without making a library. BeforeBuild has moved the old one aside all
    // the same, so it must go back.
    const bool madeLibrary = success && control.Mode != TCompileMode::Check && FileExists(TargetName());
    // After a first build FBackupName is empty, and the other branch then does nothing, so the new
    // library stays.
    if (madeLibrary && !FBackupName.empty())
        DeleteFile(FBackupName);
    else
        RestoreBackup();
    FBackupName.clear();
}

void TPackageState::RestoreBackup() {
    // Overwrites what a failed build may have left at the target. As the name is cleared
    // afterwards, a second call does nothing.
    if (!FBackupName.empty() && FileExists(FBackupName))
        RenameFile(FBackupName, TargetName(), TOverwrite::Yes);
    FBackupName.clear();
}

// Takes both lists by value, because it cancels common names out of them and sorts what is left.
std::string TPackageState::PaletteChange(TStrings oldComponents, TStrings newComponents, std::string_view header,
                                         std::string_view library) {
    // What is in both was neither added nor removed.
    std::erase_if(oldComponents, [&](const std::string& name) {
        // Each old name cancels one equal new name. Old A, B, B against new B, C: the first B
        // cancels, the second finds no partner, so C is reported as new, and A and B as gone. The
        // match is exact, so a change of case shows up in both lists.
        const auto found = std::ranges::find(newComponents, name);
        if (found == newComponents.end())
            return false;
        newComponents.erase(found);
        return true;
    });
    if (oldComponents.empty() && newComponents.empty())
        return {};
    std::ranges::sort(oldComponents, TLessText());
    std::ranges::sort(newComponents, TLessText());
    std::string text = Format(header, library);
    if (!newComponents.empty())
        text += "\r\n" + Format("The following new component(s) have been registered: %s.", Join(newComponents, ", "));
    if (!oldComponents.empty())
        text += "\r\n" + Format("The following component(s) are no longer registered: %s.", Join(oldComponents, ", "));
    return text;
}

}  // namespace pellam
