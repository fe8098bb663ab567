#include "tavrin/projects/modules/ModuleCreation.h"

#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Creators.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/modules/Creators.h"
#include "tavrin/services/packages/PakMgr.h"

namespace tavrin {
namespace {

Ref<IFile> Named(std::string name, const Ref<IOTAFile>& file) {
    return New<TStringFileAge>(std::move(name), file->GetSource(), file->GetAge());
}

std::string NameOf(const Ref<IFile>& file) {
    return file ? file->GetName() : "";
}

void FillIn(std::string& value, const std::function<std::string()>& fallback) {
    if (value.empty())
        value = fallback();
}

/// A plug-in's project creator as the IDE's own.
class TProjectCreator : public IToolProjectCreator {
public:
    explicit TProjectCreator(Ref<IOTAProjectCreator> creator);

    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FCreator) || query.Ask(FDefaultCreator); }

    bool GetExisting() override { return FCreator->GetExisting(); }
    bool GetShowSource() override { return FCreator->GetShowSource(); }
    std::string GetFileSystem() override { return FCreator->GetFileSystem(); }
    bool GetUnNamed() override { return FCreator->GetUnnamed(); }

    Ref<IFile> GetSource() override {
        if (auto file = FCreator->NewProjectSource(ExtractModuleName(FFileName)))
            return Named(FFileName, file);
        return FDefaultCreator ? FDefaultCreator->GetSource() : nullptr;
    }
    Ref<IFile> GetMakeSource() override {
        auto file = FCreator->NewOptionSource(ExtractModuleName(FFileName));
        if (!file)
            return FDefaultCreator ? FDefaultCreator->GetMakeSource() : nullptr;
        const std::string name = FCreator->GetOptionFileName();
        return Named(name.empty() ? ChangeFileExt(FFileName, ProjectExt()) : name, file);
    }
    std::shared_ptr<TResFile> GetResFile(std::string_view fileName, bool loadExisting) override {
        return FDefaultCreator ? FDefaultCreator->GetResFile(fileName, loadExisting) : nullptr;
    }

    void CreateDefaultModule(TObject*) override { FCreator->NewDefaultModule(); }
    void NewProjectResource(TResFile&) override {
        FCreator->NewProjectResource(Supports<IOTAProject>(FindDocModule(FFileName)));
    }
    void NewDefaultProjectModule(Ref<IOTAProject> project) override { FCreator->NewDefaultProjectModule(project); }

private:
    Ref<IOTAProjectCreator> FCreator;
    Ref<IProjectCreator> FDefaultCreator;
    std::string FFileName;
};

TProjectCreator::TProjectCreator(Ref<IOTAProjectCreator> creator)
    : FCreator(std::move(creator)), FFileName(FCreator->GetFileName()) {
    const std::string personality = FCreator->GetProjectPersonality();
    FDefaultCreator =
        Supports<IProjectCreator>(GetDefaultProjectCreator(FCreator->GetCreatorType(), FCreator, personality));
    if (FDefaultCreator)
        FillIn(FFileName, [this] { return NameOf(FDefaultCreator->GetSource()); });
    FillIn(FFileName, [&] {
        if (!personality.empty())
            PersonalityServices()->SetCurrentPersonality(personality);
        return MakeUniqueFileName(StartupDir + fnNewProject());
    });
}

