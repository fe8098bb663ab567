#include "pellam/packages/designpackages/ProjectPackages.h"

#include <exception>
#include <map>
#include <utility>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/PackageCache.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/templates/CompTemplates.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/PackageList.h"
#include "tavrin/services/packages/PakLoad.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using tavrin::AllModulesDormant;
using tavrin::MainProjectGroup;
using tavrin::MakeModulesDormant;
using tavrin::Packages;
using tavrin::TDesignPackage;

constexpr int RebuildWarningHelp = 5201;

/// A package file that failed to load in this session, as it was then, and the failure while nobody was told of it.
struct TFailedLoad {
    TTimeStamp Age;
    std::exception_ptr Unreported;
};

/// The lists of the default project and of each project that opens name the same packages: one that failed is tried
/// again, and asked about again, only once its file has changed or the user installs it again.
std::map<std::string, TFailedLoad>& FailedPackages() {
    static std::map<std::string, TFailedLoad> failed;
    return failed;
}

TFailedLoad* FailedAsItStands(const std::string& file) {
    const auto found = FailedPackages().find(file);
    return found != FailedPackages().end() && found->second.Age == FileAge(file) ? &found->second : nullptr;
}

void ProjectPackageError(tavrin::TOptionsPackageList& list, int index) {
    try {
        throw;
    } catch (const tavrin::ESilentPackageLoadException&) {
    } catch (const std::exception& error) {
        const std::string& file = list.GetFile(index);
        FailedPackages()[file] = {FileAge(file), nullptr};
        list.HandleError(error, index);
    }
}

/// Whether the first of the packages loaded one at a time made the modules dormant, which the list's load that ends
/// them then leaves to it.
bool ModulesDormantForNextLoads = false;

/// Whether the open forms all wait for the design library to be in use, none of them awake, as those that opened
/// while the start's loads held the library do. Such a form has built nothing in a library that a load could replace
/// or take from under it, and no component of a class that a package registers: it reads its stream once the library
/// that the loads leave is in use, and opens with their components. Put to sleep, it would sleep as it is, and its
/// edit window would turn from its Design tab to the code for nothing.
bool OnlyWaitingForms() {
    auto* library = tavrin::LoadedFormDesigner();
    if (!library)
        return false;
    bool waits = false;
    for (const auto& root : library->OpenDesigners()) {
        if (!root->GetIsDormant())
            return false;
        waits = waits || root->Waiting();
    }
    return waits;
}

/// Whether loading the list releases a package that is installed now: one that neither the IDE nor the list keeps.
/// Loads that only add packages, as the start's do, take no class from under a form: the design library is rebuilt
/// with theirs, and the forms that are awake move to it as they are.
bool ReleasesAPackage(tavrin::TOptionsPackageList& list) {
    std::vector<Ref<TDesignPackage>> listed;
    for (int index = 0; index < list.GetCount(); ++index)
        if (!list.IsDisabled(index))
            if (auto package = Packages().FindPackage(ExtractFileName(list.GetFile(index))))
                listed.push_back(std::move(package));
    return std::ranges::any_of(Packages().Items(), [&](const Ref<TDesignPackage>& package) {
        return package->GetInstalled() && !package->OfIDE && !std::ranges::count(listed, package);
    });
}

/// With no project open, the packages of no project load: the forms sleep through it, unless they all wait for the
/// design library or the loads release nothing that a form could hold. Put to sleep for nothing, a form that the user
/// has on its Design tab would lose its selection, and its edit window would turn to the code by itself.
void MakeComponentsDormantForNoProject(tavrin::TOptionsPackageList& list) {
    if (MainProjectGroup().GetItemCount() == 0 && !OnlyWaitingForms() && ReleasesAPackage(list))
        MakeComponentsDormant(true);
}

/// Dependents first: each package follows those of its RequiredBy that go too.
void CollectUnneeded(const Ref<TDesignPackage>& package, std::vector<Ref<TDesignPackage>>& collected) {
    const auto unneeded = [](const TDesignPackage& each) {
        return !each.OfProject && !each.OfIDE && each.GetInstalled();
    };
    if (!unneeded(*package) || std::ranges::count(collected, package))
        return;
    for (const std::string& name : package->RequiredBy())
        if (auto dependent = Packages().FindPackage(name))
            CollectUnneeded(dependent, collected);
    if (!std::ranges::count(collected, package))
        collected.push_back(package);
}

}  // namespace

