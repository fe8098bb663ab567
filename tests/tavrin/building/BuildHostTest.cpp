/*
 * Exercises the build host from the request to the end of the compile thread, with real projects
 * running shell commands and with scripted builders. A build is started on the main thread, which
 * prepares it and usually gets Background back; the work then runs on the compile thread, and the
 * outcome is read from messages, made files and events after WaitForEnd. Further tests cover
 * cancelling, the progress dialog, the file access offered to the compiler, and line counts. Much
 * of the state is shared by the process, such as environment options, the progress monitor and
 * CancelPrepare, so tests set the options they depend on.
 */
#include <signal.h>

#include <thread>

#include <QKeyEvent>
#include <QLabel>

#include "Builds.h"
#include "base/Scope.h"
#include "plugin-api/CompileServices.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/CompileServices.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/msbuild/MSBuild.h"
#include "tavrin/build/msbuild/OrvoHostObject.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/services/BackgroundCompile.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using testing::AllOf, testing::ElementsAre, testing::HasSubstr;
using BuildHost = TBuildTest;

// A builder without a project: the test's function stands for the whole compile, and the
// constructor fixes whether preparing succeeds. What Work returns or throws decides the outcome.
struct TScriptedBuilder : IBuilder {
    explicit TScriptedBuilder(std::function<bool()> work, bool accept = true) : Work(work), Accept(accept) {}
    bool PreBuild(const TBuildControl&) override { return Accept; }
    bool DoBuild(const TBuildControl&) override { return Work(); }
    std::function<bool()> Work;
    bool Accept;
};

// The result is that of starting: Background once the work has been handed over, Failed if the
// builder refuses. How the work itself ended has to be read from the messages after WaitForEnd.
TCompileResult RunBuilder(std::function<bool()> work, bool accept = true) {
    return Build(New<TScriptedBuilder>(work, accept), {});
}

// A build that does not end in time fails the test here, but the assertion returns just from this
// helper to its caller.
void WaitForEnd() {
    ASSERT_TRUE(WaitUntil([] { return !BuildInProgress(); }));
}

TEST_F(BuildHost, BuildsDependenciesFirstAndStopsAtTheFirstFailure) {
    // Opened in the reverse of the order they must be built in, so building by order of opening
    // would be noticed.
    auto app = Open("App"), lib = Open("Lib", "echo no good; exit 3"), base = Open("Base");
    MainProjectGroup().SetProjectDependencies(app, {lib});
    MainProjectGroup().SetProjectDependencies(lib, {base});

    struct TListener : IOTACompileNotifier {
        void ProjectCompileFinished(const Ref<IOTAProject>& project, TOTACompileResult result) override {
            // Writes one mark for each project, plus or minus, and a full stop for the group:
            // "Base+Lib-." reads as Base built, Lib failed, then the end, with App never reached.
            Heard += ExtractFileStem(project->GetFileName()) + (result == TOTACompileResult::Failed ? "-" : "+");
        }
        void ProjectGroupCompileFinished(TOTACompileResult) override { Heard += "."; }
        std::string Heard;
    } listener;
    InitCompileServices();
    Service<IOTACompileServices>()->AddNotifier(&listener);

    EXPECT_TRUE(CompileGroupProjects(TCompileMode::Make, true));
    WaitForEnd();
    EXPECT_EQ(listener.Heard, "Base+Lib-.");
    EXPECT_EQ(Made("App.out"), "-");
    // The failed project has become the active one, although App was opened first.
    EXPECT_EQ(Active(), "Lib");
    EXPECT_THAT(Messages(), AllOf(HasSubstr("Compiling Base.bproj (Debug, Linux64)\n"), HasSubstr("exited with code 3"),
                                  HasSubstr("Failed\nElapsed time: 00:00:")));
    EXPECT_THAT(Messages("Output"), HasSubstr("\nno good\n"));
    EXPECT_EQ(ProgressMonitor().GetErrorCounts({TMsgKind::Error, TMsgKind::Fatal}), 1);
}

