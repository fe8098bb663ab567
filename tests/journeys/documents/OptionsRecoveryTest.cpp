#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>

#include <unistd.h>
#include <algorithm>
#include <csignal>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "base/WritesAside.h"
#include "controls/InspListBox.h"
#include "host/SessionEnd.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/Recovery.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/services/resources/VerInf.h"
#include "tests/journeys/LiveRecovery.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Undo.h"
#include "ui/QtText.h"

namespace {

using namespace std::string_literals;
using testing::AllOf;
using testing::EndsWith;
using testing::Not;

/// A user whose project's options are changed outside its file's compiler settings, and whose IDE is then killed.
class OptionsRecovery : public PascalProjects {
protected:
    /// What the editor holds of the file whose name ends so.
    static std::string TextEndingIn(std::string_view name) {
        for (TEditBuffer* buffer : EditBufferList())
            if (buffer->FileName().ends_with(name))
                return buffer->GetText();
        return {};
    }

    /// Starts the IDE with these arguments, takes the steps and kills it, as a crash or a power cut would end it.
    void RunUntilKilled(const TStrings& arguments, const std::function<void()>& steps) {
        RunUntilEnded(
            arguments,
            [&] {
                steps();
                kill(getpid(), SIGKILL);
            },
            SIGKILL);
    }

    /// File > New > Application, and "{ typed }" typed into its unit before its implementation.
    void TypeIntoANewApplication() {
        Menu("File|New|Application");
        WaitFor([] { return ActiveDesigner() != nullptr; });
        Press("F12");
        TypeBefore("implementation", "{ typed }\n");
    }

    /// Run > Parameters: the program's parameters become these.
    void SetRunParameters(std::string_view parameters) {
        ExpectDialog("SarvikProjectOptionsDialog", [=](QWidget&) {
            Fill("ParamInput", parameters);
            Click("OKButton");
        });
        Menu("RunParametersItem");
        WaitForDialogs();
    }

    /// What Run > Parameters shows; the dialog is left with Cancel.
    std::string RunParameters() {
        std::string shown;
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget&) {
            shown = Text(&Get("ParamInput"));
            Click("CancelButton");
        });
        Menu("RunParametersItem");
        WaitForDialogs();
        return shown;
    }

    /// The line of App/App.spr's second statement, where its breakpoint stands.
    static constexpr int SecondStatement = 5;

    /// App/App.spr with two statements and a breakpoint on the second; a line typed before its begin moves the
    /// breakpoint down by one, and the IDE is killed once the live copies hold both. Returns the program's file.
    std::string KillOnceTypingMovedABreakpoint() {
        const std::string program = WriteProgram("App/App.spr", "WriteLn('one');\n  WriteLn('two');");
        Run({"-NS", program}, [&] { DebugMgr->Breakpoints.Add(program, SecondStatement); });
        RunUntilKilled({"-NS", Path("App/App.sproj")}, [&] {
            ShowEditor(*FindEditBuffer(program), true);
            TypeBefore("begin", "{ before the kill }\n");
            const auto& breakpoints = DebugMgr->Breakpoints.Items();
            ASSERT_EQ(breakpoints.size(), 1u);
            ASSERT_EQ(breakpoints.front()->GetLineNumber(), SecondStatement + 1);
            WaitFor([&] {
                return ContainsStr(LiveCopy(TRecoveryKind::Debug), Format("',%d,", SecondStatement + 1)) &&
                       ContainsStr(LiveCopy(TRecoveryKind::Text), "before the kill");
            });
        });
        return program;
    }
};

TEST_F(OptionsRecovery, RunParametersOfANewApplicationComeBackAfterSigkill) {
    RunUntilKilled({"-NS"}, [&] {
        TypeIntoANewApplication();
        // The set that holds the typing is written before the parameters change, which comes on its own.
        WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "{ typed }"); });
        SetRunParameters("alpha beta");
        WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Options), "alpha beta"); });
    });

    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_EQ(RunParameters(), "alpha beta");
        EXPECT_THAT(TextEndingIn("Unit1.pas"), HasSubstr("{ typed }"));
        Menu("FileSaveAllItem");
    });
}

TEST_F(OptionsRecovery, ASavedProjectWhoseRunParametersAloneChangedIsOfferedAndAsksToBeSaved) {
    const struct {
        const char* how;
        std::function<void()> change;
    } cases[] = {
        {"Run > Parameters", [this] { SetRunParameters("alpha beta"); }},
        {"a plug-in",
         [] {
             const auto platforms = Supports<IDebugParamOptionsPlatforms>(Project().GetOptions());
             platforms->GetOptionsForPlatform({})->SetRunParams("alpha beta");
         }},
    };
    for (const auto& [how, change] : cases) {
        SCOPED_TRACE(how);
        Run({"-NS", WriteProgram("App/App.spr", "WriteLn('x');")});
        const std::string saved = Read("App/App.sproj");
        Write("notes.txt", "notes\n");
        RunUntilKilled({"-NS", Path("App/App.sproj"), Path("notes.txt")}, [&] {
            // Once what the opening did is copied, the set changes only if the parameters' change reaches it.
            As<IModule>(FindDocModule(Path("notes.txt")))->GetSource()->GetUndoableWriter()->Insert("typed ");
            WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "typed notes"); });
            change();
            WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Options), "alpha beta"); });
        });
        EXPECT_EQ(Read("App/App.sproj"), saved);

        ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
        Run({"-NS"}, [&] {
            Click("RecoveryShowButton");
            EXPECT_EQ(RunParameters(), "alpha beta");
            ExpectMessage("Save changes to project App?", "YesButton");
            ExpectMessage("Save changes to notes.txt?", "NoButton");
        });
        EXPECT_THAT(Read("App/App.sproj"), HasSubstr("alpha beta"));
        DeleteFile(Path("App/App.sproj"));
    }
}

