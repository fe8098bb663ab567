/*
 * Installs and removes what the Pascal personalities bring to the IDE. The first CommonRegister
 * makes one shared TProductStartup, later calls are counted and add their personality to it, and
 * the last CommonUnregister or DoneCommonPasReg ends it. Setup comes in stages: basic
 * registrations when the object is made, commands and options once the main form is created, and
 * the form designer when it is first asked for. Teardown must undo each stage, whether or not the
 * later ones were reached. Small adapter classes pass requests of the IDE on to free functions,
 * two of which edit the source in the top view.
 */
#include "pellam/personality/registration/CommonPasReg.h"

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "compiler/DesignLibrary.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/packages/creators/PasCrtrs.h"
#include "pellam/packages/designer/DesignerWatcher.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/designpackages/ProjectPackages.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/personality/compiler/CommonOptions.h"
#include "pellam/personality/compiler/PasBrowserCompiler.h"
#include "pellam/personality/compiler/PasCppComInOut.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "pellam/personality/nodes/PkgContainers.h"
#include "pellam/personality/registration/DesktopSymbols.h"
#include "pellam/personality/registration/PasUpdaters.h"
#include "pellam/personality/registration/PascalOpenHandlers.h"
#include "pellam/personality/registration/PascalTraits.h"
#include "pellam/personality/registration/SarvikCmds.h"
#include "pellam/personality/templates/SarvikTemplateScript.h"
#include "pellam/source-model/assist/PasCFileHandler.h"
#include "pellam/source-model/assist/PasDeclareVariable.h"
#include "pellam/source-model/project/UsesList.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/insight/ScopeEditing.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

constexpr char PascalFileType[] = "Quorvel.EditOptions.Pascal";
// These extensions all map to the one Pascal file type. AddFileType registers the whole list for
// each personality that gets the type, so an extension added here reaches all of them.
constexpr char PascalExtensions[] = ".pas;.pp;.p;.lpr;.dpr;.spr;.spk;.spkw;.spkl;.inc;.par";

/// The form designer, over a design library of the installed design packages' units, when a form is first designed
/// or a design package's code is first asked for.
void InstallFormDesigner() {
    // Runs as the Load callback that SarvikPostCreate hands to SetDesignersLoader, not at startup.
    // The cache directory is the same one in which TellStalledDesignCall looks for its file.
    tavrin::FormDesigner().InstallFormDesigner(DesignCacheDirectory(), InstalledPascalUnits(),
                                               {ormic::TDesignLibraryBuilder::LibrarySource, ormic::BuildDesignLibrary,
                                                ormic::EarlierBuildMayGo, ormic::TryLockDesignLibraryFolder});
    // Packages that are still loading one at a time bring units of their own: the library waits for them.
    if (auto* environment = LoadedFormDesignEnvironment())
        HoldNewDesignEnvironment(*environment);
}

/// A session that ended while a component's code did not return left its name, which the form designer tells.
void TellStalledDesignCall() {
    // The cheap file test comes first because the next step brings in the form designer, which
    // would otherwise wait until a form needs it. With no such file, startup goes on without that
    // cost.
    if (!FileExists(JoinPath(DesignCacheDirectory(), "stalled-call")))
        return;
    // Called for its effect: the designer has to be loaded before LoadedFormDesigner can give it.
    // The result is still tested, as loading may yield nothing.
    Designers();
    if (auto* library = tavrin::LoadedFormDesigner())
        library->TellStalledDesignCall();
}

/// A local variable of the routine around the offset, in the source of the top view.
void DeclareVariableInTopView(int64_t offset, const std::string& name, const std::string& typeName) {
    // Each step from the services to the buffer may give null, and null is carried on to the final
    // test. With no open editor the request is dropped silently.
    const auto editors = Service<IOTAEditorServices>();
    const auto view = editors ? editors->GetTopView() : nullptr;
    const TEditView* page = view ? TEditView::Of(Ref<IInterface>(view)) : nullptr;
    TEditBuffer* buffer = page ? page->GetEditBuffer() : nullptr;
    if (buffer)
        DeclareLocalVariable(Supports<IModule>(buffer->Module()), static_cast<int>(offset), name, typeName);
}