// What preparing the projects before the refused one put aside, such as a package's library, is put back.
TEST_F(BuildHost, AProjectThatRefusesToBePreparedEndsTheBuildOfThoseBeforeIt) {
    auto app = Open("App"), lib = Open("Lib"), base = Open("Base");
    MainProjectGroup().SetProjectDependencies(app, {lib});
    MainProjectGroup().SetProjectDependencies(lib, {base});
    const auto told = [](const Ref<ICustomProject>& project) -> TTargetsProject& {
        return dynamic_cast<TTargetsProject&>(*FindDocModule(project->GetFileName()));
    };
    told(lib).RefusesToPrepare = true;

    EXPECT_FALSE(CompileGroupProjects(TCompileMode::Make, true));
    WaitForEnd();
    // Base had been prepared when Lib refused, so it must hear of a failed end, or it would stay
    // in its prepared state. App comes after Lib and hears nothing.
    EXPECT_EQ(told(base).Told, "before after- ");
    EXPECT_EQ(told(lib).Told, "before after- ");
    EXPECT_EQ(told(app).Told, "");
    EXPECT_EQ(Made("Base.out"), "-");

    told(lib).RefusesToPrepare = false;
    EXPECT_TRUE(Make(base));
    // Told keeps growing across builds: the first pair is from the refused build, the second from
    // this one.
    EXPECT_EQ(told(base).Told, "before after- before after+ ");
}

TEST_F(BuildHost, AnExceptionFailsTheBuildOnEitherThread) {
    for (bool background : {false, true}) {
        EnvironmentOptions().BackgroundCompilation.Set(background);
        // Both run on the compile thread; without background compilation the user's input waits meanwhile.
        EXPECT_EQ(RunBuilder([]() -> bool { throw Exception("Broken"); }), TCompileResult::Background);
        WaitForEnd();
        EXPECT_THAT(Messages(), HasSubstr("Broken\nFailed\n"));
    }
}

// A build whose sources are still being read goes on once they are, from the event loop, standing as the build in
// progress meanwhile; Cancel or a project gone in the meantime ends it without preparing it, and its end is told once.
TEST_F(BuildHost, ABuildThatWaitsForItsSourcesGoesOnOnceTheyAreRead) {
    // Holds back its own build: AwaitsSources keeps the callback and answers true, and nothing
    // goes on until the test calls it. Prepared records whether PreBuild was reached, which has to
    // come after the wait.
    struct TWaitingBuilder : TScriptedBuilder {
        using TScriptedBuilder::TScriptedBuilder;
        bool PreBuild(const TBuildControl& control) override {
            Prepared = true;
            return TScriptedBuilder::PreBuild(control);
        }
        bool AwaitsSources(std::function<void(bool read)> then) override {
            Then = std::move(then);
            return true;
        }
        std::function<void(bool read)> Then;
        bool Prepared = false;
    };
    enum TEnd { Read, Gone, Cancelled };
    for (const TEnd end : {Read, Gone, Cancelled}) {
        SCOPED_TRACE(end);
        std::vector<TCompileResult> ended;
        TObject listener;
        Service<IBuilderEvents>()->EvBuilderFinishedEvent.Add(&listener,
                                                              [&](TCompileResult result) { ended.push_back(result); });
        bool built = false;
        // The assignment gives true as its value, so the function notes that it ran and succeeds
        // at the same time.
        const auto builder = New<TWaitingBuilder>([&] { return built = true; });
        ASSERT_EQ(Build(builder, {}), TCompileResult::Background);
        ASSERT_TRUE(builder->Then);
        EXPECT_FALSE(builder->Prepared);
        EXPECT_TRUE(BuildInProgress());
        // The waiting build holds the place although no compile thread work has begun, so another
        // one is turned away at once.
        EXPECT_EQ(RunBuilder([] { return true; }), TCompileResult::Failed) << "A second build started meanwhile";
        if (end == Cancelled)
            CancelPrepare = true;
        // The callback is taken out of the builder before it is called, so it can run just once.
        // It gets false for Gone alone; for Cancelled it gets true, so that nothing but the flag
        // can end that build.
        std::exchange(builder->Then, {})(end != Gone);
        WaitForEnd();
        EXPECT_EQ(builder->Prepared, end == Read);
        EXPECT_EQ(built, end == Read);
        // One element in each case: the end is told neither twice nor left out when the build
        // never got prepared.
        EXPECT_THAT(ended, ElementsAre(end == Read ? TCompileResult::Succeeded : TCompileResult::Failed));
    }
}

