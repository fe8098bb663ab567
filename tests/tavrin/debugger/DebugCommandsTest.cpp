/*
 * Drives the run, step, attach, inspect and command line features of the debug manager with fake
 * debuggers that log what reaches them. Typically a test sets the project's state, registers and
 * activates a debugger, scripts the next dialog or message, issues the command and compares the
 * log. The order matters: opening or activating a project also activates the debugger of its
 * platform, so the fake one is activated afterwards. Dialog scripts must be in place before the
 * command, because the command returns only once the dialog has closed.
 */
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DebuggerAbilities.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Platforms.h"
#include "tavrin/debugger/AttachDlg.h"
#include "tavrin/debugger/DebugProcs.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectProcesses.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/Debuggers.h"
#include "tests/tavrin/groups/Groups.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// Logs the commands that reach it, and lists the processes that it is given.
struct TCommandDebugger : TFakeDebugger, IOTADebuggerCommandLineParser, IOTADebuggerAttachToProcess {
    TCommandDebugger(std::string name, TStrings& log, std::string commandSwitch)
        : TFakeDebugger(std::move(name), log), Switch(std::move(commandSwitch)) {}

    TDebugCommands GetSupportedDebugCommands() override { return Supported; }
    /// "held": background compiling is still off, as only the build before the run may have it.
    void Run() override {
        // The two suffixes are read at the moment of the call, so a setting switched off just for
        // this run shows here even though it is back on afterwards.
        Log.push_back(Name + " run" + (DebugMgr->GetIntegratedDebuggingOption() ? "" : " bare") +
                      (BackgroundCompileDisabled() ? " held" : ""));
    }
    void StepOver() override { Log.push_back(Name + " step over"); }
    void Reset() override { Log.push_back(Name + " reset"); }
    bool ResetAll() override { return Log.push_back(Name + " reset all"), true; }

    bool ParseCommandLine(const TStrings& words, bool checkOnly) override {
        // Both modes arrive here, and the verb records which: checks for a trial, parses for the
        // real thing.
        Log.push_back(Name + (checkOnly ? " checks " : " parses ") + Join(words, " "));
        return true;
    }
    std::string GetCommandLineInfo() override { return Name + " help"; }
    std::string GetCommandLineSwitch() override { return Switch; }
    // For the switch two this gives twoold, which the command line must still accept as naming the
    // same debugger.
    TStrings GetOldCommandLineSwitches() override { return {Switch + "old"}; }

    void AttachToProcess(const TOTARunningProcess& process, std::string_view host, bool pause, bool) override {
        Log.push_back(Format("%s attaches to %d %s%s%s", Name, process.Pid, process.Name,
                             host.empty() ? "" : " on " + std::string(host), pause ? " paused" : ""));
    }
    std::vector<TOTARunningProcess> GetRunningProcessList(std::string_view, std::string_view, bool) override {
        return Running;
    }

    std::string Switch;
    TDebugCommands Supported{TDebugCommand::Run};
    // Read anew at each listing; a test can change it while the dialog is open and then press
    // Refresh.
    std::vector<TOTARunningProcess> Running;
};

// Adds a debug manager to the project group fixture. This constructor runs after the base's and
// this destructor before it, so the group fixture is in place for the whole life of the debug
// manager.
class TDebugCommandTest : public TGroupTest {
protected:
    TDebugCommandTest() { InitDebug(); }
    ~TDebugCommandTest() override { DoneDebug(); }

    Ref<TCommandDebugger> Register(std::string name, std::string commandSwitch = "") {
        const auto debugger = New<TCommandDebugger>(std::move(name), Log, std::move(commandSwitch));
        // Only registers: commands such as Run need the debugger activated as well, while command
        // line parsing and attaching work with it just registered.
        DebugMgr->RegisterDebugger(debugger);
        return debugger;
    }
    /// The active project, in the given states.
    TBaseProject& Project(TProjectStates states) {
        TBaseProject* project = OpenProject("A");
        // Replaces the whole set rather than adding to it, so setting states again later clears
        // ModifyPrompted.
        project->SetProjectState(states);
        return *project;
    }
    // Empties the log as it returns it, so each check sees only the commands since the last one.
    TStrings TakeLog() { return std::exchange(Log, {}); }

    // The debuggers of a test share it by reference, so their entries stand in the order of the
    // calls. As a member it is destroyed only after the destructor's DoneDebug has run.
    TStrings Log;
};

