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
    const TTempDirectory root;
    const std::string machine = JoinPath(root.Path(), "web01"), outside = JoinPath(root.Path(), "outside");
    ForceDirectories(JoinPath(machine, "apps"));
    ForceDirectories(outside);
    std::filesystem::create_directory_symlink(outside, JoinPath(machine, "link"));
    EXPECT_NO_THROW(CheckStaysInside(JoinPath(machine, "apps/new/a.txt"), machine));
    EXPECT_THROW(CheckStaysInside(JoinPath(machine, "link/a.txt"), machine), EDeployPathError);
}

}  // namespace
}  // namespace nimbrel
