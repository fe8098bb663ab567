/*
 * Takes a Pascal component package through whole IDE sessions and checks what is left of it after
 * a restart, a rebuild, an untick or a kill. A Run is one session: files in the test's folder
 * outlive it and carry state to the next, while the IDE's objects do not. Answers to dialogs and
 * messages are queued before the command that brings them up. The design library is built in the
 * background, so the steps wait for it before they look at the palette or at a component's
 * properties.
 */
#include <unistd.h>
#include <csignal>

#include "controls/PropertySheets.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tests/journeys/LiveRecovery.h"
#include "tests/journeys/packages/PascalPackage.h"
#include "tests/support/DesignLibrary.h"
#include "tests/tavrin/project-manager/ProjectRows.h"

namespace {

/// What a user does with one Pascal package over several sessions: install it again, build it again, take it out.
class PascalPackageSession : public PascalPackageUser {
protected:
    /// In Component > Install Packages..., gives the line of the package's library the state and closes with OK.
    void SetTickInInstallPackages(const std::string& library, Qt::CheckState state) {
        // The handler is queued here and runs when the menu command below opens the dialog, so it
        // holds its own copies of the library name and the state.
        ExpectDialog("SarvikProjectOptionsDialog", [=](QWidget&) {
            auto& list = Get<QListWidget>("DesignPackageList");
            QListWidgetItem* line = nullptr;
            // The label shows the file of the current row, so rows are made current one by one
            // until it names the library; the first match ends the search.
            for (int row = 0; row < list.count() && !line; ++row) {
                list.setCurrentRow(row);
                if (FromQt(Get<QLabel>("LabelPackageFile").text()) == library)
                    line = list.item(row);
            }
            ASSERT_TRUE(line) << "no line for " << library;
            line->setCheckState(state);
            // A changed tick can start a build of the design library. Waiting here lets OK act on
            // a finished one; the wait after the dialog covers a build that OK starts.
            WaitForDesignLibrary();
            Click("OKButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
        WaitForDesignLibrary();
    }

    // The added property uses the field FProgress that the unit already has, so HasProperty on
    // Maximum tells the rebuilt code from the old.
    static std::string GaugeWithMaximum() {
        return GaugeUnit("    property Maximum: Integer read FProgress write FProgress;\n");
    }
};

TEST_F(PascalPackageSession, TickedAgainAfterARestartWithNoProjectItKeepsItsComponent) {
    Write("Gauges/Gauges2.pas", GaugeUnit());
    Run({"-NS"}, [&] {
        InstallGaugePackage();
        // The next session opens no project that could be asked for this name, so a file hands it
        // over.
        Write("library", Project().GetTargetName());
        Menu("FileSaveAllItem");
    });
    Run({"-NS"}, [&] {
        WaitForDesignLibrary();
        // The gauge must be back before the dialog opens, so that the page check below tells what
        // OK did to it.
        WaitFor([] { return PaletteItem("TGauge2") != nullptr; });
        SetTickInInstallPackages(Read("library"), Qt::Checked);
        EXPECT_EQ(PageOf("TGauge2"), "Samples");
    });
}

TEST_F(PascalPackageSession, InstalledInThisSessionARebuildBringsItsNewPropertyToTheDesignLibrary) {
    Write("Gauges/Gauges2.pas", GaugeUnit());
    Run({"-NS"}, [&] {
        InstallGaugePackage();
        // Without this check the wait for Maximum at the end could pass on the first build's code.
        EXPECT_FALSE(HasProperty("TGauge2", "Maximum"));
        // The property is typed in the editor, and the package built without saving the unit.
        ExpectFileDialog({Path("Gauges/Gauges2.pas")});
        Menu("FileOpenItem");
        const auto view = Service<IOTAEditorServices>()->GetTopView();
        ASSERT_TRUE(view);
        // Row 14 has to lie in the published section of the text GaugeUnit gives, so a change to
        // that unit's lines must be matched here. The inserted text ends in a line break, which
        // pushes the old row 14 down whole.
        view->GetPosition()->Move(14, 1);
        view->GetPosition()->InsertText("    property Maximum: Integer read FProgress write FProgress;\n");
        EXPECT_TRUE(Compile()) << BuildMessages();
        WaitForDesignLibrary();
        WaitFor([] { return HasProperty("TGauge2", "Maximum"); });
        Menu("FileSaveAllItem");
    });
}

TEST_F(PascalPackageSession, ClosedWithTheFormsStillAsleepAfterARebuildTheIDEGoesQuietly) {
    WithGaugePackageInTheProgramsGroup(false, [&] {
        Menu("File|New|Form");
        // The form is awake before the rebuild, so finding all modules dormant afterwards shows
        // that the rebuild put it to sleep.
        WaitFor([] { return !AllModulesDormant(); });

        Write("Gauges/Gauges2.pas", GaugeWithMaximum());
        Activate("Gauges/GaugePack.sproj");
        EXPECT_TRUE(Compile()) << BuildMessages();
        WaitForDesignLibrary();
        WaitFor([] { return HasProperty("TGauge2", "Maximum"); });
        EXPECT_TRUE(AllModulesDormant());
        // These answers are for the questions asked as the session closes: the form is saved as
        // First while still asleep, and the project group is not saved.
        ExpectMessage("Save changes", "YesButton");
        ExpectFileDialog({Path("App/First.pas")});
        ExpectMessage("Save changes to project group", "NoButton");
    });
    // The form file on the disk shows that a sleeping form can still be written out.
    EXPECT_TRUE(FileExists(Path("App/First.sfm")));
}

TEST_F(PascalPackageSession, UntickedWithNoProjectOpenItStaysOutAfterARestart) {
    Write("Gauges/Gauges2.pas", GaugeUnit());
    Run({"-NS"}, [&] {
        InstallGaugePackage();
        // Both names are taken while the project is open, as they are needed after Close All.
        const std::string library = Project().GetTargetName();
        const std::string project = Project().GetFileName();
        Menu("FileSaveAllItem");
        Menu("FileCloseAllItem");
        // The files close once their saves are on the disk.
        WaitFor([&] { return !tavrin::FindDocModule(project); });
        UntickInInstallPackages(library, "OKButton");
        Settle();
        EXPECT_EQ(PaletteItem("TGauge2"), nullptr);
    });
    Run({"-NS"}, [&] {
        WaitForDesignLibrary();
        // An empty palette would also lack the gauge, so the check waits until TButton shows that
        // the palette is filled.
        WaitFor([] { return PaletteItem("TButton") != nullptr; });
        EXPECT_EQ(PaletteItem("TGauge2"), nullptr);
    });
}

TEST_F(PascalPackageSession, AddUnitToPackagePutsTheOpenUnitIntoANewPackageThatIsThenBuiltAndInstalled) {
    const std::string unit = Write("Gauges/Gauges2.pas", GaugeUnit());
    Run({"-NS"}, [&] {
        ExpectFileDialog({unit});
        Menu("FileOpenItem");
        ExpectDialog("Install Component", [&](QWidget&) {
            auto& pages = Get<TPropertySheetControl>("PropSheets");
            // The unit in the editor is proposed.
            EXPECT_EQ(Text(&Get<QLineEdit>("EditFileName")), unit);
            // The new package's name is entered on the last page, which must be in front before
            // the edits are searched for the visible one.
            ASSERT_TRUE(pages.SetActivePage(pages.Sheets().back()));
            for (auto* edit : FrontWindow().findChildren<QLineEdit*>("EditPackageName"))
                if (edit->isVisible())
                    edit->setText(ToQt(Path("Gauges/GaugeBox.spk")));
            Click("OKButton");
        });
        ExpectMessage("will be built then installed. Continue?", "YesButton");
        ExpectMessage("has been installed.");
        Menu("Component|Add Unit to Package...");
        WaitForDialogs();
        WaitForDesignLibrary();
        WaitFor([] { return PaletteItem("TGauge2") != nullptr; });
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("Gauges/GaugeBox.spk"), HasSubstr("Gauges2"));
}

TEST_F(PascalPackageSession, KilledWithAUnitAddedAndItsOptionsChangedItComesBackWithItsContainsAndRequires) {
    Write("Gauges/Gauges2.pas", GaugeUnit());
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Gauges/GaugePack.sproj");
        ExpectDialog("AddContainsDlg", [&](QWidget&) {
            Fill("EditFileName", Path("Gauges/Gauges2.pas"));
            Click("OKButton");
        });
        Choose(ExtractFileName(Project().GetTargetName()), "Add");
        Menu("FileSaveAllItem");
    });
    // The rows of the package, once its units are among them.
    const auto contains = [] {
        // The tree fills after the project opens, so the rows are read once Gauges2.pas is among
        // them.
        WaitFor([] { return ContainsStr(RowsOf(Tree(), nullptr), "Gauges2.pas"); });
        return RowsOf(Tree(), nullptr);
    };
    // This session fixes the saved state, Gauges2 alone, against which the recovered one is
    // compared.
    Run({"-NS", Path("Gauges/GaugePack.sproj")}, [&] { ASSERT_THAT(contains(), HasSubstr("Contains(Gauges2.pas)")); });

    RunUntilEnded(
        {"-NS", Path("Gauges/GaugePack.sproj")},
        [&] {
            // A unit more in the package's source, which stays unsaved.
            Write("Gauges/Gauges3.pas", GaugeUnitOf(3));
            ExpectDialog("AddContainsDlg", [&](QWidget&) {
                Fill("EditFileName", Path("Gauges/Gauges3.pas"));
                Click("OKButton");
            });
            Choose(ExtractFileName(Project().GetTargetName()), "Add");
            const auto platforms = Supports<IDebugParamOptionsPlatforms>(Project().GetOptions());
            platforms->GetOptionsForPlatform({})->SetRunParams("alpha beta");
            // Text and options have separate recovery copies. Killed before both are written, the
            // IDE would have lost the change that was still missing.
            WaitFor([] {
                return ContainsStr(LiveCopy(TRecoveryKind::Options), "alpha beta") &&
                       ContainsStr(LiveCopy(TRecoveryKind::Text), "Gauges3");
            });
            // SIGKILL cannot be caught, so no save question or shutdown code runs, and the next
            // session has just what is on the disk.
            kill(getpid(), SIGKILL);
        },
        SIGKILL);
    // Queued ahead of Run, so that the answer is ready while the IDE starts. No project is named
    // on the command line; it comes from the recovery.
    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        // Gauges3 was never saved into the package by the user, so its row proves that the unsaved
        // source came back.
        EXPECT_THAT(contains(), HasSubstr("Contains(Gauges2.pas Gauges3.pas)"));
        ExpectMessage("Save changes to project GaugePack?", "NoButton");
    });
}

}  // namespace
