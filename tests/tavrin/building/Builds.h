/*
 * Gives a test real projects to build: the fixture writes a .bproj file whose compiler is a shell
 * command, opens it through its own file handler and waits for the build to end. The handler wraps
 * the loaded MSBuild document in a project whose module interface is also its builder, turning the
 * compile mode into a target and properties. What a build did is read back from the files in
 * Folder, from the lines of a message tab and from the records the project keeps. Handler and
 * services last as long as the fixture, so projects are opened and built within it.
 */
#pragma once

#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Resources.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/build/events/BuildEvents.h"
#include "tavrin/build/groups/BuildGroups.h"
#include "tavrin/build/macros/IDEMacros.h"
#include "tavrin/build/msbuild/MSBuildInterop.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/workbench/messages/MessageServices.h"
#include "tests/tavrin/groups/Groups.h"

namespace tavrin {

/// A project that is built by its targets, as a personality's would be.
class TTargetsProject : public TEmptyProject {
public:
    using TEmptyProject::TEmptyProject;

    /// Whether each saving of its options happened on the main thread.
    std::vector<bool> SavedOnMainThread;
    /// What its builder answers for why its sources could not be read aside.
    std::string SourcesReadError;
    /// Whether its builder refuses to prepare it, and what it was told of its builds' starts and ends.
    bool RefusesToPrepare = false;
    std::string Told;

    // Each call makes a new options object, so what a test wants to see later is kept in the
    // project: Save writes no file, it adds one entry to SavedOnMainThread.
    Ref<ICustomProjectOptions> GetOptions() override {
        struct TOptions : TTargetOptions {
            explicit TOptions(TTargetsProject& project) : TTargetOptions(project.Target), Project(&project) {}
            void Save() override {
                if (Project)
                    Project->SavedOnMainThread.push_back(IsMainThread());
            }
            // Weak, because the options are counted on their own and may outlive the project; Save
            // then records nothing.
            TWeak<TTargetsProject> Project;
        };
        return New<TOptions>(*this);
    }

private:
    struct TIntf : TCustomCodeIProject, IProjectBuilder {
        using TCustomCodeIProject::TCustomCodeIProject;
        std::string GetCurrentConfiguration() override { return "Debug"; }
        // Refusing can turn Success off but nothing here turns it on: a build that comes in as
        // failed stays failed.
        void BeforeCompile(TProjectBuildInfo& info, const TBuildControl&) override {
            Self().Told += "before ";
            info.Success = info.Success && !Self().RefusesToPrepare;
        }
        void AfterCompile(TProjectBuildInfo& info, const TBuildControl&) override {
            Self().Told += info.Success ? "after+ " : "after- ";
        }
        bool ShouldBuild(const TProjectBuildInfo&) override { return true; }
        std::string SourcesReadError() override { return Self().SourcesReadError; }
        // The cast holds because TIntf is private and CreateModuleIntf, the one place that makes
        // it, passes a TTargetsProject.
        TTargetsProject& Self() { return *static_cast<TTargetsProject*>(Project()); }

        // Modes other than Make and Clean go to the "Build" target, Check among them. Check
        // differs by its property: for the configuration Debug it passes
        // "Config=Debug;SyntaxCheck=true", where the other modes leave SyntaxCheck empty.
        void CompileProject(TProjectBuildInfo& info, const TBuildControl& control) override {
            using enum TCompileMode;
            info.Success = GetMSProjectFile()->Build(
                control.Mode == Make    ? "Make"
                : control.Mode == Clean ? "Clean"
                                        : "Build",
                Format("Config=%s;SyntaxCheck=%s", info.Configuration, control.Mode == Check ? "true" : ""),
                TMSBuildVerbosity::Default);
        }

        void CompileFile(std::string_view fileName, TProjectBuildInfo& info, const TBuildControl&) override {
            info.Success = GetMSProjectFile()->Build("CompileFile", Format("FileToCompile=%s", fileName),
                                                     TMSBuildVerbosity::Quiet);
        }
    };