using DebugCommands = TDebugCommandTest;
using enum TProjectState;

TEST_F(DebugCommands, AnUpToDateProjectRunsAtOnceAndWithoutDebuggingSwitchesItOffForTheCallOnly) {
    DebugMgr->RunCommands.Run();  // no debugger: nothing happens
    Project({Compiled});  // which activates the debugger of its platform, none
    DebugMgr->ActivateDebugger(Register("a"));
    DebugMgr->RunCommands.Run();
    // Logs bare: the option reads as off during the call, and the check at the end finds it on
    // again.
    DebugMgr->RunCommands.RunNoDebug();
    DebugMgr->RunCommands.StepOver();
    EXPECT_THAT(TakeLog(), ElementsAre("a run", "a run bare", "a step over"));
    EXPECT_TRUE(DebugMgr->GetIntegratedDebuggingOption());
}

TEST_F(DebugCommands, AModifiedProjectBeingDebuggedAsksOnceToRebuild) {
    TBaseProject& project = Project({Compiled, ModSinceCompile, Debugging});
    DebugMgr->ActivateDebugger(Register("a"));
    std::string question;
    // No runs the step with the old program and marks the project as asked, so the next step goes
    // ahead in silence.
    AnswerNextMessage("NoButton", &question);
    DebugMgr->RunCommands.StepOver();
    DebugMgr->RunCommands.StepOver();  // a second question would fail the test
    EXPECT_EQ(question, "Source has been modified. Rebuild?");
    EXPECT_TRUE(project.GetProjectState().Has(ModifyPrompted));
    EXPECT_THAT(TakeLog(), ElementsAre("a step over", "a step over"));

    // Leaves out ModifyPrompted, so the question comes again; Cancel gives up the step, and
    // nothing is logged.
    project.SetProjectState({Compiled, ModSinceCompile, Debugging});
    AnswerNextMessage("CancelButton");
    DebugMgr->RunCommands.StepOver();
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// The answer holds while a program is being debugged, as one loaded or attached to that the project does not build:
// once none is, the project is no longer marked as asked, and a modified project is built before it runs, where the
// old program ran again.
TEST_F(DebugCommands, AnAnswerToTheRebuildQuestionLapsesOnceNoProgramIsDebugged) {
    // Starts already marked as asked, so the run below raises no question; nothing is scripted to
    // answer one.
    TBaseProject& project = Project({Compiled, ModSinceCompile, ModifyPrompted});
    const auto debugger = Register("a");
    DebugMgr->ActivateDebugger(debugger);
    const auto first = debugger->Start(7);
    const auto second = debugger->Start(8);
    DebugMgr->RunCommands.Run();
    EXPECT_THAT(TakeLog(), ElementsAre("a run")) << "the program being debugged goes on without a question";

    // Ending 7 leaves 8 running, and the mark stays; only the last end clears it. ModSinceCompile
    // must outlast that, since it is what makes the next run build.
    debugger->End(first);
    EXPECT_TRUE(project.GetProjectState().Has(ModifyPrompted)) << "another program is still being debugged";
    debugger->End(second);
    EXPECT_FALSE(project.GetProjectState().Has(ModifyPrompted));
    EXPECT_TRUE(project.GetProjectState().Has(ModSinceCompile));
}

TEST_F(DebugCommands, NeverStopsAskingAndIsSavedAtOnce) {
    TBaseProject& project = Project({Compiled, ModSinceCompile, Debugging});
    DebugMgr->ActivateDebugger(Register("a"));
    std::string caption;
    // A full dialog script rather than AnswerNextMessage, because the button's caption has to be
    // read before the click closes the dialog.
    OnNextDialog([&](QWidget& dialog) {
        caption = FromQt(dialog.findChild<QPushButton*>("NoToAllButton")->text());
        ClickButton(dialog, "NoToAllButton");
    });
    DebugMgr->RunCommands.StepOver();
    EXPECT_EQ(caption, "Ne&ver");
    EXPECT_FALSE(DebugMgr->DebugOptions->PromptToRebuild);
    // Read back from the settings into a new object: the option in memory alone would not show
    // that it was saved.
    TDebugMgrOptions stored;
    stored.LoadOptions(AppIniFile());
    EXPECT_FALSE(stored->PromptToRebuild);

    project.SetProjectState({Compiled, ModSinceCompile, Debugging});  // now marked as prompted without a question
    DebugMgr->RunCommands.StepOver();
    EXPECT_TRUE(project.GetProjectState().Has(ModifyPrompted));
    EXPECT_THAT(TakeLog(), ElementsAre("a step over", "a step over"));
}

TEST_F(DebugCommands, AnotherProgramBeingDebuggedIsResetOnlyWhenTheUserAgrees) {
    TBaseProject& project = Project({});
    const auto debugger = Register("a");
    DebugMgr->ActivateDebugger(debugger);
    const auto process = debugger->Start(7);
    // Records process 7 as one of this project's, which is what ties the program being debugged to
    // A rather than to B further down.
    project.Target().Processes().AddProcessId(7);
    debugger->SetCurrentProcess(nullptr);  // a process of another project is not current here
    std::string question;
    AnswerNextMessage("CancelButton", &question);
    DebugMgr->RunCommands.Run();
    EXPECT_THAT(question, HasSubstr("Use Project|Compile All Projects to make sure"));
    EXPECT_THAT(TakeLog(), IsEmpty());

    // Stepping in the process of another project builds nothing.
    TBaseProject& other = *OpenProject("B");
    // B was not given the Compiled state, yet the step goes straight to process 7, which belongs
    // to A. The debugger is activated again because the switch of project activates the one of B's
    // platform.
    MainProjectGroup().ActivateProject(&other);
    DebugMgr->ActivateDebugger(debugger);
    debugger->SetCurrentProcess(process);
    DebugMgr->RunCommands.StepOver();
    EXPECT_THAT(TakeLog(), ElementsAre("a step over"));
}

TEST_F(DebugCommands, WithoutDebuggersAllButSetNextStatementAreSupported) {
    const TDebugCommands none = DebugMgr->RunCommands.GetSupportedDebugCommands();
    EXPECT_TRUE(none.Has(TDebugCommand::Reset));
    EXPECT_FALSE(none.Has(TDebugCommand::SetNextStatement));
    const auto a = Register("a"), b = Register("b");
    b->Supported = {TDebugCommand::SetNextStatement};
    // The supported commands are the union over the registered debuggers: Run from a by its
    // default and SetNextStatement from b. The test activates neither.
    EXPECT_EQ(DebugMgr->RunCommands.GetSupportedDebugCommands(), TDebugCommands({TDebugCommand::Run, TDebugCommand::SetNextStatement}));
    EXPECT_TRUE(DebugMgr->RunCommands.IsAttachToProcessEnabled());
    DebugMgr->DebugOptions.Set(&TDebugSettings::IntegratedDebugging, false);
    EXPECT_FALSE(DebugMgr->RunCommands.IsAttachToProcessEnabled());
}

TEST_F(DebugCommands, TheCommandLineGoesToTheDebuggerThatItNames) {
    Register("First", "one");
    Register("Second", "two");
    // Without a switch the first registered debugger is asked. The switch is matched whatever its
    // case, may come before or after the program, and is taken out of the words before the
    // debugger sees them: -DEBUGGER=Two prog reaches Second as just prog.
    const struct {
        TStrings words;
        std::string expected;
    } cases[] = {
        {{"prog", "x"}, "First checks prog x"},
        {{"-DEBUGGER=Two", "prog"}, "Second checks prog"},
        {{"prog", "-debugger=twoold"}, "Second checks prog"},
    };
    for (const auto& [words, expected] : cases) {
        EXPECT_TRUE(DebugMgr->CommandLineSwitches.CheckCommandLineForDebugProcess(words));
        EXPECT_THAT(TakeLog(), ElementsAre(expected));
    }
    EXPECT_TRUE(DebugMgr->CommandLineSwitches.ParseCommandLine({"prog"}));
    EXPECT_THAT(TakeLog(), ElementsAre("First parses prog"));
    EXPECT_EQ(DebugMgr->CommandLineSwitches.GetCommandLineInfo(), "First help\r\nSecond help\r\n");

    // Set so that the failed parse can be seen to turn it off.
    DebugMgr->MarrowGoodies = true;
    try {
        DebugMgr->CommandLineSwitches.ParseCommandLine({"-debugger=three"});
        ADD_FAILURE();
    } catch (const ENonAIRException& e) {
        // The message repeats the name as typed and lists the debuggers in the order they were
        // registered, with their current switches and not the old ones.
        EXPECT_STREQ(e.what(),
                     "The specified debugger 'three' is not registered.  Use one of the following registered "
                     "debuggers:\r\n\r\nFirst (-debugger=one)\r\nSecond (-debugger=two)");
    }
    EXPECT_FALSE(DebugMgr->MarrowGoodies);
}

TEST_F(DebugCommands, InspectionNeedsSomebodyToOfferItAndAStandingProcess) {
    // Offers inspection by implementing the interface; only the two calls that take an expression
    // to show are logged, and the rest satisfy the interface.
    struct TInspecting : TFakeDebugger, IOTADebuggerInspector {
        using TFakeDebugger::TFakeDebugger;
        void Inspect(std::string_view expression) override { Log.push_back(std::string(expression)); }
        void InspectAtSource(std::string_view expression, std::string_view fileName, int line) override {
            Log.push_back(Format("%s at %s:%d", expression, fileName, line));
        }
        void InspectInspector(const Ref<IOTAExpressionInspector>&) override {}
        TOTAEvaluateResult CreateInspector(std::string_view, Ref<IOTAExpressionInspector>&) override {
            return TOTAEvaluateResult::Error;
        }
        TOTAEvaluateResult CreateInspectorAtSource(std::string_view, std::string_view, int,
                                                   Ref<IOTAExpressionInspector>&) override {
            return TOTAEvaluateResult::Error;
        }
        TOTAEvaluateResult CreateLocalsInspector(int, Ref<IOTAExpressionInspector>&) override {
            return TOTAEvaluateResult::Error;
        }
    };
    const auto debugger = New<TInspecting>("a", Log);
    DebugMgr->RegisterDebugger(debugger);
    DebugMgr->ActivateDebugger(debugger);
    EXPECT_FALSE(DebugMgr->InspectingSupported());
    // Supporting inspection and being able to inspect now are separate: the first needs this query
    // to say yes, the second also a process that is stopped.
    DebugMgr->OnCanInspectQuery = [] { return true; };
    EXPECT_TRUE(DebugMgr->InspectingSupported());
    EXPECT_FALSE(DebugMgr->CanInspect());
    debugger->Start(1)->State = TOTAProcessState::Stopped;
    EXPECT_TRUE(DebugMgr->CanInspect());
    DebugMgr->DoInspect("x");
    DebugMgr->DoInspect("y", "/a.pas", 3);
    // Without an expression, the user is asked for one; cancelling inspects nothing.
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "CancelButton"); });
    DebugMgr->DoInspect("");
    OnNextDialog([](QWidget& dialog) {
        dialog.findChild<QComboBox*>("edExpression")->setEditText("z");
        ClickButton(dialog, "OKButton");
    });
    DebugMgr->DoInspect("", "/a.pas", 4);
    EXPECT_THAT(TakeLog(), ElementsAre("x", "y at /a.pas:3", "z at /a.pas:4"));
}

