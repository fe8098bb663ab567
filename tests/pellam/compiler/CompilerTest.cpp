/*
 * Checks how the main thread and workers share the compiler's lock, then how options, package
 * lists and build properties are turned into text, and how a symbol stream is cancelled. The lock
 * tests let a worker signal once it holds the lock, so the main thread never races it to the first
 * take. Posted calls run when a test pumps them, so it can look at the state before and after.
 * Tests that need services start them in order and shut them down in reverse.
 */
#include <QPushButton>

#include "base/IniFile.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "msbuild/Items.h"
#include "msbuild/Project.h"
#include "pellam/personality/compiler/BasePasComIntf.h"
#include "pellam/personality/compiler/CheckErrors.h"
#include "pellam/personality/compiler/CommonOptions.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/compiler/OptStr.h"
#include "pellam/personality/compiler/SymPrgrs.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/source-model/PasMgr.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/configurations/Configurations.h"

namespace pellam {
namespace {

using namespace testing;

/// A worker that has taken the compiler's lock and holds it until it is released.
class TLockHolder {
public:
    // Returns only after the worker has the lock, so a test that declares a holder starts with the
    // compiler busy.
    TLockHolder() { FHeld.Wait(); }
    // Lets the worker go even when a failed ASSERT leaves the test before Release; after a Release
    // it merely sets the signal again.
    ~TLockHolder() { FRelease.Set(); }
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

    /// Answers once the worker has let go and ended.
    bool Release() {
        FRelease.Set();
        return FHolder.WaitFor();
    }

private:
    // The signals stand before the thread because members are built in order and destroyed in
    // reverse: the worker uses both from its first moment, and they must outlive it.
    TSignal FHeld, FRelease;
    TWorkerThread FHolder{"Holder", [this](TWorkerThread&) {
                              // Being local to the worker's function, the lock is given up when
                              // that function returns, which is after FRelease is set.
                              TCompilerLock lock;
                              FHeld.Set();
                              FRelease.Wait();
                          }};
};

// The worker keeps the lock until the main thread asks for it, then calls back through Synchronize
// while still holding it. The main thread must run that call from inside its wait for the lock;
// otherwise each would wait for the other forever.
TEST(CompilerLock, AWaitingMainThreadAsksTheHolderToGiveWayAndServesIt) {
    TSignal held;
    bool served = false;
    TWorkerThread holder("Holder", [&](TWorkerThread& self) {
        TCompilerLock lock;
        held.Set();
        while (!MainThreadRequest() && self.Sleep(TMilliseconds(5))) {
        }
        // Still under the lock, so served is set before the main thread can get past its own
        // TCompilerLock.
        Synchronize([&] { served = true; });
    });
    held.Wait();
    // The worker holds the lock, but nobody on the main thread has wanted it yet, so no request
    // may stand.
    EXPECT_FALSE(MainThreadRequest());
    {
        // The second lock is taken by the thread that already has the first, which must nest
        // rather than block.
        TCompilerLock lock, again;
        EXPECT_TRUE(served);
        EXPECT_FALSE(CancelPrepare);
    }
    // The request ends with the wait; if it lingered, the next worker to take the lock would give
    // way for nothing.
    EXPECT_FALSE(MainThreadRequest());
}

TEST(CompilerLock, ATryOnTheMainThreadNeverWaitsNorAsksTheHolderToGiveWay) {
    TLockHolder holder;
    {
        const TCompilerLock tried(std::try_to_lock);
        EXPECT_FALSE(tried);
        EXPECT_FALSE(MainThreadRequest());
        EXPECT_FALSE(CancelPrepare);
    }
    EXPECT_TRUE(CompilerBusy());  // A failed try let go of nothing.
    ASSERT_TRUE(holder.Release());

    const TCompilerLock tried(std::try_to_lock);
    ASSERT_TRUE(tried);
    const TCompilerLock again(std::try_to_lock);  // The holder's own thread may take it again.
    EXPECT_TRUE(again);
}

TEST(CompilerLock, AskingWhetherItIsBusyTakesItFromNobody) {
    // A worker asks over and over, as one that keeps out of a build's way does, while the main thread takes the lock
    // by a try and lets go: the try never fails, and neither thinks the other holds it once let go.
    std::atomic<bool> freeSeen = false;
    TWorkerThread asker("Asker", [&](TWorkerThread& self) {
        while (!self.Terminated())
            if (!CompilerBusy())
                freeSeen = true;
    });
    // Both count failures over the whole run, a true adding 1, so a single unlucky interleaving in
    // 300 ms is enough to fail the test.
    int failedTries = 0, busyAfter = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        {
            const TCompilerLock tried(std::try_to_lock);
            failedTries += !tried;
        }
        busyAfter += CompilerBusy();
    }
    asker.Terminate();
    // The worker writes to this function's locals, so it has to end before they go out of scope.
    ASSERT_TRUE(asker.WaitFor());
    EXPECT_EQ(failedTries, 0);
    EXPECT_EQ(busyAfter, 0);
    // Shows that the asker really ran and saw the lock free, without which the two zero counts
    // would prove little.
    EXPECT_TRUE(freeSeen);
}

TEST(CompilerLock, ACallWaitingForTheLockRunsOnTheMainThreadOnceTheHolderLetsGo) {
    TLockHolder holder;
    EXPECT_TRUE(CompilerBusy());
    int calls = 0;
    WhenCompilerFree([&] { ++calls; });
    // Pumping while the worker holds the lock must leave the call waiting, not run it early or
    // lose it.
    ProcessPostedCalls();
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(holder.Release());
    ProcessPostedCalls();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CompilerBusy());

