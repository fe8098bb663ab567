/*
 * Builds a Pascal package that contains the units Linked and Own and requires Alpha, whose folder
 * the fixture puts on the library search path. The compile brings up a dialog that proposes
 * removing Linked; the test accepts it and then checks that the package source lost Linked and
 * kept Own.
 */
#include <QPlainTextEdit>

#include "base/Environment.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/plugins/Trace.h"
#include "ui/QtText.h"

namespace {

using testing::HasSubstr;
using testing::Not;

/// A user who builds a package that holds a unit which a package it requires holds already.
struct PackageAnalysisJourney : PascalProjects {
    // FSaved takes the old value in the initializer list, before the body overwrites the variable,
    // so the destructor has it to put back.
    PackageAnalysisJourney() : FSaved(GetEnvironmentVariable("LD_LIBRARY_PATH")) {
        // The required package is found where the system looks for libraries.
        SetEnvironmentVariable("LD_LIBRARY_PATH", ExtractFileDir(TestPackage("Alpha")));
    }
    ~PackageAnalysisJourney() override { SetEnvironmentVariable("LD_LIBRARY_PATH", FSaved); }

    std::string FSaved;
};

TEST_F(PackageAnalysisJourney, TheBuildAsksToRemoveAUnitThatARequiredPackageHolds) {
    TResFile().SaveToFile(Write("Package/Tools.res", ""));
    WriteUnit("Package/Linked.pas", "Name", "linked");
    WriteUnit("Package/Own.pas", "Title", "own");
    const std::string source = Write("Package/Tools.spk", "package Tools;\n\nrequires\n  rtl,\n  Alpha;\n\ncontains\n"
                                                          "  Linked in 'Linked.pas',\n  Own in 'Own.pas';\n\nend.\n");
    Run({"-NS", source}, [&] {
        std::string suggestions, caption;
        // Expected before Compile, which brings the dialog up. The texts are copied out here
        // because the checks run after AcceptButton has ended the dialog.
        ExpectDialog("AnalyzePackageDlg", [&](QWidget& dialog) {
            caption = FromQt(dialog.windowTitle());
            Click("DetailsCheckBox");
            suggestions = FromQt(Get<QPlainTextEdit>("MemoSuggestions").toPlainText());
            Click("AcceptButton");
        });
        Compile();
        EXPECT_EQ(caption, "Change Tools.spk");
        EXPECT_EQ(suggestions, "Remove Linked.\nUnit(s) Linked were found in required package AlphaSyms.");
        EXPECT_THAT(MainSource(), Not(HasSubstr("Linked")));
        EXPECT_THAT(MainSource(), HasSubstr("Own in 'Own.pas'"));
        ExpectMessage("Save changes to project Tools?", "NoButton");
    });
}

}  // namespace