/// A project whose program alone was typed in is modified, but its file would be written as it stands: the next start
/// offers the program, and no project options, which did not change.
TEST_F(OptionsRecovery, AProjectWhoseProgramAloneWasTypedInOffersNoProjectOptions) {
    Run({"-NS", WriteProgram("App/App.spr", "WriteLn('x');")});
    RunUntilKilled({"-NS", Path("App/App.sproj")}, [&] {
        As<IModule>(FindDocModule(Path("App/App.spr")))->GetSource()->GetUndoableWriter()->Insert("{ typed }");
        ASSERT_TRUE(ActiveProjectModule() && ActiveProjectModule()->GetModified());
        WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "{ typed }"); });
    });
    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        auto& list = Get<QListWidget>("RecoveryList");
        EXPECT_EQ(list.findItems("App.spr", Qt::MatchContains).size(), 1);
        EXPECT_TRUE(list.findItems("project options", Qt::MatchContains).empty());
        Click("OpenButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_THAT(TextEndingIn("App.spr"), HasSubstr("{ typed }"));
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

/// The pages of Project Options, changed in a saved project that the IDE then loses to a kill: the recovered
/// project, saved, has each change in its files.
TEST_F(OptionsRecovery, EachProjectOptionsPageOfASavedProjectComesBackAfterSigkill) {
    using TDialog = TProjectOptionsDialog;
    const auto open = [](TDialog& dialog, std::string_view page) {
        dialog.SetCurrentArea(page);
        Settle();
        if (!dialog.Pages().ActivePage() || dialog.Pages().ActivePage()->Path() != page)
            throw Exception(Format("There is no page %s", page));
    };
    // An icon file with one image, of twelve bytes, that says it is a PNG picture.
    const std::string icon =
        Write("mine.ico", "\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x0C\0\0\0\x16\0\0\0\x89PNG\r\n\x1A\nmine"s);
    const struct {
        const char* page;
        std::function<void()> change;
        /// Where the change shows once the project is saved, and how.
        const char *file, *text;
    } cases[] = {
        {"Sarvik Compiler",
         [] {
             auto* list = FindComponent<TInspListBox>(&FrontWindow(), "PropList");
             if (!list || !list->SetSelectedPropertyPath("Conditional defines"))
                 throw Exception("There is no row Conditional defines");
             list->CurItem()->SetValue("MINE");
             list->GetPropValue();
         },
         ".sproj", "<ORMIC_Define>MINE;"},
        {"Application",
         [&] {
             Fill("AppTitle", "My title");
             ExpectFileDialog({icon});
             Click("LoadIconBtn");
         },
         ".spr", "Application.Title := 'My title'"},
        {"Version Info", [] { Get<QSpinBox>("MVN4").setValue(65535); }, ".sproj", "<VersionInfo Name=\"Build\">65535<"},
        {"Packages",
         [] {
             Click("RuntimePackages");
             Fill("EditPackages", "rtl; extra");
         },
         ".sproj", "<ORMIC_UsePackage>rtl;extra"},
        {"Build Events", [] { SetText(&Get("mPreBuildCommands"), "echo before"); }, ".sproj", "echo before"},
        {"Debugger", [] { Fill("ParamInput", "alpha beta"); }, ".sproj", "alpha beta"},
        {"Debugger.Environment Block",
         [this] {
             ExpectDialog("New User Variable", [](QWidget&) {
                 Fill("VarName", "MixedCase");
                 Fill("VarValue", "kept");
                 Click("OKButton");
             });
             Click("bNew");
         },
         ".sproj", "MixedCase"},
        {"Debugger.Symbol Tables", [] { Click("cbLoadAllSymbols"); }, ".sproj", "\"LoadAllSymbols\">0<"},
    };
    Write("App/App.spr", "program App;\n\nuses\n  Forms;\n\n{$R *.res}\n\nbegin\n  Application.Run;\nend.\n");
    // The resource file holds the version information that the program was last built with.
    TResFile built;
    TVersionInfo version;
    version.SetBuild(7);
    version.WriteVerInfo(&built);
    built.SaveToFile(Write("App/App.res", ""));
    Run({"-NS", Path("App/App.spr")});
    Write("notes.txt", "notes\n");
    RunUntilKilled({"-NS", Path("App/App.sproj"), Path("notes.txt")}, [&] {
        // As above: the set holds what the opening did before the options change.
        As<IModule>(FindDocModule(Path("notes.txt")))->GetSource()->GetUndoableWriter()->Insert("typed ");
        WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "typed notes"); });
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& window) {
            for (const auto& row : cases) {
                SCOPED_TRACE(row.page);
                open(dynamic_cast<TDialog&>(window), row.page);
                row.change();
            }
            Click("OKButton");
        });
        Menu("ProjectOptionsItem");
        WaitForDialogs();
        WaitFor([&] {
            const std::string copied = LiveCopy(TRecoveryKind::Options) + LiveCopy(TRecoveryKind::Text);
            return std::ranges::all_of(cases, [&](const auto& row) { return ContainsStr(copied, row.text); });
        });
    });

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        // The resource file compares as the list of its resources.
        auto& list = Get<QListWidget>("RecoveryList");
        const auto rows = list.findItems("project resources", Qt::MatchContains);
        ASSERT_EQ(rows.size(), 1);
        list.setCurrentItem(rows.front());
        ExpectDialog("CompareDialog", [&](QWidget&) {
            WaitFor([&] { return !Get("ComparingLabel").isVisible(); });
            EXPECT_THAT(Text(&Get("DifferencesMemo")), HasSubstr("+type 14, name MAINICON: "));
            Click("CloseButton");
        });
        Click("CompareButton");
        Click("OpenButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        Menu("FileSaveAllItem");
    });
    for (const auto& [page, change, file, text] : cases)
        EXPECT_THAT(Read(Concat({"App/App", file})), HasSubstr(text)) << page;
    TResFile resources;
    resources.LoadFromFile(Path("App/App.res"));
    version.ReadVerInfo(&resources);
    EXPECT_EQ(version.VersionText(), "1.0.0.65535") << "the program is built with the recovered version";
    EXPECT_THAT(resources.GetIco(TResId("MAINICON")), EndsWith("\x89PNG\r\n\x1A\nmine")) << "and the recovered icon";
}

