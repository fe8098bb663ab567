#pragma once

#include <mutex>

#include "base/DateTime.h"
#include "base/Event.h"
#include "pellam/Pellam.h"
#include "pellam/packages/modules/AncestorLink.h"
#include "pellam/packages/modules/DormantForm.h"
#include "pellam/packages/modules/FollowingForm.h"
#include "pellam/packages/modules/FormFile.h"
#include "pellam/packages/modules/FormNaming.h"
#include "pellam/packages/modules/FormReload.h"
#include "pellam/packages/modules/HandlerNotifiers.h"
#include "pellam/packages/modules/SaveAsFiles.h"
#include "pellam/packages/modules/SarvikModuleIntf.h"
#include "pellam/packages/modules/TextViewSources.h"
#include "pellam/packages/modules/UnitFormOpen.h"
#include "pellam/packages/modules/UnitProjects.h"
#include "pellam/packages/modules/UnitRename.h"
#include "pellam/packages/modules/ViewSwap.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Notifier.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/source/SourceModule.h"

namespace tavrin {
class TSourceModule;
struct ICreateUpdaters;
struct IFileAge;
struct IFormUpdater;
struct IModuleUpdater;
struct IProject;
struct TFieldSymbol;
class TMethodSymbol;
}  // namespace tavrin

namespace pellam {

/// The edit view that a unit with a form opens on.
inline constexpr char FormDesignerViewName[] = "Quorvel.FormDesignerView";

class TPascalCodeMgrModHandler;
class TFormDesktop;
struct TCreatorViews;

/// The unit's form as one of its module's files (IOTAFormEditor), which plug-ins and the module's editor list see.
/// The editor is made at its first request and kept, so that it speaks for the handler's current form across a reload
/// or a swap of views; once the module has gone it answers as a file without a form and tells its notifiers.
class TModuleFormEditor {
public:
    /// The form's editor; empty while the handler has no form or no module.
    Ref<IOTAFormEditor> Get(TPascalCodeMgrModHandler& handler);
    /// The module is going away: the editor given out answers as one without a form.
    void Forget();
    /// Whether the top edit window shows the handler's form on its Design page, in place of the code.
    bool Shown(TPascalCodeMgrModHandler& handler);
    /// Turns the top edit window to its Design page.
    static void ShowDesignPage();
    /// Brings the module's Design page to the front, in an edit window that it gets when it has none. False when no
    /// edit window has a Design page for it.
    bool ShowInEditWindow(TPascalCodeMgrModHandler& handler);
    /// Turns the top edit window from the module's Design page, which has no form to show, to its code.
    static void ShowCodePage(TSourceModule& module);

private:
    class TEditor;

