/*
 * Runs a copy of ./dev in a temporary folder and checks which environment variables reach the
 * build tool, the test runner and the IDE. The fixture puts shell scripts in their places, each
 * dumping its environment to a file that the test reads back once the script has ended.
 */
#include <cstdlib>
#include <filesystem>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "tests/journeys/Journey.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

/// ./dev in a folder of its own, its build already configured, with stand-ins for the build tools and the IDE that
/// write down the environment they were given.
class DevScript : public testing::Test {
protected:
    DevScript() {
        std::filesystem::copy_file(LINTERA_SOURCE_DIR "/dev", Folder / "dev");
        Write("cmake/debian-packages.txt", "");
        Write("build/release/build.ninja", "");
        for (const char* program : {"tools/cmake", "tools/ctest", "build/release/bin/orvo"}) {
            Write(program, "#!/bin/sh\nenv >\"$0.env\"\n");
            std::filesystem::permissions(Folder / program, std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::add);
        }
    }
    void Write(std::string_view name, std::string_view text) const {
        ForceDirectories(ExtractFileDir(Folder / name));
        WriteFile(Folder / name, text);
    }
    /// What the program was given when ./dev with these words started it.
    std::string Environment(const TStrings& words, std::string_view program) const {
        TStrings arguments{"env",
                           "-u",
                           "CCACHE_SLOPPINESS",
                           "-u",
                           "LSAN_OPTIONS",
                           "DISPLAY=:99",
                           "PATH=" + (Folder / "tools") + ":" + std::getenv("PATH"),
                           Folder / "dev"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const auto result = RunProcess({.Arguments = arguments});
        EXPECT_EQ(result.ExitCode, 0) << result.Output;
        // Takes the name of the dump, such as tools/ctest.env, and gives an empty text if that
        // program never ran.
        return FileExists(Folder / program) ? ReadFile(Folder / program) : "";
    }
    TTempDirectory Folder;
};

TEST_F(DevScript, OnlyTheBuildAndItsTestsGetTheBuildSettings) {
    const std::string ide = Environment({"run"}, "build/release/bin/orvo.env");
    EXPECT_THAT(ide,
                AllOf(HasSubstr("DISPLAY=:99"), Not(HasSubstr("CCACHE_SLOPPINESS")), Not(HasSubstr("LSAN_OPTIONS"))))
        << "what the IDE runs would get them too";
    EXPECT_THAT(Environment({"build"}, "tools/cmake.env"), HasSubstr("CCACHE_SLOPPINESS=pch_defines"));
    EXPECT_THAT(Environment({"asan", "test"}, "tools/ctest.env"), HasSubstr("LSAN_OPTIONS=suppressions="));
}

}  // namespace
