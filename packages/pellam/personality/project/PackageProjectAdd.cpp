/*
 * Lets the user pick units or required packages in a file dialog and hands the chosen files to the
 * package state that the project's builder keeps. Both commands do nothing without that state,
 * which in turn shows the errors of single files and updates the project.
 */
#include "base/Paths.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/project/ProjectBuilder.h"
#include "pellam/personality/project/SarvikCodeIProject.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/platforms/Platforms.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr char AddUnitFilter[] = "Sarvik unit (*.pas)|*.pas|Any file (*.*)|*.*";
constexpr char AddPackageFilter[] =
    "Sarvik packages (*.spk;*.scp;*.qpl)|*.spk;*.scp;*.qpl|Sarvik package source (*.spk)|*.spk|Any file (*.*)|*.*";

}  // namespace

TPackageState* TSarvikCodeIPackageProject::GetPackageState() {
    // Null when the project's builder is not a TProjectBuilder, since the cast then fails; the
    // callers test for it.
    auto* builder = dynamic_cast<TProjectBuilder*>(Supports<IProjectBuilder>(Project()).Get());
    return builder ? builder->PackageState() : nullptr;
}

void TSarvikCodeIPackageProject::AddContains() {
    TPackageState* state = GetPackageState();
    if (!state)
        return;
    TFileDialog dialog{.Title = "Add Unit", .Filter = AddUnitFilter, .InitialDir = ExtractFileDir(GetFileName())};
    if (const TStrings units = dialog.OpenMany(); !units.empty())
        state->AddContainsList(units, TAddContainsMode::AddUnits);
}

void TSarvikCodeIPackageProject::AddRequires() {
    TPackageState* state = GetPackageState();
    if (!state)
        return;
    TFileDialog dialog{.Title = "Add Required Package", .Filter = AddPackageFilter,
                       .InitialDir = ExtractFileDir(GetFileName())};
    TStrings packages = dialog.OpenMany();
    // A package is required by its symbol file, which its source does not have until it is built.
    const std::string importExt = FileExtension(TOTAFileType::PackageImport, GetCurrentPlatform());
    // The loop changes the list in place. Sources get the symbol file's extension, while a library
    // keeps its name, and the state looks up its symbol file.
    for (std::string& package : packages)
        if (IsPackageSource(package))
            package = ChangeFileExt(package, importExt);
    state->AddRequiresList(packages);
}

}  // namespace pellam