/// Version information that the user unticks in a saved project that has it comes back unticked, and is not built,
/// also when the same change reaches the main source, which has the resource file read again on recovery.
TEST_F(OptionsRecovery, VersionInformationUntickedComesBackUntickedAfterSigkill) {
    const auto include = [this](std::optional<bool> tick, const std::function<void()>& also = {}) {
        bool shown = false;
        ExpectDialog("SarvikProjectOptionsDialog", [&](QWidget& window) {
            auto& dialog = dynamic_cast<TProjectOptionsDialog&>(window);
            dialog.SetCurrentArea("Version Info");
            Settle();
            auto& box = Get<QCheckBox>("cbIncludeVerInfo");
            shown = box.isChecked();
            if (tick)
                box.setChecked(*tick);
            if (also) {
                dialog.SetCurrentArea("Application");
                Settle();
                also();
            }
            Click(tick ? "OKButton" : "CancelButton");
        });
        Menu("ProjectOptionsItem");
        WaitForDialogs();
        return shown;
    };
    const struct {
        const char* folder;
        std::function<void()> also;
    } cases[] = {
        {"alone", {}},
        {"titled", [] { Fill("AppTitle", "My title"); }},
    };
    for (const auto& [folder, also] : cases) {
        SCOPED_TRACE(folder);
        const std::string project = Concat({folder, "/App"});
        Write(project + ".spr", "program App;\n\nuses\n  Forms;\n\n{$R *.res}\n\nbegin\n  Application.Run;\nend.\n");
        TResFile().SaveToFile(Write(project + ".res", ""));
        Run({"-NS", Path(project + ".spr")}, [&] {
            include(true);
            Menu("FileSaveAllItem");
        });
        Write("notes.txt", "notes\n");
        RunUntilKilled({"-NS", Path(project + ".sproj"), Path("notes.txt")}, [&] {
            As<IModule>(FindDocModule(Path("notes.txt")))->GetSource()->GetUndoableWriter()->Insert("typed ");
            WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "typed notes"); });
            include(false, also);
            WaitFor([] {
                const std::string copy = LiveCopy(TRecoveryKind::Resources);
                if (copy.empty())
                    return false;
                TResFile resources;
                TMemoryStream bytes{std::string(copy)};
                resources.LoadFromStream(bytes);
                return !TVersionInfo::ResHasVerInfo(&resources);
            });
            if (also)
                WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "My title"); });
        });

        ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
        Run({"-NS"}, [&] {
            Click("RecoveryShowButton");
            EXPECT_FALSE(include(std::nullopt)) << "the box is as the user left it";
            Menu("FileSaveAllItem");
        });
        TResFile resources;
        resources.LoadFromFile(Path(project + ".res"));
        EXPECT_FALSE(TVersionInfo::ResHasVerInfo(&resources)) << "and the program is built without it";
    }
}

