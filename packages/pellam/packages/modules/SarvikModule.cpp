#include "pellam/packages/modules/SarvikModule.h"

#include <algorithm>
#include <optional>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/forms/FormTree.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/packages/modules/ComponentFields.h"
#include "pellam/packages/modules/FormDesktop.h"
#include "pellam/packages/modules/FormLoad.h"
#include "pellam/packages/modules/FormOpening.h"
#include "pellam/packages/modules/SaveAsFiles.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/registration/UnitSearch.h"
#include "pellam/source-model/managers/ModuleRegions.h"
#include "pellam/source-model/managers/PascalCodeManager.h"
#include "plugin-api/Creators.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/insight/CreateUpdaters.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/modules/Creators.h"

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
        if (!source)
            return;
        if (IsPascalUnitFile(source->GetFileName()) || UnitBufferOf(*source)) {
            New<TPascalCodeMgrModHandler>(*source);
            module.GetModuleIntf()->AddModuleHandler(New<TModuleRegions>(As<IModule>(source)));
            module.GetModuleIntf()->AddModuleHandler(CreatePascalHelpInsight([unit = TWeak<TSourceModule>(source)] {
                TEditBuffer* buffer = unit ? UnitBufferOf(*unit.Get()) : nullptr;
                return buffer ? buffer->FileName() : std::string();
            }));
        } else if (IsFormFileByItself(source->GetFileName())) {
            New<TFormCodeMgrModHandler>(*source);
        }
    }
};

const TModuleHandlerGauntletMember* PascalGauntletHandler = nullptr;

/// The files that saving the unit under that name would overwrite: its form's and those that its project keeps
/// beside it.
TStrings OverwrittenFiles(IRoot* root, std::string_view unitFile, std::string_view saveFileName) {
    std::optional<std::string> formFile;
    if (root)
        formFile = root->GetFileName();
    return TSaveAsFiles(std::move(formFile), AdditionalProjectFiles(unitFile)).OverwriteFiles(saveFileName);
}

}  // namespace

