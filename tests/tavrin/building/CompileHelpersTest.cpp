/*
 * Checks single helpers of the build without compiling a project: who is asked about a compiler
 * message, how Escape stops nested compiles, when an object file is out of date, and how output
 * lines reach the main thread. The fixture's aliases give each subject its own suite name over the
 * same setup, while the queue needs no fixture. Helpers with global registrations are given scoped
 * undoing, so a failed assertion leaves nothing behind for the next test.
 */
#include <QTest>
#include <thread>

#include "Builds.h"
#include "base/Scope.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/compiling/MakeObjs.h"
#include "tavrin/build/msbuild/OutputQueue.h"
#include "tavrin/services/KibitzingMonitor.h"
#include "tests/support/OfferedService.h"

namespace tavrin {
namespace {

using KibitzingMonitor = TBuildTest;
using MakeObjs = TBuildTest;
using CompilerMessageTakers = TBuildTest;
using testing::ElementsAre;

TEST_F(CompilerMessageTakers, TheLastAddedIsAskedFirstAndTheFirstToTakeAMessageEndsTheAsking) {
    InitComInOut();
    // Declared before takers, so it runs after that reference is released, and also when the
    // assertion below returns early.
    TFinally done(DoneComInOut);
    const auto takers = Service<ICompilerMessageTakers>();
    ASSERT_TRUE(takers);
    std::vector<std::string> asked;
    auto taker = [&](std::string name, bool takesHints) {
        // The name is copied because the parameter is gone by the time the taker is asked; asked
        // outlives the takers' use and is shared.
        return [&asked, name, takesHints](const TCompilerMessage& message) {
            asked.push_back(name);
            return takesHints && message.Kind == TMsgKind::Hint;
        };
    };
    takers->Add(taker("first", true));
    const int second = takers->Add(taker("second", true));
    // One that leaves while it is asked still lets the others be asked.
    int leaving = 0;
    // The taker holds leaving by reference, so when asked it sees the number that Add returned and
    // not the 0 from before.
    leaving = takers->Add([&](const TCompilerMessage&) {
        asked.push_back("leaving");
        takers->Remove(leaving);
        return false;
    });

    EXPECT_TRUE(takers->Offer({.Kind = TMsgKind::Hint}));
    // Emptying the list here lets the next check see its own askings alone.
    EXPECT_THAT(std::exchange(asked, {}), ElementsAre("leaving", "second"));
    // As the thread that builds offers them while there is a MessageCallBack.
    bool taken = true;
    // No taker accepts an error, so both remaining ones are asked. The join ends the thread before
    // taken and asked are read.
    std::thread([&] { taken = takers->Offer({.Kind = TMsgKind::Error}); }).join();
    EXPECT_FALSE(taken);
    EXPECT_THAT(std::exchange(asked, {}), ElementsAre("second", "first"));
    takers->Remove(second);
    EXPECT_TRUE(takers->Offer({.Kind = TMsgKind::Hint}));
    EXPECT_THAT(asked, ElementsAre("first"));
}

TEST_F(KibitzingMonitor, EscapeStopsTheCompileUntilTheOutermostHasFinished) {
    // Static, so that the lambda can reach it without a capture.
    static int state = 7;
    const TKibitzingMonitor::TSetCancelStateProc setState = [](int newState) {
        return std::exchange(state, newState);
    };
    TKibitzingMonitor::RegisterCancelState(setState);
    // Once for each run: registered twice, it would be set and given back twice.
    const TFinally unregistered([setState] { TKibitzingMonitor::UnregisterCancelState(setState); });
    auto asksToStop = [] { return BPROGRESS(TProgKind::Compiling, "a.pas", 1, 1); };
    QWidget window;

    TKibitzingMonitor::Start(TCancelMode::Esc);
    TKibitzingMonitor::Start({});
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_FALSE(asksToStop());
    QTest::keyClick(&window, Qt::Key_Escape);
    // Two starts need two ends: after this one the outer run is still open, so the stop stands and
    // state stays 1. The second end clears the stop and brings back 7.
    TKibitzingMonitor::Finished();
    EXPECT_TRUE(asksToStop());
    EXPECT_EQ(state, 1);

    TKibitzingMonitor::Finished();
    EXPECT_FALSE(asksToStop());
    EXPECT_EQ(state, 7);
}

TEST_F(MakeObjs, FollowTheDatesOfSourcesAndHeaders) {
    EXPECT_EQ(TRcProjUnit("src/a.rc", "out/").ObjName, "out/a.res");
    EXPECT_EQ(TRcProjUnit("src/a.rc", "").ObjName, "src/a.res");

    auto touch = [&](std::string_view name, TTimeStamp milliseconds) {
        WriteFile(Folder / name, "");
        // Dates lie a millisecond apart within one second: 2 becomes 1,002,000,000 nanoseconds, so
        // comparing whole seconds would not tell them apart.
        FileSetAge(Folder / name, NanosecondsPerSecond + milliseconds * 1'000'000);
    };
    struct THeaders : IObjectDependencies {
        explicit THeaders(std::string header) : Header(std::move(header)) {}
        bool PostDependencies(TCppProjUnit& unit) override {
            // The header's date is read at each asking, not when the object is made.
            return BPOSTFILEDEPENDENCIES(Header, FileAge(Header), &unit);
        }
        std::string Header;
    };
    const TOfferedService offered(New<THeaders>(Folder / "a.h"));
    TCppProjUnit unit(Folder / "a.cpp", "");
    touch("a.h", 1);
    touch("a.cpp", 2);
    EXPECT_TRUE(unit.NeedToCompile());
    touch("a.obj", 3);
    // The object's 3 is later than the source's 2 and the header's 1.
    EXPECT_FALSE(unit.NeedToCompile());
    touch("a.h", 2);
    EXPECT_TRUE(unit.NeedToCompile());
}

TEST(OutputQueue, CarriesLinesOfAnotherThreadInBatchesAndThoseOfTheMainThreadAtOnce) {
    std::string shown;
    // Marks each line by the thread that shows it, so a "!" would betray one shown off the main
    // thread.
    TOutputQueue queue([&](std::string line) { shown += line + (IsMainThread() ? "." : "!"); });
    std::string shownBeforeTheBatchWasFull;
    TWorkerThread("Producer", [&](TWorkerThread&) {
        // These are 20 lines, and none is shown yet. The 21st, "u", sends them all; "v" then waits
        // until the main thread adds "w", which shows "v" first and so keeps the order.
        for (char line = 'a'; line <= 't'; ++line)
            queue.Add(std::string(1, line));
        shownBeforeTheBatchWasFull = shown;
        queue.Add("u");
        queue.Add("v");
    }).WaitFor();
    EXPECT_EQ(shownBeforeTheBatchWasFull, "");
    EXPECT_EQ(shown, "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.");
    queue.Add("w");
    EXPECT_EQ(shown, "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.");
}

}  // namespace
}  // namespace tavrin
