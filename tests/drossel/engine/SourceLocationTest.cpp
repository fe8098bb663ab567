/*
 * Checks how the debugger places source files: by adding a directory to the debug source path of a
 * project's options, and by matching names the kernel gives without a folder against the open
 * projects. The first test works on a project and its options alone. The second scripts a whole
 * run, from registered debugger to processed events, and then asks the frames for file names by
 * index.
 */
#include "base/Scope.h"
#include "drossel/engine/SourceLocations.h"
#include "tavrin/debugger/DebuggerProjectOptions.h"
#include "tests/drossel/engine/Engine.h"
#include "tests/tavrin/groups/Groups.h"

namespace drossel::test {
namespace {

/// Run parameters whose change the project hears of, as a project does when its options change.
struct TNoisyOptions : tavrin::TDebugProjectOption {
    // The base stores the path first, then the project is set to Compiled alone, without
    // ModSinceCompile. Project is dereferenced unchecked, so it must be set before the first path
    // is.
    void SetDebugSourcePath(std::string_view value) override {
        TDebugProjectOption::SetDebugSourcePath(value);
        Project->SetProjectState({tavrin::TProjectState::Compiled});
    }
    tavrin::ICustomProject* Project = nullptr;
};

using SourceLocations = tavrin::TGroupTest;

TEST_F(SourceLocations, AFoundFileDirectoryKeepsWhetherTheProjectNeedsABuild) {
    const auto project = Supports<tavrin::ICustomProject>(OpenProject("App"));
    ASSERT_TRUE(project);
    const auto options = New<TNoisyOptions>();
    options->Project = project.Get();
    // ModSinceCompile is set beforehand so that a state left at Compiled alone by the setter above
    // would show as a lost flag.
    project->SetProjectState({tavrin::TProjectState::Compiled, tavrin::TProjectState::ModSinceCompile});
    AddProjectSourceDirectory(*project, *options, "/src/a");
    EXPECT_TRUE(project->GetProjectState().Has(tavrin::TProjectState::ModSinceCompile));
    AddProjectSourceDirectory(*project, *options, "/src/b");
    EXPECT_EQ(options->GetDebugSourcePath(), "/src/a;/src/b");
}

TEST_F(SourceLocations, AFileThatTheKernelNamesBareIsFoundAmongTheFilesOfAnyOpenProject) {
    tavrin::InitDebug();
    // The guards run in reverse order, so the debugger is unregistered before DoneDebug.
    const TFinally done([] { tavrin::DoneDebug(); });
    TScriptedKernel kernel;
    const auto debugger = New<TTestDebugger>();
    tavrin::DebugMgr->RegisterDebugger(debugger);
    const TFinally unregister([&] { tavrin::DebugMgr->UnregisterDebugger(debugger); });

    auto* active = dynamic_cast<tavrin::TEmptyProject*>(OpenProject("App"));
    auto* other = dynamic_cast<tavrin::TEmptyProject*>(OpenProject("Lib"));
    ASSERT_TRUE(active && other);
    tavrin::MainProjectGroup().ActivateProject(active);
    const std::string shared = Folder / "lib/shared.pas", own = Folder / "app/own.pas";
    ForceDirectories(Folder / "lib");
    ForceDirectories(Folder / "app");
    WriteFile(shared, "unit shared;\n");
    WriteFile(own, "unit own;\n");
    active->Files = {own};
    // gone.pas is listed but never written; shared.pas belongs to Lib, which is not the active
    // project.
    other->Files = {Folder / "lib/gone.pas", shared};

    debugger->RunControl().Run(nullptr, TOTARunMode::Run, {.ExeName = Folder / "app"});
    TScriptedProc& proc = kernel.Proc();
    proc.Unit->Files = {"own.pas", "shared.pas", "nowhere.pas"};
    kernel.Session->Queue.push_back([&proc] { proc.Begin(); });
    kernel.Session->ProcessEvents();
    ProcessPostedCalls();
    // Indexes follow Unit->Files from 1: 2 is shared.pas, while 3, which no project lists, and 0
    // give an empty name.
    EXPECT_EQ(debugger->Frames().InternalFileNameFromIndex(1, 1), own);
    EXPECT_EQ(debugger->Frames().InternalFileNameFromIndex(1, 2), shared);
    EXPECT_EQ(debugger->Frames().InternalFileNameFromIndex(1, 3), "");
    EXPECT_EQ(debugger->Frames().InternalFileNameFromIndex(1, 0), "");
}

}  // namespace
}  // namespace drossel::test
