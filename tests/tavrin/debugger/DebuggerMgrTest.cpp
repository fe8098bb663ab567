/*
 * Exercises the debugger manager through fake debuggers: the choice of the current one, calls
 * posted from other threads, process events, the editor and log during a session, and visualizers.
 * Fakes and handlers write to the shared Log, whose order the tests then compare. Posted work
 * waits until the test pumps it with ProcessPostedCalls or WaitUntil, so nothing may be expected
 * before that. The two DebugMgrOpts tests need no manager and work on a TDebugMgrOptions of their
 * own.
 */
#include "base/Format.h"
#include "plugin-api/Personalities.h"
#include "tavrin/debugger/DebugProcessOptDlg.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/Debuggers.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using DebuggerMgr = TDebuggerTest;

TEST_F(DebuggerMgr, ANeighbourTakesOverFromTheActiveDebugger) {
    const struct {
        // Removing the active "b" hands over to "a" before it; "a" has none before it, so "b"
        // after it takes over. Removing an inactive debugger changes nothing, and with none active
        // none becomes active.
        std::string active, removed, expected;
    } cases[] = {{"b", "b", "a"}, {"a", "a", "b"}, {"b", "a", "b"}, {"b", "c", "b"}, {"", "a", ""}};
    for (const auto& [active, removed, expected] : cases) {
        // A braced list is evaluated from left to right, so the debuggers are registered as a, b,
        // c, and that order decides who the neighbours are.
        const auto debuggers = {Register("a"), Register("b"), Register("c")};
        DebugMgr->ActivateDebugger(DebugMgr->Find(active));
        DebugMgr->UnregisterDebugger(DebugMgr->Find(removed));
        EXPECT_EQ(DebugMgr->GetCurrentDebugger(), DebugMgr->Find(expected)) << active << removed;
        // The one already removed is unregistered a second time here, which must do no harm. Each
        // case then starts with an empty manager.
        for (const auto& debugger : debuggers)
            DebugMgr->UnregisterDebugger(debugger);
        EXPECT_FALSE(DebugMgr->GetCurrentDebugger());
    }
}

TEST_F(DebuggerMgr, ThePersonalityOrThePlatformChoosesTheDebugger) {
    // The trait names "b" although "a" is registered first, so the order of registration cannot
    // explain the result.
    struct TTrait : IOTADebuggerTrait {
        std::string GetDebuggerName() override { return "b"; }
    };
    struct TPlatformDebugger : TFakeDebugger, IOTADebuggerPlatform {
        using TFakeDebugger::TFakeDebugger;
        std::string GetPlatform() override { return Name; }
    };
    for (const char* name : {"a", "b"})
        DebugMgr->RegisterDebugger(New<TPlatformDebugger>(name, Log));
    PersonalityServices()->AddPersonalityTrait<IOTADebuggerTrait>("Test", New<TTrait>());
    // The trait has to be in place before this event, because the event makes the manager choose
    // again.
    Service<IProjectGroupChanges>()->EvActiveProjectChanged.Send();
    EXPECT_EQ(DebugMgr->GetCurrentDebugger()->GetDebuggerName(), "b");
    DebugMgr->ActivePlatformChanged(MainProjectGroup().GetActiveProject(), "a");
    EXPECT_EQ(DebugMgr->GetCurrentDebugger()->GetDebuggerName(), "a");
}

TEST_F(DebuggerMgr, EndsOnlyWithItsLastDebugger) {
    const auto debugger = Register("a");
    // A weak reference watches the manager without keeping it alive.
    const TWeak manager = DebugMgr;
    // One debugger is still registered, so the manager outlives this call; unregistering that
    // debugger below lets it go.
    DoneDebug();
    DebuggerManagerServices->UnregisterDebugger(debugger);
    EXPECT_FALSE(manager);
}

TEST_F(DebuggerMgr, AMessageReachesItsOwnDebuggerOrNone) {
    const auto first = Register("a"), second = Register("b"), third = Register("c");
    // The thread is joined before the first debugger is unregistered, so message 1 is already
    // queued when its debugger goes. It must then be dropped, not delivered to another debugger.
    // The callback belongs to no debugger and runs regardless.
    std::thread([&] {
        DebugMgr->PostDebugMessage(first, 1);
        DebugMgr->PostDebugMessage(second, 2);
        DebugMgr->RequestCallback(nullptr, [&] { Log.push_back("callback"); });
    }).join();
    DebugMgr->UnregisterDebugger(first);
    ProcessPostedCalls();
    EXPECT_THAT(Log, ElementsAre("b2", "callback"));
}

