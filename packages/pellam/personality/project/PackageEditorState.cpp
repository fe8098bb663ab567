#include "pellam/personality/project/PackageEditorState.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/project/PackageState.h"
#include "pellam/personality/project/ProjectBuilder.h"
#include "plugin-api/ProjectBuilder.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr char AddUnitFilter[] = "Sarvik unit (*.pas)|*.pas|Any file (*.*)|*.*";
constexpr char AddPackageFilter[] =
    "Sarvik packages (*.spk;*.scp;*.qpl)|*.spk;*.scp;*.qpl|Sarvik package source (*.spk)|*.spk|Any file (*.*)|*.*";

}  // namespace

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

std::string TPackageEditorState::GetDLLOutputFileName() {
    return State().DLLOutputFileName();
}

bool TPackageEditorState::ShowPaletteChange(const TStrings& itemsBefore, std::string_view caption) {
    const std::string change = TPackageState::PaletteChange(itemsBefore, RegisteredPaletteItems(), "%s", caption);
    if (change.empty())
        return false;
    MessageDlg(change, TMsgDlgType::Information, Ok);
    return true;
}

void TPackageEditorState::AddContainsItem() {
    TPackageState& state = State();
    TFileDialog dialog{.Title = "Add Unit", .Filter = AddUnitFilter, .InitialDir = state.FilePath()};
    if (const TStrings units = dialog.OpenMany(); !units.empty())
        state.AddContainsList(units, TAddContainsMode::AddUnits);
}

void TPackageEditorState::AddRequiresItem() {
    TPackageState& state = State();
    TFileDialog dialog{.Title = "Add Required Package", .Filter = AddPackageFilter, .InitialDir = state.FilePath()};
    TStrings packages = dialog.OpenMany();
    // A package is required by its symbol file, which its source does not have until it is built.
    const auto project = Supports<ICustomProject>(FProject.Lock());
    const std::string importExt =
        FileExtension(TOTAFileType::PackageImport, project ? project->GetCurrentPlatform() : "");
    for (std::string& package : packages)
        if (IsPackageSource(package))
            package = ChangeFileExt(package, importExt);
    state.AddRequiresList(packages);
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
