#include "drossel/engine/SourceLocations.h"
#include "tavrin/debugger/DebuggerProjectOptions.h"
#include "tests/tavrin/groups/Groups.h"

namespace drossel::test {
namespace {

/// Run parameters whose change the project hears of, as a project does when its options change.
struct TNoisyOptions : tavrin::TDebugProjectOption {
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
    project->SetProjectState({tavrin::TProjectState::Compiled, tavrin::TProjectState::ModSinceCompile});
    AddProjectSourceDirectory(*project, *options, "/src/a");
    EXPECT_TRUE(project->GetProjectState().Has(tavrin::TProjectState::ModSinceCompile));
    AddProjectSourceDirectory(*project, *options, "/src/b");
    EXPECT_EQ(options->GetDebugSourcePath(), "/src/a;/src/b");
}

}  // namespace
}  // namespace drossel::test