/// A plug-in's module creator as the IDE's own.
class TModuleCreator : public IToolModuleCreator, public IDesignerGetter, public IAdditionalFilesCreator {
public:
    explicit TModuleCreator(Ref<IOTAModuleCreator> creator);

    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FCreator) || query.Ask(FDefaultCreator); }

    bool GetExisting() override { return FCreator->GetExisting(); }
    bool GetShowSource() override { return FCreator->GetShowSource(); }
    bool GetShowForm() override { return FCreator->GetShowForm(); }
    std::string GetFileSystem() override { return FCreator->GetFileSystem(); }
    bool GetUnNamed() override { return FCreator->GetUnnamed(); }
    bool GetIncludeInProject() override { return FIncludeInProject; }
    std::string GetAncestorName() override { return FAncestorName; }
    std::string GetFormName() override { return FFormName; }
    std::string GetDesignerType() override { return FDesignerType; }
    void SetDesignerType(std::string_view designerType) override { FDesignerType = designerType; }

    Ref<IFile> GetSource() override {
        if (auto file = FCreator->NewImplSource(UnitName(), FFormName, FAncestorName))
            return Named(FFileName, file);
        return FDefaultCreator ? FDefaultCreator->GetSource() : StringToFile(FFileName, {});
    }
    Ref<IFile> GetInterfaceSource() override {
        if (auto file = FCreator->NewIntfSource(UnitName(), FFormName, FAncestorName))
            return Named(FIntfName, file);
        return FDefaultModuleCreator ? FDefaultModuleCreator->GetInterfaceSource() : nullptr;
    }
    Ref<IFile> GetForm() override {
        if (auto file = FCreator->NewFormFile(FFormName, FAncestorName))
            return Named(ChangeFileExt(FFileName, "." + FDesignerType), file);
        return FDefaultModuleCreator ? FDefaultModuleCreator->GetForm() : nullptr;
    }
    std::vector<Ref<IFile>> GetAdditionalFiles() override;
    void FormCreated(Ref<IOTAFormEditor> editor) override { FCreator->FormCreated(std::move(editor)); }

private:
    std::string UnitName() const { return ExtractModuleName(FFileName); }

    Ref<IOTAModuleCreator> FCreator;
    Ref<ISourceCreator> FDefaultCreator =
        Supports<ISourceCreator>(GetDefaultModuleCreator(FCreator->GetCreatorType(), FCreator, {}));
    Ref<IModuleCreator> FDefaultModuleCreator = Supports<IModuleCreator>(FDefaultCreator);
    std::string FFileName = FCreator->GetImplFileName();
    std::string FIntfName = FCreator->GetIntfFileName();
    std::string FFormName = FCreator->GetFormName();
    std::string FAncestorName = FCreator->GetAncestorName();
    std::string FDesignerType;
    bool FIncludeInProject = FCreator->GetOwner() != nullptr;
};

TModuleCreator::TModuleCreator(Ref<IOTAModuleCreator> creator) : FCreator(std::move(creator)) {
    if (FDefaultCreator)
        FillIn(FFileName, [this] { return NameOf(FDefaultCreator->GetSource()); });
    FillIn(FFileName, [this] {
        auto names = MakeUniqueModuleName({.ModuleName = FFormName, .CheckIdent = true, .Numbered = FFormName.empty()});
        FFormName = names.ModuleName;
        return names.FileName;
    });
    if (FDefaultModuleCreator) {
        FillIn(FIntfName, [this] { return NameOf(FDefaultModuleCreator->GetInterfaceSource()); });
        FillIn(FAncestorName, [this] { return FDefaultModuleCreator->GetAncestorName(); });
        FillIn(FFormName, [this] { return FDefaultModuleCreator->GetFormName(); });
    }
}

std::vector<Ref<IFile>> TModuleCreator::GetAdditionalFiles() {
    std::vector<Ref<IFile>> files;
    auto creator = Supports<IOTAAdditionalFilesModuleCreator>(FCreator);
    for (int index = 0; creator && index < creator->GetAdditionalFilesCount(); ++index) {
        if (auto file = creator->NewAdditionalFileSource(index, UnitName(), FFormName, FAncestorName)) {
            std::string name = creator->GetAdditionalFileName(index);
            FillIn(name, [&] { return ChangeFileExt(FFileName, creator->GetAdditionalFileExt(index)); });
            files.push_back(Named(name, file));
        }
    }
    return files;
}

class TNewTextFileCreator : public IModuleCreator {
public:
    TNewTextFileCreator(std::string fileName, bool includeInProject)
        : FFileName(std::move(fileName)), FIncludeInProject(includeInProject) {}