TPascalCodeMgrModHandler::TPascalCodeMgrModHandler(TSourceModule& module)
    : FNotifiers({.OverwriteFiles =
                      [this](std::string_view saveFileName) {
                          return OverwrittenFiles(FRoot.Get(), GetFileName(), saveFileName);
                      },
                  .AncestorDestroyed = [this] { FAncestor.Destroyed(); },
                  .AncestorModified = [this] { FAncestor.Modified(); }}),
      FSourceModule(&module),
      FRename({.Module = FSourceModule,
               .SwapSources = FTextView.Sources,
               .TextFormName = FTextView.FormName,
               .Updater = FUpdater,
               .Root = FRoot,
               .ModuleName = [this] { return GetModuleName(); }}),
      FProjects({.Module = FSourceModule,
                 .FormName = FNaming.Name(),
                 .Root = FRoot,
                 .FormUpdater = FFormUpdater,
                 .ModuleName = [this] { return GetModuleName(); },
                 .Owners = [this] { return GetOwnerProjects(); }}),
      FDesktop(New<TFormDesktop>(TFormDesktop::THost{
          .Module = FSourceModule, .Root = FRoot, .Active = FActive, .State = [this] { return GetDesignerState(); }})),
      FViewSwap({.Module = FSourceModule,
                 .Root = FRoot,
                 .Designer = FDesigner,
                 .TextView = FTextView,
                 .AncestorClassName = FAncestorClassName,
                 .FormFile = FFormFile,
                 .UpdateSource = [this] { UpdateSource(); },
                 .SwapOf =
                     [](TDocModule* module) {
                         TPascalCodeMgrModHandler* handler = PascalHandlerOf(module);
                         return handler ? &handler->FViewSwap : nullptr;
                     }}),
      FReload({.Module = FSourceModule,
               .Root = FRoot,
               .FormFile = FFormFile,
               .Active = FActive,
               .Reloading = FReloading,
               .Modified = FModified,
               .LoadModified = FLoadModified,
               .State = [this] { return GetDesignerState(); },
               .DropRoot = [this] { CloseRoot(FRoot); },
               .LoadRoot =
                   [this](std::string_view formFile) {
                       FRoot = FDesigner->LoadRoot(this, formFile, FSourceModule->GetFileSystemId());
                   },
               .DesignShown = [this] { return FFormEditor.Shown(*this); },
               .ShowDesign = &TModuleFormEditor::ShowDesignPage}),
      FAncestor({.Module = FSourceModule,
                 .SourceBuffer = FSourceBuffer,
                 .Updater = FUpdater,
                 .Root = FRoot,
                 .AncestorClassName = FAncestorClassName,
                 .Reloading = FReloading,
                 .Notifiers = FNotifiers,
                 .FormOf = [](TDocModule* module) -> IRoot* {
                     const TPascalCodeMgrModHandler* handler = PascalHandlerOf(module);
                     return handler ? handler->GetRoot().Get() : nullptr;
                 },
                 .AncestorOf = [](TDocModule* module) -> TDocModule* {
                     const auto handler = Supports<ISarvikModHandler>(module);
                     return handler ? handler->GetAncestorModule() : nullptr;
                 }}),
      FDormant({.Module = FSourceModule,
                .Root = FRoot,
                .AncestorClassName = FAncestorClassName,
                .AncestorModule = FAncestor.Module(),
                .InitFormData = [this] { InitFormData(); }}),
      FFollowing(
          {.Owner = *this,
           .Module = FSourceModule,
           .SourceBuffer = FSourceBuffer,
           .Updater = FUpdater,
           .Root = FRoot,
           .FormFile = FFormFile,
           .FormChecked = FFormChecked,
           .Open = [this](ICreateUpdaters& updaters) { FFormOpen.Open(updaters, TCreatorViews(Ref<IInterface>())); },
           .ShowCode =
               [this] {
                   if (TSourceModule* module = FSourceModule.Get())
                       TModuleFormEditor::ShowCodePage(*module);
               },
           .ShowDesign = &TModuleFormEditor::ShowDesignPage}),
      FFormOpen({.Owner = *this,
                 .Module = module,
                 .SourceBuffer = FSourceBuffer,
                 .Handler = *this,
                 .Designed = *this,
                 .Designer = FDesigner,
                 .Updater = FUpdater,
                 .FormUpdater = FFormUpdater,
                 .Root = FRoot,
                 .AncestorClassName = FAncestorClassName,
                 .Loading = FLoading,
                 .LoadModified = FLoadModified,
                 .Modified = FModified,
                 .FormName = FNaming.Name(),
                 .FormClassName = FNaming.ClassName(),
                 .Projects = FProjects,
                 .OpenFrames = [this](const std::string& formFile) { FAncestor.Forms().OpenFrames(formFile); },
                 .InitFormData = [this] { InitFormData(); },
                 .FormEditor = [this] { return FFormEditor.Get(*this); }}) {}

void TPascalCodeMgrModHandler::AfterConstruction() {
    SetupSourceModules();
    FModified = false;
    if (FLoadModified) {
        FModified = true;
        FSourceModule->Modified();
    }
    FFormFile.Record(FRoot.Get());
    FNotifiers.WatchModule(FSourceModule.Get());
}

TEditBuffer* TPascalCodeMgrModHandler::GetSourceBuffer() {
    return UnitBufferOf(*FSourceModule);
}

TEditBuffer* TPascalCodeMgrModHandler::GetEditBuffer() const {
    return FSourceBuffer.Get();
}

TEditBuffer* TFormCodeMgrModHandler::GetSourceBuffer() {
    return GetSourceModule()->GetMainSource();
}

void TPascalCodeMgrModHandler::SetupSourceModules() {
    TSourceModule& module = *FSourceModule;
    FSourceBuffer = GetSourceBuffer();
    module.GetModuleIntf()->AddModuleHandler(Ref<IInterface>(static_cast<IOTANotifier*>(this)));
    TFinally cleanup([&module] { module.AddCleanupExtensions({".scu", ".scuil"}); });

    const TCreatorViews creator(module.GetCreator());
    if (!FSourceBuffer)
        return;
    const std::string sourceName = FSourceBuffer->FileName();
    const auto updaters = FindCreateUpdaters(sourceName);
    if (!updaters || !updaters->CanHandleFile(sourceName))
        return;
    FUpdater = updaters->CreateModuleUpdater(As<IModule>(&module));
    if (!FUpdater)
        return;

    // A unit opened to show a place in it shows that place at once, and its form follows.
    if (FFollowing.Defer(creator))
        return;
    FFormOpen.Open(*updaters, creator);
}