TEST_F(DebugCommands, WithoutParsersOnlyANamedDebuggerIsAnError) {
    // A missing parser is no error in itself: the plain command line gives false, while one that
    // names a debugger cannot be served and throws.
    EXPECT_FALSE(DebugMgr->CommandLineSwitches.CheckCommandLineForDebugProcess({"prog"}));
    EXPECT_THROW(DebugMgr->CommandLineSwitches.CheckCommandLineForDebugProcess({"-debugger=x"}), ENonAIRException);
}

TEST_F(DebugCommands, TheAttachListSortsAndKeepsOutWhatCannotBeAttached) {
    const auto debugger = Register("a");
    // Being debugged already is what makes the row of 10 one that cannot be attached.
    debugger->Start(10);
    // The test's own process has to be listed as not attachable too; its id is known only now, so
    // the expected pairs are sorted rather than written in order.
    const int own = static_cast<int>(getpid());
    // 12: a program whose file has gone, and which the debugger says it could not debug.
    debugger->Running = {{9, "/usr/bin/Zed"}, {10, "/opt/app"},        {own, "/bin/orvo"}, {11, ""},
                         {100, "/bin/alpha"}, {12, "/opt/gone", false}};
    auto rows = AttachRows(*debugger, {}, {}, false);
    // Six processes give five rows, as 11 has no path and is left out. 10, 12 and the test's own
    // process keep a row but are not attachable.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].Path, "/usr/bin/");
    // False sorts upwards, and ids are compared as numbers: 100 comes after 12, where as text it
    // would come before.
    SortAttachRows(rows, TAttachColumn::Pid, false);
    std::vector<std::pair<int, bool>> byPid;
    for (const auto& row : rows)
        byPid.emplace_back(row.Pid, row.Attachable);
    std::vector<std::pair<int, bool>> expected{{9, true}, {10, false}, {12, false}, {100, true}, {own, false}};
    std::ranges::sort(expected);
    EXPECT_EQ(byPid, expected);
    // Downwards and regardless of case: Zed, orvo, gone, app, alpha. Compared by bytes, Zed would
    // come last, since capitals sort before small letters.
    SortAttachRows(rows, TAttachColumn::ImageName, true);
    EXPECT_EQ(rows.front().ImageName, "Zed");
    EXPECT_EQ(rows.back().ImageName, "alpha");
}