/// A unit that a completion brought in joins the uses clause of the source of the top view: a program's, or a unit's
/// first, which serves both of its sections.
void ImportUnitInTopView(std::string_view unitName) {
    const auto editors = Service<IOTAEditorServices>();
    const auto view = editors ? editors->GetTopView() : nullptr;
    const TEditView* page = view ? TEditView::Of(Ref<IInterface>(view)) : nullptr;
    TEditBuffer* buffer = page ? page->GetEditBuffer() : nullptr;
    // The document answers for the source, a project for its program's.
    TDocModule* document = buffer ? FindDocModule(buffer->FileName()) : nullptr;
    // Null when the file has no document or the document's module cannot update code; the import
    // is then skipped.
    const auto updater = document ? Supports<IModuleUpdater>(document->GetModuleIntf()) : nullptr;
    if (!updater)
        return;
    // A uses clause that cannot take it is said, and the completion still goes in.
    Guarded([&] {
        // A unit that is already imported is left where it is, so repeated completions from one
        // unit add its name once.
        if (!updater->Imports(unitName))
            updater->EnsureUnitsUsed({std::string(unitName)});
    });
}

// The fold expression makes one AddFileTrait call for each interface in the list, in order, with
// the same traits object. To offer another file trait, TPascalPersonalityTraits must implement it
// and the caller must name it.
template <class... ITraits>
void AddFileTraits(std::string_view personality, const Ref<TPascalPersonalityTraits>& traits) {
    (PersonalityServices()->AddFileTrait<ITraits>(personality, PascalFileType, traits), ...);
}

// Works like AddFileTraits, but the traits belong to the personality as a whole and not to its
// Pascal file type.
template <class... ITraits>
void AddPersonalityTraits(std::string_view personality, const Ref<TPascalPersonalityTraits>& traits) {
    (PersonalityServices()->AddPersonalityTrait<ITraits>(personality, traits), ...);
}

// Passes the IDE's install and uninstall requests on to the design package functions and returns
// their success unchanged. It holds no state, so one instance in the slot is enough.
class TDesignPackageInstaller : public IDesignPackageInstaller {
public:
    bool InstallPackage(std::string_view fileName) override { return InstallDesignPackage(fileName); }
    bool UninstallPackage(std::string_view fileName) override { return UninstallDesignPackage(fileName); }
};

/// The kind of a source file, for the project manager's file browsing.
class TSourceKinds : public tavrin::IUsesFormTypes {
public:
    // The qualifier is needed: a plain GetUsesFormType would find this method itself and recurse
    // without end.
    TUsesFormType GetUsesFormType(std::string_view fileName) override { return pellam::GetUsesFormType(fileName); }
};

// Connects code completion to the top view. It keeps no view of its own but looks it up at each
// call, so a request goes to whichever view is on top at that moment.
class TTopViewScopeEditing : public tavrin::IScopeEditing {
public:
    void DeclareVariable(int64_t offset, const std::string& name, const std::string& typeName) override {
        DeclareVariableInTopView(offset, name, typeName);
    }
    void ImportScope(std::string_view unitName) override { ImportUnitInTopView(unitName); }
};

/// What all Pascal personalities share, from the first registration to the last unregistration.
class TProductStartup : public virtual TObject {
public:
    void AddPersonality(std::string_view name);
    void RemovePersonality(std::string_view name);

protected:
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    void AddFileType(std::string_view personality);
    void SarvikPostCreate();

    // One object serves the file type and the personalities alike. It is a member initializer, so
    // it exists before AfterConstruction hands it out through AddFileType.
    const Ref<TPascalPersonalityTraits> FTraits = New<TPascalPersonalityTraits>();
    // The names added so far. AddPersonality skips a name found here, and RemovePersonality
    // touches the IDE's services only for a name that it can erase here.
    TTextSet FPersonalities;
    // The number that RegisterDesktopProcs returned, needed to unregister the same pair; -1 until
    // then.
    int FDesktopProcs = -1;
    TOTAExtensionSlot FInstallerSlot;
    TOTAExtensionSlot FUsesFormTypes;
    TOTAExtensionSlot FScopeEditing;
};

