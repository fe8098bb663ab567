#include "base/Paths.h"
#include "base/Scope.h"
#include "base/xml/XmlDocument.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/options/ProjectOptions.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Projects.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/startup/IDETimerServices.h"

namespace pellam {
namespace {

/// While it shows a configuration, the project's compiler options are that configuration's.
class TSarvikProjectOptionsDialog : public TProjectOptionsDialog {
public:
    TSarvikProjectOptionsDialog(TProjectOptionsSetup setup, TCompilerOptions& options)
        : TProjectOptionsDialog(std::move(setup)), FOptions(options) {}

    /// Those of the build tasks.
    void AddOptionGroups(std::string_view personality) {
        const auto project = Supports<IOTAProject>(Project());
        const auto options = Service<TOptionManager>();
        AddGroups(project ? options->FilterGroups(project, {}) : options->FilterGroups(personality));
        AddTasks(project ? options->FilterTasks(project, {}) : options->FilterTasks(personality));
    }

    /// A page may also be named by its class.
    void OpenAt(std::string_view page, std::string_view option) {
        const TPropertySheet* sheet = Pages().Find(page);
        SelectPage(sheet ? sheet->Path() : std::string(page), option);
    }

protected:
    std::string IniSection() const override { return "SarvikOptionsDlg"; }
    void RebroadcastForGet(const Ref<IBuildConfiguration>& config) override {
        FOptions.SetConfiguration(config);
        TProjectOptionsDialog::RebroadcastForGet(config);
    }
    void RebroadcastForSet(const Ref<IBuildConfiguration>& config) override {
        FOptions.SetConfiguration(config);
        TProjectOptionsDialog::RebroadcastForSet(config);
    }

private:
    TCompilerOptions& FOptions;
};

/// The dialog's rows write into the configurations at once. This takes that back, unless it is told to keep it.
class TOptionsSnapshot {
public:
    explicit TOptionsSnapshot(TProjOptsManager& manager) : FManager(manager) {
        const auto project = Supports<ICustomProject>(manager.Project());
        if (!project) {
            FDefaults = NewXMLDocument()->FindOrAddRoot("Defaults");
            manager.Configurations()->SaveAsDefaults(*FDefaults);
            return;
        }
        manager.Save();
        if (project->GetSupportMSBuild()) {
            FFile = project->GetMSProjectFile();
            FFile->PreserveProject();
        }
    }
    TOptionsSnapshot(const TOptionsSnapshot&) = delete;
    ~TOptionsSnapshot() {
        if (!FKept)
            Guarded([this] { Restore(); });
    }

    void Keep() {
        FKept = true;
        if (FFile)
            FFile->DiscardPreserved();
    }

private:
    void Restore() {
        if (FDefaults)
            return FManager.Configurations()->Load(*FDefaults);
        if (FFile)
            FFile->RestoreProject();
        FManager.Load();
    }