// A project whose source could not be read aside is built all the same, its source parsed by the build itself; why the
// read failed shows among the build's messages in the words of what failed, as a warning of that project.
TEST_F(BuildHost, WhyTheReadAsideOfAProjectsSourceFailedShowsAmongTheBuildsMessages) {
    auto app = Open("App"), lib = Open("Lib");
    const std::string error = "Cannot list the folder \"/project/src\". Permission denied";
    dynamic_cast<TTargetsProject&>(*FindDocModule(lib->GetFileName())).SourcesReadError = error;
    EXPECT_TRUE(CompileGroupProjects(TCompileMode::Make, true));
    WaitForEnd();
    // An empty text means that the file was made and is empty, as opposed to the dash for a
    // missing one. Both projects have therefore been built.
    EXPECT_EQ(Made("App.out"), "");
    EXPECT_EQ(Made("Lib.out"), "");
    const auto& lines = LineBufferList().BuildGroup().GetLines();
    // Searched for by its text, since its place among the other messages is not fixed.
    const auto told = std::ranges::find_if(
        lines, [&](const auto& line) { return line->GetLineText().find(error) != std::string::npos; });
    ASSERT_NE(told, lines.end()) << Messages();
    const auto* warning = dynamic_cast<const TCompilerMsgLine*>(told->get());
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->Kind(), TMsgKind::Warn);
    EXPECT_THAT(warning->GetLineText(), HasSubstr("Lib.bproj"));
    // Counted by the start of the error, so a second report with other words around it would be
    // noticed too.
    EXPECT_EQ(
        std::ranges::count_if(
            lines, [&](const auto& line) { return line->GetLineText().find("Cannot list") != std::string::npos; }),
        1);
    EXPECT_THAT(Messages(), HasSubstr("Success\n"));
}

TEST_F(BuildHost, ARefusedBuildLeavesNoBatchOpen) {
    EnvironmentOptions().BackgroundCompilation.Set(true);
    EXPECT_EQ(RunBuilder([] { return true; }, false), TCompileResult::Failed);
    EXPECT_EQ(ProgressMonitor().GetErrorCount(TMsgKind::Fatal), 1);
    // An open batch would remember this miss and still find nothing after the file is written.
    // That the second attempt succeeds shows that the refused build closed its batch.
    EXPECT_FALSE(BFILEOPEN(Folder / "late.pas"));
    WriteFile(Folder / "late.pas", "x");
    EXPECT_TRUE(BFILEOPEN(Folder / "late.pas"));
}

TEST_F(BuildHost, CancellingEndsTheCompilerAndTheNextBuildWorks) {
    // The shell writes its process ID and then becomes the sleep by exec, keeping that ID, so the
    // file names the very process that cancelling must end.
    auto slow = Open("Slow", "echo $$ > pid; exec sleep 600"), quick = Open("Quick");
    EnvironmentOptions().BackgroundCompilation.Set(true);
    const std::function<void()> ways[] = {
        [] { EXPECT_TRUE(CancelBackgroundCompile(false)); },
        [] {
            // Answering No gives false and leaves the build running, which is what the second
            // dialog needs to have something to cancel.
            OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "NoButton"); });
            EXPECT_FALSE(CancelBackgroundCompile(true));
            // Yes keeps the dialog open, saying so, and the main thread serves its events until the compile
            // thread's end closes it.
            bool served = false;
            OnNextDialog([&](QWidget& dialog) {
                ClickButton(dialog, "YesButton");
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_THAT(Text(FindComponent<QLabel>(&dialog, "CancellingLabel")), HasSubstr("Cancelling"));
                // Posted from inside the open dialog. It becomes true only if the main thread
                // handles the call while the compile thread is still alive.
                Post(nullptr, [&] { served = CompileThreadActive(); });
                WaitUntil([&] { return !dialog.isVisible(); });
            });
            EXPECT_TRUE(CancelBackgroundCompile(true));
            EXPECT_TRUE(served);
            EXPECT_FALSE(CompileThreadActive());
        },
    };
    for (const auto& cancel : ways) {
        // A file left by the round before would satisfy the wait below at once, with the ID of a
        // process already ended.
        DeleteFile(Folder / "pid");
        ASSERT_EQ(BuildProject(slow, {}), TCompileResult::Background);
        // The newline comes last, so waiting for it avoids reading half a number.
        ASSERT_TRUE(WaitUntil([&] { return Made("pid").ends_with("\n"); }));
        EXPECT_EQ(BuildProject(quick, {}), TCompileResult::Failed);
        cancel();
        // Signal 0 delivers nothing and just asks whether the process can be signalled; a result
        // other than 0 means that it is gone.
        EXPECT_NE(kill(StrToInt(Trim(Made("pid"))), 0), 0);
        EXPECT_THAT(Messages(), HasSubstr("Failed\n"));

        ASSERT_EQ(BuildProject(quick, {}), TCompileResult::Background);
        WaitForEnd();
        EXPECT_THAT(Messages(), HasSubstr("Success\n"));
    }
}

