/*
 * Loads the IDE's own packages at startup, either at once or later when something needs them, and
 * runs each unit's IDE registration after the ordinary package load. A package's failure is caught
 * per package and may lead to a question whose answer is stored in the settings as a disabled
 * entry. Deferred file names wait in a shared list that the later load empties. Separately, the
 * modules loaded by one start are noted in a cache file, from which the next start maps them ahead
 * on a worker.
 */
#include "tavrin/services/packages/IDEPackages.h"

#include <algorithm>
#include <functional>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// A failure goes to `failed`.
void LoadTimedPackage(const std::string& fileName, const std::function<void(const std::exception&)>& failed) {
    TScopedTimer timer(fileName, "IDE Package Load");
    try {
        LoadIDEPackage(fileName);
    } catch (const ESilentPackageLoadException&) {
    } catch (const std::exception& error) {
        failed(error);
    } catch (...) {
        // Anything not derived from std::exception is wrapped, so `failed` has one type to handle.
        // A silent load exception above is dropped without a report.
        failed(Exception(CurrentExceptionMessage()));
    }
}

void LoadListedPackage(TOptionsPackageList& list, int index) {
    LoadTimedPackage(list.GetFile(index), [&](const std::exception& error) { list.HandleError(error, index); });
}

/// The IDE packages that wait to be needed, in the order of their list.
TStrings WaitingPackages;

/// The IDE packages of the last start, a file name a line.
std::string StartPackagesFile() {
    return JoinPath(CacheDirectory(), "Olvanta/start-packages");
}

}  // namespace

void TIDEPackage::Load() {
    if (IsLoaded() && GetInstalled())
        return;
    // The base load comes first because the steps below need the package's handle. The event is
    // sent last, so listeners see a package whose units have registered; an exception on the way
    // skips it.
    TDesignPackage::Load();
    AddToRequiredByLists();
    {
        TScopedTimer timer(Name(), "IDERegister Procedure");
        const auto units = Handle()->Units();
        // Units register from the last in the list to the first, and those without an IDERegister
        // procedure are passed over.
        for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
            if (unit->IDERegister)
                CallRegistrationProcedure(unit->IDERegister, "IDERegister", unit->Name, FileName());
    }
    List().EvInstalled.Send(*this);
}

// Makes the packages of this kind TIDEPackage objects, so that loading them also runs the
// IDERegister procedures. The second argument is not used.
Ref<TDesignPackage> TIDEPackage::CreateCustomPackage(std::string_view name, std::string_view) {
    auto package = List().Create<TIDEPackage>(name);
    package->OfIDE = true;
    return package;
}

TIDEPackageList::TIDEPackageList() {
    Load(AppIniFile(), KnownIDEPackagesKey);
    FDisabled.Load(AppIniFile(), DisabledIDEPackagesKey);
    FWhenNeeded.Load(AppIniFile(), IDEPackagesLoadedWhenNeededKey);
}

bool TIDEPackageList::IsDisabled(int index) const {
    // The disabled and when-needed lists are separate from this one, so the lookup goes by file
    // name; an index here means nothing there.
    return FDisabled.Find(GetFile(index)) >= 0;
}

bool TIDEPackageList::LoadsWhenNeeded(int index) const {
    return FWhenNeeded.Find(GetFile(index)) >= 0;
}

void TIDEPackageList::HandleError(const std::exception& error, int index) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return ShowError("Out of memory");

    const std::string &file = GetFile(index), description = GetDescription(index);
    std::string text = error.what();
    // The package is named only when the error does not already do so. For a file Foo, "Foo is
    // damaged" stays as it is, while "Symbol missing" gets a first line saying which package could
    // not load.
    if (!ContainsText(text, ExtractFileStem(file)))
        text = Format("Can't load package %s.\r\n%s", description.empty() ? file : Format("%s (%s)", file, description),
                      text);
    const auto* known = dynamic_cast<const Exception*>(&error);
    if (AskToLoadAgain(
            text,
            Format("Do you want to attempt to load this IDE package the next time %s is run?", ProductBaseName), false,
            known ? known->HelpContext() : 0))
        return;
    // Reached only after a No. The package stays in the main list and is skipped through
    // IsDisabled; if saving fails, the choice still holds for this list object.
    FDisabled.Add(file, description);
    Guarded([&] { FDisabled.Save(AppIniFile(), DisabledIDEPackagesKey); });
}

bool AskToLoadAgain(std::string_view failure, std::string_view question, bool asError, int helpContext) {
    // With nobody to answer a dialog, the failure is reported through Guarded and the answer is
    // true, so no package gets disabled unasked.
    if (!ModalsAnswered()) {
        Guarded([&] { throw Exception(failure, helpContext); });
        return true;
    }
    const std::string text = Format("%s\r\n%s", failure, question);
    // Anything but No counts as yes, including closing the dialog in another way.
    return MessageDlg(text, asError ? TMsgDlgType::Error : TMsgDlgType::Confirmation,
                      helpContext ? Yes | No | Help : Yes | No, helpContext) != No;
}

