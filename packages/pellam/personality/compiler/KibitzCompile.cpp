#include "pellam/personality/compiler/KibitzCompile.h"

#include "base/Paths.h"
#include "pellam/personality/compiler/BasePasComIntf.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Application.h"

namespace pellam {

namespace {

/// The units of the project with their files, and the packages it imports (";" after each).
struct TProjectUnits {
    std::vector<TUnitFileName> Units;
    std::string Packages;
};

TProjectUnits UnitsOf(const TFileEntries& entries) {
    TProjectUnits found;
    for (const auto& entry : entries) {
        const auto* uses = dynamic_cast<const TUsesEntry*>(entry.Get());
        if (!uses)
            continue;
        if (uses->UsesFormType == TUsesFormType::PackageImport)
            found.Packages += uses->ModuleName() + ";";
        else if (!uses->FileName().empty())
            found.Units.push_back({uses->ModuleName(), uses->FileName()});
    }
    return found;
}

/// The compiler's own first unit is compiled as such.
bool IsSystemUnit(const std::string& fileName) {
    const std::string name = ExtractFileName(fileName);
    return SameFileName(name, "System.pas") || SameFileName(name, "Quorvel.Sarvik.System.pas");
}

}  // namespace

void ReadCompiledUnitsAhead(const std::string& fileName, IPascalCompiler& compiler) {
    // Without the project's command line, which would take a build evaluation on the main thread as the file opens:
    // the compiler's own folders hold the units that matter here, and the first request reads the rest.
    compiler.Browser().ReadAhead({.FileName = fileName, .StopSrc = fileName});
}

TKibitzResult DoKibitzCompile(const std::string& fileName, int col, int line, const Ref<ICustomProject>& project,
                              IPascalCompiler& compiler) {
    TKibitzResult result;
    std::string cmdLine;
    TProjectUnits units;
    if (const auto own = Supports<IProject>(project)) {
        if (!own->SourceIsValid())
            return result;
        cmdLine = GetCompilerCommandLine(project);
        try {
            units = UnitsOf(project->GetProjectFileEntries());
        } catch (const std::exception&) {
            // The units are a help to the compile, not a condition of it.
            units = {};
        }
    }
    if (IsSystemUnit(fileName))
        cmdLine += " -y";

    const TWaitCursor wait;
    if (project) {
        compiler.SetCompState(project->GetCompState());
        project->SetProjectState(project->GetProjectState() | TProjectState::KibbitzedSinceCompile);
    }
    bool cancel = false;
    SendServiceEvent(&ICompileEvents::EvBeforeCompile, project, TCompileType::Kibitz, cancel);
    const auto told = Supports<IOTAProject>(project);
    if (cancel || tavrin::BeforeCompile(told, true))
        return result;

    cmdLine += " -LU" + units.Packages;
    TKibitzRequest request{.Options = cmdLine,
                           .FileName = fileName,
                           .Units = std::move(units.Units),
                           .StopSrc = fileName,
                           .StopLine = line,
                           .StopCol = col,
                           .DoMake = false};
    result = compiler.CompilerKibitz(request);
    const bool succeeded = result.Kind != TKibitzKind::Error;
    tavrin::AfterCompile(told, succeeded, true);
    SendServiceEvent(&ICompileEvents::EvAfterCompile, project, succeeded);
    return result;
}

}  // namespace pellam