// Counts calls, not names: two registrations of one name make 2, and the shared part stays until
// both are matched.
int RegisterCount = 0;
// Ended by the last unregistration, or by the package's finalization; never by a static destructor, which would run
// after the core's registries are gone.
TProductStartup* Startup = nullptr;

// The pointer is cleared before the object is ended, so a second call, even one made during the
// teardown, finds null and does nothing. That lets the last unregistration and DoneCommonPasReg
// both come here.
void EndStartup() {
    RegisterCount = 0;
    if (auto* startup = std::exchange(Startup, nullptr))
        TEndObject{}(startup);
}

void TProductStartup::AfterConstruction() {
    DefaultHelpTitle = "Lintera Help";
    PackageSourceFilter = "Sarvik package source (*.spk;*.spkw)|*.spk;*.spkw";
    // The present value is passed as the default, so a missing key leaves the setting as it was.
    ShowKibbitzErrors = AppIniFile().ReadBool("Compiling", "ShowCodeInsiteErrors", ShowKibbitzErrors);
    PreNameSarvikProjects = AppIniFile().ReadBool("Repository", "PreNameSarvikProjects", PreNameSarvikProjects);

    // Gives the default personality the Pascal file type and file traits here, apart from the
    // names that AddPersonality handles. BeforeDestruction removes it on its own for the same
    // reason.
    AddFileType(sDefaultPersonality);
    FDesktopProcs = RegisterDesktopProcs({LoadDesktopSymbols, SaveDesktopSymbols});
    FUsesFormTypes.Add(New<TSourceKinds>());
    RegisterPascalUpdaters<TPascalUpdaters>();
    RegisterPascalOpenHandlers();
    // The compiler is registered only if the platform is known. The teardown makes the same test,
    // so the two conditions must stay alike.
    if (PlatformManager().PlatformExists(cLinux64Platform))
        PlatformManager().RegisterCompiler(cLinux64Platform, sSarvikPersonality, New<TWin32CompilerAdapter>());
    RegisterContainerFunction(PascalContainerFunction);
    FScopeEditing.Add(New<TTopViewScopeEditing>());
    RegisterPascalBrowserCompiler(New<TPascalBrowserCompiler>());
    RegisterPascalKibitzManager();
    InternalRegister();
    FInstallerSlot.Add(New<TDesignPackageInstaller>());
    // The remaining steps wait for the main form.
    MainFormCreated().Add(this, &TProductStartup::SarvikPostCreate);
}

// Undoes both setup stages, on the whole from the latest registration to the earliest. Whatever is
// added to AfterConstruction or SarvikPostCreate needs its counterpart here, or the IDE keeps
// calling into an object that has ended.
void TProductStartup::BeforeDestruction() {
    FInstallerSlot.Remove();
    FreeDesignerWatcher();
    InternalUnRegister();
    tavrin::MainFormShown().Remove(this);
    // The loader is withdrawn before the designer is uninstalled, so that no request for a form
    // can load it again in between.
    SetDesignersLoader({});
    // Asks only for a designer that is already loaded. A session that designed no form has nothing
    // to uninstall.
    if (auto* library = tavrin::LoadedFormDesigner())
        library->UninstallFormDesigner();
    UnregisterPascalKibitzManager();
    RemoveSarvikCommands();
    FreePMMUninstall();
    UnRegisterPascalBrowserCompiler();
    FScopeEditing.Remove();
    UnregisterContainerFunction(PascalContainerFunction);
    if (PlatformManager().PlatformExists(cLinux64Platform))
        PlatformManager().UnregisterCompiler(cLinux64Platform, sSarvikPersonality);
    UnregisterTemplateEngine();
    UnregisterPascalOpenHandlers();
    UnRegisterPascalUpdaters(TInterfaceId::Of<TPascalUpdaters>());
    FUsesFormTypes.Remove();
    UnregisterDesktopProcs(FDesktopProcs);
    PersonalityServices()->RemoveFileType(sDefaultPersonality, PascalFileType);
}