Ref<TDesignPackage> LoadIDEPackage(std::string_view fileName) {
    // Looks up the bare file name, so a package already known from another folder is reused and
    // the given path is not tried.
    Ref<TDesignPackage> package = Packages().FindPackage(ExtractFileName(fileName));
    if (!package)
        package = Packages().Create<TIDEPackage>(fileName);
    package->OfIDE = true;
    if (!package->GetInstalled())
        package->Load();
    return package;
}

void LoadIDEPackages(TOptionsPackageList& list, const std::optional<TStrings>& filter) {
    TScopedTimer timer("IDE Package Load", "Startup");
    auto update = Updating(Packages());
    for (int index = 0; index < list.GetCount(); ++index) {
        // With a filter of "db", a package without subkeys loads, one with "db" loads and one with
        // only "web" does not. Being disabled overrules all of this.
        const bool wanted = !filter || list.GetSubKeys(index).empty() || list.ContainsSubKeys(index, *filter);
        if (!wanted || list.IsDisabled(index))
            continue;
        if (list.LoadsWhenNeeded(index))
            WaitingPackages.push_back(list.GetFile(index));
        else
            LoadListedPackage(list, index);
    }
    if (SplashScreen)
        SplashScreen->StatusMessage("All IDE packages loaded");
    Packages().GetHostPackages();
}

void LoadIDEPackagesWhenNeeded() {
    // A call from another thread leaves the waiting list untouched, so a later call on the main
    // thread can still load it.
    if (WaitingPackages.empty() || !IsMainThread())
        return;
    // The list is emptied before loading starts, so a package whose load leads back here does not
    // start the same loads again, and each file is tried once.
    const TStrings files = std::exchange(WaitingPackages, {});
    TScopedTimer timer("IDE Package Load When Needed", "Startup");
    {
        auto update = Updating(Packages());
        for (const std::string& file : files)
            LoadTimedPackage(file, [&](const std::exception& error) {
                // The settings' list offers to disable a package that fails; one that it does not list reports it.
                TIDEPackageList list;
                // The index belongs to the list freshly read from the settings, not to the one
                // used at startup. That list is temporary, but a No is saved to the settings and
                // so outlives it.
                if (const int index = list.Find(file); index >= 0)
                    list.HandleError(error, index);
                else
                    Guarded([&] { throw Exception(error.what()); });
            });
    }
    Packages().GetHostPackages();
}

void ForgetIDEPackagesWhenNeeded() {
    WaitingPackages.clear();
}

std::unique_ptr<TKeptJob> MapStartPackagesAhead() {
    if (!FileExists(StartPackagesFile()))
        return nullptr;
    return SharedWorkers().Run("Start packages", [](const TKeptJob& worker) {
        // Work done ahead only: a list that cannot be read, or a package that cannot be mapped, is left to the loads.
        try {
            // Another installation's packages would bring their own copy of the core with them.
            const std::string bin = ExcludeTrailingPathDelimiter(ExpandFileName(JoinPath(InstallDirectory(), "bin")));
            for (const std::string& file : SplitLines(ReadFile(StartPackagesFile()))) {
                // Checked before each file, so a request to stop takes effect once the current
                // mapping is done.
                if (worker.Terminated())
                    return;
                if (ExtractFileDir(file) == bin && FileExists(file))
                    MapLibraryAhead(file);
            }
        } catch (const std::exception&) {
        }
    });
}

void NoteStartPackages(const std::vector<TLibraryModule*>& before) {
    std::string files;
    // Modules in `before` are left out, so the file names only what was loaded since that
    // snapshot, one per line as MapStartPackagesAhead reads it.
    for (const TLibraryModule* module : LoadedPackages())
        if (std::ranges::find(before, module) == before.end())
            files += module->FileName() + "\n";
    const std::string fileName = StartPackagesFile();
    try {
        // Most starts load what the last one did: the file is written only when that changed.
        if (FileExists(fileName) && ReadFile(fileName) == files)
            return;
        ForceDirectories(ExtractFileDir(fileName));
        auto file = std::make_unique<TSafeFileStream>(fileName);
        file->Write(files);
        CommitAside(std::move(file), std::move(files), {}, TAsideFailure::Ignored);
    } catch (const Exception&) {
        // Without the list the next start maps its packages as it loads them, as it did before there was one.
    }
}

std::optional<TStrings> GetPackageFilter() {
    for (const std::string& argument : CommandLine())
        if (IsSwitch(argument) && StartsText(argument.substr(1), "P"))
            return Split(ReplaceStr(argument.substr(2), ",", ";"), ";");
    return std::nullopt;
}

}  // namespace tavrin