    Ref<IFile> GetSource() override { return StringToFile(FFileName, {}); }
    bool GetIncludeInProject() override { return FIncludeInProject; }

private:
    std::string FFileName;
    bool FIncludeInProject;
};

bool UsesMSBuild(std::string_view personality) {
    if (IndexText(personality, {sSarvikPersonality, "SarvikDotNet.Personality"}) >= 0)
        return UseMSBuildSarvik();
    if (SameText(personality, "Mardolin.Personality"))
        return UseMSBuildCpp();
    return IndexText(personality, {"CSharp.Personality", "VB.Personality", "Design.Personality"}) >= 0 &&
           UseMSBuildCSharp();
}

TDocModule* CreateGroupFor(IOTAProjectGroupCreator& creator) {
    TScopedValue keepPackages(DisableUnloadPackages, true);
    if (!CloseAllDocuments())
        return nullptr;
    return CreateProjectGroup(creator.GetFileName(), creator.GetFileSystem(), creator.GetExisting());
}

TDocModule* CreateProjectFor(const Ref<IOTAProjectCreator>& creator) {
    TScopedValue keepPackages(DisableUnloadPackages, true);
    const auto owner = creator->GetOwner();
    if (owner && !Supports<IOTAProjectGroup>(owner))
        throw EOTAException("Owner module is not a project group");
    if (owner)
        MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);

    std::string personality = creator->GetProjectPersonality();
    FillIn(personality, [] { return PersonalityServices()->GetCurrentPersonality(); });
    const auto adapter = New<TProjectCreator>(creator);
    const std::string type = creator->GetCreatorType();
    TDocModule* module = UsesMSBuild(personality)
                             ? CreateMSBProject(adapter, personality, type, creator->GetShowSource())
                             : CreateProject(adapter, personality, type, {}, creator->GetShowSource());
    if (!module)
        return nullptr;
    module->IsUnnamed = creator->GetUnnamed();
    if (auto member = Supports<ICustomProjectGroupProject>(module); member && owner)
        member->AddToProjectGroup(ProjectOf(owner));
    return module;
}

TDocModule* CreateSourceFor(const Ref<IOTAModuleCreator>& creator) {
    TDocModule* project = ActiveProjectModule();
    if (const auto owner = creator->GetOwner()) {
        project = dynamic_cast<TCustomProject*>(ProjectOf(owner));
        if (!project)
            throw EOTAException("Owner module is not a project");
    }
    const Ref<ISourceCreator> adapter = New<TModuleCreator>(creator);
    if (const auto manager = Service<IDocModuleFactoryManager>())
        for (const auto& factory : manager->DocModuleFactories()) {
            if (!factory->CanCreateModule(creator, project))
                continue;
            if (TDocModule* module = factory->CreateModule(adapter, project))
                return module;
            break;
        }
    return NewModule<TSourceModule>(adapter, project);
}

}  // namespace

TDocModule* CreateModuleFor(const Ref<IOTACreator>& creator) {
    if (auto group = Supports<IOTAProjectGroupCreator>(creator))
        return CreateGroupFor(*group);
    if (auto project = Supports<IOTAProjectCreator>(creator))
        return CreateProjectFor(project);
    if (auto module = Supports<IOTAModuleCreator>(creator))
        return CreateSourceFor(module);
    throw EOTAException("Creator is not valid");
}


TDocModule* NewTextFile(std::string_view extension, bool includeInProject) {
    std::string fileName =
        MakeUniqueModuleName({.Template = "New", .Ext = Concat({extension.starts_with('.') ? "" : ".", extension})})
            .FileName;
    if (fileName.ends_with('.'))
        fileName.pop_back();
    TDocModule* module =
        NewModule<TSourceModule>(New<TNewTextFileCreator>(fileName, includeInProject), ActiveProjectModule());
    module->IsUnnamed = module->IsDiscardable = true;
    module->SetIsModified(true);
    return module;
}

}  // namespace tavrin
