#include "base/Format.h"
#include "pellam/source-model/PasMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Sanitized.h"
#include "ui/Application.h"

namespace {

/// A source of about 20 MB: the lines come between the head and the rest.
std::string LargeSource(std::string_view head, std::string_view rest, int lines) {
    std::string source(head);
    source.reserve(size_t(lines) * 60);
    for (int line = 0; line < lines; ++line)
        source += Format("{ A comment that takes up room and says nothing more: %06d }\n", line);
    return source + std::string(rest);
}

TEST_F(PascalProjects, AProjectWithALargeMainSourceOpensBehindProgressWhileTheUserComesAndGoes) {
    // Read behind progress only from 16 MB on, such a source takes the checked build past the journeys' limit.
    if (Sanitized)
        GTEST_SKIP() << "A source above the size read behind progress is too slow for the sanitized build";
    const struct {
        const char* name;
        std::string source;
        const char* mark;
    } cases[] = {
        {"Huge/Huge.spk", LargeSource("package Huge;\n\n", "requires\n  rtl;\n\nend.\n", 350'000), "package Huge;"},
        {"Big/Big.spr", LargeSource("program Big;\n\n", "begin\n  Writeln('big');\nend.\n", 340'000), "program Big;"},
    };
    for (const auto& [name, source, mark] : cases) {
        ASSERT_GT(source.size(), size_t{20} << 20);
        Write(name, source);
        Run({"-NS"}, [&] {
            ExpectFileDialog({Path(name)});
            // Coming back to the IDE while it reads makes it look at the dates of the open files.
            ExpectDialog("LoadingDialog", [](QWidget&) {
                Application().Deactivated.Send();
                Application().Activated.Send();
                Click("CancelButton");
            });
            Menu("File|Open Project...");
            EXPECT_EQ(MainProjectGroup().GetActiveProjectObject(), nullptr);

            // Each parse of such a source holds the window for a tenth of a second: the options, the upgrade of the
            // project file and the check that ends the opening all take the one parse of the source.
            int parses = 0;
            const auto counting = pellam::PascalProjectParsed.Add([&](auto&) { ++parses; });
            TFinally stopCounting([&] { pellam::PascalProjectParsed.Remove(counting); });
            ExpectFileDialog({Path(name)});
            Tolerate("LoadingDialog");
            Menu("File|Open Project...");
            Application().Activated.Send();
            WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
            EXPECT_EQ(parses, 1) << name;
            EXPECT_TRUE(MainSource().starts_with(mark)) << name;
            EXPECT_EQ(MainSource().size(), source.size()) << name;
        });
    }
}

}  // namespace