/// Projects added to a group and taken out of it, in a group that was never saved and in one that was: after a kill the
/// group comes back with them, offered and compared as the other documents are, and asks to be saved.
TEST_F(OptionsRecovery, AProjectGroupsProjectsComeBackAfterSigkill) {
    for (const char* name : {"app/App.spr", "tool/Tool.spr", "extra/Extra.spr"})
        Run({"-NS", WriteProgram(name, "WriteLn('x');")});
    const auto add = [this](std::string_view project) {
        ExpectFileDialog({Path(project)});
        Menu("ProjectAddExistingProjectItem");
    };
    const auto order = [] {
        TStrings names;
        for (TBaseProject* project : MainProjectGroup().GetItems())
            names.push_back(project->GetModuleName());
        return names;
    };
    const struct {
        const char* how;
        TStrings opened;
        std::function<void()> change;
        std::string group;
        TStrings expected;
    } cases[] = {
        {"never saved",
         {"-NS", Path("app/App.sproj")},
         [&] { add("tool/Tool.sproj"); },
         "app/ProjectGroup1.groupproj",
         {"App", "Tool"}},
        {"saved before",
         {"-NS", Path("All.groupproj")},
         [&] {
             TProjectGroup* group = MainProjectGroup().GetProjectGroup();
             group->RemoveTarget(*group->GetItems().back());
             add("extra/Extra.sproj");
         },
         "All.groupproj",
         {"App", "Extra"}},
    };
    Run({"-NS", Path("app/App.sproj")}, [&] {
        add("tool/Tool.sproj");
        ExpectFileDialog({Path("All.groupproj")});
        Menu("FileSaveAllItem");
    });
    const std::string saved = Read("All.groupproj");
    for (const auto& [how, opened, change, group, expected] : cases) {
        SCOPED_TRACE(how);
        RunUntilKilled(opened, [&] {
            change();
            WaitFor([&] { return ContainsStr(LiveCopy(TRecoveryKind::Group), expected.back() + ".sproj"); });
        });
        if (FileExists(Path(group)))
            EXPECT_EQ(Read(group), saved);

        ExpectDialog("RecoveryDialog", [&](QWidget&) {
            auto& list = Get<QListWidget>("RecoveryList");
            const auto rows = list.findItems("project group", Qt::MatchContains);
            ASSERT_EQ(rows.size(), 1);
            list.setCurrentItem(rows.front());
            ExpectDialog("CompareDialog", [&](QWidget&) {
                WaitFor([&] { return !Get("ComparingLabel").isVisible(); });
                EXPECT_THAT(Text(&Get("DifferencesMemo")), HasSubstr(expected.back() + ".sproj"));
                Click("CloseButton");
            });
            Click("CompareButton");
            Click("OpenButton");
        });
        Run({"-NS"}, [&] {
            Click("RecoveryShowButton");
            EXPECT_THAT(order(), testing::ElementsAreArray(expected));
            ExpectMessage(Format("Save changes to project group %s?", ExtractFileStem(group)), "YesButton");
        });
        for (const std::string& project : expected)
            EXPECT_THAT(Read(group), HasSubstr(project + ".sproj"));
        EXPECT_THAT(Read(group), Not(HasSubstr(how == cases[0].how ? "Extra.sproj" : "Tool.sproj")));
    }
}

/// Breakpoints and watches live in the project's desktop file, which only a close writes: those set since then come
/// back after a kill, offered with the rest, and the next close keeps them.
TEST_F(OptionsRecovery, BreakpointsAndWatchesSetSinceTheDesktopWasWrittenComeBackAfterSigkill) {
    const std::string program = WriteProgram("App/App.spr", "WriteLn('one');\n  WriteLn('two');");
    const int one = 4, two = 5;
    // The debugger's manager lives while the IDE runs.
    const auto breakpoints = []() -> TBreakpointManager& { return DebugMgr->Breakpoints; };
    const auto lines = [&] {
        std::vector<int> set;
        for (const auto& breakpoint : breakpoints().Items())
            set.push_back(breakpoint->GetLineNumber());
        return set;
    };
    Run({"-NS", program}, [&] { breakpoints().Add(program, one); });
    ASSERT_THAT(Read("App/App.dsk"), HasSubstr("Breakpoint0"));
    const std::string saved = Read("App/App.dsk");
    // Taken away and set again, they are as the desktop keeps them: only the typing is offered.
    Write("notes.txt", "notes\n");
    RunUntilKilled({"-NS", Path("App/App.sproj"), Path("notes.txt")}, [&] {
        breakpoints().Toggle(program, one);
        breakpoints().Toggle(program, one);
        As<IModule>(FindDocModule(Path("notes.txt")))->GetSource()->GetUndoableWriter()->Insert("typed ");
        WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "typed notes"); });
    });
    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        EXPECT_EQ(Get<QListWidget>("RecoveryList").count(), 1);
        Click("DiscardButton");
    });
    Run({"-NS"}, [] { Click("RecoveryShowButton"); });

    RunUntilKilled({"-NS", Path("App/App.sproj")}, [&] {
        ASSERT_THAT(lines(), testing::ElementsAre(one)) << "the desktop holds the first";
        breakpoints().Toggle(program, one);
        breakpoints().Add(program, two);
        DebugMgr->AddWatchExpression.Send("Total");
        WaitFor([] { return ContainsStr(LiveCopy(TRecoveryKind::Debug), "Total"); });
    });
    EXPECT_EQ(Read("App/App.dsk"), saved);

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        auto& list = Get<QListWidget>("RecoveryList");
        const auto rows = list.findItems("breakpoints and watches", Qt::MatchContains);
        ASSERT_EQ(rows.size(), 1);
        list.setCurrentItem(rows.front());
        ExpectDialog("CompareDialog", [&](QWidget&) {
            WaitFor([&] { return !Get("ComparingLabel").isVisible(); });
            const std::string differences = Text(&Get("DifferencesMemo"));
            EXPECT_THAT(differences, HasSubstr("+Watch0="));
            // Only what the copy stands for is compared, not the windows that the desktop file also keeps.
            EXPECT_THAT(differences, Not(HasSubstr("-[Main Window]")));
            Click("CloseButton");
        });
        Click("CompareButton");
        Click("OpenButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        EXPECT_THAT(lines(), testing::ElementsAre(two));
        ASSERT_EQ(WatchGroups().WatchCount(), 1);
        EXPECT_EQ(WatchGroups()[0].Watches.front()->Expr, "Total");
    });
    EXPECT_THAT(Read("App/App.dsk"), AllOf(HasSubstr("Total"), HasSubstr(Format("',%d,", two))));
}

