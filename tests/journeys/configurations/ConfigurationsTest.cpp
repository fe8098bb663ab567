/*
 * Drives project configurations as a user does, through the options dialog, option sets and the
 * configuration manager, and judges them by what the built program prints or what the project file
 * holds. The reporter program turns defines into output, so a build shows which values reached the
 * compiler. Options are set in steps that run while the dialog is open; a configuration is made
 * active separately before compiling.
 */
#include "controls/InspListBox.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Actions.h"

namespace {

class Configurations : public PascalProjects {
protected:
    /// It prints those of ONE and TWO that are defined.
    std::string WriteReporter(std::string_view name) const {
        return WriteProgram(name, "{$IFDEF ONE} Write('1'); {$ENDIF} {$IFDEF TWO} Write('2'); {$ENDIF}");
    }

    // The answer to the dialog is registered before the menu opens it, and holds its own copy of
    // `steps`, which run before OK is clicked.
    void InOptions(const std::function<void()>& steps) {
        ExpectDialog("SarvikProjectOptionsDialog", [=](QWidget& dialog) {
            dynamic_cast<TProjectOptionsDialog&>(dialog).SelectPage("Sarvik Compiler");
            steps();
            Click("OKButton");
        });
        Menu("ProjectOptionsItem");
        WaitForDialogs();
    }
    static void Choose(const char* configuration) {
        auto& box = Get<QComboBox>("cbConfig");
        // Part of an entry's text is enough; where no entry holds it, findText gives -1 and the
        // box is left with nothing chosen.
        box.setCurrentIndex(box.findText(configuration, Qt::MatchContains));
    }
    /// Goes to the row of the defines, and answers its editor.
    static QLineEdit& Defines() {
        // The cast to a reference throws std::bad_cast when another kind of window is in front, so
        // this works only while an options dialog is open.
        QWidget* page = dynamic_cast<TProjectOptionsDialog&>(FrontWindow()).Pages().ActivePage();
        FindComponent<TInspListBox>(page, "PropList")->SetSelectedPropertyPath("Conditional defines");
        QLineEdit* edit = FindComponent<QLineEdit>(page, "PropEdit");
        edit->setFocus();
        return *edit;
    }
    static void AddDefine(std::string_view name) {
        // The cursor goes to the start without selecting, so the old text stays behind the new
        // name: TWO added to "ONE;" gives "TWO;ONE;".
        Defines().home(false);
        Type(Concat({name, ";"}));
    }

    static void ActivateForAll(const char* configuration) {
        Menu("ProjectConfigurationManagerItem");
        // Emitting the signal runs what is connected to it, but does not itself change the box's
        // current entry.
        Get<QComboBox>("cbConfig").textActivated(configuration);
        Settle();
    }
};

TEST_F(Configurations, DebugInheritsTheDefinesOfBase) {
    Run({"-NS", WriteReporter("Say.spr")}, [&] {
        InOptions([] {
            Choose("Base");
            AddDefine("ONE");
            Choose("Debug");
            AddDefine("TWO");
        });
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("Say.sproj"), testing::ContainsRegex(R"(>TWO;[A-Z;]*\$\(ORMIC_Define\)<)"));

    Run({"-NS", Path("Say.sproj")}, [&] {
        InOptions([] {
            Choose("Debug");
            EXPECT_THAT(Text(&Defines()), testing::MatchesRegex("TWO;.*ONE"));
            Screenshot("project-options");
        });
        ActivateForAll("Debug");
        // Debug prints 12 by its own TWO and the ONE of Base; Release has only the latter and
        // prints 1.
        EXPECT_EQ(CompileAndRun(), "12");
        ActivateForAll("Release");
        EXPECT_EQ(CompileAndRun(), "1");
        Menu("FileSaveAllItem");
    });
}

TEST_F(Configurations, ABuildObeysTheOptionSetOfItsConfiguration) {
    Run({"-NS", WriteReporter("Say.spr")}, [&] {
        InOptions([&] {
            Choose("Release");
            ExpectFileDialog({Path("Shared.optset")});
            Click("bSave");
            ExpectDialog("ApplyOptionSetDialog", [&](QWidget&) {
                Fill("hcbFilename", Path("Shared.optset"));
                Click("OKButton");
            });
            Click("bLoad");
        });
        ActivateForAll("Release");
        // Neither name is defined yet, so nothing is printed; the 2 printed later comes from the
        // define added to the option set.
        EXPECT_EQ(CompileAndRun(), "");

        ExpectFileDialog({Path("Shared.optset")});
        ExpectDialog("ProjectOptionsDialog", [](QWidget&) {
            AddDefine("TWO");
            Click("OKButton");
        });
        Get<TAction>("actnEditOptset").Execute();
        EXPECT_EQ(CompileAndRun(), "2");
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("Say.sproj"), HasSubstr(R"(Project="Shared.optset")"));
}

TEST_F(Configurations, TheManagerSwitchesAGroupWhichIsBuiltDependencyFirst) {
    const std::string library = WriteProgram("lib/Lib.spr", "");
    Run({"-NS", WriteProgram("app/App.spr", "")}, [&] {
        // Set before the library is opened, so that it joins the group beside the program and the
        // manager lists two rows.
        MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
        CallDefaultOpenProc(library, false);
        ActivateForAll("Release");

        auto& rows = Get<TVirtualTree>("VST");
        ASSERT_EQ(rows.RootNodeCount(), 2);
        rows.EditNode(rows.First(), 3);
        ExpectDialog("DependencyForm", [](QWidget&) {
            Get<TVirtualTree>("DependencyList").setFocus();
            Press("Space");
            Click("OKButton");
        });
        Get<QAction>("DependenciesButton").trigger();
        WaitForDialogs();
        Screenshot("configuration-manager");

        TStrings built;
        const auto events = Service<IBuilderEvents>();
        const auto id = events->EvProjectCompileStarted.Add([&](TProjectBuildInfo& info, const TBuildControl&) {
            built.push_back(ExtractFileStem(info.Project->GetFileName()) + " " + info.Configuration);
        });
        EXPECT_TRUE(Compile("ProjectBuildAllItem")) << BuildMessages();
        // The handler writes to the local `built`, so it is removed before that goes out of scope.
        events->EvProjectCompileStarted.Remove(id);
        EXPECT_THAT(built, ElementsAre("Lib Release", "App Release"));
        ExpectFileDialog({Path("All.groupproj")});
        Menu("FileSaveAllItem");
    });
}

}  // namespace
