#include "pellam/personality/project/PackageEditorState.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "form-designer/DesignEnvironment.h"
#include "pellam/packages/creators/ComponentExpert.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/packagedialogs/AddContainsRequires.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/project/PackageState.h"
#include "pellam/personality/project/ProjectBuilder.h"
#include "plugin-api/ProjectBuilder.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Dialogs.h"

namespace pellam {
TPackageEditorState::TPackageEditorState(const Ref<IProject>& project) : FProject(project.Get()) {}

TPackageState* TPackageEditorState::FindState() const {
    const Ref<IProject> project = FProject.Lock();
    auto* builder = project ? dynamic_cast<TProjectBuilder*>(Supports<IProjectBuilder>(project).Get()) : nullptr;
    TPackageState* state = builder ? builder->PackageState() : nullptr;
    if (state && FOnGetUsesFormType)
        state->OnGetUsesFormType = FOnGetUsesFormType;
    return state;
}

TPackageState& TPackageEditorState::State() const {
    TPackageState* state = FindState();
    if (!state)
        throw Exception("The project is not a package.");
    return *state;
}

bool TPackageEditorState::IsInstalled() {
    const auto package = Packages().FindPackage(State().Name());
    return package && package->GetInstalled();
}

bool TPackageEditorState::GetCanBuild() {
    // An installed package must be unloaded for its library to be replaced.
    return !DisableUnloadPackages || !IsInstalled();
}

std::string TPackageEditorState::GetFileName() {
    return State().FileName();
}

std::string TPackageEditorState::ContainedUnitFile(std::string_view unit) {
    TPackageState* state = FindState();
    if (!state)
        return "";
    const TPackageEntry* entry = state->FindContainsUnit(unit);
    return entry && !entry->FileName.empty() ? entry->FileName : state->LocateUnitFile(unit);
}

std::string TPackageEditorState::GetDLLOutputFileName() {
    return State().DLLOutputFileName();
}

TStrings TPackageEditorState::RegisteredComponents() {
    // The package's own: the palette's others may come with the same library, as Tessel's own classes do when the
    // first library loads for a package installed before any form was opened.
    TStrings names;
    if (const auto* manager = ComponentPaletteManager())
        for (auto& [name, item] : manager->GetPaletteItemsOfPackage(State().Name()))
            names.push_back(std::move(name));
    return names;
}

bool TPackageEditorState::RegistersInDesignLibraryOnly() {
    const auto package = Packages().FindPackage(State().Name());
    const auto* own = package ? dynamic_cast<const TIDEDesignPackage*>(package.Get()) : nullptr;
    if (!own || !own->IsPascal() || !own->GetInstalled())
        return false;
    // The package cache put what the package registered before onto the palette; a package new to the IDE, or one
    // whose library changed since, has nothing there yet.
    return RegisteredComponents().empty();
}

void TPackageEditorState::AfterRegistration(std::function<void()> then) {
    auto* environment = LoadedFormDesignEnvironment();
    const bool libraryOnItsWay = environment && (environment->Ready() || environment->Loading());
    if (!libraryOnItsWay && RegistersInDesignLibraryOnly()) {
        // Only its units' own registration, in a design library, tells what the package registers, and no library
        // is in use or on its way, as before the first form: one is built with the package in it, off the main
        // thread, loading the form designer first where it has not loaded yet.
        LoadFormDesignerThen([then = std::move(then)] {
            auto* loaded = LoadedFormDesignEnvironment();
            if (!loaded) {
                Guarded(then);  // The designer could not load, which the user was told.
                return;
            }
            loaded->WhenReady(nullptr, [then](bool) { Guarded(then); });
        });
        return;
    }
    if (!environment)
        return then();
    // The palette refills from the new library before its load is announced.
    environment->AfterLoading(nullptr, [then = std::move(then)] { Guarded(then); });
}

bool TPackageEditorState::ShowPaletteChange(const TStrings& itemsBefore, std::string_view caption) {
    const std::string change = TPackageState::PaletteChange(itemsBefore, RegisteredComponents(), "%s", caption);
    if (change.empty())
        return false;
    MessageDlg(change, TMsgDlgType::Information, Ok);
    return true;
}

void TPackageEditorState::AddContainsItem() {
    TAddContainsDlg dialog;
    AddToPackage(dialog, State());
}

void TPackageEditorState::AddRequiresItem() {
    TAddRequiresDlg dialog;
    AddToPackage(dialog, State());
}

void TPackageEditorState::AddComponentItem() {
    TPackageState& state = State();
    TComponentExpertDlg dialog;
    dialog.SetSearchPath(state.SearchPath());
    if (!dialog.Execute())
        return;
    state.SetSearchPath(dialog.GetResultSearchPath());
    state.AddContainsList({dialog.GetResultFileName()}, TAddContainsMode::AddUnitsAndUsedPackages);
}

void TPackageEditorState::AddContainsList(const TStrings& fileNames, TAddContainsMode mode) {
    State().AddContainsList(fileNames, mode);
}

void TPackageEditorState::AddRequiresList(const TStrings& fileNames) {
    State().AddRequiresList(fileNames);
}

void TPackageEditorState::SetOnGetUsesFormType(std::function<TUsesFormType(std::string_view fileName)> kindOf) {
    // The project may still be being made: the state gets the function when it is first used.
    FOnGetUsesFormType = std::move(kindOf);
}

}  // namespace pellam
