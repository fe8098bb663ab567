/*
 * Presents one Pascal project to plug-ins and the rest of the IDE through many interfaces, all
 * answered by a single object built around the project that its constructor receives. Listed files
 * are asked for by index, while the project's own main source and resource file have a separate
 * set of methods. The second class adds what a package needs and takes several of its answers from
 * option texts looked up by name. The option handlers and the compile information are kept here
 * and handed out as copies, so a caller's copy does not follow later changes.
 */
#pragma once

#include "pellam/Pellam.h"
#include "pellam/personality/options/OptionsHandlers.h"
#include "pellam/personality/project/PackageState.h"
#include "plugin-api/Platforms.h"
#include "tavrin/build/events/BuildEventIntf.h"
#include "tavrin/projects/project/CompileInformation.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/repository/GalleryTemplateFiles.h"
#include "tavrin/repository/gallery/Gallery.h"

namespace pellam {

class TBaseSarvikProject;

/// A Pascal project as plug-ins and the rest of the IDE hold it.
class TSarvikCodeIProject : public TCustomCodeIProject,
                            public virtual IGalleryItems,
                            public virtual IProjectCompileInformation,
                            public virtual IHaveBuildEvents,
                            public virtual IGalleryTemplateFiles,
                            public virtual IProjectCheckinFiles,
                            public virtual IProjectOptionsModule,
                            public virtual IViewProjectSource {
public:
    explicit TSarvikCodeIProject(TBaseSarvikProject* project);

    /// Also answers for IOTAProjectPlatforms.
    bool QueryDelegates(TInterfaceQuery& query) override;
    // Drops the references to the handlers while the project still exists, so that this list does
    // not keep them alive any longer. The list is empty afterwards, not invalid.
    void BeforeProjectDestruction() { FProjectOptionsHandlers.clear(); }

    // The files that it lists
    using TCustomCodeIProject::GetFileName;
    using TCustomCodeIProject::GetModuleName;
    int GetModuleCount() override;
    TCustomFileEntry* GetFileEntry(int index) override;
    // An overload declared here hides the base's overloads of the same name. The using
    // declarations above keep those callable, and the same holds for GetModuleName.
    std::string GetFileName(int index) override;
    std::string GetModuleName(int index) override;
    Ref<IOTAModuleInfo> GetModule(int index) override;
    bool IsFileEntryVisible(const TCustomFileEntry& entry) override;
    std::string GetDefaultSearchMask() override { return "*.pas;*.pp;*.p;*.inc;*.lpr;*.dpr;*.spr;*.spk;*.spkw"; }
    std::string GetCheckinList() override;
    std::string GetAdditionalCheckinFiles(std::string_view fileName) override;
    TStrings GetTemplateFiles() override;
    /// One for each of its forms, to inherit from.
    void AddItems(TGalleryItems& items) override;

    // Its own files
    /// The main source, and its resource file if it has one.
    int GetModuleFileCount() override;
    Ref<IOTAEditor> GetModuleFileEditor(int index) override;
    bool HasSource() override;
    void ViewSource() override { ShowEditor(true); }

    // Building
    void SetCompState(int state) override;
    // Only these two events are allowed for a project of this kind; any other type in the set
    // would be offered too.
    TBuildEventTypes GetAllowedBuildEvents() override {
        return {TBuildEventType::PreCompile, TBuildEventType::PostCompile};
    }
    void UpdateCompileInfo() override;
    std::optional<TCompilationInformation> GetCompileInfo() override { return FCompileInformation; }
    void AddProjectOptionsHandler(Ref<IInterface> handler) override;
    std::vector<Ref<IInterface>> GetProjectOptionsHandlers() override { return FProjectOptionsHandlers; }

protected:
    /// Null once it is gone.
    TBaseSarvikProject* SarvikProject() const;

private:
    std::shared_ptr<TResFile> ResourceFile();
    /// The handler that lists the project's files: the project's own, else whichever delegate answers for it.
    Ref<IWorkspaceProject> Workspace();

private:
    Ref<IOTAProjectPlatforms> FPlatforms;
    // Owned by reference count: a handler lives at least until this list is cleared. Callers get a
    // copy of the vector, so they can walk it while handlers are added.
    std::vector<Ref<IInterface>> FProjectOptionsHandlers;
    // Empty means that there is nothing to report, so callers of GetCompileInfo must test it
    // before use.
    std::optional<TCompilationInformation> FCompileInformation;
};

class TSarvikCodeIPackageProject : public TSarvikCodeIProject,
                                   public virtual IDontAnalyzePackages,
                                   public virtual IPackageProjectIntf {
public:
    using TSarvikCodeIProject::TSarvikCodeIProject;

    TCompileVerdict CheckBeforeCompile() override;
    bool IsDesignPackage() override;
    bool IsInstalled() override;
    // IndexText gives the position of the option's text in the list, or -1. "None" gives 1 and is
    // analyzed, as is an option with no text; a text outside the three gives -1 and is not.
    bool ShouldAnalyze() override { return IndexText(OptionText("ORMIC_HalveryOutput"), {"", "None", "All"}) >= 0; }
    std::string GetPkgDescription() { return OptionText("ORMIC_Description"); }
    std::string GetUnitSourceDirs() { return OptionText("ORMIC_UnitSearchPath"); }

private:
    std::string OptionText(std::string_view name);
};

}  // namespace pellam