TEST_F(DebugCommands, AttachingWithoutAChosenProcessAttachesNothing) {
    const auto debugger = Register("a");
    debugger->Running = {{9, "/usr/bin/app"}};
    OnNextDialog([](QWidget& dialog) {
        auto* attach = dialog.findChild<QPushButton*>("OKButton");
        EXPECT_FALSE(attach->isEnabled());
        attach->setEnabled(true);  // as a stray Enter might
        ClickButton(dialog, "OKButton");
    });
    // Empty even though the button was forced on: without a selected row there is nothing to
    // attach to, and the debugger's name is not saved.
    EXPECT_FALSE(GetAttachToProcessInfo());
    EXPECT_FALSE(AppIniFile().ValueExists("Debugging\\Attach", "AttachDebuggerName"));

    OnNextDialog([](QWidget& dialog) {
        ClickButton(dialog, "CancelButton");
    });
    DebugMgr->RunCommands.AttachToProcess();
    EXPECT_FALSE(AppIniFile().ValueExists("Debugging\\Attach", "SortColumn"));
}

// What the user left in the dialog goes to the debugger once it has closed: the row, and the pause box either way;
// a machine's name left in the box from a debugger that reaches other machines is not handed to one that does not.
TEST_F(DebugCommands, AttachHandsOnTheRowAndThePauseBoxAsTheUserLeftThem) {
    const auto debugger = Register("a");
    debugger->Running = {{9, "/usr/bin/app"}};
    // Attach records the box's text among the machines typed before.
    THistoryManager& history = EnvironmentOptions().HistoryLists;
    // The list is copied now and put back when the test ends, since the history outlives the test.
    const TFinally forget([&, typed = history.GetHistoryList("hlAttachRemoteHost")] {
        history.SetHistoryList("hlAttachRemoteHost", typed);
    });
    for (const bool pause : {true, false}) {
        OnNextDialog([pause](QWidget& dialog) {
            auto* list = dynamic_cast<TVirtualTree*>(dialog.findChild<QWidget*>("ProcessList"));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->RootNodeCount(), 1);
            list->SelectOnly(list->Child(nullptr, 0));
            dialog.findChild<QComboBox*>("RemoteMachine")->setCurrentText("far");
            dialog.findChild<QCheckBox*>("PauseAfterAttach")->setChecked(pause);
            ClickButton(dialog, "OKButton");
        });
        DebugMgr->RunCommands.AttachToProcess();
        // The default is the opposite of what is expected, so a value that was not stored fails
        // the check.
        EXPECT_EQ(AppIniFile().ReadBool("Debugging\\Attach", "PauseAfterAttach", !pause), pause);
    }
    EXPECT_THAT(TakeLog(), ElementsAre("a attaches to 9 app paused", "a attaches to 9 app"));
}