void TPascalCodeMgrModHandler::FormModified() {
    // A form that waited for the design library is read after the module was made: what reading changed shows now.
    if (FRoot && FSourceModule && !FReloading) {
        FModified = true;
        FSourceModule->Modified();
        return;
    }
    FLoadModified = true;
}

void TPascalCodeMgrModHandler::InitFormData() {
    if (!FRoot)
        return;
    FNaming.Take(*FRoot);
    if (!FAncestorClassName.empty())
        FAncestor.Watch();
}

// What the module asks

bool TPascalCodeMgrModHandler::QueryDelegates(TInterfaceQuery& query) {
    if (!FSourceModule)
        return false;
    const std::scoped_lock lock(FQueryLock);
    if (FInQueryInterface)
        return false;
    const TScopedValue querying(FInQueryInterface, true);
    if (query.Ask(&FTextView) || query.Ask(FFormUpdater) || query.Ask(FUpdater))
        return true;
    if (query.Wants<IRoot>() && query.Ask(FRoot))
        return true;
    if (query.Wants<IForm>() && FRoot && query.Ask(GetForm()))
        return true;
    return query.Ask(FSourceModule->GetModuleIntf());
}

void TPascalCodeMgrModHandler::Modified() {
    if (FUpdater)
        FUpdater->Modified();
}

void TPascalCodeMgrModHandler::Destroyed() {
    FNotifiers.Detach();
    if (const auto updater = std::exchange(FUpdater, {}))
        updater->ModuleClosed();
    CloseRoot(FRoot);
    FDesigner = nullptr;
    FFormUpdater = nullptr;
    FFormFace = nullptr;
    FFormEditor.Forget();
    FSourceModule = nullptr;
    FSourceBuffer = nullptr;
}

std::string TPascalCodeMgrModHandler::GetDefaultEditViewName(std::string_view) {
    return FRoot ? FormDesignerViewName : "";
}

bool TPascalCodeMgrModHandler::HasForm() {
    if (FRoot || FFollowing.Offered())
        return true;
    if (FFormChecked || FFollowing.Pending() || !FUpdater)
        return false;
    FFormChecked = true;
    return !FUpdater->HasForm(DesignerExtensions()).empty();
}

std::string TPascalCodeMgrModHandler::GetFormFileName() {
    return FRoot ? FRoot->GetFileName() : "";
}

void TPascalCodeMgrModHandler::HideForm() {
    if (FRoot)
        FRoot->Hide();
}

bool TPascalCodeMgrModHandler::ShowExternalViewer() {
    FFollowing.Request();
    if (!FRoot)
        return false;
    if (!EnvironmentOptions().EmbeddedDesigner.Value()) {
        FRoot->Show();
        return true;
    }
    // The embedded form lives on its unit's Design tab: shown before an edit window holds it, it would come up in a
    // window of its own.
    if (!FFormEditor.ShowInEditWindow(*this))
        return false;
    FRoot->Show();
    return true;
}

bool TPascalCodeMgrModHandler::ModuleIs(std::string_view name) {
    if (FRoot && !FNaming.Name().empty() &&
        (SameText(name, FNaming.Name()) || SameFileName(name, FRoot->GetFileName())))
        return true;
    if (FSourceModule && SameFileName(name, FSourceModule->GetModuleName()))
        return true;
    return FTextView.Find(name) != nullptr;
}

std::string TPascalCodeMgrModHandler::GetModuleTab(TEditBuffer*) {
    return FUpdater && FSourceModule->GetSourceBuffers().size() < 2 ? FUpdater->GetModuleTab() : "";
}

