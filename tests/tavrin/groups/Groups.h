#pragma once

#include "base/Paths.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/documents/OpenCommands.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/modules/ModuleServices.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tests/tavrin/documents/Documents.h"

namespace tavrin {

/// Options that name only what the project builds.
struct TTargetOptions : ICustomProjectOptions {
    explicit TTargetOptions(std::string target) : Target(std::move(target)) {}
    TVariant GetOption(std::string_view) override { return {}; }
    void SetOption(std::string_view, const TVariant&) override {}
    std::string GetTargetName() override { return Target; }
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void Save() override {}
    void ReloadIDEOptions() override {}
    void Edit(std::string_view, std::string_view) override {}
    std::string Target;
};

/// A project in a file "*.tproj" that lists the files it is given, and has options only once it is given a target.
class TEmptyProject : public TCustomProject {
public:
    explicit TEmptyProject(TProjectOrigin origin) : TCustomProject(std::move(origin)) {}

    TStrings GetProjectFileList() override { return Files; }
    Ref<ICustomProjectOptions> GetOptions() override {
        return Target.empty() ? nullptr : New<TTargetOptions>(Target);
    }
    TStrings Files;
    std::string Target;

    bool FileInProject(std::string_view) override { return false; }
    bool ContainsFileEntry(const TCustomFileEntry*) override { return false; }
    TDocModule* OpenModule(std::string_view, bool) override { return nullptr; }
    void AddProjectModule() override {}
    void RemoveProjectModule() override {}
    Ref<ICustomProjectContainer> GetProjectContainer(const Ref<IModelContainer>&) override { return {}; }
};

class TEmptyProjectHandler : public TFileOpenHandler {
    void GetFilters(TFilterList& list, bool) override { list.AddFilter("Test|*.tproj", 0, this, true); }
    bool CanOpen(int, const std::string& fileName) override { return HasExtension(fileName, ".tproj"); }
    TDocModule* FileOpen(int, const std::string& fileName, bool) override {
        auto [doc, file] = MSBuildLoadProjectDocument(fileName);
        return NewModule<TEmptyProject>(
            TProjectOrigin{.FileName = fileName, .Document = doc, .SupportMSBuild = true, .MSProjectFile = file});
    }
};

class TGroupTest : public TDocumentTest {
protected:
    TGroupTest() {
        PersonalityServices()->AddPersonality(sDefaultPersonality);
        InitModuleServices();
        InitProjectGroups();
        InitProjectModule();
        RegisterProjectGroupPersonalityTrait();
        RegisterOpenHandler(&FHandler);
    }
    /// The projects go before the groups stop keeping them, as in the IDE.
    ~TGroupTest() override {
        // What a test left on its way to the disk, the environment options' files among them, ends while its folders
        // are still there, and any failure of it is the test's, not the next one's.
        SavesReachTheDisk();
        DoneDocModules();
        UnregisterOpenHandler(&FHandler);
        DoneProjectModule();
        DoneProjectGroups();
        DoneModuleServices();
        MainProjectGroup().SetProjectCreateMode(FCreateMode);
    }

    std::string WriteProject(std::string_view name) {
        const std::string fileName = Folder / Concat({name, ".tproj"});
        ForceDirectories(ExtractFileDir(fileName));
        ProjectCreate(fileName)->SaveToFile(fileName);
        return fileName;
    }
    /// The first one starts a group, which the others join.
    TBaseProject* OpenProject(std::string_view name) {
        return dynamic_cast<TBaseProject*>(CallDefaultOpenProc(WriteProject(name), false));
    }
    /// Gives the open group a name and a file, and answers that.
    std::string SaveGroup(std::string_view name = "All.groupproj") {
        Group().DoRename(Folder / name);
        EXPECT_TRUE(Group().Save(false, true));
        SavesReachTheDisk();
        return Folder / name;
    }

    static TProjectGroup& Group() { return *Ref(MainProjectGroup().GetProjectGroup()); }
    static TStrings Names(const TProjects& projects) {
        TStrings names;
        for (TBaseProject* project : projects)
            names.push_back(project->GetModuleName());
        return names;
    }
    static TStrings Order() { return Names(MainProjectGroup().GetItems()); }
    static std::string Active() { return ActiveProjectModule() ? ActiveProjectModule()->GetModuleName() : ""; }

private:
    TEmptyProjectHandler FHandler;
    const TProjectCreateMode FCreateMode = MainProjectGroup().GetProjectCreateMode();
};

}  // namespace tavrin