TEST_F(DebuggerMgr, EqualIdleRequestsRunOnce) {
    // Only the address of this object matters: together with the name it identifies a request.
    const TObject view;
    const auto request = [&](std::string name) {
        // The name is captured by value because the action runs later, when the list that it came
        // from is gone.
        DebugMgr->DebuggerActionQueue.Add(&view, name, [this, name] { Log.push_back(name); });
    };
    request("dropped");
    // Without the clearing, "dropped" would head the log of the first round.
    DebugMgr->DebuggerActionQueue.Clear();
    // The second round shows that a name can be queued again once its request has run.
    for (int round = 0; round < 2; ++round) {
        std::thread([&] { std::ranges::for_each(TStrings{"watches", "stack", "watches"}, request); }).join();
        ASSERT_TRUE(WaitUntil([&] { return !Log.empty(); }));
        // The second "watches" is merged into the first and does not move it behind "stack".
        EXPECT_THAT(TakeLog(), ElementsAre("watches", "stack"));
    }
}

TEST_F(DebuggerMgr, IdleRequestsDifferingInAnArgumentBothRun) {
    struct TView : TObject {
        TStrings* Log;
        void Update(bool allRows, int from) { Log->push_back(Format("%d %d", allRows, from)); }
    } view;
    view.Log = &Log;
    auto& queue = DebugMgr->DebuggerActionQueue;
    // The arguments count towards equality here: the second {false, 0} repeats the first and is
    // dropped, and the other three differ in one argument each.
    for (const auto& [allRows, from] : {std::pair{false, 0}, {true, 0}, {false, 0}, {false, 1}})
        queue.Add(&view, "Update", &TView::Update, allRows, from);
    ASSERT_TRUE(WaitUntil([&] { return Log.size() >= 3; }));
    // Pumps once more after the third entry, so that a repeated request that was wrongly kept
    // would still show up in the log.
    ProcessPostedCalls();
    EXPECT_THAT(TakeLog(), ElementsAre("0 0", "1 0", "0 1"));
}

TEST_F(DebuggerMgr, ReportsBecomeEventsInOrder) {
    const auto debugger = Register("a");
    const auto process = debugger->Start(1);
    // The main event takes a single handler, which runs before the handlers added for the state,
    // and those run before the ones for any state.
    DebugMgr->SetProcessMainEvent(TOTAProcessState::Stopped, [&](auto&) { Log.push_back("main"); });
    DebugMgr->GetProcessEvent(TOTAProcessState::Stopped).Add([&] { Log.push_back("stopped"); });
    DebugMgr->EvProcessStateChanged.Add([&] { Log.push_back("any"); });
    DebugMgr->EvProcessMemoryChanged.Add([&] { Log.push_back("memory"); });
    DebugMgr->EvThreadListChanged.Add([&] { Log.push_back("threads"); });

    // The report carries only the process, so the state must be set first for the manager to pick
    // the matching event.
    process->State = TOTAProcessState::Stopped;
    debugger->Manager->ProcessStateChanged(process);
    // A report without a process has no state to go by and reaches only the general event, which
    // gives the second "any".
    debugger->Manager->ProcessStateChanged(nullptr);
    DebugMgr->ProcessMemoryChanged(true);
    // The manager has put its own notifier on the process, and the test calls it as a debugger
    // would.
    process->Notifiers.At(0)->ThreadListChanged(process);
    EXPECT_THAT(Log, ElementsAre("main", "stopped", "any", "any", "memory", "threads"));
    debugger->End(process);
    // The manager must take its notifier back when the process ends.
    EXPECT_TRUE(process->Notifiers.Empty());
}

TEST_F(DebuggerMgr, RunOnFromAStopLetsTheProgramsWindowsComeToTheFront) {
    const auto debugger = Register("a");
    DebugMgr->ActivateDebugger(debugger);
    const auto process = debugger->Start(7);
    std::vector<int> focused;
    TObject listener;
    DebugMgr->EvDebuggerFocusProgram.Add(&listener, [&](int processId) { focused.push_back(processId); });
    // A program that already runs is left where it is.
    DebugMgr->RunCommands.Run();
    EXPECT_TRUE(focused.empty());
    // Both states count as a stop, so each Run sends the process id once, which gives 7 twice.
    for (const auto state : {TOTAProcessState::Stopped, TOTAProcessState::Exception}) {
        process->State = state;
        DebugMgr->RunCommands.Run();
    }
    EXPECT_THAT(focused, ElementsAre(7, 7));
    debugger->End(process);
}

