/*
 * Copies the example project group into the test's directory, builds it whole through the menu,
 * then checks the output of the Pascal program and that the library and the converter exist on
 * disk.
 */
#include "base/Files.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

TEST_F(PascalProjects, TheExampleGroupBuildsAndItsProgramRuns) {
    const std::string examples = JoinPath(LINTERA_SOURCE_DIR, "examples");
    for (const char* file : {"Examples.groupproj", "Primes/Primes.sproj", "Primes/Primes.spr", "Primes/Sieve.pas",
                             "Primes/Tables.pas", "PrimeLib/PrimeLib.sproj", "PrimeLib/PrimeLib.spr",
                             "Converter/Converter.sproj", "Converter/Converter.spr", "Converter/ConverterMain.pas",
                             "Converter/ConverterMain.sfm"}) {
        // Most of the files lie in a subdirectory, which has to exist before the copy:
        // Primes/Sieve.pas needs Primes first.
        ForceDirectories(ExtractFileDir(Path(file)));
        CopyFile(JoinPath(examples, file), Path(file));
    }
    Run({"-NS", Path("Examples.groupproj")}, [&] {
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 3);
        EXPECT_FALSE(MainProjectGroup().GetModified());
        std::optional<TCompileResult> result;
        const auto id = Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Add(
            [&](TCompileResult r, const TBuildControl&) { result = r; });
        // The handler writes to the local result, so it has to go before result does; declared
        // later, this guard is destroyed first, also when the ASSERT below leaves the lambda
        // early.
        TFinally unsubscribe([&] { Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Remove(id); });
        Menu("ProjectBuildAllItem");
        WaitFor([&] { return result.has_value(); });
        Settle();
        // A failed build ends the lambda here, with its messages, rather than adding failures
        // about output and files that were not made.
        ASSERT_EQ(result, TCompileResult::Succeeded) << BuildMessages();
        EXPECT_THAT(Output(), testing::StartsWith("There are 46 primes up to 200.\n"));
        EXPECT_TRUE(FileExists(Path("PrimeLib/Debug/Linux64/libPrimeLib.so")));
        EXPECT_TRUE(FileExists(Path("Converter/Debug/Linux64/Converter")));
    });
}

}  // namespace