/// A project's close writes its desktop file aside: until the file is on the disk, the breakpoints set since it was
/// read stay copied for recovery, and a kill meanwhile loses none of them.
TEST_F(OptionsRecovery, BreakpointsOfAProjectClosedWhileItsDesktopIsOnItsWayComeBackAfterSigkill) {
    const std::string program = WriteProgram("App/App.spr", "WriteLn('one');\n  WriteLn('two');");
    const int one = 4, two = 5;
    const auto lines = [] {
        std::vector<int> set;
        for (const auto& breakpoint : DebugMgr->Breakpoints.Items())
            set.push_back(breakpoint->GetLineNumber());
        std::ranges::sort(set);
        return set;
    };
    Run({"-NS", program}, [&] { DebugMgr->Breakpoints.Add(program, one); });
    ASSERT_THAT(Read("App/App.dsk"), HasSubstr("Breakpoint0"));
    RunUntilKilled({"-NS", Path("App/App.sproj")}, [&] {
        EnvironmentOptions().AutoSaveDesktop.Set(true);
        DebugMgr->Breakpoints.Add(program, two);
        WaitFor([&] { return ContainsStr(LiveCopy(TRecoveryKind::Debug), Format("',%d,", two)); });
        const THeldWritesAside held(Path("busy.txt"));
        Menu("FileCloseAllItem");
        ASSERT_EQ(ActiveProjectModule(), nullptr);
        WaitFor(host::RecoveryCopiesSettled);
        EXPECT_THAT(LiveCopy(TRecoveryKind::Debug), HasSubstr(Format("',%d,", two)))
            << "the copy went before the desktop that keeps the breakpoint was on the disk";
    });

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        EXPECT_EQ(Get<QListWidget>("RecoveryList").findItems("breakpoints and watches", Qt::MatchContains).size(), 1);
        Click("OpenButton");
    });
    Run({"-NS", Write("notes.txt", "notes\n")}, [&] {
        Click("RecoveryShowButton");
        WaitFor([&] { return lines() == std::vector{one, two}; });
    });
}

/// Bookmarks live in each view's section of the desktop file, which only a close writes: one set by its keys since
/// comes back after a kill, and its key goes to it.
TEST_F(OptionsRecovery, ABookmarkSetByItsKeysComesBackAfterSigkillAndItsKeyGoesToIt) {
    const std::string program = WriteProgram("App/App.spr", "WriteLn('one');\n  WriteLn('two');");
    const int two = 5;
    // The line of the bookmark in the views of the file, or 0.
    const auto bookmark = [&](int mark) {
        const TEditBuffer* buffer = FindEditBuffer(program);
        if (!buffer || buffer->Views().empty())
            return 0;
        const TEkView& view = buffer->Views().front()->EkView;
        return UserMarkToInternalMark(view, mark) ? GetMarkerPos(view, FirstBookmarkMarker + mark).LineNum : 0;
    };
    Run({"-NS", program}, [] { EnvironmentOptions().AutoSaveDesktop.Set(true); });
    const std::string saved = Read("App/App.dsk");
    RunUntilKilled({"-NS", Path("App/App.sproj")}, [&] {
        ShowEditor(*FindEditBuffer(program), true);
        TypeBefore("WriteLn('two')", "");
        Press("Shift+Ctrl+3");
        ASSERT_EQ(bookmark(3), two);
        WaitFor([&] { return ContainsStr(LiveCopy(TRecoveryKind::Debug), Format("{3,%d,", two)); });
    });
    EXPECT_EQ(Read("App/App.dsk"), saved);

    // The breakpoints and watches are as the desktop keeps them: the copy is named for what it holds.
    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        auto& list = Get<QListWidget>("RecoveryList");
        ASSERT_EQ(list.count(), 1);
        EXPECT_THAT(list.item(0)->text().toStdString(), HasSubstr("(bookmarks, "));
        Click("OpenButton");
    });
    Run({"-NS", Write("notes.txt", "notes\n")}, [&] {
        Click("RecoveryShowButton");
        WaitFor([&] { return bookmark(3) == two; });
        ShowEditor(*FindEditBuffer(program), true);
        Press("Ctrl+Home");
        ASSERT_EQ(Page().EkView.Cursor.LineNum, 1);
        Press("Ctrl+3");
        EXPECT_EQ(Page().EkView.Cursor.LineNum, two);
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), program);
    });
    // Kept by the desktop from now on.
    EXPECT_THAT(Read("App/App.dsk"), HasSubstr(Format("{3,%d,", two)));

    // A line typed above it moves it with its line, which is as much a change as setting it there.
    RunUntilKilled({"-NS", Path("App/App.sproj")}, [&] {
        WaitFor([&] { return bookmark(3) == two; });
        ShowEditor(*FindEditBuffer(program), true);
        TypeBefore("WriteLn('one')", "\n");
        ASSERT_EQ(bookmark(3), two + 1);
        WaitFor([&] { return ContainsStr(LiveCopy(TRecoveryKind::Debug), Format("{3,%d,", two + 1)); });
    });
    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        auto& list = Get<QListWidget>("RecoveryList");
        EXPECT_EQ(list.findItems("(bookmarks, ", Qt::MatchContains).size(), 1);
        EXPECT_EQ(list.findItems("breakpoints", Qt::MatchContains).size(), 0);
        Click("CloseButton");
    });
    Run({"-NS"}, [] { Click("RecoveryShowButton"); });
}