TRebuildWarningDlg::TRebuildWarningDlg()
    : TDialog("Compiling package %s", RebuildWarningHelp),
      MessageText(Label("MessageText")),
      DontShowAgain(CheckBox("DontShowAgain", "&Don't show this message again.")) {
    MessageText->setAlignment(Qt::AlignCenter);
    MessageText->setWordWrap(true);
    SetBody(Column{MessageText, DontShowAgain, Buttons(Yes | No | Help)});
    const struct {
        TModalResult Result;
        const char* Name;
        const char* Text;
    } buttons[] = {{Yes, "YesButton", "&Yes"}, {No, "NoButton", "&No"}, {Help, "HelpButton", "Help"}};
    for (const auto& each : buttons)
        if (QPushButton* button = StandardButton(each.Result)) {
            button->setObjectName(each.Name);
            button->setText(ToQt(each.Text));
        }
    if (QPushButton* yes = StandardButton(Yes))
        yes->setDefault(true);
}

void MakeComponentsDormant(bool force) {
    if (force || !AllModulesDormant())
        MakeModulesDormant();
}

void LoadProjectPackages(tavrin::TOptionsPackageList& list) {
    // The design library is built once, of what the project keeps; declared first, so that it ends last.
    const TDesignLibraryUpdate libraryUpdate;
    auto update = Updating(Packages());
    // Once the loads one at a time made them dormant, what opened since stays as the user left it.
    if (!std::exchange(ModulesDormantForNextLoads, false))
        MakeComponentsDormantForNoProject(list);
    const TPaletteUpdate paletteUpdate;
    for (const auto& package : Packages().Items())
        package->OfProject = false;

    // Those known already first, so that releasing the others does not take away what the project needs.
    for (int index = 0; index < list.GetCount(); ++index) {
        if (list.IsDisabled(index))
            continue;
        try {
            if (auto known = Packages().FindPackage(ExtractFileName(list.GetFile(index)))) {
                known->OfProject = true;
                if (!known->GetInstalled())
                    known->DelayLoad();
            }
        } catch (...) {
            ProjectPackageError(list, index);
        }
    }
    UnloadProjectPackages();
    for (int index = 0; index < list.GetCount(); ++index) {
        if (list.IsDisabled(index))
            continue;
        try {
            const std::string& file = list.GetFile(index);
            if (auto known = Packages().FindPackage(ExtractFileName(file))) {
                known->OfProject = true;
                if (!known->GetInstalled())
                    known->DelayLoad();
            } else if (TFailedLoad* failed = FailedAsItStands(file)) {
                // Failed in an earlier turn: told now, with the reason it had then, and not tried again.
                if (auto unreported = std::exchange(failed->Unreported, nullptr))
                    std::rethrow_exception(unreported);
            } else {
                LoadDesignPackage(file);
            }
        } catch (...) {
            ProjectPackageError(list, index);
        }
    }
    ProjectPackagesLoaded();
    // Also when no Pascal package joined: one that the project leaves out goes.
    UpdateDesignLibrary();
    if (tavrin::SplashScreen)
        tavrin::SplashScreen->StatusMessage("All design time packages loaded");
    LoadComponentTemplatesOnce();
}

namespace {

/// Whether the package cache registers the package without its library.
bool AnsweredByCache(const std::string& file) {
    return tavrin::ComponentPackageCache && pellam::RegistersFromCache(*tavrin::ComponentPackageCache, file);
}

/// The package that a turn left last to the next of its list, which maps its library aside first. Another list's turn,
/// a project's opened after the one that left it closed, leaves it too: its mapping aside may not have been asked for,
/// or be still under way.
struct {
    const tavrin::TOptionsPackageList* List = nullptr;
    std::string File;
} LeftForItsMapping;

bool WaitsToLoad(tavrin::TOptionsPackageList& list, int index) {
    const std::string& file = list.GetFile(index);
    return !list.IsDisabled(index) && !Packages().FindPackage(ExtractFileName(file)) && !FailedAsItStands(file);
}

}  // namespace

bool HasNextProjectPackage(tavrin::TOptionsPackageList& list) {
    return !NextProjectPackage(list).empty();
}

std::string NextProjectPackage(tavrin::TOptionsPackageList& list) {
    for (int index = 0; index < list.GetCount(); ++index)
        if (WaitsToLoad(list, index))
            return list.GetFile(index);
    return {};
}

bool LoadNextProjectPackage(tavrin::TOptionsPackageList& list, bool mapsAside) {
    // Those that the package cache answers for load nothing: they join the turn together, as one change of the
    // palette, up to the first that loads from its file. Twenty of them in twenty turns rebuilt the palette's
    // views twenty times, over ever more items. While a form is designed they load from their files: one whose
    // library is not mapped yet waits for a turn of its own, which maps it aside first.
    const TPaletteUpdate paletteUpdate;
    bool loaded = false;
    for (int index = 0; index < list.GetCount(); ++index) {
        const std::string file = list.GetFile(index);
        if (!WaitsToLoad(list, index))
            continue;
        if (loaded && (!AnsweredByCache(file) || LoadMapsOnTheMainThread(file)))
            break;
        // Left once: where its mapping aside failed, its load maps it here and tells why it cannot.
        if (mapsAside && (LeftForItsMapping.List != &list || LeftForItsMapping.File != file) &&
            LoadMapsOnTheMainThread(file)) {
            LeftForItsMapping = {&list, file};
            return true;
        }
        LeftForItsMapping = {};
        Ref<TDesignPackage> package;
        try {
            // As the whole list's load does before its first package, but only once for all those loaded alone.
            if (!ModulesDormantForNextLoads && MainProjectGroup().GetItemCount() == 0) {
                MakeComponentsDormantForNoProject(list);
                ModulesDormantForNextLoads = true;
            }
            package = LoadDesignPackage(file);
            loaded = true;
        } catch (...) {
            // Left to the whole list's load, which tells the user of it without trying it again.
            FailedPackages()[file] = {FileAge(file), std::current_exception()};
            return false;
        }
        if (package->IsLoaded())
            break;
    }
    return loaded;
}