TEST_F(DebugCommands, RefreshListsWhatRunsNowInTheOrderChosen) {
    const auto debugger = Register("a");
    debugger->Running = {{9, "/usr/bin/b"}};
    OnNextDialog([&](QWidget& dialog) {
        auto* list = dynamic_cast<TVirtualTree*>(dialog.findChild<QWidget*>("ProcessList"));
        ASSERT_NE(list, nullptr);
        list->OnHeaderClick.Send(1);
        list->OnHeaderClick.Send(1);  // by PID, descending
        debugger->Running = {{9, "/usr/bin/b"}, {10, "/usr/bin/a"}};
        // Still one row: the new list counts only once Refresh has been pressed.
        ASSERT_EQ(list->RootNodeCount(), 1);
        ClickButton(dialog, "RefreshButton");
        ASSERT_EQ(list->RootNodeCount(), 2);
        // The order chosen before survives the refresh, with 10 above 9; compared as text, 9 would
        // have come first.
        EXPECT_EQ(list->OnGetText(*list->Child(nullptr, 0), 1), "10");
        // One that has ended is gone from the list.
        debugger->Running = {{10, "/usr/bin/a"}};
        ClickButton(dialog, "RefreshButton");
        ASSERT_EQ(list->RootNodeCount(), 1);
        EXPECT_EQ(list->OnGetText(*list->Child(nullptr, 0), 0), "a");
        ClickButton(dialog, "CancelButton");
    });
    EXPECT_FALSE(GetAttachToProcessInfo());
}