TEST_F(DebuggerMgr, TheFirstProcessTakesOverTheEditorAndTheLastGivesItBack) {
    const TEditBuffer& buffer = Open("text");
    // A reference, so later reads see the live setting, while the next line keeps a copy of the
    // user's value to compare with.
    const auto& keymap = EnvironmentOptions().EditorEmulation;
    const std::string usersKeymap = keymap.Value();
    DebugMgr->DebugOptions.Assign({.MapMarrow32Keys = true, .ReadOnlyOnRun = true});
    const auto a = Register("a"), b = Register("b");
    DebugMgr->AddLogStr("old", TLogItemType::Default, {}, {});

    const auto first = a->Start(1);
    DebugMgr->AddLogStr("new", TLogItemType::Default, {}, first);
    const auto second = b->Start(2);
    // Starting the first process clears "old" from the log; starting the second must leave "new"
    // there.
    ASSERT_EQ(DebugMgr->LogStringList().size(), 1u);
    EXPECT_EQ(DebugMgr->LogStringList()[0].Text, "new Process app (1)");

    a->End(first);
    // One process is left and becomes the current one, so the buffer stays read-only and the
    // keymap stays replaced until that one ends too.
    EXPECT_EQ(DebugMgr->GetCurrentProcess(), second);
    EXPECT_TRUE(buffer.GetReadOnly());
    EXPECT_EQ(keymap.Value(), "Quorvel.Marrow32");
    b->End(second);
    EXPECT_FALSE(buffer.GetReadOnly());
    EXPECT_EQ(keymap.Value(), usersKeymap);
}

TEST_F(DebuggerMgr, OptionsEditedForAProcessAreReplacedOnlyIfTheUserAgrees) {
    RegisterPropertySheetClass("TDebuggerLogOptionsPage", [] {
        auto* page = new TPropertySheet("Event Log");
        // Storing from this page always turns breakpoint messages off, so each process edited
        // below gets options that differ from the global ones.
        page->On<TStoreDebugOptionsMessage>(
            [](TStoreDebugOptionsMessage& store) { store.Options.Set(&TDebugSettings::LogBPMessages, false); });
        return page;
    });
    const auto debugger = Register("a");
    const std::vector<Ref<IOTAProcess>> processes = {debugger->Start(1), debugger->Start(2), debugger->Start(3)};
    for (const auto& process : processes) {
        OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "OKButton"); });
        DebugMgr->EditProcessProperties(process);
    }
    // The first process keeps its own options. The answer for the second covers the third as well,
    // so there is no third question.
    AnswerNextMessage("NoButton");
    AnswerNextMessage("YesToAllButton");
    DebugMgr->DebugOptions.Set(&TDebugSettings::LogUnlimited, false);
    DebugMgr->DebugOptions.Set(&TDebugSettings::LogLength, 2);  // Asks nobody again.

    // Process 1 still has breakpoint messages off, so its hit is not logged. The others leave
    // lines for 2, 2 and 3, and the length of 2 drops the oldest, leaving one line each.
    for (const auto& process : {processes[1], processes[1], processes[2], processes[0]})
        DebugMgr->AddLogStr("hit", TLogItemType::BreakpointHit, {}, process);
    for (const TLogLine& line : DebugMgr->LogStringList())
        Log.push_back(line.Text);
    EXPECT_THAT(Log, ElementsAre("hit Process app (2)", "hit Process app (3)"));
}

// Process Properties during a build in the background stops it, if the user agrees, and shows once its thread has
// ended, the window not held meanwhile.
TEST_F(DebuggerMgr, ProcessPropertiesDuringABackgroundBuildShowOnceItHasStopped) {
    RegisterPropertySheetClass("TDebuggerLogOptionsPage", [] { return new TPropertySheet("Event Log"); });
    const auto debugger = Register("a");
    const Ref<IOTAProcess> process = debugger->Start(1);
    StartCompileThread(
        [] {
            // Holds the build open until a stop is requested, so it cannot end by itself before
            // the dialog opens.
            while (!CompileStopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [] {});
    int shown = 0;
    // Answers the question whether to stop the build; the properties themselves come up later.
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "YesButton"); });
    DebugMgr->EditProcessProperties(process);
    // The call has returned while the thread is still active, so it did not wait for the build to
    // end.
    EXPECT_TRUE(CompileThreadActive());
    OnNextDialog([&](QWidget& dialog) {
        // A showing during the build would add 100 and one after it 1, so a total of 1 proves both
        // the moment and that it happened once.
        shown += CompileThreadActive() ? 100 : 1;
        ClickButton(dialog, "CancelButton");
    });
    ASSERT_TRUE(WaitUntil([&] { return !CompileThreadActive() && shown > 0; }));
    EXPECT_EQ(shown, 1);
}