void UnloadProjectPackages() {
    if (tavrin::DisableUnloadPackages)
        return;
    std::vector<Ref<TDesignPackage>> collected;
    for (const auto& package : Packages().Items())
        CollectUnneeded(package, collected);
    for (const auto& package : collected)
        if (package->RequiredBy().empty())
            package->Release();
}

namespace {

constexpr char KnownPackagesKey[] = "Known Packages";

void SaveKnownPackages() {
    tavrin::EnvironmentOptions().KnownPackages().Save(tavrin::AppIniFile(), KnownPackagesKey);
}

}  // namespace

void ForgetPackageFailure(std::string_view fileName) {
    FailedPackages().erase(std::string(fileName));
    if (auto* own = dynamic_cast<TIDEDesignPackage*>(Packages().FindPackage(ExtractFileName(fileName)).Get()))
        own->ForgetFailure();
}

void NotePackageFailure(std::string_view fileName) {
    const std::string file(fileName);
    FailedPackages()[file] = {FileAge(file), nullptr};
}

bool InstallDesignPackage(std::string_view fileName) {
    tavrin::TOptionsPackageList& known = tavrin::EnvironmentOptions().KnownPackages();
    const bool listed = known.Find(fileName) >= 0;
    if (!listed)
        known.Add(fileName, tavrin::TPackageInfo::Read(fileName).Description);
    // Installed again, it is tried again.
    ForgetPackageFailure(fileName);
    try {
        auto package = LoadDesignPackage(fileName);
        package->OfProject = true;
    } catch (...) {
        if (!listed)
            known.Remove(fileName);
        throw;
    }
    if (!listed)
        SaveKnownPackages();
    return true;
}

bool UninstallDesignPackage(std::string_view fileName) {
    tavrin::TOptionsPackageList& known = tavrin::EnvironmentOptions().KnownPackages();
    auto package = Packages().FindPackage(ExtractFileName(fileName));
    const std::string listedAs = package ? package->FileName() : std::string(fileName);
    const bool listed = known.Find(listedAs) >= 0;
    if (listed) {
        known.Remove(listedAs);
        SaveKnownPackages();
    }
    if (package && package->GetInstalled()) {
        package->OfProject = false;
        package->Release();
        UpdateDesignLibrary();
        return true;
    }
    return listed;
}

int UnloadForCompile(std::string_view packageName, bool silent) {
    auto update = Updating(Packages());
    auto package = Packages().FindPackage(ExtractFileName(packageName));
    // A Pascal package is never loaded here, but the design library holds its code.
    const auto* own = package ? dynamic_cast<const TIDEDesignPackage*>(package.Get()) : nullptr;
    if (!package || !(package->IsLoaded() || (own && own->IsPascal() && package->GetInstalled())))
        return -1;
    if (IndexText(package->Name(), Packages().HostPackages()) >= 0)
        throw Exception(Format("Cannot compile package '%s' which is currently required by %s.",
                               ExtractFileStem(package->Name()), tavrin::ProductBaseName));
    tavrin::TEnvironmentOptions& options = tavrin::EnvironmentOptions();
    if (options.WarnOnPackageRebuild.Value() && !silent) {
        TRebuildWarningDlg dialog;
        dialog.SetCaption(Format("Compiling package %s", package->GetDisplayName()));
        std::string text = Format("Package '%s' is about to be compiled. Continue?", package->GetDisplayName());
        if (!AllModulesDormant())
            text += "\nNOTE: All forms will be hidden.";
        dialog.MessageText->setText(ToQt(text));
        const TModalResult answer = dialog.ShowModal();
        if (dialog.DontShowAgain->isChecked()) {
            options.WarnOnPackageRebuild.Set(false);
            options.Compiling.SavePropValues();
        }
        if (answer != Yes)
            return 0;
    }
    MakeComponentsDormant(false);
    Packages().UnloadForCompile(*package);
    if (auto palette = Service<IOTAPaletteServices>())
        palette->Modified();
    return -1;
}

}  // namespace pellam