    // Free already: the call is posted at once, and runs once.
    WhenCompilerFree([&] { ++calls; });
    ProcessPostedCalls();
    {
        // Taking and freeing the lock once more must not bring back a call that has already run:
        // the count goes from 1 to 2 and stays there.
        const TCompilerLock lock;
    }
    ProcessPostedCalls();
    EXPECT_EQ(calls, 2);
}

TEST(CompilerLock, CallsOfDifferentWaitersAllRunOnceTheHolderLetsGoAndALaterCallReplacesItsWaitersOwn) {
    TLockHolder holder;
    // Only the addresses matter: each variable stands for one waiter, and a later call with the
    // same address replaces the earlier one.
    const int hints = 0, readAhead = 0;
    std::vector<std::string> calls;
    WhenCompilerFree([&] { calls.push_back("hints, first"); }, &hints);
    WhenCompilerFree([&] { calls.push_back("units"); }, &readAhead);
    WhenCompilerFree([&] { calls.push_back("hints"); }, &hints);
    ProcessPostedCalls();
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(holder.Release());
    ProcessPostedCalls();
    // The replacement keeps its waiter's first place: "hints" was registered last, yet runs before
    // "units".
    EXPECT_EQ(calls, (std::vector<std::string>{"hints", "units"}));
}

TEST(CommonOptions, AreOfferedOnlyToTheirPersonalities) {
    InitPersonalityServices();
    InitOptionManager();
    const TFinally done([] {
        DoneOptionManager();
        DonePersonalityServices();
    });
    RegisterCommonOptions();
    // The second registration must not double anything; the FilterTasks count of 1 at the end
    // would show it.
    RegisterCommonOptions();
    const struct {
        const char *Option, *Personality;
        bool Offered;
    } cases[] = {
        {"ORMIC_UnsafeCode", sDotNetPersonality, true}, {"ORMIC_UnsafeCode", "Sarvik.Personality", false},
        {"ORMIC_MapFile", sDotNetPersonality, false},   {"ORMIC_MapFile", "Sarvik.Personality", true},
        {"ORMIC_ExeOutput", sCppPersonality, false},    {"AutoRegisterTLB", sDotNetPersonality, false},
    };
    for (const auto& [option, personality, offered] : cases)
        EXPECT_EQ(Service<TOptionManager>()->GetOption(option)->ValidFor(personality), offered)
            << option << " " << personality;
    EXPECT_THAT(Service<TOptionManager>()->FilterTasks("Other.Personality"), SizeIs(1));
}

using OptStr = TConfigurationTest;

