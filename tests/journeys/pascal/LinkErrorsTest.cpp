#include "tests/journeys/pascal/PascalProjects.h"

namespace {

// A call of a routine that the linker finds nowhere is reported at the line that makes it, in unsaved text too, and
// the keys that step through the errors stop there.
TEST_F(PascalProjects, ACallThatTheLinkerCannotResolveLeadsToItsLine) {
    const std::string program = Write("link/Calls.spr",
                                      "program Calls;\n\nprocedure Nowhere; cdecl; external name 'nowhere_at_all';\n\n"
                                      "begin\n  Writeln('first');\n  Nowhere;\nend.\n");
    Run({"-NS", program}, [&] {
        TypeBefore("  Nowhere", "  Writeln('second');\n");
        Press("Ctrl+Home");
        EXPECT_FALSE(Compile());
        EXPECT_THAT(BuildMessages(), HasSubstr("Calls.spr(8): undefined reference to `nowhere_at_all'"));
        // The linker's lines have no number of the compiler's to show.
        EXPECT_THAT(BuildMessages(), Not(testing::ContainsRegex("[HWEF]0 ")));
        EXPECT_EQ(Page().GetFileName(), program);
        EXPECT_THAT(RestOfLine(), testing::EndsWith("Nowhere;"));
        Screenshot("link-error");

        Press("Ctrl+Home");
        Press("Alt+F8");
        EXPECT_THAT(RestOfLine(), testing::EndsWith("end."));
        Press("Alt+F7");
        EXPECT_THAT(RestOfLine(), testing::EndsWith("Nowhere;"));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
