/*
 * Works the Install Packages dialog through its widgets, with two real test packages installed, of
 * which Meters requires Gauges. The fixture sets up process-wide state (IDE services, palette
 * manager, environment options, error reporter) and takes it down again, so each test starts from
 * the same two checked rows. Modal windows block the call that opens them, so their answers are
 * queued with OnNextDialog or AnswerNextMessage before the click that brings them up. Results are
 * read from the rows, from the loaded packages and from the errors that the reporter collects.
 */
#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/packagedialogs/PackageCheckListDlg.h"
#include "pellam/packages/packagedialogs/PackageCheckListFrame.h"
#include "pellam/packages/packagelist/PakComp.h"
#include "pellam/packages/packagelist/PakList.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tests/pellam/palette/PaletteServices.h"
#include "tests/plugins/Trace.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using testing::ElementsAre;

struct PackageCheckList : testing::Test {
    // Publishes the services before the palette manager starts, and the destructor withdraws them
    // after it is done, so the manager has them for its whole life.
    PackageCheckList() {
        NeedApplication();
        InitAppIniFile();
        Services->EndUpdate();
        QuorvelIDEServices = Services;
        InitCompPalMgr();
        // Both lists are emptied first, so the rows that the tests expect don't depend on entries
        // already there.
        EnvironmentOptions().KnownPackages().Clear();
        EnvironmentOptions().DisabledPackages().Clear();
        EnvironmentOptions().KnownPackages().Add(TestPackage("DesignGauges"), "Gauges");
        EnvironmentOptions().KnownPackages().Add(TestPackage("DesignMeters"), "Meters");
        // Being known gives a package its row; being loaded gives the row its check mark.
        LoadDesignPackage(TestPackage("DesignGauges"));
        LoadDesignPackage(TestPackage("DesignMeters"));
        // The handler keeps a pointer to this fixture, so the destructor puts the previous
        // reporter back before anything else.
        PreviousReporter = SetErrorReporter([this](const std::exception& error) { Errors.push_back(error.what()); });
    }
    ~PackageCheckList() override {
        SetErrorReporter(PreviousReporter);
        tavrin::Packages().Clear();
        DoneCompPalMgr();
        QuorvelIDEServices = nullptr;
        DoneEnvironmentOptions();
        DoneAppIniFile();
    }
    // A package that is found but not installed counts as not loaded. The name comes without its
    // extension: "DesignGauges" is looked up as "DesignGauges.qpl".
    static bool Loaded(std::string_view name) {
        const auto package = tavrin::Packages().FindPackage(Concat({name, ".qpl"}));
        return package && package->GetInstalled();
    }
    static QListWidget& List(QWidget& dialog) { return *dialog.findChild<QListWidget*>("DesignPackageList"); }
    /// The captions with their marks: "[x] Gauges".
    static TStrings Rows(QWidget& dialog) {
        TStrings rows;
        for (int row = 0; row < List(dialog).count(); ++row) {
            const QListWidgetItem* item = List(dialog).item(row);
            rows.push_back((item->checkState() == Qt::Checked ? "[x] " : "[ ] ") + FromQt(item->text()));
        }
        return rows;
    }
    // A failed ASSERT leaves this helper, not the test that called it, and needs a function that
    // returns void.
    static void Select(QWidget& dialog, std::string_view caption) {
        const auto found = List(dialog).findItems(ToQt(caption), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << caption;
        List(dialog).setCurrentItem(found.front());
    }
    // Changing the state sets off the dialog's reaction at once, just as a click would. A question
    // that may follow has to be queued beforehand, and the mark can be back in its old place when
    // this returns.
    static void ToggleMark(QWidget& dialog, std::string_view caption) {
        const auto found = List(dialog).findItems(ToQt(caption), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << caption;
        found.front()->setCheckState(found.front()->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    /// Picks the files of one folder in the next open dialog.
    static void PickFiles(const TStrings& files) {
        // The list is captured by value, since the handler runs later, when the caller's temporary
        // is gone.
        OnNextDialog([files](QWidget& window) {
            auto& dialog = dynamic_cast<QFileDialog&>(window);
            // The folder is taken from the first file, so the list must not be empty and the files
            // must share one folder.
            dialog.setDirectory(ToQt(ExtractFileDir(files.front())));
            TStrings quoted;
            // Several names go into the one field, each in quotes: "DesignGauges.qpl" "Bad.qpl".
            for (const std::string& file : files)
                quoted.push_back(QuotedStr(ExtractFileName(file), '"'));
            // Cleared before the names are typed, because QFileDialog writes selected files into
            // the same field.
            dialog.findChild<QAbstractItemView*>("listView")->clearSelection();
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText(ToQt(Join(quoted, " ")));
            // accept is protected in QFileDialog but public in QDialog; being virtual, it still
            // runs the file dialog's version through the base reference.
            static_cast<QDialog&>(dialog).accept();
        });
    }

    Ref<TPaletteServices> Services = New<TPaletteServices>();
    TErrorReporter PreviousReporter;
    TStrings Errors;
};

TEST_F(PackageCheckList, ListsEveryPackageWithItsDescriptionAndWhatItRegisters) {
    TDlgPackageCheckList dialog;
    EXPECT_EQ(FromQt(dialog.windowTitle()), "Install Packages");
    EXPECT_THAT(Rows(dialog), ElementsAre("[x] Gauges", "[x] Meters"));
    EXPECT_TRUE(dialog.findChild<QPushButton*>("EditButton")->isHidden());
    Select(dialog, "Gauges");
    EXPECT_EQ(FromQt(dialog.findChild<QLabel*>("LabelPackageFile")->text()), TestPackage("DesignGauges"));
    TStrings components;
    // The names are copied while the window is open; the click below returns once the handler has
    // closed it.
    OnNextDialog([&](QWidget& window) {
        components = dynamic_cast<TPakComponentsDlg&>(window).Names();
        ClickButton(window, "OKButton");
    });
    ClickButton(dialog, "ButtonComponents");
    EXPECT_THAT(components, ElementsAre("TDial", "TGauge2"));
}

TEST_F(PackageCheckList, UncheckingARequiredPackageAsksAndNoKeepsTheMark) {
    TDlgPackageCheckList dialog;
    std::string question;
    // Meters requires Gauges, so unchecking Gauges concerns both. After "No" both marks stand and
    // the library stays loaded.
    AnswerNextMessage("NoButton", &question);
    ToggleMark(dialog, "Gauges");
    EXPECT_THAT(question, testing::HasSubstr("will also be uninstalled because they require package \"Gauges\""));
    EXPECT_THAT(Rows(dialog), ElementsAre("[x] Gauges", "[x] Meters"));
    EXPECT_TRUE(Loaded("DesignGauges"));

    // "Yes" takes the dependent package along: one toggle clears both marks.
    AnswerNextMessage("YesButton");
    ToggleMark(dialog, "Gauges");
    EXPECT_THAT(Rows(dialog), ElementsAre("[ ] Gauges", "[ ] Meters"));
    EXPECT_FALSE(Loaded("DesignMeters"));
    // An uninstalled package has no components to list, so the button is off for it.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("ButtonComponents")->isEnabled());
}

TEST_F(PackageCheckList, CancelPutsBackAndOkKeepsWhatWasTried) {
    // Cancel has to come first: it leaves Meters loaded, so the round with OK starts from the same
    // state and then ends with Meters unloaded.
    for (const bool accept : {false, true}) {
        OnNextDialog([&](QWidget& window) {
            // Neither package requires Meters, so no answer is queued for this toggle.
            ToggleMark(window, "Meters");
            ClickButton(window, accept ? "OKButton" : "CancelButton");
        });
        EditDesignPackages();
        EXPECT_EQ(Loaded("DesignMeters"), !accept) << accept;
    }
}

TEST_F(PackageCheckList, OnlyThePackagesLeftListedButNotInstalledAreExcluded) {
    TDlgPackageCheckList dialog;
    ToggleMark(dialog, "Meters");
    tavrin::TExcludedPackages excluded;
    dialog.Frame().GetExcludedPackages(excluded);
    // Gauges is still installed and therefore not excluded; the unchecked Meters is the one entry.
    ASSERT_EQ(excluded.GetCount(), 1);
    EXPECT_EQ(excluded.GetFile(0), TestPackage("DesignMeters"));
    EXPECT_EQ(excluded.GetDescription(0), "Meters");

    // The Remove button works on the current row and asks first, so both the row and the answer
    // are prepared.
    Select(dialog, "Meters");
    AnswerNextMessage("YesButton");
    ClickButton(dialog, "RemoveButton");
    // The same object is passed again. Its count drops from 1 to 0, so the call replaces the old
    // content instead of adding to it.
    dialog.Frame().GetExcludedPackages(excluded);
    EXPECT_EQ(excluded.GetCount(), 0);
}

TEST_F(PackageCheckList, ARemovalMovesTheSelectionToTheSameIndexOrTheLast) {
    TDlgPackageCheckList dialog;
    AnswerNextMessage("YesButton");
    Select(dialog, "Meters");
    ClickButton(dialog, "RemoveButton");
    EXPECT_THAT(Rows(dialog), ElementsAre("[x] Gauges"));
    // Meters was at index 1. With one row left that index no longer exists, so the last row, 0,
    // becomes current.
    EXPECT_EQ(List(dialog).currentRow(), 0);
    EXPECT_FALSE(Loaded("DesignMeters"));

    // Declined, nothing changes.
    AnswerNextMessage("NoButton");
    // This click is about Gauges, which the earlier removal left selected.
    ClickButton(dialog, "RemoveButton");
    EXPECT_THAT(Rows(dialog), ElementsAre("[x] Gauges"));
}

TEST_F(PackageCheckList, AddingSeveralFilesHighlightsTheLastOneThatWasAdded) {
    TTempDirectory folder;
    const std::string bad = folder / "Bad.qpl";
    WriteFile(bad, "no library");
    // The copy has the base name of the installed Gauges package, which is therefore removed
    // before the copy is added.
    const std::string gauges = folder / "DesignGauges.qpl";
    CopyFile(TestPackage("DesignGauges"), gauges);
    {
        TDlgPackageCheckList dialog;
        Select(dialog, "Gauges");
        AnswerNextMessage("YesButton");
        ClickButton(dialog, "RemoveButton");
        // The good file comes first and the bad one last; the bad one is reported without undoing
        // the other.
        PickFiles({gauges, bad});
        ClickButton(dialog, "AddButton");
        EXPECT_THAT(Errors, ElementsAre(Format("Invalid package file '%s'", bad)));
        // The last file gave nothing: the selection stays where it was.
        EXPECT_EQ(FromQt(List(dialog).currentItem()->text()), "Meters");

        Select(dialog, "Meters");
        AnswerNextMessage("YesButton");
        ClickButton(dialog, "RemoveButton");
        // With the order turned round the last file is the good one, and its row is current
        // afterwards.
        PickFiles({bad, gauges});
        ClickButton(dialog, "AddButton");
        EXPECT_EQ(FromQt(List(dialog).currentItem()->text()), "Gauges");
    }
}

TEST_F(PackageCheckList, ReopensAtTheSizeItLastHad) {
    const QSize large(900, 600);
    OnNextDialog([&](QWidget& window) {
        window.resize(large);
        // Cancelling drops package changes but not the size of the window.
        ClickButton(window, "CancelButton");
    });
    EditDesignPackages();
    QSize opened;
    OnNextDialog([&](QWidget& window) {
        // Read before the window is closed, and without resizing it, so this is the size it opened
        // with.
        opened = window.size();
        ClickButton(window, "CancelButton");
    });
    EditDesignPackages();
    EXPECT_EQ(opened, large);
}

}  // namespace
}  // namespace pellam
