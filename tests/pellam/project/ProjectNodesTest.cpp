/*
 * Checks how the name of a required package leads to the project or source that builds it, using
 * small files in two folders.
 */
#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "pellam/personality/nodes/BaseProjectContainer.h"

namespace pellam {
namespace {

TEST(RequiredPackage, OpensTheProjectBeforeTheSourceAndSearchesThePathInOrder) {
    const TTempDirectory dir;
    const std::string first = dir / "a", second = dir / "b";
    ForceDirectories(first);
    ForceDirectories(second);
    for (const std::string& file : {JoinPath(first, "Both.spk"), JoinPath(second, "Both.orvoproj"),
                                    JoinPath(second, "Late.spk"), JoinPath(first, "Wide.spkw")})
        WriteFile(file, "package;");
    const std::string path = first + ";" + second;
    const struct {
        const char* Required;
        std::string Expected;
    } cases[] = {
        {"Both.scp", JoinPath(second, "Both.orvoproj")},  // a project wins over a source, wherever it lies
        {"Late.scp", JoinPath(second, "Late.spk")},
        {"/elsewhere/Wide.scp", JoinPath(first, "Wide.spkw")},  // only its name counts
        {"None.scp", ""},
    };
    // The folder and the .scp extension of the required name play no part: /elsewhere/Wide.scp is
    // looked up as Wide, which the first folder holds as Wide.spkw. A name with no match gives an
    // empty string, not an error.
    for (const auto& [required, expected] : cases)
        EXPECT_EQ(FindRequiredPackage(required, path), expected) << required;
}

}  // namespace
}  // namespace pellam