// The second stage of setup, called once the main form is created. It registers how the designer
// is to be loaded but does not load it.
void TProductStartup::SarvikPostCreate() {
    RegisterSourceModuleSaveFilter(SarvikUnitFilter);
    RegisterCommonOptions();
    CreatePMMUninstall();
    InitSarvikCommands();
    RegisterHandler();
    RegisterTemplateEngine();
    // Nothing of the designer loads before a form needs it; the package cache answers for the design packages.
    SetDesignersLoader({.Load = InstallFormDesigner, .Extensions = {std::string(FormExt).substr(1)}});
    // Registered under this object, which is the key that BeforeDestruction uses to remove it.
    tavrin::MainFormShown().Add(this, [] { TellStalledDesignCall(); });
    CreateDesignerWatcher();
}

// The type is added first, since the traits and extensions that follow are attached to it by its
// name.
void TProductStartup::AddFileType(std::string_view personality) {
    PersonalityServices()->AddFileType(personality, PascalFileType);
    AddFileTraits<IOpenFileAtCursorFileTrait, IInsertGuidFileTrait, IInsertCompilerOptionsTrait, ICommentSourceTrait,
                  IBlockCompletionTrait, IOTAMethodNavigationTrait, ICharacterSetsTrait,
                  ISyncEditIdentifierExclusionTrait>(personality, FTraits);
    PersonalityServices()->AddFileExtensions(personality, PascalFileType, PascalExtensions);
}

// An empty or already known name stops here. emplace reports through its second member whether the
// name was new, so the test and the insertion are one step.
void TProductStartup::AddPersonality(std::string_view name) {
    if (name.empty() || !FPersonalities.emplace(name).second)
        return;
    // Only these two personalities get the Pascal file type and the menu and option traits. Any
    // other name goes straight on to the compiler traits below.
    if (IndexText(name, {sSarvikPersonality, sDotNetPersonality}) >= 0) {
        AddFileType(name);
        AddPersonalityTraits<IProjectCompileMenuItemTrait, IViewMenuFormItemTrait, IViewMenuUnitItemTrait,
                             IViewMenuToggleFormUnitItemTrait, IModulesQueryFunctionsTrait, IOptionSetTrait,
                             ICharacterSetsTrait>(name, FTraits);
    }
    const auto services = PersonalityServices();
    // sDotNetPersonality is not in this list, so it gets a message line trait of its own.
    // sSarvikPersonality and sCppPersonality both lead to the branch below, which registers under
    // sSarvikPersonality: whichever comes first adds the two traits, and the other finds them and
    // adds nothing.
    if (IndexText(name, {sSarvikPersonality, sCppPersonality}) < 0) {
        services->AddPersonalityTrait<ICompilerMessageLineTrait>(name, New<TPascalMessageLineTrait>());
    } else if (!services->FindTrait<ICompilerTrait>(sSarvikPersonality)) {
        // The C++ personality compiles its Pascal units through this one.
        services->AddPersonalityTrait<ICompilerTrait>(sSarvikPersonality, New<TPascalNativeCompilerTrait>());
        services->AddPersonalityTrait<ICompilerMessageLineTrait>(sSarvikPersonality, New<TPascalMessageLineTrait>());
    }
}

// Erasing the name decides whether the services are told, so a second removal of the same name has
// no effect.
void TProductStartup::RemovePersonality(std::string_view name) {
    if (FPersonalities.erase(std::string(name)) > 0)
        PersonalityServices()->RemovePersonality(name);
}

}  // namespace

// Startup is assigned only after the object is complete. If its setup throws, the pointer stays
// null and the count unchanged, and a later call starts afresh.
void CommonRegister(std::string_view personality) {
    if (!Startup)
        Startup = NewOwned<TProductStartup>().release();
    ++RegisterCount;
    Startup->AddPersonality(personality);
}

// A call beyond the registered count is ignored, which keeps the count from going below zero and
// Startup from being used when null.
void CommonUnregister(std::string_view personality) {
    if (RegisterCount == 0)
        return;
    // Must precede the count: the last call ends the object that holds the names.
    Startup->RemovePersonality(personality);
    if (--RegisterCount == 0)
        EndStartup();
}

// Ends the shared part whatever the count says; after a matched last unregistration it finds
// nothing to do.
void DoneCommonPasReg() {
    EndStartup();
}

}  // namespace pellam
