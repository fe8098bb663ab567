/*
 * Answers for a Pascal project by passing calls on: names, state and closing go to the project,
 * while uses lists, forms and application information mostly go to the updater of the main source.
 * Little is kept here beyond the references themselves, a designer type and one flag, so answers
 * follow whatever those two objects hold at the time of the call. SourceIsValid is the gate for
 * questions that make sense only for a source that could be parsed, and it is false as well while
 * there is no updater.
 */
#pragma once

#include "pellam/personality/project/BaseSarvikProject.h"
#include "plugin-api/Notifier.h"
#include "tavrin/projects/code/ProjectUpdaters.h"
#include "tavrin/projects/documents/ModuleHandlers.h"

namespace tavrin {
struct IProjectOptions;
}

namespace pellam {

// Declared by name only, which is enough for the Ref and TWeak members below. Code that looks
// inside these classes includes their own headers.
class TProjectBuilder;
class TProjectResources;
class TUsesList;

/// Joins a Pascal project to the updater of its main source, its options, its resource file and its builder, and
/// answers for them. Once the project is gone, whatever needs it throws.
class TSarvikProjectModuleHandler : public virtual IApplicationProject,
                                    public virtual IWorkspaceProject,
                                    public virtual IInternalProject,
                                    public virtual IInternalValidate,
                                    public virtual IInternalModule,
                                    public virtual IMSBuildProject,
                                    public virtual IOTANotifier {
public:
    /// Makes one, hands it to the project, and loads the options.
    static void Install(TBaseSarvikProject& project);

    explicit TSarvikProjectModuleHandler(TBaseSarvikProject& project);

    bool QueryDelegates(TInterfaceQuery& query) override;
    void Modified() override;
    void Destroyed() override;
    void Validate() override;
    void CheckValid() override;
    Ref<IOTAEditor> GetActiveEditor() override;
    void ReloadFile() override;
    // UpgradeProjectToMSBuild reads this list through IMSBuildProject and makes sure that the new
    // project file imports each entry.
    TStrings RequiredImports() override { return FProject->GetImports(); }

    // The project
    Ref<ISource> GetSource() override;
    // Empty once the project is gone, as is GetMainSourceName, so that a name can still be asked
    // for while things are being torn down. The names after these two have no such guard and need
    // a live project.
    std::string GetProjectSourceName() override { return FProject ? FProject->GetFileName() : ""; }
    std::string GetMainSourceName() override { return FProject ? FProject->GetMainSourceName() : ""; }
    std::string GetWorkspaceSourceName() override { return FProject->GetProjectGroupSourceName(); }
    std::string GetExeName() override { return FProject->GetTargetName(); }
    // Unknown stands for having no updater, so a caller need not check for one first.
    TModuleTarget GetModuleTarget() override { return FUpdater ? FUpdater->GetModuleTarget() : TModuleTarget::Unknown; }
    // The updater is tested first, so a true answer also promises that FUpdater is set.
    // IsUniqueName relies on that.
    bool SourceIsValid() override { return FUpdater && FUpdater->SourceIsValid(); }
    /// Whether a change of the source is being read aside, for its next parse to take.
    bool ReadingAhead() const;
    /// ReadAheadNow and WhenReadAhead of the source's code manager: false for a source that has none.
    bool ReadAheadNow();
    bool WhenReadAhead(std::function<void(bool read)> then);
    /// ReadAheadError of the source's code manager: empty for a source that has none.
    std::string ReadAheadError() const;
    /// The next mark of a change parses the source again, and reads the project's items with it, though its text be
    /// as it was.
    void ReadAgainAtNextChange();
    bool GetIsDefaultProject() override { return false; }
    bool GetIsUnnamed() override { return FProject->IsUnnamed; }
    // A project that is already gone counts as closing, so a late caller takes the same path as
    // during the close itself.
    bool GetProjectIsClosing() override { return !FProject || FProject->Closing().ProjectIsClosing(); }
    // The states live in the project. Nothing is cached here, so a change made directly on the
    // project is seen at once.
    TProjectStates GetProjectState() override { return FProject->GetProjectState(); }
    void SetProjectState(TProjectStates state) override { FProject->SetProjectState(state); }
    int GetCompState() override { return FProject->GetCompState(); }
    void SetCompState(int state) override { FProject->SetCompState(state); }
    Ref<ICustomProjectOptions> GetOptions() override;
    Ref<IXMLNode> GetProjectNode() override;
    // The spelling belongs to the interface that is overridden. Because of the override keyword,
    // correcting it here alone would not compile.
    std::string MakeRelaviteToProject(std::string_view fileName) override;
    void AddProjectContainer(Ref<IInterface> container) override { FProject->AddProjectContainer(container); }
    bool CloseProject() override;
    void ViewSource() override { FProject->ShowEditorName(GetMainSourceName(), true); }
    void CheckProjectName(std::string_view name) override;
    void ProjectRenamed(const std::string& oldFileName) override;
    void SaveFile() override;
    TAppInfo GetAppInfo() override { return FUpdater->GetAppInfo(); }
    void SetAppInfo(const TAppInfo& info) override;
    void ReflectCompilerOptions() override { FUpdater->ReflectCompilerOptions(); }

    // Its files
    const TFileEntries& GetFileEntries() override;
    // Returns a copy of the entries, which the caller may keep or change without touching the list
    // that GetFileEntries refers to.
    TFileEntries GetUsesTList() override { return GetFileEntries(); }
    // Asks the updater, and so may differ from GetUsesTList and GetUsesEntriesCount, which both go
    // through GetFileEntries.
    TFileEntries GetUsesList() override { return FUpdater->GetUsesList(); }
    int GetUsesEntriesCount() override { return static_cast<int>(GetFileEntries().size()); }
    TCustomFileEntry* GetUsesEntry(int index) override;
    TStrings GetUnitList(TUsesFormTypes types) override { return FUpdater->GetUnitList(types); }
    TCustomFileEntry* FindFileEntry(std::string_view name) override;
    TUsesEntry* FindUsesEntry(std::string_view name, TUsesNameType nameType) override;
    std::string GetUnitFileName(std::string_view unitName) override;
    bool FileInProject(std::string_view fileName) override;
    bool ContainsFileEntry(const TCustomFileEntry* entry) override;
    bool IsModuleOwned(const Ref<IBaseModule>& module) override;
    bool IsUsesEntryVisible(const TCustomFileEntry& entry) override { return FUpdater->IsUsesEntryVisible(entry); }
    // While the source is not valid there is nothing to compare with, so every name passes. The
    // order matters: SourceIsValid is also false without an updater, and the second half is then
    // never reached.
    bool IsUniqueName(std::string_view name) override { return !SourceIsValid() || FUpdater->IsUniqueName(name); }
    Ref<ICustomProjectModule> OpenModule(std::string_view name, TUsesNameType nameType, bool show) override;
    // Same as OpenModule; both interface names lead to one implementation.
    Ref<ICustomProjectModule> OpenProjectModule(std::string_view name, TUsesNameType nameType, bool show) override {
        return OpenModule(name, nameType, show);
    }
    // Without an updater the answer is a value-initialized TCanAddRemove rather than a failure, so
    // the question can be asked at any time.
    TCanAddRemove CanAddRemoveModule() override { return FUpdater ? FUpdater->CanAddRemoveModule() : TCanAddRemove{}; }
    void AddProjectModule() override { FUpdater->AddProjectModule(); }
    void RemoveProjectModule() override { FUpdater->RemoveProjectModule(); }
    // Goes to the project, unlike AddProjectModule and RemoveProjectModule, which go to the
    // updater.
    void AddUnitsToProject(const TStrings& files) override { FProject->AddFiles(files); }
    bool AddModule(const TNewProjectModule& module) override;
    void RemoveModule(std::string_view fileName) override;
    void RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) override;
    void RenameModule(std::string_view fileName, std::string_view newFileName, std::string_view newModuleName) override;
    void UsesEntryChanged() override { FUpdater->UsesEntryChanged(); }
    void SetRequiresPackages(const TStrings& packages) override;
    // The flag is merely stored and handed back here; setting it triggers nothing.
    bool GetExtractedFileList() override { return FExtractedFileList; }
    void SetExtractedFileList(bool extracted) override { FExtractedFileList = extracted; }

