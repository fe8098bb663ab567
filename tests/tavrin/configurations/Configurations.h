/*
 * Sets up what the tests of configurations, options and option sets share: the services, the
 * registered compiler task and an open project with its configurations. The constructor starts the
 * services and opens a small project; Open builds the module, its options and the set, and
 * SaveAndReopen sends the set through the file and back. The project's options only pass questions
 * on to the set, so both show the same state.
 */
#pragma once

#include "plugin-api/Projects.h"
#include "tavrin/build/configurations/BuildConfigurations.h"
#include "tavrin/build/configurations/ConfigurationEvents.h"
#include "tavrin/build/options/MSBuildTask.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tests/tavrin/groups/Groups.h"

namespace tavrin {

inline constexpr char Define[] = "ORMIC_Define", Optimize[] = "ORMIC_Optimize", SearchPath[] = "ORMIC_UnitSearchPath";

// Answers option values from whatever configuration is active at that moment and drops what is
// written to it. Set has to be filled in before a value is asked for.
struct TTestOptions : ICustomProjectOptions {
    TVariant GetOption(std::string_view name) override { return Set->GetActiveConfiguration()->GetValue(name); }
    void SetOption(std::string_view, const TVariant&) override {}
    std::string GetTargetName() override { return "/out/App.exe"; }
    bool GetModified() override { return Set->GetIsModified(); }
    void SetModified(bool) override {}
    void Save() override {}
    void ReloadIDEOptions() override {}
    void Edit(std::string_view, std::string_view) override {}
    // Lets whoever holds the project options reach the interfaces of the set through them.
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(Set); }

    Ref<TBuildConfigurations> Set;
};

class TConfiguredProject : public TEmptyProject {
public:
    using TEmptyProject::TEmptyProject;
    Ref<ICustomProjectOptions> GetOptions() override { return Options; }

    Ref<TTestOptions> Options;
};

class TConfigurationTest : public TGroupTest {
protected:
    TConfigurationTest() {
        // The order matters: Options() looks up the manager that InitOptionManager provides, and
        // the task must be known before a project with values for its options is opened.
        InitConfigurationEvents();
        InitPlatforms();
        InitOptionManager();
        Options().RegisterTask(New<TMSBuildTask>("Quorvel.Build.Tasks.Sarvik.ormictask.xml"));
        Open(WriteProject("App"));
    }
    ~TConfigurationTest() override {
        // Ends the services in the reverse order of their start.
        DoneOptionManager();
        DonePlatforms();
        DoneConfigurationEvents();
    }

    static TOptionManager& Options() { return *Service<TOptionManager>(); }

    /// In the place of the project that is open.
    void Open(const std::string& fileName) {
        if (Module)
            Module->Free();
        auto [doc, file] = MSBuildLoadProjectDocument(fileName);
        Module = NewModule<TConfiguredProject>(
            TProjectOrigin{.FileName = fileName, .Document = doc, .SupportMSBuild = true, .MSProjectFile = file});
        Project = Module->GetProjectIntf();
        Set = New<TBuildConfigurations>("", Project, nullptr, TConfigManagerOption::LocalOverrides);
        Module->Options = New<TTestOptions>();
        // Done before loading, as TTestOptions uses Set without checking it.
        Module->Options->Set = Set;
        Set->Load(*file);
        Base = Set->GetBaseConfiguration();
    }
    // The body is put into the project element as it stands, so it has to be well-formed XML.
    void OpenText(std::string_view body) {
        WriteFile(
            Folder / "App.tproj",
            Concat({"<Project xmlns='http://schemas.microsoft.com/developer/msbuild/2003'><PropertyGroup><ProjectGuid>",
                    TGuid::Generate().ToString(), "</ProjectGuid></PropertyGroup>", body, "</Project>"}));
        Open(Folder / "App.tproj");
    }
    /// Answers the text of the file.
    std::string SaveAndReopen() {
        // The set first goes into the document, then the document into the file. Open replaces
        // Module, Project, Set and Base, so configurations fetched before belong to the former set
        // and have to be fetched again.
        Set->Save(*Module->GetMSProjectFile());
        Module->SaveFile();
        Open(Module->GetFileName());
        return ReadFile(Module->GetFileName());
    }

    TConfiguredProject* Module = nullptr;
    Ref<ICustomProject> Project;
    Ref<TBuildConfigurations> Set;
    Ref<IBuildConfiguration> Base;
};

}  // namespace tavrin