/// Without a project the user's own desktop keeps the bookmarks, and it too is written only by a close: one set since
/// comes back after a kill, in its file, which opens again.
TEST_F(OptionsRecovery, ABookmarkInAFileOpenWithoutAProjectComesBackAfterSigkill) {
    const std::string notes = Write("notes.txt", "one\ntwo\nthree\n");
    const auto bookmark = [&](int mark) {
        const TEditBuffer* buffer = FindEditBuffer(notes);
        if (!buffer || buffer->Views().empty())
            return 0;
        const TEkView& view = buffer->Views().front()->EkView;
        return UserMarkToInternalMark(view, mark) ? GetMarkerPos(view, FirstBookmarkMarker + mark).LineNum : 0;
    };
    // A close writes the user's desktop, without the bookmark.
    Run({"-NS", notes});
    const std::string desktop = fnAppDataDir() + fnDesktopFile();
    ASSERT_TRUE(desktop.starts_with(Path("")));
    const std::string saved = ReadFile(desktop);
    RunUntilKilled({"-NS", notes}, [&] {
        ShowEditor(*FindEditBuffer(notes), true);
        Press("Ctrl+Home");
        Press("Down");
        Press("Shift+Ctrl+3");
        ASSERT_EQ(bookmark(3), 2);
        WaitFor([&] { return ContainsStr(LiveCopy(TRecoveryKind::Debug), "{3,2,"); });
    });
    EXPECT_EQ(ReadFile(desktop), saved);

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        auto& list = Get<QListWidget>("RecoveryList");
        ASSERT_EQ(list.count(), 1);
        EXPECT_THAT(list.item(0)->text().toStdString(), HasSubstr("(bookmarks, "));
        Click("OpenButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        WaitFor([&] { return bookmark(3) == 2; });
        ShowEditor(*FindEditBuffer(notes), true);
        Press("Ctrl+End");
        Press("Ctrl+3");
        EXPECT_EQ(Page().EkView.Cursor.LineNum, 2);
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), notes);
    });
}

/// A user whose recovered unit is saved or closed unsaved at the end, each in a home of its own.
class RecoveredBreakpointKept : public OptionsRecovery, public testing::WithParamInterface<bool> {};

/// A breakpoint comes back with the unsaved edits of its unit, on the line where they moved it, and more typing moves
/// it again. Closed unsaved, the unit is as its file has it, and so is the breakpoint: on its statement, where the
/// desktop keeps it too. Saved, both are where the typing moved them.
TEST_P(RecoveredBreakpointKept, ARecoveredBreakpointMovedByMoreTypingStaysOnItsStatement) {
    const bool save = GetParam();
    const auto line = [] {
        const auto& breakpoints = DebugMgr->Breakpoints.Items();
        return breakpoints.size() == 1 ? breakpoints.front()->GetLineNumber() : 0;
    };
    const std::string program = KillOnceTypingMovedABreakpoint();
    const int two = SecondStatement;

    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS", Write("notes.txt", "notes\n")}, [&] {
        Click("RecoveryShowButton");
        WaitFor([&] { return line() == two + 1; });
        ShowEditor(*FindEditBuffer(program), true);
        TypeBefore("begin", "{ after the kill }\n");
        ASSERT_EQ(line(), two + 2);
        ExpectMessage("Save changes to project App?", save ? "YesButton" : "NoButton");
        Menu("FileCloseAllItem");
        WaitForDialogs();
    });
    const std::string text = ReadFile(program);
    ASSERT_EQ(ContainsStr(text, "after the kill"), save);
    const size_t at = text.find("WriteLn('two')");
    const int statement = static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
    EXPECT_THAT(Read("App/App.dsk"), HasSubstr(Format("%s',%d,", program, statement)));
    Run({"-NS", Path("App/App.sproj")}, [&] {
        WaitFor([&] { return line() != 0; });
        EXPECT_EQ(line(), statement) << "the breakpoint is no longer on its statement";
    });
}

