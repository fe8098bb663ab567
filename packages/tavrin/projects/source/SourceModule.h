#pragma once

#include "tavrin/projects/documents/DocModule.h"

namespace tavrin {

struct IFile;
struct ISourceCreator;

/// What a module calls the sections of its uses clauses, for those that have two.
struct IUnitSectionNames : virtual IInterface {
    virtual std::string GetInterfaceSectionCaption() = 0;
    virtual std::string GetImplementationSectionCaption() = 0;
    virtual bool SupportsSections() = 0;
};

/// The document of a source file and of the files that belong with it, each in an edit buffer. What depends on the
/// language is left to its module handlers.
class TSourceModule : public TDocModule {
public:
    /// Reads the file if it is `existing`, else starts empty.
    TSourceModule(std::string_view fileName, std::string_view fileSystem, bool existing);
    void AfterPendingEdits(std::function<void()> then) override;
    /// A module that joins the project, or else the active one, if the creator says so; under `parent` if there is one.
    TSourceModule(Ref<ISourceCreator> creator, TDocModule* project, std::string_view parent = {});

    virtual TEditBuffer* GetMainSource();
    virtual TEditBuffer* GetInterfaceSource() { return nullptr; }
    /// The main buffer first.
    std::vector<TEditBuffer*> GetSourceBuffers() const;
    bool HasSourceBuffer(const TEditBuffer* buffer) const;
    /// The text comes from `file` if there is one, else from the file system if it is `existing`.
    TEditBuffer* OpenSourceBuffer(std::string_view fileName, std::string_view fileSystem, bool existing,
                                  TEditBuffer* owner = nullptr, const Ref<IFile>& file = {});
    void CloseSourceBuffer(TEditBuffer* buffer);
    /// Renames one of the module's files, in memory and in its projects.
    void RenameFile(const std::string& oldFileName, const std::string& newFileName);
    /// Answers whether the module has a view of its own to start on, and it was selected.
    bool ShowDefaultEditView();

    // TDocModule
    std::string GetFileName() override;
    std::string GetTitle() override;
    std::string GetModuleTab(TEditBuffer* buffer) override;
    std::string GetModuleTitle(TEditBuffer* buffer) override;
    bool ModuleIs(std::string_view fileName) override;
    TStrings GetAssociatedFiles() override;
    TStrings GetSearchFiles() override;
    TEditBuffer* GetEditorBuffer(std::string_view fileName) override;
    TVirtualFileSystem* GetFileSystem() override;
    void UnModifySource() override;
    bool Update() override;
    void KibbitzUpdate() override;
    void SaveFile() override;
    std::string GetSaveFilter() override;
    std::string GetSaveFileDirectory() override;
    bool CheckFileDate() override;
    /// The file that changed: the main source when it did, else the other buffer or the form that did.
    std::string GetChangedFileName() override;
    void ReloadFile() override;
    void Rename(const std::string& newFileName) override;
    void Show() override;
    void ShowEditor(bool activate) override;
    void ShowEditorName(std::string_view fileName, bool activate) override;
    void ShowEditorDefaultView(bool activate) override;
    void ShowEditorNameDefaultView(std::string_view fileName, bool activate) override;
    std::string GetDefaultEditViewName(std::string_view fileName) override;
    bool HasEditView() override;
    void Hide() override;
    bool HasForm() override;
    std::string GetFormName() override;
    std::string GetFormFileName() override;
    bool HasExternalViewer() override;
    bool ShowExternalViewer() override;
    void HideForm() override;
    bool CheckLinks() override;
    TDocModules GetDependentModules() override;
    TDocModules GetModuleDependencies() override;

protected:
    ~TSourceModule() override;

    void Initialize() override;
    void AfterConstruction() override;
    void Finalize() override;
    /// Made beside the interface object, in CodeISourceModule.cpp.
    Ref<TCodeIDocModule> CreateModuleIntf() override;
    void MakeFormDormant() override;
    bool UpdateBeforeSave() override;
    void EndPendingEdits() override;
    void RenameFiles(const std::string& oldFileName, const std::string& newFileName) override;

private:
    /// The arguments of the constructor, until the module is made.
    struct TOrigin;

    void OpenCreatedFiles(ISourceCreator& creator);
    void FinishCreated(ISourceCreator& creator);
    void OpenAdditionalFiles();
    /// A file of the module that is gone from the disk has nothing to read, but what the module holds of it is then the
    /// user's only copy: it counts as modified, so that Save writes it again and closing asks first. Once, without a
    /// question, since there is nothing to answer.
    void KeepGoneFiles();
    void ShowBuffer(TEditBuffer* buffer, bool activate, std::string_view viewIdentifier);

    std::unique_ptr<TOrigin> FOrigin;
    std::vector<Owned<TEditBuffer>> FSourceBuffers;
    std::string FInitialSaveDir;
    std::string FChangedFileName;
    /// Whether the module's files were read from the disk or have been written there since.
    bool FOnDisk = false;
};

/// Gives a new buffer the text, encoding and age of a creator's file. Unless that is `existing`, it is then modified.
void FillBuffer(TEditBuffer& buffer, const Ref<IFile>& file, bool existing);
/// The file's module, opened if need be. Nothing when the file is missing and not to be created.
TDocModule* OpenFile(std::string_view fileName, bool createIfMissing, bool show, TDocModule* owner = nullptr);
/// Adds to the filters that Save As offers for a file that no personality speaks for.
void RegisterSourceModuleSaveFilter(std::string_view filter);

void InitSourceModule();
void DoneSourceModule();

}  // namespace tavrin