/// Two machines to reach, of which the user chooses the far one.
struct TRemoteProfiles : IOTARemoteProfileServices {
    struct TProfile : IOTARemoteProfile {
        TProfile(std::string name, std::string host) : Name(std::move(name)), Host(std::move(host)) {}
        std::string GetName() override { return Name; }
        std::string GetPlatform() override { return "Linux64"; }
        std::string GetHostName() override { return Host; }
        std::string Name, Host;
    };
    std::vector<Ref<IOTARemoteProfile>> GetProfiles(std::string_view platform) override {
        return platform == "Linux64" ? Profiles : std::vector<Ref<IOTARemoteProfile>>{};
    }
    Ref<IOTARemoteProfile> FindProfile(std::string_view) override { return nullptr; }
    Ref<IOTARemoteProfile> GetDefaultProfile(std::string_view) override { return nullptr; }
    Ref<IOTARemoteProfile> SelectProfile(std::string_view platform) override {
        return platform == "Linux64" ? Profiles.back() : nullptr;
    }
    void EditProfile(std::string_view) override {}
    bool UpdateProfile(IOTARemoteProfile&) override { return true; }
    TOTAProfileCheck CheckForCompile(const Ref<IOTAProject>&, std::string_view) override { return {}; }
    TOTAProfileCheck CheckForRun(const Ref<IOTAProject>&, std::string_view) override { return {}; }
    bool PrepareDeployment(const Ref<IOTAProject>&, IOTARemoteProfile&) override { return true; }
    bool DeployProject(const Ref<IOTAProject>&, IOTARemoteProfile&) override { return true; }
    bool LaunchDebugServer(IOTARemoteProfile&, std::string&) override { return true; }
    bool LaunchProcess(IOTARemoteProfile&, std::string_view, std::string_view, std::string&) override { return true; }

    // Near and Shared have the same host, so a list of hosts made from the three profiles must
    // hold near once.
    std::vector<Ref<IOTARemoteProfile>> Profiles{New<TProfile>("Near", "near"), New<TProfile>("Shared", "near"),
                                                 New<TProfile>("Far", "far")};
};

/// Lists only the processes of other machines, and says which it was asked for.
struct TRemoteDebugger : TCommandDebugger, IOTADebuggerPlatform {
    using TCommandDebugger::TCommandDebugger;
    // Remote machines are all it offers, so nothing is listed until a host is given.
    TOTAAttachCommands GetSupportedAttachCommands() override { return {TOTAAttachCommand::RemoteMachines}; }
    std::vector<TOTARunningProcess> GetRunningProcessList(std::string_view host, std::string_view profile,
                                                          bool) override {
        // With no profile the entry ends in a space, which the expected text has to keep.
        Log.push_back(Format("list %s %s", host, profile));
        return Running;
    }
    std::string GetPlatform() override { return "Linux64"; }
};