    Ref<TCodeIDocModule> CreateModuleIntf() override { return New<TIntf>(this); }
};

class TTargetsProjectHandler : public TFileOpenHandler {
    void GetFilters(TFilterList& list, bool) override { list.AddFilter("Built|*.bproj", 0, this, true); }
    bool CanOpen(int, const std::string& fileName) override { return HasExtension(fileName, ".bproj"); }
    TDocModule* FileOpen(int, const std::string& fileName, bool) override {
        auto [doc, file] = MSBuildLoadProjectDocument(fileName);
        return NewModule<TTargetsProject>(
            TProjectOrigin{.FileName = fileName, .Document = doc, .SupportMSBuild = true, .MSProjectFile = file});
    }
};

class TBuildTest : public TGroupTest {
protected:
    // The members are set up before this body runs, so the services start with the environment
    // variables below already in place, and FHandler exists when its address is registered.
    TBuildTest() {
        InitBuilderEvents();
        InitMessageServices();
        InitMSBuildInterop();
        InitBuildGroups();
        InitIDEMacros();
        InitBuildEvents();
        RegisterOpenHandler(&FHandler);
        EnvironmentOptions().ShowCompilerProgress.Set(false);
    }

    // The background compile is stopped first, as it could still use what goes next. The services
    // end in the reverse order of their start, and the handler is unregistered while its object
    // still lives, since members are destroyed after this body.
    ~TBuildTest() override {
        CancelBackgroundCompile(false);
        // A test that builds in the background turns it on for itself alone.
        EnvironmentOptions().BackgroundCompilation.Set(FBackground);
        UnregisterOpenHandler(&FHandler);
        DoneBuildEvents();
        DoneIDEMacros();
        DoneBuildGroups();
        DoneMSBuildInterop();
        DoneMessageServices();
        DoneMsgLines();
        DoneBuilderEvents();
    }

    /// Its compiler is that shell command, and it makes "<name>.out".
    Ref<ICustomProject> Open(std::string_view name, std::string_view compile = "touch '$(FinalOutput)'",
                             std::string_view more = {}) {
        const std::string fileName = Folder / Concat({name, ".bproj"});
        // Both compile and more enter the XML as they stand, so a caller escapes what XML
        // reserves; a double quote in compile would end the Command attribute. Properties set
        // after the import win over those in it, and unconditional ones in more win over both. For
        // the name "App", $(FinalOutput) becomes App.out.
        WriteFile(fileName,
                  Format(R"xml(<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
            <PropertyGroup><ProjectGuid>%s</ProjectGuid></PropertyGroup>
            <Import Project="%s"/>
            <PropertyGroup><FinalOutput>$(PROJECTNAME).out</FinalOutput><Defines>A;B</Defines></PropertyGroup>
            <Target Name="CoreCompile"><Exec Command="%s"/></Target>%s</Project>)xml",
                         TGuid::Generate().ToString(), ResourcePath("targets/Mirtane.Common.Targets"), compile, more));
        // Has to be set before the open call below, so that a second project joins the open group.
        if (MainProjectGroup().HasProjectGroup())
            MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
        return Supports<ICustomProject>(CallDefaultOpenProc(fileName, false)->GetModuleIntf());
    }

    // True for Succeeded alone: any other result, a cancelled build's included, counts as false.
    static bool Make(const Ref<ICustomProject>& project, TCompileMode mode = TCompileMode::Make) {
        return WaitForBuild([&] { return BuildProject(project, {.Mode = mode}); }) == TCompileResult::Succeeded;
    }

    /// The top-level lines of a tab, each with a line break.
    static std::string Messages(std::string_view tab = "Build") {
        std::string text;
        // A tab that does not exist reads the same as an empty one.
        if (auto group = LineBufferList().GetGroup(tab))
            for (const auto& line : group->GetLines())
                text += line->GetLineText() + "\n";
        return text;
    }

    // A missing file gives "-", which keeps it apart from an empty file, read as "".
    std::string Made(std::string_view name) const { return FileExists(Folder / name) ? ReadFile(Folder / name) : "-"; }

private:
    TTargetsProjectHandler FHandler;
    // Read before a test's body can change the option, so the destructor gives back the value
    // found at the start.
    const bool FBackground = EnvironmentOptions().BackgroundCompilation.Value();
    const TScopedEnvironmentVariable FAppData{"APPDATA", ConfigDirectory()},
        FBaseDir{"ORVOAPPDATABASEDIR", rkBaseProduct}, FVersion{"ProductVersion", rkBaseVersion};
};

}  // namespace tavrin