TEST_F(BuildHost, CancellingGoesOnFromACallOnceTheCompileThreadHasEndedAndWaitsForNothing) {
    auto slow = Open("Slow", "echo $$ > pid; exec sleep 600");
    for (bool background : {true, false}) {
        EnvironmentOptions().BackgroundCompilation.Set(background);
        DeleteFile(Folder / "pid");
        ASSERT_EQ(BuildProject(slow, {}), TCompileResult::Background);
        ASSERT_TRUE(WaitUntil([&] { return Made("pid").ends_with("\n"); }));
        std::vector<std::string> heard;
        // Serves by its address alone, as the key of a waiter; the value is not used.
        const int waiter = 0;
        CancelBackgroundCompileThen([&] { heard.push_back("first"); }, &waiter);
        // The same waiter again takes the place of its first call; another goes on beside it.
        CancelBackgroundCompileThen(
            [&] {
                EXPECT_FALSE(CompileThreadActive());
                EXPECT_FALSE(BuildInProgress());
                heard.push_back("again");
            },
            &waiter);
        CancelBackgroundCompileThen([&] { heard.push_back("other"); });
        EXPECT_TRUE(CompileThreadAwaited(&waiter));
        // None of the calls has run its function on the spot, since the compile thread has yet to
        // end.
        EXPECT_TRUE(heard.empty());
        bool served = false;
        Post(nullptr, [&] { served = true; });
        ASSERT_TRUE(WaitUntil([&] { return !heard.empty(); }));
        // This call was posted after the cancelling, and has been handled by the time the first
        // waiter is heard: the main thread kept serving its events.
        EXPECT_TRUE(served) << background;
        // The entry "first" is missing because the second call with the same key replaced it.
        EXPECT_THAT(heard, ElementsAre("again", "other"));
        EXPECT_FALSE(CompileThreadAwaited(&waiter));
        EXPECT_NE(kill(StrToInt(Trim(Made("pid"))), 0), 0);
        EXPECT_THAT(Messages(), HasSubstr("Failed\n"));

        // With no build, at once.
        CancelBackgroundCompileThen([&] { heard.push_back("now"); });
        EXPECT_EQ(heard.back(), "now");
    }
}

TEST_F(BuildHost, AStopStaysAskedForWhenTheCancelRequestIsTakenBack) {
    auto slow = Open("Slow", "echo $$ > pid; exec sleep 600");
    EnvironmentOptions().BackgroundCompilation.Set(true);
    ASSERT_EQ(BuildProject(slow, {}), TCompileResult::Background);
    ASSERT_TRUE(WaitUntil([&] { return Made("pid").ends_with("\n"); }));
    // Shared with the callback, which may still come after a failed assertion has left the test.
    const auto ended = std::make_shared<bool>(false);
    CancelBackgroundCompileThen([ended] { *ended = true; });
    // As the compile thread does once code insight has given way to it.
    CancelPrepare = false;
    // The sleep would last ten minutes, so this ends in time only if the stop request survived the
    // reset of the flag.
    ASSERT_TRUE(WaitUntil([&] { return *ended; }));
    EXPECT_NE(kill(StrToInt(Trim(Made("pid"))), 0), 0);
}