TEST_F(DebugCommands, RemoteMachinesComeFromTheProfilesAndAChosenProfileListsItsHost) {
    TStrings hosts{"typed"};
    AddProfileHosts(hosts, "Linux64");
    EXPECT_THAT(hosts, ElementsAre("typed")) << "without a package that offers profiles";

    InitPersonalityServices();
    TOTAExtensionSlot profiles;
    // Declared after the slot it uses, which is therefore still alive when this runs. The
    // extension is removed first, while the services it was added to are still there.
    const TFinally done([&] {
        profiles.Remove();
        DonePersonalityServices();
    });
    profiles.Add(New<TRemoteProfiles>());
    // Two hosts from three profiles join the typed one, sorted together; the second call below
    // adds nothing.
    AddProfileHosts(hosts, "Linux64");
    EXPECT_THAT(hosts, ElementsAre("far", "near", "typed"));
    AddProfileHosts(hosts, "Linux64");
    EXPECT_THAT(hosts, ElementsAre("far", "near", "typed"));

    THistoryManager& history = EnvironmentOptions().HistoryLists;
    const TFinally forget([&, typed = history.GetHistoryList("hlAttachRemoteHost")] {
        history.SetHistoryList("hlAttachRemoteHost", typed);
    });
    // Emptied so that the box offers the hosts of the profiles alone, and far and near are its
    // first two entries.
    history.SetHistoryList("hlAttachRemoteHost", {});
    const auto debugger = New<TRemoteDebugger>("r", Log, "");
    DebugMgr->RegisterDebugger(debugger);
    OnNextDialog([](QWidget& dialog) {
        auto* machine = dialog.findChild<QComboBox*>("RemoteMachine");
        ASSERT_GE(machine->count(), 2);
        EXPECT_EQ(FromQt(machine->itemText(0)), "far");
        EXPECT_EQ(FromQt(machine->itemText(1)), "near");
        // Picks Far, which lists its host at once under that profile; entering near afterwards
        // drops the profile and puts none in its place, although Near and Shared have that host.
        ClickButton(dialog, "RemoteProfileButton");
        machine->setCurrentText("near");
        ClickButton(dialog, "RefreshButton");
        ClickButton(dialog, "CancelButton");
    });
    EXPECT_FALSE(GetAttachToProcessInfo());
    // Without a machine nothing is asked; the chosen profile goes with its own host only.
    EXPECT_THAT(TakeLog(), ElementsAre("list far Far", "list near "));
    // Refresh recorded the machine among those typed before, though the dialog was cancelled.
    EXPECT_THAT(EnvironmentOptions().HistoryLists.GetHistoryList("hlAttachRemoteHost"), ElementsAre("near"));
}

// Tabbing into the list picks its first row, so that Enter attaches; Enter in the machine's box lists that machine's
// programs, and the list's Enter attaches again once the box is left.
TEST_F(DebugCommands, EnteringTheListPicksItsFirstRowAndTheMachinesBoxRefreshesOnEnter) {
    const auto debugger = New<TRemoteDebugger>("r", Log, "");
    DebugMgr->RegisterDebugger(debugger);
    debugger->Running = {{9, "/usr/bin/b"}, {10, "/usr/bin/a"}};
    THistoryManager& history = EnvironmentOptions().HistoryLists;
    const TFinally forget([&, typed = history.GetHistoryList("hlAttachRemoteHost")] {
        history.SetHistoryList("hlAttachRemoteHost", typed);
    });
    OnNextDialog([](QWidget& dialog) {
        // Focus changes take effect only in an active window, and activation may take a while, so
        // the script waits for it.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* list = dynamic_cast<TVirtualTree*>(dialog.findChild<QWidget*>("ProcessList"));
        auto* machine = dialog.findChild<QComboBox*>("RemoteMachine");
        auto* attach = dialog.findChild<QPushButton*>("OKButton");
        auto* refresh = dialog.findChild<QPushButton*>("RefreshButton");
        machine->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(refresh->isDefault());
        machine->setCurrentText("far");
        // Fills the list without selecting a row, so the selection seen after the focus change
        // comes from the focus.
        ClickButton(dialog, "RefreshButton");
        ASSERT_EQ(list->RootNodeCount(), 2);
        EXPECT_EQ(list->FirstSelected(), nullptr);
        list->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(attach->isDefault());
        ASSERT_NE(list->FirstSelected(), nullptr);
        EXPECT_EQ(list->OnGetText(*list->FirstSelected(), 1), "9");
        EXPECT_TRUE(attach->isEnabled());
        ClickButton(dialog, "CancelButton");
    });
    EXPECT_FALSE(GetAttachToProcessInfo());
}

TEST_F(DebugCommands, TheDebuggerUsedLastIsOfferedFirst) {
    const auto a = Register("a"), b = Register("b");
    // The active debugger b, at index 1, is the fallback for a remembered name that no longer
    // exists; with none active the first is taken. A name that does exist wins over the active
    // one, as a does here.
    DebugMgr->ActivateDebugger(b);
    EXPECT_EQ(AttachDebuggers("a").Selected, 0);
    EXPECT_EQ(AttachDebuggers("gone").Selected, 1);
    DebugMgr->ActivateDebugger(nullptr);
    EXPECT_EQ(AttachDebuggers("gone").Selected, 0);
}

}  // namespace
}  // namespace tavrin