    // Its forms
    int GetFormCount() override { return static_cast<int>(GetFormFileList().size()); }
    std::vector<Ref<TUsesEntry>> GetFormList() override { return FUpdater->GetFormList(); }
    TStrings GetFormFileList() override;
    std::string GetFormName(std::string_view fileName) override;
    std::string GetProjectFormName(std::string_view unitName) override;
    // True when an entry is found under that form name; the pointer that FindUsesEntry returns is
    // turned into a bool.
    bool FormExists(std::string_view formName) override { return FindUsesEntry(formName, TUsesNameType::Form); }
    void RenameForm(std::string_view fileName, std::string_view newName) override;
    std::string GetMainFormName() override { return FUpdater->GetMainFormName(); }
    void SetMainFormName(std::string_view name) override { FUpdater->SetMainFormName(name); }
    TStrings GetCreateFormList() override { return FUpdater->GetCreateFormList(); }
    void SetCreateFormList(const TStrings& forms) override { FUpdater->SetCreateFormList(forms); }
    std::string GetDesignerType() override { return FDesignerType; }
    // Keeps its own copy of the text, so the view passed in need not outlive the call.
    void SetDesignerType(std::string_view designerType) override { FDesignerType = designerType; }
    bool ShowMainForm() override;

private:
    void Connect();
    bool ShouldCreateForm(const TNewProjectModule& module);
    /// Answers whether any entry had to change.
    bool RenameOwnEntries(const std::string& oldFileName, const std::string& oldResName);

    // Weak because the project is handed this object by Install: a strong reference back would
    // keep both alive for good. Hence the checks for null in the members that must still answer
    // afterwards.
    TWeak<TBaseSarvikProject> FProject;
    // May be empty, which GetModuleTarget, SourceIsValid, CanAddRemoveModule and IsUniqueName
    // allow for. The other inline members that forward to it need it to be set.
    Ref<IProjectUpdater> FUpdater;
    /// The updater's.
    TWeak<TUsesList> FList;
    Ref<IProjectOptions> FOptions;
    // TProjectResources refers back to the project weakly too, so owning it here makes no cycle.
    Ref<TProjectResources> FResources;
    Ref<TProjectBuilder> FBuilder;
    std::string FDesignerType;
    bool FExtractedFileList = false;
};

}  // namespace pellam