/// One of the compile thread's own objects, which it ends on its way out after it has posted its end: this one waits
/// until the main thread has seen that end.
struct TLeavesLast {
    const TSignal* Seen = nullptr;
    std::atomic<int>* Left = nullptr;
    // Runs while its thread exits. The result is 1 if the main thread saw the end within ten
    // seconds and -1 if not; copies on threads that never set Seen do nothing.
    ~TLeavesLast() {
        if (Seen)
            *Left = Seen->Wait(TMilliseconds(10'000)) ? 1 : -1;
    }
};
// Each thread gets its own copy when it first uses the name, destroyed when that thread exits.
thread_local TLeavesLast LeavesLast;

TEST_F(BuildHost, TheMainThreadGoesOnFromACompileThreadsEndWithoutWaitingForItsWayOut) {
    TSignal seen;
    std::atomic<int> left = 0;
    // The second round starts a new thread after an earlier one has ended, with the signal and the
    // result set back first.
    for (int build : {1, 2}) {
        SCOPED_TRACE(build);
        seen.Reset();
        left = 0;
        // The first function runs on the compile thread and creates its copy of LeavesLast; the
        // second is called on the main thread at the end. If the main thread joined the thread
        // before that call, each would wait for the other until the ten seconds ran out, and left
        // would be -1.
        StartCompileThread(
            [&] {
                LeavesLast.Seen = &seen;
                LeavesLast.Left = &left;
            },
            [&] { seen.Set(); });
        ASSERT_TRUE(WaitUntil([&] { return seen.IsSet(); }, TMilliseconds(30'000)));
        ASSERT_TRUE(WaitUntil([&] { return left != 0; }, TMilliseconds(30'000)));
        EXPECT_EQ(left, 1);
    }
    EndCompileThreadAtExit();
}

TEST_F(BuildHost, AProjectClosedWhileItBuildsIsFreedOnceTheBuildHasStopped) {
    auto slow = Open("Slow", "echo $$ > pid; exec sleep 600");
    EnvironmentOptions().BackgroundCompilation.Set(true);
    ASSERT_EQ(BuildProject(slow, {}), TCompileResult::Background);
    ASSERT_TRUE(WaitUntil([&] { return Made("pid").ends_with("\n"); }));
    const TWeak<TDocModule> module(FindDocModule(slow->GetFileName()));
    // Gives up the test's own reference, so that it is not what keeps the project alive below.
    slow = nullptr;
    module->Close(false);
    module->Free();
    // Free has been called but the object must still exist, closed, because the compile thread is
    // using it. The weak reference turns empty when it is really freed.
    ASSERT_TRUE(module);
    EXPECT_TRUE(module->IsClosed);
    EXPECT_TRUE(CompileThreadActive());
    ASSERT_TRUE(WaitUntil([&] { return !module; }));
    EXPECT_FALSE(CompileThreadActive());
    EXPECT_NE(kill(StrToInt(Trim(Made("pid"))), 0), 0);
}

TEST_F(BuildHost, ProjectOptionsAreSavedOnTheMainThreadBeforeABackgroundBuild) {
    auto project = Open("App");
    // Collects one entry for each save, true if it happened on the main thread. The project build
    // and the build of a single file must each add one.
    auto& saves = dynamic_cast<TTargetsProject&>(*FindDocModule(project->GetFileName())).SavedOnMainThread;
    EnvironmentOptions().BackgroundCompilation.Set(true);
    ASSERT_EQ(BuildProject(project, {}), TCompileResult::Background);
    WaitForEnd();
    ASSERT_EQ(CompileFile(project, Folder / "App.pas", {}), TCompileResult::Background);
    WaitForEnd();
    EXPECT_THAT(saves, ElementsAre(true, true));
    EXPECT_THAT(Messages(), HasSubstr("Success\n"));
}

TEST_F(BuildHost, ABackgroundBuildReadsTheTextAsItWasAtTheStart) {
    InitEditorBuffers();
    InitEditViews();
    const std::string name = Folder / "Unit1.pas";
    WriteFile(name, "saved");
    auto buffer = NewOwned<TEditBuffer>(nullptr, name, "", true);
    buffer->SetText("typed ä");
    buffer->MarkModified();
    // The buffer's text wins over the file on disk, which says "saved". The letter ä arrives as
    // the single byte E4, not in its UTF-8 form.
    EXPECT_EQ(BFILEOPEN(name)->ReadToEnd(), "typed \xE4");

    EnvironmentOptions().BackgroundCompilation.Set(true);
    std::string copy, seen;
    RunBuilder([&] {
        // Changes the buffer in the middle of the build, on the main thread where it belongs.
        // Neither of the reads that follow may see the new text.
        Synchronize([&] { buffer->SetText("later"); });
        copy = AliasVFSFile(name);
        // Empties the cache, so that the old text has to come from what was put aside at the start
        // and not from an earlier read.
        InvalidateFileCache();
        seen = ReadFile(copy) + BFILEOPEN(name)->ReadToEnd();
        return UnsavedFileNames() == TStrings{name};
    });
    WaitForEnd();
    // Two readings joined: the copy on disk in UTF-8 with its byte order mark, then the compiler's
    // own read with the single-byte ä.
    EXPECT_EQ(seen, "\xEF\xBB\xBFtyped ätyped \xE4");
    EXPECT_THAT(Messages(), HasSubstr("Success"));
    // The copy lives no longer than the build that asked for it.
    EXPECT_FALSE(FileExists(copy));
}

TEST_F(BuildHost, TheCompilerSeesFormsAsTheyAreVirtualFilesAndBatches) {
    // The compiler converts a form itself, and reports a damaged one at its place.
    WriteFile(Folder / "a.sfm", "object Form1: TForm1\r\nend\r\n");
    auto form = BFILEOPEN(Folder / "a.sfm");
    EXPECT_EQ(BFILESTATUS(form).Time, FileAge(Folder / "a.sfm"));
    EXPECT_EQ(form->ReadToEnd(), "object Form1: TForm1\r\nend\r\n");

    BFILECREATEV(Folder / "v.scu")->Write("code");
    EXPECT_EQ(BFILEOPEN(Folder / "v.scu")->ReadToEnd(), "code");
    // A file created this way reports a fixed date instead of one from the disk.
    EXPECT_EQ(BCFILENAMEDATE(Folder / "v.scu"), VirtualFileDate);

    // While the batch is open a miss is remembered, so the file written below stays unseen until
    // the cache is invalidated.
    TFileCacheBatch batch;
    EXPECT_FALSE(BFILEOPEN(Folder / "late.inc"));
    WriteFile(Folder / "late.inc", "x");
    EXPECT_FALSE(BFILEOPEN(Folder / "late.inc"));
    InvalidateFileCache();
    EXPECT_TRUE(BFILEOPEN(Folder / "late.inc"));
}

/// Presses the button of the progress dialog as soon as it has that caption, and keeps what the dialog says then.
class TDialogUser {
public:
    explicit TDialogUser(std::string caption) : FCaption(std::move(caption)) {
        // Looks again and again, since the caption changes when the build ends and the dialog may
        // not be there yet.
        FTimer.StartRepeating(TMilliseconds(5));
    }
    std::string Said;

private:
    void Look() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "ProgressForm" && window->isVisible() &&
                Text(FindComponent<QWidget>(window, "CancelButton")) == FCaption) {
                // Read before the click, which may close the dialog and take its label along.
                Said = Text(FindComponent<QLabel>(window, "FileName"));
                ClickButton(*window, "CancelButton");
            }
    }

    std::string FCaption;
    // Declared last, so the timer is made after the strings its function uses and stopped before
    // they are destroyed.
    TTimer FTimer{[this] { Look(); }};
};

TEST_F(BuildHost, TheDialogStaysForTheOutcomeUnlessItMayCloseItself) {
    EnvironmentOptions().ShowCompilerProgress.Set(true);
    // An empty Said stands for a dialog that closes by itself, so that OK is never there to press.
    // The fatal case shows that errors keep it open even when it may close itself.
    const struct {
        TMsgKind Kind;
        bool AutoClose, Background;
        std::string Said;
    } cases[] = {
        {TMsgKind::Warn, false, false, "There are warnings."},
        {TMsgKind::Warn, true, false, ""},
        {TMsgKind::Fatal, true, false, "There are errors."},
        {TMsgKind::Info, false, true, "Done."},
    };
    for (const auto& each : cases) {
        EnvironmentOptions().AutoCloseProgressDlg.Set(each.AutoClose);
        EnvironmentOptions().BackgroundCompilation.Set(each.Background);
        // The button must read OK before it is pressed, so this user leaves a build alone while it
        // is running.
        TDialogUser user("OK");
        RunBuilder([&] {
            BMSG({.Kind = each.Kind, .Message = "Look"});
            return each.Kind != TMsgKind::Fatal;
        });
        EXPECT_TRUE(WaitUntil([&] { return user.Said == each.Said; })) << each.Said;
        WaitForEnd();
    }
}

TEST_F(BuildHost, TheDialogCancelsABuildOnEitherThread) {
    // Far longer than the test may take, so the build can end here just by being cancelled.
    auto slow = Open("Slow", "sleep 600");
    EnvironmentOptions().ShowCompilerProgress.Set(true);
    for (bool background : {false, true}) {
        EnvironmentOptions().BackgroundCompilation.Set(background);
        TDialogUser user("Cancel");
        BuildProject(slow, {});
        WaitForEnd();
        EXPECT_THAT(Messages(), HasSubstr("Failed\n"));
    }
}

// Cancel pressed while the compile thread reports nothing, as it reads the sources of a large project, decides what a
// make must build or starts the compiler, is heard at the thread's first look after it: in the dialog, either thread's,
// or as Esc while the status bar shows the build.
TEST_F(BuildHost, CancelPressedWhileTheBuildReportsNothingIsHeardAtItsNextLook) {
    // The three pairs are a dialog without background compilation, a dialog with it, and no dialog
    // at all, where Esc has to do.
    for (const auto& [dialog, background] : {std::pair{true, false}, {true, true}, {false, false}}) {
        EnvironmentOptions().ShowCompilerProgress.Set(dialog);
        EnvironmentOptions().BackgroundCompilation.Set(background);
        bool heard = false;
        // The structured binding is copied into a capture of its own, as not every compiler lets a
        // lambda capture it by reference directly.
        RunBuilder([&, dialog = dialog] {
            // The compile thread stands still while this runs on the main thread, so the press
            // falls into a stretch in which it reports nothing.
            Synchronize([&] {
                if (!dialog) {
                    // Any widget will do: Esc is expected to be heard across the application and
                    // not by one particular window.
                    QWidget typedInto;
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(&typedInto, &escape);
                }
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->objectName() == "ProgressForm" && window->isVisible())
                        ClickButton(*window, "CancelButton");
            });
            // This is the first look after the press. The work then returns false, as a build does
            // that has noticed it was cancelled.
            heard = ProgressMonitor().CheckCancelled();
            return !heard;
        });
        WaitForEnd();
        EXPECT_TRUE(heard) << dialog << background;
        EXPECT_THAT(Messages(), HasSubstr("Failed\n")) << dialog << background;
    }
}

TEST_F(BuildHost, AnswersQuestionsAboutAProject) {
    auto project = Open("App", "true", R"xml(
        <PropertyGroup><Where>$(Config)-$(Platform)</Where></PropertyGroup>
        <ItemGroup><Thing Include="a"><Dir>x</Dir></Thing><Thing Include="b"><Dir>y</Dir></Thing></ItemGroup>
        <Target Name="Own"><WriteLinesToFile File="own" Lines="$(Word)"/></Target>)xml");
    EXPECT_EQ(EvaluateMSBuild(project, {.Name = "Where"}), "Debug-Linux64");
    // The semicolon, the equals sign and the quote belong to the configuration's name and must not
    // be taken as the start of another property.
    EXPECT_EQ(EvaluateMSBuild(project, {.Name = "Where", .Configuration = "a;Platform=\"b"}), "a;Platform=\"b-Linux64");
    // One value for each item, joined by semicolons in the order of the items.
    EXPECT_EQ(EvaluateMSBuild(project, {.Name = "Thing", .IsItem = true, .MetadataName = "Dir"}), "x;y");
    // Property names are matched without regard to case in MSBuild, and this value is asked for
    // together with a target to run.
    EXPECT_EQ(EvaluateMSBuild(project, {.Name = "OUTPUTPATH", .Targets = "ResolveFiles"}), Folder / "App.out");
    EXPECT_EQ(RunMSBuildKibitzer(project, "Where", "Config=Release;Platform=X"), "Release-X");
    // Questions leave no trace in the messages the user sees.
    EXPECT_EQ(Messages() + Messages("Output"), "");

    EnvironmentOptions().BackgroundCompilation.Set(true);
    DisableBackgroundCompiling();
    // For this test alone: a later one builds in the background again.
    const TFinally enabled(EnableBackgroundCompiling);
    EXPECT_TRUE(InvokeMSBuild(project, "Own", "Word=hello", {}));
    WaitForEnd();
    EXPECT_EQ(Made("own"), "hello\n");
    // Still disabled when the build has ended; the guard above enables it again as the test
    // returns.
    EXPECT_TRUE(BackgroundCompileDisabled());
}

TEST_F(BuildHost, CountsLinesAcrossProjects) {
    auto first = Open("First"), second = Open("Second");
    for (const auto& [project, lines] : {std::pair{first, 1000}, {second, 200}, {second, 500}}) {
        ProgressMonitor().SetProject(project);
        CompilerUpdateProgress(TProgKind::Compiling, "/src/a.pas", 1, lines);
    }
    // The 500 replaces the 200 reported earlier for the same project, while First keeps its 1000:
    // 1000 + 500 = 1500.
    EXPECT_EQ(ProgressMonitor().GetTotalLineCount(), 1500);
    // The compiler's own count at its end replaces the project's; an up-to-date compile counts nothing.
    for (const int lines : {520, 0}) {
        CompilerUpdateProgress(TProgKind::Done, "/src/b.spr", 0, lines);
        // The final 520 takes the place of Second's 500, giving 1520. The 0 of the second round
        // leaves that sum as it was.
        EXPECT_EQ(ProgressMonitor().GetTotalLineCount(), 1520);
    }
    // 187,250 ms are 3 minutes and 7.25 seconds, shown with one decimal.
    EXPECT_EQ(FormatElapsedTime(TMilliseconds(187'250)), "00:03:07.2");
}

TEST_F(BuildHost, AProjectNamePostedForOneBuildNeverShowsInTheNext) {
    auto first = Open("First"), second = Open("Second");
    // Reports from a thread of its own, so the name reaches the monitor as a call posted to the
    // main thread. Joining at once makes sure that it has been posted when the function returns.
    const auto clean = [] { std::thread([] { CompilerUpdateProgress(TProgKind::Cleaning, "", 0, 0); }).join(); };
    ProgressMonitor().Reset();
    ProgressMonitor().SetProject(first);
    clean();
    // The next build begins before the main thread has come to the first one's name, and names no file yet.
    ProgressMonitor().Reset();
    ProgressMonitor().SetProject(second);
    // Handles the call left from the first build, which must be dropped: the name stays empty
    // instead of becoming First's.
    ProcessPostedCalls();
    EXPECT_EQ(ProgressMonitor().GetFileName(), "");
    clean();
    ProcessPostedCalls();
    EXPECT_EQ(ProgressMonitor().GetFileName(), "Second.bproj");
}

TEST(CommandLines, AreWrappedAfterABreakAndLoseNothing) {
    const std::string word(99, 'a'), run(200, 'b');
    // A break comes after a space or a semicolon, which stays at the end of its piece, so joining
    // the pieces gives the input back. The 200 letters offer no place to break and stay whole,
    // although they are twice as long as the pieces before them.
    EXPECT_THAT(WrapCommandLine(word + " " + word + ";" + run + " c"),
                ElementsAre(word + " ", word + ";", run + " ", "c"));
    EXPECT_THAT(WrapCommandLine(run), ElementsAre(run));
}

}  // namespace
}  // namespace tavrin