// Lines are parted by a carriage return alone. Warnings begin at index 5, so the warning with code
// 0 is lines[5] and code 56 is lines[61]. The stack size 65535 comes out as eight hexadecimal
// digits, $0000FFFF.
TEST_F(OptStr, RendersTheOptionsAsDirectives) {
    TCompilerOptions options(Module->Options->Set->GetBaseConfiguration());
    options.Set(opt::MaxStackSize, 65535);
    options.SetPasCompilerWarning(0, TWarningLevel::Error);
    options.SetPasCompilerWarning(56, TWarningLevel::Off);
    const TStrings lines = Split(CompilerOptions(options), "\r");
    ASSERT_THAT(lines, SizeIs(79));
    EXPECT_THAT(lines[0], AllOf(StartsWith("{$A8,B-,C+,"), EndsWith(",Y+,Z1}")));
    EXPECT_THAT(std::span(lines).subspan(2, 4), ElementsAre("{$MAXSTACKSIZE $0000FFFF}", "{$IMAGEBASE $00400000}",
                                                            "{$APPTYPE GUI}", "{$WARN SYMBOL_DEPRECATED ERROR}"));
    EXPECT_EQ(lines[5 + 56], "{$WARN RESLINK_WARNING OFF}");  // each warning by the compiler's name, in code order
    options.SetToggle('A', 0);
    EXPECT_THAT(CompilerOptions(options), StartsWith("{$A-,"));
}

TEST(CheckErrors, KeepsThePackagesThatHaveNoSuccessor) {
    // No successor is recorded for "old" yet, so the list is only tidied: blanks are trimmed and
    // the empty entry is dropped.
    EXPECT_EQ(UpgradedPackageList(" old ;;kept"), "old;kept");
    const TScopedValue upgrade(PackageUpgrade, New<TMemIniFile>());
    PackageUpgrade->WriteString("Packages", "old", "new");
    // The successor is found by the name without its extension: "old.scp" is looked up as "old"
    // and becomes "new".
    EXPECT_EQ(UpgradedPackageList(" old.scp ;;kept"), "new;kept");
}

TEST(BuildProperties, ANameCannotAddAProperty) {
    // Unescaped, the semicolon in this name would end Config and start a second Platform. Three
    // properties, with Platform still "Win32", show that it stayed inside the value.
    const auto properties = msbuild::ParseProperties(BuildProperties("Odd;Platform=Other \"x\"", "Win32", true));
    EXPECT_THAT(properties, SizeIs(3));
    EXPECT_EQ(msbuild::Unescape(properties.at("Config")), "Odd;Platform=Other \"x\"");
    EXPECT_EQ(properties.at("Platform"), "Win32");
    EXPECT_EQ(properties.at("SyntaxCheck"), "true");
    // An empty configuration name writes no Config at all, and SyntaxCheck appears only when asked
    // for.
    EXPECT_EQ(BuildProperties("", "Win32"), "Platform=Win32;");
}

TEST(SymbolStream, StopsAtCancel) {
    NeedApplication();
    TTempDirectory folder;
    WriteFile(folder / "App.SSM", "symbols");
    EXPECT_FALSE(pellam::OpenCompilerSymbols(folder / "App.ssm.bak"));

    auto stream = pellam::OpenCompilerSymbols(folder / "App.SSM");
    // Takes three of the seven bytes, so data is left and the later EAbort can only come from the
    // cancel, not from the end of the file.
    EXPECT_EQ(stream->ReadBytes(3), "sym");
    // The window is the main thread's, told by posted calls: the compiler reads on a thread of its own.
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    ClickButton(*QApplication::activeModalWidget(), "CancelButton");
    EXPECT_THROW(stream->ReadBytes(1), EAbort);
    stream = nullptr;
    EXPECT_TRUE(WaitUntil([] { return !QApplication::activeModalWidget(); }));

    // A stream that ends before its window shows leaves none behind.
    pellam::OpenCompilerSymbols(folder / "App.SSM")->ReadBytes(1);
    ProcessPostedCalls();
    EXPECT_FALSE(QApplication::activeModalWidget());
}

}  // namespace
}  // namespace pellam