/// A breakpoint moved by unsaved edits comes back on its statement where those edits cannot: a copy of the text that
/// is gone leaves the unit as its file has it, and the breakpoint stands on the line its file has it on, not on the
/// line the lost edits had moved it to.
TEST_F(OptionsRecovery, ABreakpointWhoseEditsCannotComeBackStaysOnItsStatement) {
    const std::string program = KillOnceTypingMovedABreakpoint();
    const int two = SecondStatement;
    int lost = 0;
    for (const TLiveCopy& copy : LiveCopies())
        if (copy.Kind == "text")
            lost += DeleteFile(copy.Copy) ? 1 : 0;
    ASSERT_EQ(lost, 1);

    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS", Write("notes.txt", "notes\n")}, [&] {
        Click("RecoveryShowButton");
        WaitFor([&] { return DebugMgr->Breakpoints.Items().size() == 1; });
        WaitForDialogs();
        EXPECT_FALSE(FindEditBuffer(program) && FindEditBuffer(program)->GetIsModified());
        EXPECT_EQ(DebugMgr->Breakpoints.Items().front()->GetLineNumber(), two)
            << "the breakpoint is where the lost edits had moved it";
    });
}

/// A text's copy that goes after it was offered and before the user recovers it is told in the name of the file whose
/// edits it held, with the system's reason, once the rest of its set is back; the unit opens as its file has it.
TEST_F(OptionsRecovery, ATextsCopyThatCannotBeReadIsToldByItsFile) {
    const std::string program = WriteProgram("App/App.spr", "WriteLn('one');");
    Run({"-NS", program}, [&] { DebugMgr->Breakpoints.Add(program, 4); });
    RunUntilKilled({"-NS", Path("App/App.sproj")}, [&] {
        ShowEditor(*FindEditBuffer(program), true);
        TypeBefore("begin", "{ before the kill }\n");
        WaitFor([&] { return ContainsStr(LiveCopy(TRecoveryKind::Text), "before the kill"); });
    });

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        for (const TLiveCopy& copy : LiveCopies())
            if (copy.Kind == "text")
                ASSERT_TRUE(DeleteFile(copy.Copy));
        ExpectMessage(Format("The edits of \"%s\" were not recovered: No such file or directory", program));
        Click("OpenButton");
        WaitForDialogs();
        // What did not come back is still listed.
        EXPECT_EQ(Get<QListWidget>("RecoveryList").count(), 1);
        Click("CloseButton");
    });
    Run({"-NS", Write("notes.txt", "notes\n")}, [&] {
        Click("RecoveryShowButton");
        WaitForDialogs();
        EXPECT_FALSE(FindEditBuffer(program) && FindEditBuffer(program)->GetIsModified());
        EXPECT_EQ(DebugMgr->Breakpoints.Items().size(), 1u);
    });
}

INSTANTIATE_TEST_SUITE_P(Unit, RecoveredBreakpointKept, testing::Bool(),
                         [](const auto& info) { return info.param ? "Saved" : "ClosedUnsaved"; });

}  // namespace

namespace {

/// How the project was saved before its breakpoint was set: opened as a closed session had left it, its desktop
/// saved then, or made new and saved by Save All.
enum class TSavedProject { Opened, New };

/// A user who saved a project, changed a unit, set a breakpoint by F5 where the caret stood, and whose IDE was then
/// killed.
class BreakpointRecovery : public OptionsRecovery, public testing::WithParamInterface<TSavedProject> {
protected:
    /// The unit whose breakpoint it is. A project to be opened is saved by a session of its own, which also saves its
    /// desktop with the unit open on its form; `arguments` open it again.
    std::string SaveProject(TStrings& arguments) {
        if (GetParam() == TSavedProject::New)
            return Path("Saved/Main.pas");
        const std::string unit = WriteFormUnit();
        Run({"-NS", WriteProgram("app/App.spr", "Greet;", "Greeting in 'Greeting.pas' {Greeter}"), unit},
            [] { EnvironmentOptions().AutoSaveDesktop.Set(true); });
        arguments = {Path("app/App.sproj"), unit};
        return unit;
    }
    void SaveNewProject() {
        if (GetParam() != TSavedProject::New)
            return;
        Menu("File|New|Application");
        ForceDirectories(Path("Saved"));
        ExpectFileDialog({Path("Saved/Main.pas")});
        ExpectFileDialog({Path("Saved/Shown.sproj")});
        Menu("FileSaveAllItem");
        WaitFor([] { return !ActiveProjectModule()->GetModified(); });
    }

