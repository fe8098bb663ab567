/*
 * Drives the dialogs that add units and required packages to a package by acting on their real
 * windows. ShowModal returns only when the dialog has closed, so a test first hands its steps to
 * OnNextDialog, and these type and click while the window is open. The results are then read from
 * the dialog object, which outlives its window. The fixture sets up the services and pages the
 * dialogs depend on and takes them down again.
 */
#include <gmock/gmock.h>

#include <QLineEdit>
#include <QPushButton>

#include "base/Files.h"
#include "base/Paths.h"
#include "controls/PropertySheets.h"
#include "pellam/packages/packagedialogs/AddContainsRequires.h"
#include "pellam/packages/packagedialogs/PackageAddPages.h"
#include "pellam/packages/packagedialogs/PakAddP.h"
#include "pellam/packages/packagelist/PakList.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using testing::ElementsAre;

struct AddDialogs : testing::Test {
    AddDialogs() {
        NeedApplication();
        InitAppIniFile();
        InitPersonalityServices();
        InitPackageAddPages();
    }
    // The pages go before the personality services, the reverse of the order in which they were
    // set up.
    ~AddDialogs() override {
        DonePackageAddPages();
        DonePersonalityServices();
        DoneEnvironmentOptions();
        DoneAppIniFile();
    }

    /// Shows the dialog for a package in the folder, lets `steps` act on it, and answers whether it closed with OK.
    bool Show(TAddContainsRequiresBaseDlg& dialog, const std::function<void(QWidget&)>& steps) {
        dialog.SetPackagePaths(Folder.Path(), "", nullptr);
        // Has to be registered before ShowModal. If the steps leave the window open, be it by a
        // refused OK or by never clicking it, Cancel is clicked here, so Show answers false.
        OnNextDialog([&](QWidget& window) {
            steps(window);
            if (window.isVisible())
                ClickButton(window, "CancelButton");
        });
        return dialog.ShowModal() == Ok;
    }
    // The name must be that of a line edit in the window. The default is the edit for file names,
    // while the requires page has EditSearchPath as well.
    static void Type(QWidget& window, std::string_view text, const char* edit = "EditFileName") {
        auto* line = window.findChild<QLineEdit*>(edit);
        line->setFocus();
        line->setText(ToQt(text));
    }
    static QPushButton& ButtonOf(QWidget& window, const char* name) { return *window.findChild<QPushButton*>(name); }

    // A folder for each test, passed by Show as that of the package. Unit names typed without a
    // path are looked up in it.
    TTempDirectory Folder;
};

TEST_F(AddDialogs, EachDialogListsItsPagesAndAnswersWhatItsActivePageAdds) {
    TAddContainsDlg contains;
    TAddRequiresDlg packages;
    TAddContainsRequiresDlg both;
    const auto captions = [](TAddContainsRequiresBaseDlg& dialog) {
        TStrings names;
        for (const TPropertySheet* sheet : dialog.Pages().Sheets())
            names.push_back(sheet->Caption);
        return names;
    };
    EXPECT_THAT(captions(contains), ElementsAre("Add Unit"));
    EXPECT_THAT(captions(packages), ElementsAre("Requires"));
    EXPECT_THAT(captions(both), ElementsAre("Add Unit", "Requires"));
    EXPECT_EQ(contains.GetAddType(), TAddType::atAddFile);
    EXPECT_EQ(packages.GetAddType(), TAddType::atRequiredPackage);
}

TEST_F(AddDialogs, OkIsEnabledAndTheDefaultOnlyOnceAUnitIsNamed) {
    TAddContainsDlg dialog;
    // Each flag starts as the opposite of what is expected, so the checks fail if the steps never
    // run.
    bool okEnabled = true, browseDefault = false, typedEnabled = false, typedDefault = false;
    Show(dialog, [&](QWidget& window) {
        okEnabled = ButtonOf(window, "OKButton").isEnabled();
        browseDefault = ButtonOf(window, "BrowseButton").isDefault();
        // A single letter is enough to enable OK and to move the default from Browse to it, though
        // the folder holds no such unit. Whether the file exists is only checked when OK is
        // clicked.
        Type(window, "U");
        typedEnabled = ButtonOf(window, "OKButton").isEnabled();
        typedDefault = ButtonOf(window, "OKButton").isDefault() && !ButtonOf(window, "BrowseButton").isDefault();
    });
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(browseDefault);
    EXPECT_TRUE(typedEnabled);
    EXPECT_TRUE(typedDefault);
}

