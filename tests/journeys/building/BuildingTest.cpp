#include <sys/wait.h>

#include <csignal>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "controls/TabSet.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/events/BuildEventIntf.h"
#include "tavrin/build/groups/BuildGroups.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/search/FileFind.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/workbench/messages/MessageTree.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Gui.h"
#include "ui/Application.h"

namespace {

class Building : public PascalProjects {
protected:
    /// Project > Build with the compiler's progress shown, to the dialog's end, where its one button says OK.
    QWidget& BuiltBehindItsProgress() {
        Tolerate("ProgressForm");
        Menu("ProjectBuildItem");
        QWidget& progress = Get("ProgressForm");
        WaitFor([&] { return FindComponent<QPushButton>(&progress, "CancelButton")->text() == "OK"; });
        return progress;
    }
    static QString Label(QWidget& progress, const char* name) { return FindComponent<QLabel>(&progress, name)->text(); }
    void EditEvents(const std::function<void()>& edit) {
        ExpectDialog("SarvikProjectOptionsDialog", [=](QWidget& dialog) {
            dynamic_cast<TProjectOptionsDialog&>(dialog).SelectPage("Build Events");
            edit();
            Screenshot("build-events-page");
            Click("OKButton");
        });
        Menu("ProjectOptionsItem");
    }

    /// One that fpc takes seconds to compile, while Slow.inc holds anything.
    void WriteSlowProgram() const {
        std::string statements;
        for (int number = 0; number < 30'000; ++number)
            statements += Format("procedure P%d; begin WriteLn(%d); end;\n", number, number);
        Write("app/Slow.inc", statements);
        Write("app/App.spr", "program App;\n{$I Slow.inc}\nbegin\n  WriteLn('built');\nend.\n");
    }

    static bool HasChildProcess() {
        siginfo_t ended;
        return waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT) == 0;
    }

    /// Chooses the action as a click that comes before the loop's next turn: nothing that a worker has finished since
    /// the last step has been seen yet. Then takes `atOnce`, likewise.
    static void ChooseAtOnce(QAction* action, const std::function<void()>& atOnce = {}) {
        if (!action || !action->isVisible() || !action->isEnabled())
            throw Exception(Format("The action %s cannot be chosen", action ? ComponentName(action) : "that is missing"));
        action->trigger();
        if (atOnce)
            atOnce();
    }

