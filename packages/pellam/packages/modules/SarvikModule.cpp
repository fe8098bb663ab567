#include "pellam/packages/modules/SarvikModule.h"

#include "pellam/source-model/managers/PascalCodeManager.h"

#include "base/Paths.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "pellam/source-model/managers/ModuleRegions.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/insight/CreateUpdaters.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/CodeIDocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/repository/Creators.h"

namespace pellam {
namespace {

constexpr int PascalHandlerPriority = 1000;

TEditBuffer* UnitBufferOf(TSourceModule& module) {
    for (TEditBuffer* buffer : module.GetSourceBuffers())
        if (IsPascalUnitFile(buffer->FileName()))
            return buffer;
    return nullptr;
}

class TPascalGauntletHandler : public TModuleHandlerGauntletMember {
public:
    void AttachHandler(TDocModule& module) override {
        auto* source = dynamic_cast<TSourceModule*>(&module);
        if (!source || !UnitBufferOf(*source))
            return;
        module.AddModuleHandler(New<TPascalCodeMgrModHandler>(*source));
        module.AddModuleHandler(New<TModuleRegions>(As<IModule>(source)));
        module.AddModuleHandler(CreatePascalHelpInsight([unit = TWeak<TSourceModule>(source)] {
            TEditBuffer* buffer = unit ? UnitBufferOf(*unit.Get()) : nullptr;
            return buffer ? buffer->FileName() : std::string();
        }));
    }
};

const TModuleHandlerGauntletMember* PascalGauntletHandler = nullptr;

}  // namespace

TPascalCodeMgrModHandler::TPascalCodeMgrModHandler(TSourceModule& module) : FModule(&module) {}

void TPascalCodeMgrModHandler::AfterConstruction() {
    FUpdater = FindCreateUpdaters(UnitBufferOf(*FModule)->FileName())->CreateModuleUpdater(As<IModule>(FModule));
    if (const auto creator = Supports<IModuleCreator>(FModule->GetCreator()))
        if (const TStrings units = creator->GetUnits(); !units.empty())
            FUpdater->EnsureUnitsUsed(units);
    FModule->AddCleanupExtensions({".scu", ".scuil"});
}

void TPascalCodeMgrModHandler::Destroyed() {
    if (const auto updater = std::exchange(FUpdater, {}))
        updater->ModuleClosed();
    FModule = nullptr;
}

bool TPascalCodeMgrModHandler::QueryDelegates(TInterfaceQuery& query) {
    return query.Ask(FUpdater) || query.Ask(FModule);
}

void TPascalCodeMgrModHandler::Modified() {
    if (FUpdater)
        FUpdater->Modified();
}

bool TPascalCodeMgrModHandler::ModuleIs(std::string_view name) {
    return SameFileName(name, FModule->GetModuleName());
}

std::string TPascalCodeMgrModHandler::GetModuleTab(TEditBuffer*) {
    return FModule->GetSourceBuffers().size() < 2 ? FUpdater->GetModuleTab() : "";
}

std::string TPascalCodeMgrModHandler::GetModuleTitle(TEditBuffer* buffer) {
    const std::string title = FModule->GetModuleTitle(buffer);
    const auto project = FModule->GetModuleIntf()->GetActiveOwnerProject();
    return project && IsInDirectory(title, project->GetProjectDirectory())
               ? ExtractRelativePath(project->GetProjectDirectory(), title)
               : title;
}

void TPascalCodeMgrModHandler::AddToProject(const Ref<ICustomProject>& project) {
    auto target = Supports<IProject>(project);
    if (!target)
        target = Supports<IProject>(ActiveProjectModule());
    if (!target)
        return;
    TNewProjectModule unit{
        .FileName = FModule->GetFileName(), .ModuleName = FUpdater->GetModuleName(), .AddExisting = true};
    for (TEditBuffer* buffer : FModule->GetSourceBuffers() | std::views::drop(1))
        if (buffer != FModule->GetInterfaceSource())
            unit.AdditionalFiles.push_back(buffer->FileName());
    // Without its form loaded, a new entry would know less than the one that is there.
    if (!unit.ModuleName.empty() && !target->FileInProject(unit.FileName))
        target->AddModule(unit);
    UpdateModuleDisplay();
}

void TPascalCodeMgrModHandler::CompleteClass(int line) {
    const auto completer = FindCreateUpdaters(FModule->GetFileName())->CreateClassCompleter(As<IModule>(FModule));
    if (!completer)
        return;
    for (const auto& className : line < 0 ? completer->GetClasses() : TStrings{completer->ClassByPosition(line)})
        completer->Complete(className);
}

void TPascalCodeMgrModHandler::PreRename(std::string_view newFileName) {
    const std::string oldName = FUpdater->GetModuleName(), newName = ExtractModuleName(newFileName);
    if (oldName.empty() || oldName == newName)
        return;
    if (const auto validator = Supports<IModuleNameValidator>(FUpdater))
        validator->ValidateFileIdent(newName);
    else
        FUpdater->ValidateIdent(newName);
    // A source with an error can still be saved; its header is then the user's to change.
    if (!FUpdater->SourceIsValid())
        return;
    FUpdater->SetModuleName(newName);
    FNameBeforeRename = oldName;
}

void TPascalCodeMgrModHandler::CancelRename(std::string_view) {
    if (const std::string name = std::exchange(FNameBeforeRename, {}); !name.empty())
        FUpdater->SetModuleName(name);
}

void InitSarvikModule() {
    auto member = std::make_unique<TPascalGauntletHandler>();
    PascalGauntletHandler = member.get();
    ModuleHandlerGauntlet.Add(std::move(member), PascalHandlerPriority);
}

void DoneSarvikModule() {
    ModuleHandlerGauntlet.Remove(std::exchange(PascalGauntletHandler, nullptr));
}

}  // namespace pellam