    static TStrings Breakpoints() {
        TStrings lines;
        for (const auto& breakpoint : DebugMgr->Breakpoints.Items())
            lines.push_back(ExtractFileName(breakpoint->GetFileName()) + ":" +
                            std::to_string(breakpoint->GetLineNumber()));
        return lines;
    }
    /// The desktop file that keeps the project's breakpoints.
    std::string Desktop() const { return GetParam() == TSavedProject::New ? "Saved/Shown.dsk" : "app/App.dsk"; }
    /// The line of the text that holds the part, from 1.
    static int LineIn(std::string_view text, std::string_view part) {
        return static_cast<int>(std::count(text.begin(), text.begin() + text.find(part), '\n')) + 1;
    }
    /// The same of the unit's text in its editor.
    static int LineOf(const std::string& unit, std::string_view part) {
        return LineIn(FindEditBuffer(unit)->GetText(), part);
    }
};

// The next start opens another file, so that recovery opens the project: its desktop, which opens the unit on its
// form, loads once the form can show, after the breakpoint was put back, and had put back its own.
TEST_P(BreakpointRecovery, ABreakpointSetByF5ComesBackInTheGutterAndTheBreakpointsWindowAfterSigkill) {
    TStrings opened;
    const std::string unit = SaveProject(opened);
    const std::string saved = GetParam() == TSavedProject::Opened ? Read(Desktop()) : "";
    opened.insert(opened.begin(), "-NS");
    RunUntilKilled(opened, [&] {
        SaveNewProject();
        ShowEditor(*FindEditBuffer(unit), true);
        TypeBefore("end.", "{ typed }\n");
        TypeBefore("implementation", "");
        Press("F5");
        ASSERT_THAT(Breakpoints(), ElementsAre(Format("%s:%d", ExtractFileName(unit), LineOf(unit, "implementation"))));
        WaitFor([&] {
            return ContainsStr(LiveCopy(TRecoveryKind::Debug), ExtractFileName(unit)) &&
                   ContainsStr(LiveCopy(TRecoveryKind::Text), "{ typed }");
        });
    });
    if (!saved.empty())
        EXPECT_EQ(Read(Desktop()), saved);

    ExpectDialog("RecoveryDialog", [&](QWidget&) {
        auto& list = Get<QListWidget>("RecoveryList");
        EXPECT_EQ(list.findItems("breakpoints and watches", Qt::MatchContains).size(), 1);
        Click("OpenButton");
    });
    Run({"-NS", Write("notes.txt", "notes\n")}, [&] {
        Click("RecoveryShowButton");
        ASSERT_TRUE(FindEditBuffer(unit));
        const int line = LineOf(unit, "implementation");
        const std::string expected = Format("%s:%d", ExtractFileName(unit), line);
        // The form shows once what shows forms is ready, and the desktop's load with it.
        WaitFor([&] { return Breakpoints() == TStrings{expected}; });
        ShowEditor(*FindEditBuffer(unit), true);
        EXPECT_TRUE(Page().EkView.Editor->LineFlags(line) & lfEnabledBreak) << "the gutter shows no breakpoint";
        Menu("DebugBreakPointsCommand");
        auto& list = Get<TVirtualTree>("BreakpointList");
        ASSERT_EQ(list.RootNodeCount(), 1u);
        EXPECT_EQ(list.OnGetText(*list.First(), 0), ExtractFileName(unit));
        // Unsaved still, they are copied again, for a kill before the desktop keeps them.
        WaitFor([&] { return ContainsStr(LiveCopy(TRecoveryKind::Debug), ExtractFileName(unit)); });
        Menu("FileSaveAllItem");
        Settle();
        EXPECT_EQ(Breakpoints(), TStrings{expected}) << "the desktop took the breakpoint away again";
    });
    // Kept with the project from now on.
    EXPECT_THAT(Read(Desktop()), HasSubstr(Format("%s',%d,", unit, LineIn(ReadFile(unit), "implementation"))));
}

// A project that was never saved comes back where it is to be saved, its breakpoints with it.
TEST_F(OptionsRecovery, ABreakpointInANewApplicationThatWasNeverSavedComesBackWithItAfterSigkill) {
    RunUntilKilled({"-NS"}, [&] {
        TypeIntoANewApplication();
        Press("F5");
        ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 1u);
        WaitFor([] {
            return ContainsStr(LiveCopy(TRecoveryKind::Debug), "Unit1.pas") &&
                   ContainsStr(LiveCopy(TRecoveryKind::Text), "{ typed }");
        });
    });

    std::string project;
    for (const TRecoveryCopy& copy : RecoveryCopies())
        if (copy.Kind == TRecoveryKind::Options)
            project = copy.Original;
    ASSERT_FALSE(project.empty());
    ASSERT_FALSE(FileExists(project));

    ExpectDialog("RecoveryDialog", [&](QWidget&) { Click("OpenButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        const auto& breakpoints = DebugMgr->Breakpoints.Items();
        ASSERT_EQ(breakpoints.size(), 1u);
        EXPECT_THAT(breakpoints.front()->GetFileName(), EndsWith("/Unit1.pas"));
        TEditBuffer* unit = FindEditBuffer(breakpoints.front()->GetFileName());
        ASSERT_TRUE(unit);
        EXPECT_EQ(SplitLines(unit->GetText()).at(breakpoints.front()->GetLineNumber() - 1), "implementation");
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(ReadFile(ChangeFileExt(project, ".dsk")), HasSubstr("Unit1.pas',"));
}

INSTANTIATE_TEST_SUITE_P(Saved, BreakpointRecovery, testing::Values(TSavedProject::Opened, TSavedProject::New),
                         [](const auto& info) { return info.param == TSavedProject::New ? "New" : "Opened"; });

}  // namespace
