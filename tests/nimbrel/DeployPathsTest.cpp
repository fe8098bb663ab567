#include <gmock/gmock.h>

#include <filesystem>

#include "base/Files.h"
#include "base/Paths.h"
#include "nimbrel/DeployPaths.h"

namespace nimbrel {
namespace {

TEST(DeployPaths, RefusesMachineNamesThatAreNoSingleFolder) {
    for (const char* name : {"", ".", "..", "a/b", "../evil", "a\\b", "/", "line\nbreak", "tab\there"})
        EXPECT_THROW(CheckMachineName(name), EDeployPathError) << name;
    for (const char* name : {"web01", "ec2-1-2-3-4.compute", "...", "a..b", "Ünï"})
        EXPECT_NO_THROW(CheckMachineName(name)) << name;
}

TEST(DeployPaths, FormsRemoteNamesFromMachineDestinationAndFileName) {
    const struct {
        const char *destination, *expected;
    } cases[] = {
        {"", "//m/a.txt"},
        {"apps", "//m/apps/a.txt"},
        {"apps/", "//m/apps/a.txt"},
        {"\\apps\\bin\\", "//m/apps/bin/a.txt"},  // as a project file written elsewhere has it
        {"/apps", "//m/apps/a.txt"},
    };
    for (const auto& [destination, expected] : cases)
        EXPECT_EQ(RemoteFileName("m", destination, "/src/a.txt"), expected) << destination;
}

TEST(DeployPaths, MapsRemoteNamesIntoTheMachinesFolderAndNoFurther) {
    const struct {
        const char *remote, *expected;
    } kept[] = {
        {"//web01/a.txt", "/mnt/web01/a.txt"},
        {"//web01/apps/./bin//a.txt", "/mnt/web01/apps/bin/a.txt"},
        {"\\\\web01\\apps\\a.txt", "/mnt/web01/apps/a.txt"},
        {"//web01/apps/../a.txt", "/mnt/web01/a.txt"},
    };
    for (const auto& [remote, expected] : kept)
        EXPECT_EQ(LocalPathOf(remote, "/mnt/"), expected) << remote;
    for (const char* remote : {"//web01/../web02/a.txt", "//web01/apps/../../a.txt", "//../a.txt", "//./a.txt",
                               "/web01/a.txt", "web01/a.txt", "//", "//web01/a\x01.txt"})
        EXPECT_THROW(LocalPathOf(remote, "/mnt"), EDeployPathError) << remote;
}

TEST(DeployPaths, RefusesAPathThatALinkTakesOutOfTheMachinesFolder) {
    namespace fs = std::filesystem;
    const TTempDirectory root;
    const std::string machine = JoinPath(root.Path(), "web01"), outside = JoinPath(root.Path(), "outside");
    ForceDirectories(JoinPath(machine, "apps"));
    ForceDirectories(outside);
    fs::create_directory_symlink(outside, JoinPath(machine, "link"));
    // Links whose targets are missing: a write through them creates the target.
    fs::create_symlink("/outside/f.pas", JoinPath(machine, "Unit1.pas"));
    fs::create_symlink("../../outside/g.pas", JoinPath(machine, "apps/Unit2.pas"));
    fs::create_symlink("apps/../gone/h.pas", JoinPath(machine, "Unit3.pas"));
    fs::create_symlink("../link/x.pas", JoinPath(machine, "apps/Unit4.pas"));
    fs::create_symlink("Loop.pas", JoinPath(machine, "Loop.pas"));
    fs::create_symlink(JoinPath(machine, "apps"), JoinPath(machine, "inner"));
    for (const char* kept : {"apps/new/a.txt", "Unit3.pas", "inner/Unit3.pas", "inner/b.txt"})
        EXPECT_NO_THROW(CheckStaysInside(JoinPath(machine, kept), machine)) << kept;
    for (const char* refused : {"link/a.txt", "Unit1.pas", "apps/Unit2.pas", "inner/Unit2.pas", "apps/Unit4.pas",
                                "Loop.pas", "apps/../Unit1.pas"})
        EXPECT_THROW(CheckStaysInside(JoinPath(machine, refused), machine), EDeployPathError) << refused;
}

}  // namespace
}  // namespace nimbrel