    TProjOptsManager& FManager;
    Ref<IMSProjectFile> FFile;
    Ref<IXMLNode> FDefaults;
    bool FKept = false;
};

template <class TMessage>
void Broadcast(TBaseOptionsForm& dialog, TProjOptsManager& manager, const Ref<ICustomProjectOptions>& options) {
    TMessage message;
    message.Project = Supports<ICustomProject>(manager.Project());
    message.Options = options;
    message.OptionFileName = manager.OptionFileName();
    dialog.Pages().Broadcast(message);
}

Ref<ICustomProjectOptions> OptionsOf(const TProjOptsManager& manager) {
    if (const auto project = manager.Project())
        return project->GetOptions();
    return DefaultProject->GetPersonalityDefaultOptions(manager.Personality());
}

Ref<IBuildConfiguration> StartingConfiguration(const TProjOptsManager& manager) {
    const auto last = manager.Configurations()->GetConfiguration(manager.DialogConfiguration, manager.DialogPlatform);
    return last ? last : manager.Configurations()->GetActiveConfiguration();
}

/// What the project's source and resource file say has the last word.
void ReadProject(TProjOptsManager& manager) {
    manager.ApplicationOptions.PrepareEdit(manager.Project(), *manager.Configurations()->GetBaseConfiguration());
    if (const auto resources = manager.ResourceFile(); TVersionInfo::ResHasVerInfo(resources.get())) {
        manager.VersionInfo.LoadFromExistingProject(resources.get());
        manager.VersionInfo.IncludeVersionInfo = true;
    }
    if (manager.Project() && manager.Project()->GetModuleTarget() == TModuleTarget::Package)
        manager.VersionInfo.IncludeVersionInfo = true;
}

void WriteProject(TProjOptsManager& manager) {
    // The directives come first: any other change to the source has it parsed, which would read the old ones back.
    manager.ReflectCompilerOpts();
    manager.ApplicationOptions.UnprepareEdit(manager.Project(), *manager.Configurations()->GetBaseConfiguration());
    manager.ReflectVersionInfo();
    As<IOTAProject>(manager.Project())->MarkModified();
    manager.Configurations()->MarkProjectModified();
    manager.ClearCaches(false, manager.PackageListChanged);
    manager.Save();
}

}  // namespace

void TProjOptsManager::Edit(std::string_view pageName, std::string_view subPageName) {
    if (!FProject || FProject->GetIsDefaultProject())
        return InternalEdit(pageName, TProjPageNames(TProjPageGroup::NoProjectPages), true, {});
    TProjPageNames pages(TProjPageGroup::AllPages);
    if (const auto target = FProject->GetModuleTarget();
        target != TModuleTarget::Program && target != TModuleTarget::ConsoleApp)
        pages.Exclude(TProjPage::Forms);
    InternalEdit(pageName, pages, true, subPageName);
}

void TPackageProjOptsManager::Edit(std::string_view pageName, std::string_view subPageName) {
    if (!IsValid())
        throw Exception("Unable to edit package options due to errors in package source. Please correct");
    InternalEdit(pageName, TProjPageNames(TProjPageGroup::AllPackagePages), true, subPageName);
}

void TProjOptsManager::EditPackages() {
    TScopedTimer timer("Open Install Packages Dialog", "Options Dialog");
    InternalEdit({}, TProjPageNames(TProjPageGroup::PackagesPages), false, {});
}

void TProjOptsManager::EditDebugParamOptions() {
    InternalEdit({}, TProjPageNames(TProjPageGroup::DebugPages), false, {});
}

void TProjOptsManager::FilterPages(TProjPageNames& pages) {
    const auto handlers = Handlers();
    for (const auto& item : handlers)
        if (const auto handler = Supports<IProjectOptionsHandler>(item))
            handler->FilterPages(pages);
    if (const auto trait = PersonalityServices()->FindTrait<IDefaultProjectOptionsFilterTrait>(FPersonality);
        trait && handlers.empty())
        trait->FilterPages(pages);
}

void TProjOptsManager::InternalEdit(std::string_view pageName, TProjPageNames pages, bool optionGroups,
                                    std::string_view subPageName) {
    if (pages.Names().empty() && !optionGroups)
        return;
    FilterPages(pages);
    const auto project = Supports<ICustomProject>(FProject);
    const bool editsDefaults = !project || project->GetIsDefaultProject();
    const std::string oldTarget = editsDefaults ? "" : ExtractFileName(ExeName());
    const std::string oldNamespace = FCompilerOptions->Get(opt::DefaultNamespace);
    const auto options = OptionsOf(*this);
    TOptionsSnapshot snapshot(*this);
    const TFinally rebind([this] { BindToBase(); });

    TSarvikProjectOptionsDialog dialog({oldTarget, project, StartingConfiguration(*this), FPersonality, options},
                                       *FCompilerOptions);
    if (optionGroups)
        dialog.AddOptionGroups(FPersonality);
    for (const std::string& className : pages.Names())
        dialog.Pages().Add(className);
    if (dialog.Pages().Sheets().empty())
        return;
    dialog.DefaultOpts->setChecked(editsDefaults);
    dialog.DefaultOpts->setEnabled(!editsDefaults);
    // What the pages hold goes into the project, which the end of the session keeps unsaved for the next start.
    dialog.KeepsAtSessionEnd = !editsDefaults;
    PackageListChanged = false;
    ReadProject(*this);
    dialog.Pages().Broadcast(TPersonalityMessage(FPersonality));
    Broadcast<TLoadProjectOptionsMessage>(dialog, *this, options);
    dialog.OpenAt(pageName.empty() ? LastPage : pageName, pageName.empty() ? "" : subPageName);
    if (!dialog.Execute())
        return;

    snapshot.Keep();
    BindToBase();
    LastPage = dialog.GetCurrentArea();
    DialogConfiguration = dialog.GetConfiguration()->GetName();
    DialogPlatform = dialog.GetPlatform();
    Broadcast<TStoreProjectOptionsMessage>(dialog, *this, options);
    // The defaults are read anew for each caller, so the pages stored into a manager of their own: what they left
    // out of the installed packages is kept with these.
    if (const auto stored = dynamic_cast<TProjectOptions*>(options.Get()); stored && &stored->Manager() != this)
        ExcludedPackages.Assign(stored->Manager().ExcludedPackages);
    if (project)
        WriteProject(*this);
    if (project && FCompilerOptions->Get(opt::DefaultNamespace) != oldNamespace)
        FProject->UsesEntryChanged();
    if (!editsDefaults && ExtractFileName(ExeName()) != oldTarget)
        project->ProjectTargetNameChanged();
    if (dialog.DefaultOpts->isChecked())
        SaveAsDefault();
    if (dialog.DefaultOpts->isChecked() && !editsDefaults)
        DefaultProject->NotifyDefaultOptionsTraits();
}

}  // namespace pellam