    Ref<TEditor> FEditor;
};

/// The Pascal side of a unit with a form, as other modules' handlers and the IDE ask for it.
struct ISarvikModHandler : virtual IInterface {
    virtual TDocModule* GetAncestorModule() = 0;
    virtual std::string GetFormClassName() = 0;
    virtual Ref<IFormUpdater> GetFormUpdater() = 0;
    virtual void ResurrectForm() = 0;
    /// Follows a rename of the ancestor form into the class declaration.
    virtual void UpdateAncestor() = 0;
};

struct IGetPascalCodeMgrModHandler : virtual IInterface {
    virtual TPascalCodeMgrModHandler* GetModHandler() = 0;
};

/// The Pascal personality's half of a unit with its form: it chooses the form's designer, loads the form, is the
/// designer's view of the unit (IDesignerModule) and turns what the designer does into edits of the unit's source.
/// A unit without a form gets the same handler, which then only speaks for the source.
///
/// The handler lives as long as its module, which holds it among its handlers. Its form is in one of four states:
/// none (no root), loaded, dormant (the module's dormant flag) or viewed as text (FTextView holds the unit's
/// sources). Main thread only, but for the interface query.
class TPascalCodeMgrModHandler : public virtual IUnitSectionNames,
                                 public virtual IDesignerLoadingFormModified,
                                 public virtual IGetStreamedSource,
                                 public virtual IModuleDefaultEditView,
                                 public virtual IGetPascalCodeMgrModHandler,
                                 public virtual IInternalSwapSourceFormView,
                                 public virtual IInternalModuleLinks,
                                 public virtual IModulePackageConsumer,
                                 public virtual IModuleDependencies,
                                 public virtual IModuleHandlerDesktop,
                                 public virtual IInternalModuleInfo,
                                 public virtual IInternalModule,
                                 public virtual IOTAExtraEditors,
                                 public virtual IInternalDesignerModule,
                                 public virtual ISarvikModHandler,
                                 public virtual IDesignerModule,
                                 public virtual IFormModule,
                                 public virtual IOTANotifier {
public:
    explicit TPascalCodeMgrModHandler(TSourceModule& module);

    /// The unit's sources while its form is viewed as text (IModuleKeptSources) answer for themselves.
    bool QueryDelegates(TInterfaceQuery& query) override;

    TSourceModule* GetSourceModule() const { return FSourceModule.Get(); }
    /// The unit's source buffer, the ".pas" one; empty when the module has none.
    TEditBuffer* GetEditBuffer() const;
    const Ref<IRoot>& GetRoot() const { return FRoot; }
    const Ref<IComponentDesigner>& GetDesigner() const { return FDesigner; }
    /// The declared type of a field of the form class; empty without one.
    std::string GetFieldType(std::string_view name) override;

    // IOTANotifier
    void Destroyed() override;
    void Modified() override;

    // IUnitSectionNames
    std::string GetInterfaceSectionCaption() override { return "&Interface"; }
    std::string GetImplementationSectionCaption() override { return "I&mplementation"; }
    bool SupportsSections() override { return true; }

    // IDesignerLoadingFormModified
    void FormModified() override;

    // IGetStreamedSource
    Ref<IFileAge> GetStreamedSource(std::string_view fileName) override;

    // IModuleDefaultEditView
    std::string GetDefaultEditViewName(std::string_view fileName) override;

    // IGetPascalCodeMgrModHandler
    TPascalCodeMgrModHandler* GetModHandler() override { return this; }

    // IInternalSwapSourceFormView
    bool CanSwapViews() override;
    bool SwapSourceFormView() override;

    // IInternalModuleLinks
    bool CheckLinks() override;

    // IModulePackageConsumer
    bool GetPackageConsumer() override { return true; }

    // IModuleDependencies
    std::vector<TDocModule*> GetDependentModules() override;
    std::vector<TDocModule*> GetModuleDependencies() override;

    // IModuleHandlerDesktop
    void LoadDesktopData(TCustomIniFile& desktop) override;
    void SaveDesktopData(TCustomIniFile& desktop) override;

    // IInternalModuleInfo
    std::string GetFormName() override { return FNaming.Name(); }
    std::string GetFormFileName() override;
    bool HasExternalViewer() override { return HasForm(); }
    bool HasForm() override;
    void HideForm() override;
    void KibbitzUpdate() override;
    void MakeFormDormant() override;
    bool ModuleIs(std::string_view name) override;
    void PreRename(std::string_view newFileName) override;
    void PostRename(std::string_view newFileName) override;
    void CancelRename(std::string_view fileName) override;
    void SaveFile() override;
    bool ShowExternalViewer() override;
    bool Update(bool flag) override;
    std::string GetSaveFilter() override;
    bool GetIsModuleModified() override { return FModified; }

    // IInternalModule
    void AddToProject(const Ref<ICustomProject>& project) override;
    bool CheckFileDate() override;
    bool CanReloadFile() override;
    void CompleteClass(int line) override;
    Ref<IOTAEditor> GetActiveEditor() override;
    std::string GetModuleTab(TEditBuffer* buffer) override;
    std::string GetModuleTitle(TEditBuffer* buffer) override;
    void ReloadFile() override;
    void RenameFiles(std::string_view oldName, std::string_view newName) override;

    // IOTAExtraEditors: the form, beside the module's buffers
    int GetExtraEditorCount() override;
    Ref<IOTAEditor> GetExtraEditor(int index) override;

    // IInternalDesignerModule
    TDesignerState GetDesignerState() override;

    // ISarvikModHandler
    TDocModule* GetAncestorModule() override { return FAncestor.Module().Get(); }
    std::string GetFormClassName() override { return FNaming.ClassName(); }
    Ref<IFormUpdater> GetFormUpdater() override { return FFormUpdater; }
    void ResurrectForm() override;
    void UpdateAncestor() override;

    // IDesignerModule
    void Activate(bool active) override;
    std::string CreateMethod(std::string_view name, const Ref<IEventInfo>& event) override;
    void RootModified() override;
    void RootUnmodified() override;
    /// The ancestor class of the form's class, as the unit declares it.
    std::string GetAncestorClassName() override;
    TStrings GetMethods(const Ref<IEventInfo>& event) override;
    bool GetRootIsTopmost() override { return FActive; }
    void RootResurrected() override;
    bool MethodExists(std::string_view name) override;
    void RenameComponent(std::string_view oldName, std::string_view newName, std::string_view className) override;
    void RestoreComponentName(std::string_view oldName, std::string_view newName, std::string_view className) override;
    TStrings GetComponentFields() override;
    void RestoreComponent(std::string_view name, std::string_view className, std::string_view previous) override;
    void RenameRoot(std::string_view oldName, std::string_view newName) override;
    void RenameMethod(std::string_view oldName, std::string_view newName) override;
    void ShowMethod(std::string_view name) override;
    TStrings GetImportedRoots() override;
    /// A reference to a component of another form: that form's unit goes into the implementation's uses.
    void ImportRoot(std::string_view rootName) override;
    void RootSaving() override;
    void SwapSourceVisualView() override;
    std::string GetMethod(std::string_view name) override;
    TStrings AddMethods(std::string_view text) override;
    TStrings GetProjectModules() override { return {}; }
    bool GetReadOnly() override;
    std::string GetModuleName() override;
    bool GetUnnamed() override;
    void DesignerSaveModule() override;
    void ValidateEdit() override;
    /// Inserts a call of the instance's method into a handler.
    void ChainCall(std::string_view methodName, std::string_view instanceName, std::string_view instanceMethod,
                   const Ref<IEventInfo>& event) override;

    // IFormModule, with what it takes of the module
    std::string GetFileName() override;
    bool GetIsModified() override;
    bool Save(bool changeName, bool forceSave) override;
    void Show() override;
    void ShowEditor(bool visible, std::string_view fileName = {}) override;
    void AddToProject(Ref<ICustomProject> project) override;
    std::vector<Ref<ICustomProject>> GetOwnerProjects() override;
    Ref<ICustomProject> GetActiveOwnerProject() override;
    /// Tells the projects that list the unit to rename its form; answers false, the source being left to the caller.
    bool RenameRoot(std::string_view newName) override;
    Ref<IForm> GetForm() override;

    /// Answers whether the name changed, which TFormNaming decides; descendants of the form follow.
    bool RenameForm(std::string_view newName);
    /// Makes the uses clause name every unit that the form's components need.
    void UpdateSource();


protected:
    void AfterConstruction() override;

    /// The unit's own source among the module's buffers; none when it has none.
    virtual TEditBuffer* GetSourceBuffer();
    /// Chooses the designer and loads the form; a unit opened to show a place in it leaves its form to follow.
    virtual void SetupSourceModules();
    /// The form's name and class, which TFormNaming keeps, and its ancestor module.
    void InitFormData();

private:
    class TFormFace;

    THandlerNotifiers FNotifiers;
    TTextViewSources FTextView;
    bool FReloading = false;
    /// The form file as it was last read or written.
    TFormFile FFormFile;
    TWeak<TEditBuffer> FSourceBuffer;
    Ref<IComponentDesigner> FDesigner;
    bool FFormChecked = false;
    Ref<IModuleUpdater> FUpdater;
    bool FModified = false;
    bool FLoadModified = false;
    bool FActive = false;
    TWeak<TSourceModule> FSourceModule;
    TFormNaming FNaming;
    std::string FAncestorClassName;
    std::recursive_mutex FQueryLock;
    bool FInQueryInterface = false;
    Ref<IRoot> FRoot;
    Ref<IFormUpdater> FFormUpdater;
    bool FLoading = false;
    Ref<TFormFace> FFormFace;
    TModuleFormEditor FFormEditor;
    TUnitRename FRename;
    TUnitProjects FProjects;
    Ref<TFormDesktop> FDesktop;
    TViewSwap FViewSwap;
    TFormReload FReload;
    TAncestorLink FAncestor;
    TDormantForm FDormant;
    TFollowingForm FFollowing;
    TUnitFormOpen FFormOpen;
};

/// The handler of a form file opened by itself: its source is the module's main file.
class TFormCodeMgrModHandler : public TPascalCodeMgrModHandler {
public:
    using TPascalCodeMgrModHandler::TPascalCodeMgrModHandler;

protected:
    TEditBuffer* GetSourceBuffer() override;
};

/// The Pascal handler of a module; null for another module or none.
TPascalCodeMgrModHandler* PascalHandlerOf(TDocModule* module);

void InitSarvikModule();
void DoneSarvikModule();

}  // namespace pellam