TEST_F(DebuggerMgr, ASecondReplacerForATypeStaysDisabled) {
    struct TReplacer : IOTADebuggerVisualizerValueReplacer {
        explicit TReplacer(std::string id) : Id(std::move(id)) {}
        std::string GetVisualizerIdentifier() override { return Id; }
        std::string GetVisualizerName() override { return Id; }
        std::string GetVisualizerDescription() override { return {}; }
        std::vector<TOTAVisualizedType> GetSupportedTypes() override { return {{"TDate"}}; }
        // The identifier serves as the replacement value, so the result tells which replacer
        // answered.
        std::string GetReplacementValue(const TOTAVisualizedValue&) override { return Id; }
        std::string Id;
    };
    TVisualizerList& list = DebugMgr->DebuggerVisualizers;
    // "plain" is the value to be replaced, and it comes back unchanged when no enabled replacer
    // claims the type.
    const auto shown = [] { return DebugMgr->GetReplacerValue({"d", "TDate", "plain"}); };
    const auto first = New<TReplacer>("first"), second = New<TReplacer>("second");
    list.Add(first);
    list.Add(second);
    EXPECT_EQ(shown(), "first");
    // A type's name ignores case, as Pascal's names do.
    EXPECT_EQ(DebugMgr->GetReplacerValue({"d", "TDATE", "plain"}), "first");
    // The default passed is true, so false can only come from an entry written when the second
    // replacer was added.
    EXPECT_FALSE(AppIniFile().ReadBool("Debugging\\Visualizers", "second", true));
    list.Remove(first);
    // Removing the first replacer does not enable the second; that takes the explicit call below.
    EXPECT_EQ(shown(), "plain");
    list.SetEnabled(second, true);
    EXPECT_EQ(shown(), "second");
}

TEST(DebugMgrOpts, AreStoredAsTheyWereRead) {
    TMemIniFile ini;
    ini.SetText(
        "[Debugging]\nLogOptions=6\nDisableEdit=1\n"
        "[Debugging\\AutoCloseViews]\nCPU=1\n"
        "[Debugging\\Event Log Colors]\nModule Load FG=clRed\nModule Load BG=rubbish\n");
    TDebugMgrOptions options;
    options.LoadOptions(ini);
    // The view type is added after loading with false, yet the stored CPU=1 wins. The reread
    // options below add it before loading, and both orders must give the same result.
    options.AddAutoCloseViewType("CPU", "CPU View", false);
    EXPECT_TRUE(options->ReadOnlyOnRun && options->LogBPMessages && !options->LogModuleMessages);
    EXPECT_EQ(options->AutoCloseDebuggerViews.back(), (TAutoCloseEditorView{"CPU", "CPU View", true}));
    // An unreadable colour falls back to clWindow for the background alone and leaves the
    // foreground as read.
    EXPECT_EQ(options->LogColors[TLogItemType::ModuleLoad], (TLogColor{clRed, clWindow}));

    TMemIniFile saved;
    options.SaveOptions(saved);
    TDebugMgrOptions reread;
    reread.AddAutoCloseViewType("CPU", "CPU View", false);
    reread.LoadOptions(saved);
    EXPECT_TRUE(reread.Values() == options.Values());
    // Several flags are packed into this number, and it must be written back unchanged.
    EXPECT_EQ(saved.ReadInteger("Debugging", "LogOptions"), 6);
}

TEST(DebugMgrOpts, AnnounceEachRealChangeOnce) {
    TDebugMgrOptions options;
    std::string log;
    options.OnChanged.Add([&] { log += "c"; });
    options.OnReadOnlyChanged.Add([&] { log += "r"; });
    // Sends nothing, since the length is already 100.
    options.Set(&TDebugSettings::LogLength, 100);
    options.Set(&TDebugSettings::ReadOnlyOnRun, true);
    // Two changes inside the bracket make a single "c" when it ends, and the empty bracket after
    // it makes none. The "r" comes from the read-only option set before.
    options.BeginUpdate();
    options.Set(&TDebugSettings::LogLength, 5);
    options.SetAutoCloseViewOption(ImplicitlyOpenedFilesView, false);
    options.EndUpdate();
    options.BeginUpdate();
    options.EndUpdate();
    EXPECT_EQ(log, "rc");

    options.AddEventLogColorType("Exception Raised");
    EXPECT_EQ(LogColorName(TLogItemType::ExceptionFirstTry), "Exception Raised");
    // The added name is that of a built-in item type, and looking up its colour by name throws.
    EXPECT_THROW(options.GetEventLogColorOption("Exception Raised"), EListError);
}

}  // namespace
}  // namespace tavrin