    static TCustomEditControl& Editor() { return *FindComponent<TCustomEditControl>(&GetTopEditWindow(), "Editor"); }
    /// Ctrl and a click on a cell of a line, the pointer having come there with Ctrl held.
    static void CtrlClick(int line, int cell) {
        Editor().Navigation().GotoLine(line);
        const QPoint at{Editor().Geometry().XFromCol(cell) + 1, Editor().Geometry().LineRect(line).center().y()};
        QMouseEvent move(QEvent::MouseMove, at, Editor().viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::ControlModifier);
        QApplication::sendEvent(Editor().viewport(), &move);
        QTest::mouseClick(Editor().viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    }
};

TEST_F(Building, EventsAndToolsProduceTheirOutputs) {
    Write("my app/notes.txt", "abc");
    Run({"-NS", WriteProgram("my app/App.spr", "WriteLn('hi');")}, [&] {
        ExpectDialog("Build Tools", [](QWidget&) {
            Click("NewButton");
            Fill("leName", "Shout");
            SetText(&Get("mCommand"), "tr a-z A-Z < $(INPUTPATH) > $(OUTPUTPATH)");
            SetText(&Get("mOutputs"), "$(INPUTNAME).up");
            Screenshot("build-tools");
            Click("OKButton");
        });
        Menu("CustomToolsItem");
        Project().AddFiles({Path("my app/notes.txt")});
        Ref(Project().FindFileEntry(Path("my app/notes.txt")))->SetBuildToolName("Shout");

        EditEvents([&] {
            ExpectDialog("Post-Build event", [](QWidget&) {
                SetText(&Get("CommandsMemo"), "cp $(OUTPUTPATH) copy\necho $(Config) >> copies");
                SetText(&Get("ModeCombobox"), "Target is out-of-date");
                Screenshot("build-event-editor");
                Click("OKButton");
            });
            Click("bEditPostBuild");
        });
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_EQ(RunProcess({.Arguments = {Path("my app/copy")}}).Output, "hi\n");
        EXPECT_EQ(Read("my app/notes.up"), "ABC");
        ASSERT_TRUE(Compile());
        EXPECT_EQ(Read("my app/copies"), "Debug\n");

        EditEvents([] { SetText(&Get("mPreBuildCommands"), "ls no-such-file"); });
        Menu("FileSaveAllItem");
    });
    Run({"-NS", Path("my app/App.sproj")}, [&] {
        EXPECT_FALSE(Compile());
        EXPECT_THAT(BuildMessages(), HasSubstr("\"ls no-such-file\" exited with code"));
        Screenshot("failed-build-event");
    });
}

/// The error that the next build no longer finds is no longer marked, though its line was not touched: the user
/// declared what was missing in another unit.
TEST_F(Building, TheErrorLineGoesWithTheMessagesOfTheBuildBefore) {
    WriteUnit("app/Words.pas", "Greeting", "hello");
    const std::string program = WriteProgram("app/App.spr", "WriteLn(Farewell);", "Words");
    Run({"-NS", program}, [&] {
        EXPECT_FALSE(Compile());
        WaitFor([&] { return CurError.CurLine > 0; });
        const int line = CurError.CurLine;
        TEditBuffer& buffer = *FindEditBuffer(program);
        EXPECT_TRUE(buffer.GetEkView().Editor->LineFlags(line) & lfErrorLine);
        WriteUnit("app/Words.pas", "Farewell", "goodbye");
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_EQ(CurError.CurLine, 0);
        EXPECT_FALSE(buffer.GetEkView().Editor->LineFlags(line) & lfErrorLine) << "the line is still marked";
        EXPECT_EQ(Output(), "goodbye\n");
    });
}

/// A compile that has nothing to report shows its result in front of a search's results, the first time, when the
/// build's output gets a tab of its own, and the next; but not in a view that is not in sight.
TEST_F(Building, ACompileShowsItsResultOnTheBuildTabInFrontOfASearchsResults) {
    Run({"-NS", WriteProgram("app/App.spr", "WriteLn('hi');")}, [&] {
        TTabSet* tabs = nullptr;
        for (int compile = 0; compile < 2; ++compile) {
            ExpectDialog("SrchDialog", [&](QWidget&) {
                Fill("FileSearchText", "WriteLn");
                Click("SearchProject");
                Click("OKButton");
            });
            Press("Ctrl+Shift+F");
            WaitFor([] { return !SearchingInFiles(); });
            Settle();
            tabs = &Get<TTabSet>("MessageGroups");
            ASSERT_EQ(FromQt(tabs->tabText(tabs->TabIndex())), "Search for 'WriteLn'");
            ASSERT_TRUE(Compile()) << BuildMessages();
            EXPECT_EQ(tabs->TabIndex(), 0) << compile;
        }
        EXPECT_TRUE(Service<IOTAMessageServices>()->GetGroup("Output"));

        // A view that the user closed comes back as they left it.
        tabs->SetTabIndex(1);
        HideMsgViews();
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("ViewMessagesItem");
        EXPECT_EQ(tabs->TabIndex(), 1);
    });
}

/// A build in the background that shows its progress leaves the user on the search's results that they went back to
/// while it ran, as it leaves the caret where they type; one without the progress has nothing else to show its end
/// by, and brings its own tab to the front.
TEST_F(Building, ABackgroundBuildWithItsProgressLeavesTheTabThatTheUserChoseMeanwhile) {
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();
    for (const bool progress : {true, false}) {
        SetCompiling("Show Compiler Progress", progress);
        Run({"-NS", Path("app/App.spr")}, [&] {
            Tolerate("ProgressForm");
            ExpectDialog("SrchDialog", [&](QWidget&) {
                Fill("FileSearchText", "WriteLn");
                Click("SearchProject");
                Click("OKButton");
            });
            Press("Ctrl+Shift+F");
            WaitFor([] { return !SearchingInFiles(); });
            Settle();
            auto& tabs = Get<TTabSet>("MessageGroups");
            const int search = tabs.TabIndex();
            ASSERT_EQ(FromQt(tabs.tabText(search)), "Search for 'WriteLn'");
            Menu("ProjectBuildItem");
            WaitFor(HasChildProcess);
            ASSERT_TRUE(BuildInProgress());
            tabs.SetTabIndex(search);
            WaitFor([] { return !BuildInProgress(); });
            Settle();
            // The build's messages, joined whole and searched, are the test's check and not the user's.
            Aside([] { EXPECT_THAT(BuildMessages(), HasSubstr("Success")); });
            EXPECT_EQ(tabs.TabIndex(), progress ? search : 0) << progress;
        });
    }
}

/// The Messages window's trees go without scroll bars while a build compiles, and the tree in front has them again at
/// its end, also after a build whose compile a plug-in prevented.
TEST_F(Building, TheMessagesHaveTheirScrollBarsAgainAfterABuildThatWasPrevented) {
    Run({"-NS", WriteProgram("app/App.spr", "WriteLn('hi');")}, [&] {
        Menu("ViewMessagesItem");
        const auto& tree = Get<TMessageTree>("MessageTreeView0");
        auto& before = Service<ICompileEvents>()->EvBeforeCompile;
        std::optional<Qt::ScrollBarPolicy> during;
        TObject plugin;
        bool prevent = true;
        before.Add(&plugin, [&](const Ref<ICustomProject>&, TCompileType, bool& cancel) {
            // The Messages window hears of the compile after the plug-in that came later.
            QTimer::singleShot(0, [&] { during = during.value_or(tree.verticalScrollBarPolicy()); });
            cancel = cancel || prevent;
        });
        EXPECT_FALSE(Compile());
        EXPECT_EQ(tree.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(tree.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        prevent = false;
        during.reset();
        // Written anew behind the IDE's back, as another program would: the IDE asks about it once it looks.
        AnswerReload(WriteProgram("app/App.spr", "WriteLn('built');"));
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_EQ(during, Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(tree.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        before.Remove(&plugin);
    });
}

TEST_F(Building, TheUserTypesDuringABackgroundBuildAndCancelsIt) {
    SetCompiling("Show Compiler Progress", true);
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();

    Run({"-NS", Path("app/App.spr")}, [&] {
        Menu("ProjectViewSourceItem");
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        TypeBefore("built", "typed and ");
        EXPECT_TRUE(BuildInProgress());
        EXPECT_FALSE(FindItem("ProjectCompileItem")->isEnabled());

        ClickButton(Get("ProgressForm"), "CancelButton");
        WaitFor([] { return !BuildInProgress(); });
        EXPECT_FALSE(HasChildProcess());
        EXPECT_THAT(BuildMessages(), HasSubstr("Failed"));

        Write("app/Slow.inc", "");
        EXPECT_EQ(CompileAndRun(), "typed and built\n");
        EXPECT_EQ(Text(&Get<QLabel>("FileName")), "Done.");
        Menu("FileSaveAllItem");
    });
}

// A build that holds the window shows its progress above the main window, which the window manager keeps it over:
// else it could lie hidden under the window that no longer takes the user's keys.
TEST_F(Building, TheProgressOfABuildInTheForegroundBelongsToTheMainWindow) {
    SetCompiling("Show Compiler Progress", true);
    SetCompiling("BackgroundCompilation", false);
    WriteSlowProgram();

    Run({"-NS", Path("app/App.spr")}, [&] {
        Tolerate("ProgressForm");
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        QWidget& progress = Get("ProgressForm");
        EXPECT_TRUE(progress.isVisible());
        ASSERT_TRUE(progress.windowHandle());
        EXPECT_EQ(progress.windowHandle()->transientParent(), Application().MainForm()->windowHandle());
        ClickButton(progress, "CancelButton");
        WaitFor([] { return !BuildInProgress(); });
        EXPECT_THAT(BuildMessages(), HasSubstr("Failed"));
    });
}

/// fpc leaves a last line without a line end out of the lines it counts; the dialog's total still holds the line it
/// showed the compile reach.
TEST_F(Building, TheProgressCountsTheLastLineOfASourceWithoutALineEnd) {
    SetCompiling("Show Compiler Progress", true);
    Write("app/App.spr", "program App;\nbegin\n  WriteLn('built');\nend.");

    Run({"-NS", Path("app/App.spr")}, [&] {
        QWidget& progress = BuiltBehindItsProgress();
        const auto count = [&](const char* name) { return Label(progress, name); };
        Screenshot("progress-at-its-end");
        EXPECT_EQ(count("CurrLines"), "4");
        EXPECT_EQ(count("TotalLines"), "4");
        ClickButton(progress, "CancelButton");
    });
    EXPECT_EQ(RunProcess({.Arguments = {Path("app/Debug/Linux64/App")}}).Output, "built\n");
}

/// A form's resource is compiled with its unit: the units after it are still compiled, and the dialog says so, naming
/// each as it comes, until the program is linked.
TEST_F(Building, TheProgressNamesTheUnitsCompiledAfterAFormUnit) {
    SetCompiling("Show Compiler Progress", true);
    WriteFormUnit();
    // fpc hands its lines over a pipe a few at a time: while it compiles Slow, the dialog shows a unit before it.
    std::string uses = "  Greeting in 'Greeting.pas',\n";
    for (int number = 1; number <= 30; ++number) {
        Write(Format("app/Later%d.pas", number),
              Format("unit Later%d;\n\ninterface\n\nimplementation\n\nend.\n", number));
        uses += Format("  Later%d in 'Later%0:d.pas',\n", number);
    }
    std::string statements;
    for (int number = 0; number < 30'000; ++number)
        statements += Format("procedure P%d; begin WriteLn(%d); end;\n", number, number);
    Write("app/Slow.inc", statements);
    Write("app/Slow.pas", "unit Slow;\n\ninterface\n\nimplementation\n\n{$I Slow.inc}\n\nend.\n");
    Write("app/App.spr", Concat({"program App;\n\nuses\n", uses, "  Slow in 'Slow.pas';\n\nbegin\n  Greet;\nend.\n"}));

    Run({"-NS", Path("app/App.spr")}, [&] {
        Tolerate("ProgressForm");
        Menu("ProjectBuildItem");
        QWidget& progress = Get("ProgressForm");
        const auto text = [&](const char* name) { return Label(progress, name).toStdString(); };
        WaitFor([&] { return text("Action") != "Compiling:" || text("FileName").starts_with("Later"); });
        Screenshot("progress-after-a-form-unit");
        EXPECT_EQ(text("Action"), "Compiling:");
        EXPECT_THAT(text("FileName"), testing::StartsWith("Later"));
        ClickButton(progress, "CancelButton");
        WaitFor([] { return !BuildInProgress(); });
    });
}

/// A build whose program's folder cannot be made fails before it compiles, and says so at that stage: nothing was
/// linked.
TEST_F(Building, TheProgressOfABuildThatCannotMakeItsOutputFolderSaysWhereItStopped) {
    SetCompiling("Show Compiler Progress", true);
    Write("app/App.spr", "program App;\nbegin\n  WriteLn('built');\nend.\n");
    Write("app/App.sproj", R"xml(<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <PropertyGroup>
    <MainSource>App.spr</MainSource>
    <ProjectGuid>{2C9E4B71-0D3A-4E58-B6F2-81A7C5D9E340}</ProjectGuid>
    <ProjectVersion>12.3</ProjectVersion>
    <ORMIC_ExeOutput>out\bin</ORMIC_ExeOutput>
    <ORMIC_ScuOutput>units</ORMIC_ScuOutput>
  </PropertyGroup>
  <ItemGroup><SarvikCompile Include="$(MainSource)"><MainSource>MainSource</MainSource></SarvikCompile></ItemGroup>
  <Import Project="$(ORVO)\Bin\Mirtane.Sarvik.Targets"/>
  <ProjectExtensions>
    <Quorvel.Personality>Sarvik.Personality</Quorvel.Personality><ProjectFileVersion>12</ProjectFileVersion>
  </ProjectExtensions>
</Project>)xml");
    Write("app/out", "a file where the output folder would be");

    Run({"-NS", Path("app/App.sproj")}, [&] {
        QWidget& progress = BuiltBehindItsProgress();
        const auto text = [&](const char* name) { return Label(progress, name); };
        Screenshot("progress-without-its-output-folder");
        EXPECT_EQ(text("Action"), "Compiling:");
        EXPECT_EQ(text("FileName"), "There are errors.");
        EXPECT_EQ(text("ErrorCount"), "1");
        ClickButton(progress, "CancelButton");
        EXPECT_THAT(BuildMessages(), HasSubstr(Format("Cannot create directory \"%s\"", Path("app/out/bin"))));
    });
    EXPECT_FALSE(FileExists(Path("app/units/App.o"))) << "the program was compiled for nothing";
}

/// While fpc compiles a long unit and reports nothing new, the progress is not shown again and again: the window has
/// nothing to do, and its idle work does not run.
TEST_F(Building, TheWindowRestsWhileABuildReportsNothingNew) {
    SetCompiling("Show Compiler Progress", true);
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();
    // The long unit is the compiler's alone: the program that the editor shows, and the parser reads, only uses it.
    Write("app/Slow.pas", "unit Slow;\n\ninterface\n\nimplementation\n\n{$I Slow.inc}\n\nend.\n");
    Write("app/App.spr", "program App;\n\nuses\n  Slow in 'Slow.pas';\n\nbegin\n  WriteLn('built');\nend.\n");

    Run({"-NS", Path("app/App.spr")}, [&] {
        Tolerate("ProgressForm");
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        // What the progress dialog hears, counted on the way to it.
        int told = 0;
        const auto dialogs = std::make_shared<TProgressMonitor::TListener>();
        *dialogs = ProgressMonitor().SetOnUpdate([&told, dialogs] {
            ++told;
            return !*dialogs || (*dialogs)();
        });
        const auto began = std::chrono::steady_clock::now();
        WaitFor([] { return !BuildInProgress(); });
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        ProgressMonitor().SetOnUpdate(std::move(*dialogs));
        ASSERT_GT(took, std::chrono::seconds(1)) << "fpc was too quick to tell";
        // fpc's lines come a few at a time, and the end of the build has its own.
        EXPECT_LT(told, 10 + took.count() / 1000) << "progress told in " << took.count() << " ms";
        ClickButton(Get("ProgressForm"), "CancelButton");
    });
}

TEST_F(Building, CloseAllDuringABackgroundBuildStopsItAndClosesOnceItHasEnded) {
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();

    Run({"-NS", Path("app/App.spr")}, [&] {
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
        // Nothing has waited for the build's end: the window goes on, and a second Close All meanwhile asks nothing
        // and closes nothing twice.
        Menu("FileCloseAllItem", [&] {
            EXPECT_TRUE(CompileThreadActive());
            ASSERT_TRUE(FindDocModule(Path("app/App.sproj")));
            ChooseAtOnce(FindItem("FileCloseAllItem"));
        });
        WaitFor([&] { return !FindDocModule(Path("app/App.sproj")) && !FindTopEditView(); });
        EXPECT_FALSE(BuildInProgress());
        EXPECT_FALSE(HasChildProcess());
    });
}

TEST_F(Building, OpenProjectDuringABackgroundBuildStopsItAndOpensOnceItHasEnded) {
    Run({"-NS", WriteProgram("other/Other.spr", "WriteLn('other');")});
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();

    Run({"-NS", Path("app/App.spr")}, [&] {
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        ExpectFileDialog({Path("other/Other.sproj")});
        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
        ExpectFileDialog({Path("other/Other.sproj")});
        // The window goes on while the build stops; asked for again meanwhile, the project is not asked about twice
        // and opens once.
        Menu("FileOpenProjectItem", [&] {
            EXPECT_TRUE(CompileThreadActive());
            EXPECT_FALSE(FindDocModule(Path("other/Other.sproj")));
            ChooseAtOnce(FindItem("FileOpenProjectItem"));
        });
        WaitForDialogs();
        WaitFor([&] { return FindDocModule(Path("other/Other.sproj")) != nullptr; });
        EXPECT_FALSE(HasChildProcess());
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1);
        EXPECT_EQ(CompileAndRun(), "other\n");
    });
    // The same for a project of the Reopen menu.
    Run({"-NS", Path("app/App.sproj")}, [&] {
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
        Menu("File|Reopen|0 ", [&] {
            EXPECT_TRUE(CompileThreadActive());
            EXPECT_FALSE(FindDocModule(Path("other/Other.sproj")));
        });
        WaitFor([&] { return FindDocModule(Path("other/Other.sproj")) != nullptr; });
        EXPECT_FALSE(HasChildProcess());
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1);
    });
}

TEST_F(Building, ANewApplicationDuringABackgroundBuildStopsItAndIsMadeOnceItHasEnded) {
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();

    Run({"-NS", Path("app/App.spr")}, [&] {
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        ExpectDialog("Confirm", [](QWidget&) { Click("NoButton"); });
        Menu("File|New|Console Application");
        WaitForDialogs();
        EXPECT_TRUE(BuildInProgress());

        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
        Menu("File|New|Console Application", [] {
            EXPECT_TRUE(CompileThreadActive());
            ChooseAtOnce(FindItem("File|New|Console Application"));
        });
        WaitForDialogs();
        WaitFor([] { return !CompileThreadActive() && !Project().GetFileName().ends_with("App.sproj"); });
        Settle();
        EXPECT_FALSE(HasChildProcess());
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1);
        EXPECT_THAT(ExtractFileName(Project().GetFileName()), testing::StartsWith("Project1."));
        ExpectDialog("Confirm", [](QWidget&) { Click("NoButton"); });  // the new project is not kept
    });
}

TEST_F(Building, CommandsWithADialogDuringABackgroundBuildStopItAndShowTheDialogOnceItHasEnded) {
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();
    const auto menu = [](const char* item) { return [item] { return FindItem(item); }; };
    const struct {
        const char* Name;
        std::function<QAction*()> Find;
        const char* Dialog;
    } commands[] = {
        {"Load Process", menu("RunLoadProcessItem"), "Load Process"},
        {"Options", menu("ToolsOptionsItem"), "Options"},
        {"Install Component", menu("ComponentAddUnitToPackageItem"), "Install Component"},
        {"the Object Inspector's Properties", [] { return tavrin::PropertyInspector()->ShowPropertiesCmd; },
         "Object Inspector Properties"},
        {"the Tool Palette's Properties", [] { return tavrin::ToolForm()->findChild<QAction*>("actnOptions"); },
         "Options"},
    };

    Run({"-NS", Path("app/App.spr")}, [&] {
        Menu("ViewToolPaletteItem");
        WaitFor([] { return tavrin::ToolForm() && tavrin::PropertyInspector(); });
        for (const auto& [name, find, dialog] : commands) {
            Menu("ProjectBuildItem");
            WaitFor(HasChildProcess);
            ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
            bool shownAfterTheBuild = false;
            ExpectDialog(dialog, [&](QWidget& shown) {
                shownAfterTheBuild = !CompileThreadActive() && !HasChildProcess();
                shown.close();
            });
            ChooseAtOnce(find(), [&] {
                EXPECT_TRUE(CompileThreadActive()) << name;
                ChooseAtOnce(find());  // waits with the first: asks nothing and opens one dialog
            });
            WaitForDialogs();
            EXPECT_TRUE(shownAfterTheBuild) << name;
            Settle();
        }
    });
}

TEST_F(Building, SaveAsAndOpeningAProjectByNameDuringABackgroundBuildStopItAndGoOnOnceItHasEnded) {
    Run({"-NS", WriteProgram("other/Other.spr", "WriteLn('other');")});
    Run({"-NS", WriteProgram("third/Third.spr", "WriteLn('third');")});
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();
    const std::string tools = Write("app/Tools.pas", "unit Tools;\n\ninterface\n\nimplementation\n\nend.\n");

    Run({"-NS", Path("app/App.spr")}, [&] {
        Call("QuorvelIDE.OpenFile", [&] { QuorvelIDE->OpenFile(tools); });
        WaitFor([] { return Page().GetFileName().ends_with("Tools.pas"); });
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
        // The name is asked for once the compile thread has ended; the window went on meanwhile.
        bool askedAfterTheBuild = false;
        ExpectFileDialog({Path("app/Renamed.pas")},
                         [&] { askedAfterTheBuild = !CompileThreadActive() && !HasChildProcess(); });
        Menu("FileSaveAsItem", [] { EXPECT_TRUE(CompileThreadActive()); });
        WaitForDialogs();
        EXPECT_TRUE(askedAfterTheBuild);
        WaitFor([&] { return FileExists(Path("app/Renamed.pas")); });

        // A project opened by name, as IDE Insight's file items and plug-ins open one, after one chosen with Open
        // Project: each opens in a group of its own once the build has ended, as they would one after the other
        // without a build, and the one opened last stays.
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        ExpectFileDialog({Path("third/Third.sproj")});
        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
        Menu("FileOpenProjectItem", [&] {
            // The first Yes has only just stopped the build: it runs still.
            EXPECT_TRUE(CompileThreadActive());
            QuorvelIDE->OpenFile(Path("other/Other.sproj"));
            // The stopped build may end while the user answers the second question: the project then opens at once,
            // and otherwise once the build has ended.
            EXPECT_EQ(FindDocModule(Path("other/Other.sproj")) != nullptr, !CompileThreadActive());
        });
        WaitForDialogs();
        WaitFor([&] { return FindDocModule(Path("other/Other.sproj")) != nullptr; });
        EXPECT_FALSE(HasChildProcess());
        EXPECT_FALSE(FindDocModule(Path("third/Third.sproj")));
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1);
        EXPECT_EQ(Project().GetFileName(), Path("other/Other.sproj"));
    });
}

// File > Close of a new unit, or closing its page, during a build in the background asks about saving at once. Yes
// stops the build, once the user agrees, and asks for the name once its thread has ended; No closes it at once; Cancel
// keeps it open. None of them holds the window meanwhile.
TEST_F(Building, ClosingANewUnitDuringABackgroundBuildAsksItsNameOnceTheBuildHasEnded) {
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();
    const auto newUnit = [] {
        Menu("File|New|Unit");
        WaitFor([] { return FindDocModule(Page().GetFileName()) && FindDocModule(Page().GetFileName())->IsUnnamed; });
        TypeBefore("implementation", "const Typed = 1;\n");
        return Page().GetFileName();
    };
    const auto build = [] {
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
    };

    Run({"-NS", Path("app/App.spr")}, [&] {
        const std::string kept = newUnit();
        build();
        ExpectMessage(Format("Save changes to %s?", ExtractFileName(kept)), "CancelButton");
        Menu("FileCloseItem");
        WaitForDialogs();
        EXPECT_TRUE(CompileThreadActive());
        ASSERT_TRUE(FindDocModule(kept));
        EXPECT_FALSE(FindDocModule(kept)->IsClosed);

        ExpectMessage(Format("Save changes to %s?", ExtractFileName(kept)), "YesButton");
        ExpectDialog("Confirm", [](QWidget&) { Click("YesButton"); });
        bool askedAfterTheBuild = false;
        ExpectFileDialog({Path("app/Named.pas")}, [&] { askedAfterTheBuild = !CompileThreadActive(); });
        // No file dialog while the build stops: the window went on.
        Menu("FileCloseItem", [] { EXPECT_TRUE(CompileThreadActive()); });
        WaitForDialogs();
        EXPECT_TRUE(askedAfterTheBuild);
        WaitFor([&] { return !FindDocModule(kept) && !FindDocModule(Path("app/Named.pas")); });
        EXPECT_THAT(Read("app/Named.pas"), HasSubstr("const Typed = 1;"));
        EXPECT_FALSE(HasChildProcess());

        const std::string dropped = newUnit();
        build();
        // Closing its page in the editor asks the same.
        ExpectMessage(Format("Save changes to %s?", ExtractFileName(dropped)), "NoButton");
        GetTopEditWindow().findChild<QAction*>("ecClosePageAction")->trigger();
        WaitForDialogs();
        EXPECT_TRUE(CompileThreadActive());
        EXPECT_FALSE(FindDocModule(dropped) && !FindDocModule(dropped)->IsClosed);
        EXPECT_FALSE(FileExists(dropped));
        WaitFor([] { return !CompileThreadActive(); });
        Menu("FileSaveAllItem");
    });
}

TEST_F(Building, TheSessionsEndDuringABuildStopsItAndTheIDEClosesOnceItHasEnded) {
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();

    Run({"-NS", Path("app/App.spr")}, [&] {
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        kill(getpid(), SIGTERM);
        WaitFor([] { return !MainWindow().isVisible(); });
        EXPECT_FALSE(CompileThreadActive());
        EXPECT_FALSE(FindDocModule(Path("app/App.sproj")));
    });
}

TEST_F(Building, CtrlClickDuringABuildStopsItAndGoesToTheDeclaration) {
    SetCompiling("BackgroundCompilation", true);
    WriteSlowProgram();
    const std::string tools = Write("app/Tools.pas", R"(unit Tools;

interface

procedure Greet;
procedure Twice;

implementation

procedure Greet;
begin
end;

procedure Twice;
begin
  Greet;
  Greet;
end;

end.
)");

    Run({"-NS", Path("app/App.spr")}, [&] {
        Menu("ProjectBuildItem");
        WaitFor(HasChildProcess);
        Call("QuorvelIDE.OpenFile", [&] { QuorvelIDE->OpenFile(tools); });
        WaitFor([] { return Page().GetFileName().ends_with("Tools.pas"); });
        CtrlClick(16, 4);
        // The click waited for nothing: the build stops, and the editor goes to the body of Greet once the compile
        // thread has ended.
        EXPECT_TRUE(CompileThreadActive());
        WaitFor([] { return Editor().PageState().CaretY() == 10; });
        EXPECT_FALSE(BuildInProgress());
        EXPECT_THAT(BuildMessages(), HasSubstr("Failed"));
        Write("app/Slow.inc", "");
        EXPECT_EQ(CompileAndRun(), "built\n");
    });
}

TEST_F(Building, AForegroundBuildWithoutItsDialogStaysAliveAndTheKeyboardCancelsIt) {
    SetCompiling("BackgroundCompilation", false);
    WriteSlowProgram();

    Run({"-NS", Path("app/App.spr")}, [&] {
        Menu("ProjectViewSourceItem");
        const auto statusText = [] { return GetTopEditWindow().StatusBar().SimpleText(); };
        for (const char* keys : {"Escape", "Ctrl+Pause"}) {
            // The build holds the main thread; what the window does meanwhile, it does from its event loop.
            std::string shownWhileBuilding;
            bool compilerRan = false, pressed = false;
            QTimer watch;
            watch.callOnTimeout([&] {
                if (!pressed && HasChildProcess()) {
                    compilerRan = true;
                    shownWhileBuilding = statusText();
                    pressed = true;
                    Press(keys);
                }
            });
            watch.start(0);
            EXPECT_FALSE(Compile("ProjectBuildItem")) << keys;
            watch.stop();
            EXPECT_TRUE(compilerRan) << keys;
            EXPECT_THAT(shownWhileBuilding, HasSubstr("Compiling")) << keys;
            EXPECT_FALSE(HasChildProcess()) << keys;
            EXPECT_THAT(BuildMessages(), HasSubstr("Failed")) << keys;
            EXPECT_EQ(statusText(), "") << keys;
        }
        // The key went to the build, not to the editor.
        EXPECT_THAT(MainSource(), HasSubstr("program App;"));

        Write("app/Slow.inc", "");
        EXPECT_EQ(CompileAndRun(), "built\n");
    });
}

TEST_F(Building, AHandWrittenTargetSurvivesSavingAndRuns) {
    Run({"-NS", WriteProgram("app/App.spr", "")});
    Write("app/Own.props", "<Project><PropertyGroup><Imported>yes</Imported></PropertyGroup></Project>");
    Write("app/App.sproj", ReplaceStr(Read("app/App.sproj"), "</Project>", R"xml(
        <PropertyGroup Condition="'$(Platform)'!='None'"><Word>mine</Word></PropertyGroup>
        <Import Project="Own.props"/>
        <Target Name="Own" AfterTargets="Make"><Exec Command="echo $(Word) $(Imported) $(OUTPUTNAME) > own"/></Target>
        </Project>)xml"));

    Run({"-NS", Path("app/App.sproj")}, [] { EXPECT_TRUE(Project().Save(false, true)); });
    Run({"-NS", Path("app/App.sproj")}, [] { EXPECT_TRUE(Compile()) << BuildMessages(); });
    EXPECT_EQ(Read("app/own"), "mine yes App\n");
}

TEST_F(Building, ABuildGroupFollowsItsProjectsConfigurations) {
    Run({"-NS", WriteProgram("app/App.spr", "")}, [&] {
        auto configurations = ConfigurationsOf(Project().GetProjectIntf());
        TBuildGroupItem& item = MainBuildGroups()->GetGroup("All")->GetItem(Project().GetProjectGUID());
        item.SetConfigurations("Debug;Nonexistent;Release");
        item.SetPlatforms("Linux64;Nowhere");
        item.SetEnabled(true);
        configurations->GetConfiguration("Debug")->SetName("Dbg");
        configurations->Remove(configurations->GetConfiguration("Release"), false);
        EXPECT_EQ(item.GetConfigurations() + " " + item.GetPlatforms(), "Dbg Linux64");

        EXPECT_EQ(WaitForBuild([] { return CompileBuildGroup("All", {}); }), TCompileResult::Succeeded);
        EXPECT_THAT(BuildMessages(), HasSubstr("Compiling App.sproj (Dbg, Linux64)"));
        MainProjectGroup().CloseProjectGroup();
    });
}

}  // namespace