TEST_F(AddDialogs, QuotedNamesAreSeveralUnitsAndTheRequiresPageKeepsTheTextAsTyped) {
    // Both files have to exist, since OK refuses a unit it cannot find.
    WriteFile(Folder / "One.pas", "unit One;");
    WriteFile(Folder / "Two.pas", "unit Two;");
    TAddContainsDlg units;
    EXPECT_TRUE(Show(units, [&](QWidget& window) {
        Type(window, "\"One.pas\" \"Two.pas\"");
        ClickButton(window, "OKButton");
    }));
    // Each quoted part is one name and is completed with the package's folder. GetResultFileName
    // answers the first of them.
    EXPECT_THAT(units.GetResultFiles(), ElementsAre(Folder / "One.pas", Folder / "Two.pas"));
    EXPECT_EQ(units.GetResultFileName(), Folder / "One.pas");

    TAddRequiresDlg packages;
    // These steps never click OK, so Show cancels the dialog. What was typed can still be read
    // from the object afterwards.
    Show(packages, [&](QWidget& window) {
        bool wasDefault = false;
        Type(window, "\"rtl\" \"ctl\"");
        wasDefault = ButtonOf(window, "OKButton").isDefault();
        // The search path says nothing about which button is the default.
        Type(window, "/opt", "EditSearchPath");
        EXPECT_EQ(ButtonOf(window, "OKButton").isDefault(), wasDefault);
    });
    // The same text read in two ways: as typed, quotes included, and split into the names rtl and
    // ctl.
    EXPECT_EQ(packages.GetResultFileName(), "\"rtl\" \"ctl\"");
    EXPECT_THAT(packages.GetResultFiles(), ElementsAre("rtl", "ctl"));
    EXPECT_EQ(packages.GetResultSearchPath(), "/opt");
}

TEST_F(AddDialogs, AUnitThatIsNotFoundKeepsTheDialogOpenWithTheText) {
    TAddContainsDlg dialog;
    std::string error;
    // Collects the message in a local string. The previous reporter is put back after the dialog,
    // because this lambda refers to `error` and must not be called once the test has returned.
    const auto previous = SetErrorReporter([&](const std::exception& e) { error = e.what(); });
    bool stayed = false;
    EXPECT_FALSE(Show(dialog, [&](QWidget& window) {
        Type(window, "Missing");
        ClickButton(window, "OKButton");
        // Noted inside the steps, since Show closes a window that is still open right after them.
        stayed = window.isVisible();
    }));
    SetErrorReporter(previous);
    EXPECT_TRUE(stayed);
    // The text typed was just Missing, so the message also shows that .pas was added before the
    // search.
    EXPECT_THAT(error, testing::HasSubstr("Missing.pas not found"));
}

TEST_F(AddDialogs, ARuntimePackageIsNamedWithoutFolderOrExtensionAndMustBeFound) {
    TTempDirectory folder;
    WriteFile(folder / "Gauges.scp", "");
    WriteFile(folder / "Meters.scp", "");
    TPackageList list;
    // The dialog takes its search path from this list, and the steps below first check that it has
    // arrived in the edit.
    list.SearchPath = folder.Path();
    // Types the text into a new dialog and clicks OK. The answer is the list of package names, or
    // a lone "-" if the dialog was not accepted, which none of the names used here can be mistaken
    // for.
    const auto ask = [&](std::string_view typed) {
        TAddPackageDlg dialog;
        dialog.SetPackageList(list);
        bool stayed = false;
        OnNextDialog([&](QWidget& window) {
            EXPECT_EQ(FromQt(window.findChild<QLineEdit*>("EditSearchPath")->text()), folder.Path());
            window.findChild<QLineEdit*>("EditFileName")->setText(ToQt(typed));
            ClickButton(window, "OKButton");
            stayed = window.isVisible();
        });
        const bool accepted = dialog.ShowModal() == Ok;
        
        // An accepted dialog must have closed at the click and a refused one must have stayed
        // open, so exactly one of the two is true.
        EXPECT_NE(accepted, stayed);
        return accepted ? dialog.GetResultFiles() : TStrings{"-"};
    };
    EXPECT_THAT(ask(folder / "Gauges.scp"), ElementsAre("Gauges"));
    // Two quoted paths are two packages, each cut down to its bare name and kept in the order
    // typed.
    EXPECT_THAT(ask(Concat({"\"", folder / "Gauges.scp", "\" \"", folder / "Meters.scp", "\""})),
                ElementsAre("Gauges", "Meters"));
    std::string error;
    const auto previous = SetErrorReporter([&](const std::exception& e) { error = e.what(); });
    // No Dials.scp was written to the folder, so the name is refused, and the message has to say
    // which package was not found.
    EXPECT_THAT(ask("Dials"), ElementsAre("-"));
    SetErrorReporter(previous);
    EXPECT_THAT(error, testing::AllOf(testing::HasSubstr("Dials"), testing::HasSubstr("not found")));
}

}  // namespace
}  // namespace pellam