std::string TPascalCodeMgrModHandler::GetModuleTitle(TEditBuffer* buffer) {
    const std::string title = buffer ? buffer->FileName() : FSourceModule->GetModuleTitle(buffer);
    const auto project = FSourceModule->GetModuleIntf()->GetActiveOwnerProject();
    return project && IsInDirectory(title, project->GetProjectDirectory())
               ? ExtractRelativePath(project->GetProjectDirectory(), title)
               : title;
}

void TPascalCodeMgrModHandler::CompleteClass(int line) {
    const auto completer =
        FindCreateUpdaters(FSourceModule->GetFileName())->CreateClassCompleter(As<IModule>(FSourceModule));
    if (!completer)
        return;
    for (const auto& className : line < 0 ? completer->GetClasses() : TStrings{completer->ClassByPosition(line)})
        completer->Complete(className);
}

std::string TPascalCodeMgrModHandler::GetFieldType(std::string_view name) {
    return TComponentFields(FFormUpdater.Get(), FRoot.Get()).Type(name);
}

// What the designer asks of the module

void TPascalCodeMgrModHandler::Activate(bool active) {
    FActive = active;
    if (FSourceModule)
        FSourceModule->Activate(active);
}

bool TPascalCodeMgrModHandler::GetUnnamed() {
    return FSourceModule && FSourceModule->IsUnnamed;
}

std::string TPascalCodeMgrModHandler::GetModuleName() {
    return FUpdater ? FUpdater->GetModuleName() : "";
}

bool TPascalCodeMgrModHandler::GetReadOnly() {
    if (FUpdater)
        return FUpdater->GetReadOnly();
    TEditBuffer* main = FSourceModule ? FSourceModule->GetMainSource() : nullptr;
    return main && main->GetReadOnly();
}

void TPascalCodeMgrModHandler::SwapSourceVisualView() {
    if (const auto views = FSourceModule ? Supports<IEditModule>(FSourceModule.Get()) : nullptr)
        views->SwapSourceFormView();
}

std::string TPascalCodeMgrModHandler::GetSaveFilter() {
    return SaveAsFilter(FSourceModule.Get());
}

void TPascalCodeMgrModHandler::DesignerSaveModule() {
    FSourceModule->Save(false, true);
}

// The module as the IDE's form interfaces see it

std::string TPascalCodeMgrModHandler::GetFileName() {
    return FSourceModule ? FSourceModule->GetFileName() : "";
}

bool TPascalCodeMgrModHandler::GetIsModified() {
    return FSourceModule && FSourceModule->GetModified();
}

bool TPascalCodeMgrModHandler::Save(bool changeName, bool forceSave) {
    return FSourceModule->Save(changeName, forceSave);
}

void TPascalCodeMgrModHandler::Show() {
    FSourceModule->Show();
}

void TPascalCodeMgrModHandler::ShowEditor(bool visible, std::string_view fileName) {
    if (fileName.empty())
        FSourceModule->ShowEditor(visible);
    else
        FSourceModule->ShowEditorName(fileName, visible);
}

std::vector<Ref<ICustomProject>> TPascalCodeMgrModHandler::GetOwnerProjects() {
    return FSourceModule->GetModuleIntf()->GetOwnerProjects();
}

Ref<ICustomProject> TPascalCodeMgrModHandler::GetActiveOwnerProject() {
    return FSourceModule->GetModuleIntf()->GetActiveOwnerProject();
}

// Registration

void InitSarvikModule() {
    auto member = std::make_unique<TPascalGauntletHandler>();
    PascalGauntletHandler = member.get();
    ModuleHandlerGauntlet.Add(std::move(member), PascalHandlerPriority);
    // A unit that opens with its form has the form designer loaded first, its library mapped off the main thread.
    SetFormsOpenedWith(FormsOfUnit, [](std::function<void()> then) { LoadFormDesignerThen(std::move(then)); });
}

void DoneSarvikModule() {
    SetFormsOpenedWith(nullptr);
    ModuleHandlerGauntlet.Remove(std::exchange(PascalGauntletHandler, nullptr));
}

}  // namespace pellam
