#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "base/EnvironmentVariables.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "compiler/DesignLibrary.h"
#include "design-runtime/DesignRuntime.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

// What the designer's change of a user list's items costs the window just after a password was given, when the
// hash is made aside: the state that its undo keeps ("kept") and the form as a file stores it ("stored"), which
// waits for the hash. The undo's state was written as the stored form is, and waited as long, before it kept what
// stands for a hash on its way.
//
// Last measured (release, load 15 on 15 processors, in one run):
//   DesignedUserListAfterAPassword/kept      0.009 ms
//   DesignedUserListAfterAPassword/stored    15.4 ms (what the undo's state took before)
namespace {

/// A data module with a user list, in the design library that the IDE builds while the web design package is
/// installed.
struct TDesignedUsers {
    TDesignedUsers() {
        SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        NeedApplication();
        Runtime.Use(Builder.Build(Units));
        Module = Runtime.CreateRoot("TDataModule", "TDataModule1", nullptr);
        Users = Module->Library().CreateComponent(Module->Handle(), "TWebUserList");
    }
    /// As the collection editor's Apply does, with a password of its own each time.
    void GivePassword(int number) const {
        Module->Library().SetCollection(
            Users, "UserItems", Format("<\n  item\n    UserName = 'ann'\n    Password = 'secret %d'\n  end>", number));
    }

    TTempDirectory Temporary;
    const std::vector<ormic::TDesignUnit> Units{
        StandardPackageUnit(), {.Name = "PagewellReg", .Directory = JoinPath(InstallDirectory(), "lib/pagewell")}};
    ormic::TDesignLibraryBuilder Builder{Temporary / "design"};
    design::TDesignRuntime Runtime{Temporary / "cache"};
    design::TDesignRootRef Module;
    design::THandle Users = 0;
};

void DesignedUserListAfterAPassword(benchmark::State& state, bool stored) {
    static TDesignedUsers designed;
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        designed.GivePassword(++number);
        state.ResumeTiming();
        benchmark::DoNotOptimize(stored ? designed.Module->Save() : designed.Module->Snapshot());
    }
}
BENCHMARK_CAPTURE(DesignedUserListAfterAPassword, kept, false)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(DesignedUserListAfterAPassword, stored, true)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
