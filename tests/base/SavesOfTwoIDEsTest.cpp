#include "base/Files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <optional>

#include "SavingFixtures.h"
#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tests/support/Sanitized.h"
#include "tests/support/Undo.h"

namespace {

/// Another IDE: a child process that runs the steps, telling of each stop they make and waiting there until it may go
/// on. It ends with 0, with 1 where the steps throw, with 2 where this side has gone, and by an alarm after the
/// limit, which a sanitized build on a busy machine is given several times over; it is killed with the object, unless
/// it ended before. A child that has ended is told to go on in vain, so that the test says which round it was, rather
/// than the test program being ended without a word by the signal of a pipe that nobody reads.
class TOtherIDE {
public:
    using TSteps = std::function<void(const std::function<void()>& stop)>;
    explicit TOtherIDE(const TSteps& steps, unsigned limitSeconds = 10) {
        // Closed on exec, so that no program that another thread starts meanwhile keeps either end open.
        int told[2], go[2];
        if (pipe2(told, O_CLOEXEC) != 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, go) != 0)
            throw std::runtime_error("no pipe");
        if (Sanitized)
            limitSeconds *= 6;
        FPid = fork();
        if (FPid == 0) {
            alarm(limitSeconds);
            try {
                steps([&] {
                    char note = 0;
                    if (write(told[1], "s", 1) != 1 || TEMP_FAILURE_RETRY(read(go[0], &note, 1)) != 1)
                        _exit(2);
                });
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        close(told[1]);
        close(go[0]);
        FTold = told[0];
        FGo = go[1];
    }
    TOtherIDE(TOtherIDE&& other) noexcept
        : FPid(std::exchange(other.FPid, 0)), FTold(other.FTold), FGo(other.FGo), FStatus(other.FStatus) {}
    TOtherIDE& operator=(TOtherIDE&&) = delete;
    ~TOtherIDE() { Kill(); }

    pid_t Pid() const { return FPid; }
    /// Whether it has come to its next stop.
    bool Reached() const {
        char note = 0;
        return TEMP_FAILURE_RETRY(read(FTold, &note, 1)) == 1;
    }
    bool GoOn() const { return send(FGo, "g", 1, MSG_NOSIGNAL) == 1; }
    /// Lets it go on from stop to stop until it stands at the stop of that number, the first being 0.
    bool To(int stop) {
        for (; FAt < stop; ++FAt)
            if ((FAt >= 0 && !GoOn()) || !Reached())
                return false;
        return true;
    }
    /// Waits for its end: its exit code, or -1 where a signal ended it.
    int Ended() const {
        if (FPid > 0 && !FStatus) {
            int status = 0;
            waitpid(FPid, &status, 0);
            close(FTold);
            close(FGo);
            FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return FStatus.value_or(-1);
    }
    void Kill() const {
        if (FPid > 0 && !FStatus)
            kill(FPid, SIGKILL);
        Ended();
    }

private:
    pid_t FPid = 0;
    int FTold = -1, FGo = -1, FAt = -1;
    mutable std::optional<int> FStatus;
};

/// The other IDE of these tests, ended at one of its stops, as its time limit ends it on a busy machine: told to go
/// on, it answers that it could not be, and the test goes on to say which round that was.
TEST(Files, AnotherIDEEndedAtAStopIsToldToGoOnInVain) {
    TOtherIDE other([](const std::function<void()>& stop) { stop(); });
    ASSERT_TRUE(other.To(0));
    ASSERT_EQ(kill(other.Pid(), SIGKILL), 0);
    // Ended, but not yet reaped: its ends of the pipes are closed.
    siginfo_t ended{};
    ASSERT_EQ(TEMP_FAILURE_RETRY(waitid(P_PID, other.Pid(), &ended, WEXITED | WNOWAIT)), 0);
    EXPECT_FALSE(other.GoOn());
    EXPECT_FALSE(other.To(1));
    EXPECT_EQ(other.Ended(), -1);
}

/// Two IDEs that begin saving groups with the same first file at the same moment, while a third settles the folder,
/// each keep a journal of their own, whole from the moment it has its name: the recovery never finds one that names
/// nothing yet and removes it for the other to take. Killed, both are put back.
TEST(Files, TwoSavesBegunAtOnceWhileAnotherIDESettlesTheFolderEachKeepTheirJournal) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    const std::string other = folder / "Unit2.pas";
    EXPECT_TRUE(KilledAfter([&] {
        static bool reached = false;
        static std::shared_ptr<void> meanwhile;
        // Just as the first names its journal, the other IDE sweeps and the second saver names its own.
        meanwhile = OnSaveStep(folder / ".Unit1.pas.orvo-save", TSaveStep::Rename, [&] {
            if (std::exchange(reached, true))
                return;
            FinishInterruptedSaves(folder.Path());
            // Each ends as if killed, its group left on its way. The second replaces nothing while the first holds
            // the folder, but a group begun without a plan names its files as it keeps them.
            KilledAfter([&] {
                new TSaveTogether(folder.Path());
                new TSafeFileStream(unit);
                new TSafeFileStream(other);
                return true;
            });
        });
        auto* first = new TSaveTogether(folder.Path());
        first->Expect(std::vector{unit, form});
        WriteFile(unit, "first unit");
        WriteFile(form, "first form");
        return reached;
    }));
    const auto journals = ListDirectory(folder.Path(), ".*.orvo-save");
    ASSERT_EQ(journals.size(), 2u);
    std::string named;
    for (const TFileInfo& journal : journals)
        named += ReadFile(folder / journal.Name);
    EXPECT_THAT(named, testing::AllOf(testing::HasSubstr("Unit1.sfm"), testing::HasSubstr("Unit2.pas")));
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 2);
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "old unitold form");
    EXPECT_FALSE(FileExists(other));
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

/// Two IDEs that save the same files at once each keep the old ones under names of their own: a kill of the first
/// once the second has kept its copies puts the first's files back as they were before it, while the second, still on
/// its way, keeps what it found and then stands with its own bytes.
TEST(Files, TwoProcessesSavingTheSameFilesNeverTakeEachOthersKeptCopies) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    const TOtherIDE first([&](const auto& step) {
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        WriteFile(unit, "first unit");
        step();
    });
    ASSERT_TRUE(first.Reached());
    const TOtherIDE second([&](const auto& step) {
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        step();
        WriteFile(unit, "second unit");
        WriteFile(form, "second form");
        pair.Done();
    });
    ASSERT_TRUE(second.Reached());
    first.Kill();
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 1);
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "old unitold form");
    EXPECT_THAT(ListDirectory(folder.Path(), ".*.orvo-old"), testing::SizeIs(2)) << "the second's copies are there";
    ASSERT_TRUE(second.GoOn());
    EXPECT_EQ(second.Ended(), 0);
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "second unitsecond form");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

/// Two IDEs save the same unit and form, the second beginning while the first stands at each point that a kill can
/// fall, the second stopped at each such point in turn, the first then left there, killed or let end; then both are
/// killed. Whichever order the recovery settles their journals in, the pair is one group's whole: the old pair, the
/// first's or the second's, never the unit of one beside the form of another. While one replaces its files the other
/// waits to replace its own: so the second goes on past keeping its files only once the first has ended, or was
/// killed, or has not begun to replace its own.
TEST(Files, TwoIDEsKilledWhileSavingTheSamePairLeaveOneGroupsWholePair) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    // A saver in a child of its own, stopped after each point: its files kept, its unit written, its form written,
    // its group done.
    const auto saving = [&](std::string name) {
        return [&, name](const std::function<void()>& stop) {
            TSaveTogether pair(folder.Path());
            pair.Expect(std::vector{unit, form});
            stop();
            WriteFile(unit, Concat({name, " unit"}));
            stop();
            WriteFile(form, Concat({name, " form"}));
            stop();
            pair.Done();
            stop();
        };
    };
    const char* const points[] = {"kept", "unit written", "form written", "done"};
    for (int first = 0; first < 3; ++first)
        for (int second = 0; second < 4; ++second)
            for (const bool firstEnds : {false, true})
                for (const bool reversed : {false, true}) {
                    // Then neither was killed on its way: two saves that both end are not a kill of both.
                    if (firstEnds && second == 3)
                        continue;
                    const std::string round =
                        Concat({"first ", points[first], ", second ", points[second],
                                firstEnds                 ? ", first ended"
                                : first > 0 && second > 0 ? ", first killed before the second went on"
                                                          : "",
                                reversed ? ", reversed" : ""});
                    files.WriteOld();
                    TOtherIDE one(saving("first"));
                    ASSERT_TRUE(one.To(first)) << round;
                    TOtherIDE two(saving("second"));
                    ASSERT_TRUE(two.To(0)) << round;
                    if (firstEnds)
                        ASSERT_TRUE(one.To(3)) << round;
                    else if (first > 0 && second > 0)
                        one.Kill();
                    ASSERT_TRUE(two.To(second)) << round;
                    one.Kill();
                    two.Kill();
                    // The recovery settles journals in the order it lists them: their names are swapped for the other.
                    const auto journals = ListDirectory(folder.Path(), ".*.orvo-save");
                    if (reversed && journals.size() == 2) {
                        const std::string a = folder / journals[0].Name, b = folder / journals[1].Name;
                        ASSERT_EQ(rename(a.c_str(), (a + "~").c_str()), 0);
                        ASSERT_EQ(rename(b.c_str(), a.c_str()), 0);
                        ASSERT_EQ(rename((a + "~").c_str(), b.c_str()), 0);
                    }
                    FinishInterruptedSaves(folder.Path());
                    const std::string pair = ReadFile(unit) + " / " + ReadFile(form);
                    EXPECT_THAT(pair, testing::AnyOf("old unit / old form", "first unit / first form",
                                                     "second unit / second form"))
                        << round;
                    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty()) << round;
                }
}

/// Two IDEs save the same unit and form at about the same time, with no kill at all: the first, in a child of its
/// own, is held just before it replaces its unit or its form, and the second saves both meanwhile. The second waits
/// to replace its files until the first has replaced both of its own, so that the pair is the second's whole, never
/// one IDE's unit beside the other's form. A first IDE killed while it holds the folder lets the second go on at
/// once; one that holds it for too long makes the second's save fail, saying so, and leaves every file as it was. The
/// second saves as the IDE does, finishing aside: its main thread never waits for the first, and serves its calls
/// while the first holds the folder.
TEST(Files, TwoIDEsSavingTheSamePairAtOnceLeaveOneIDEsWholePair) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    // The first IDE saves the pair, and is held just before it replaces `held` until it may go on.
    const auto first = [&](const std::string& held) {
        TOtherIDE child(
            [&](const std::function<void()>& stop) {
                const auto holding = OnSaveStep(held, TSaveStep::Rename, stop);
                TSaveTogether pair(folder.Path());
                pair.Expect(std::vector{unit, form});
                WriteFile(unit, "first unit");
                WriteFile(form, "first form");
                pair.Done();
            },
            20);
        if (!child.Reached())
            throw std::runtime_error("the first IDE did not reach its save");
        return child;
    };
    // The second IDE is this process: each look at the folder that the first holds is counted, and the first is let
    // go on at the first of them. Its save is handed to the thread that writes aside, and told on the main thread.
    std::atomic<int> waits = 0;
    std::optional<std::exception_ptr> told;
    const auto save = [&] {
        told.reset();
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        WriteFile(unit, "second unit");
        WriteFile(form, "second form");
        DoneAside(pair, [&](std::exception_ptr error) { told = error; });
    };
    const auto outcome = [&] {
        FinishWritesAside();
        ProcessPostedCalls();
        ASSERT_TRUE(told.has_value());
        if (*told)
            std::rethrow_exception(*told);
    };
    const auto second = [&](const TOtherIDE* letGo) {
        const auto counting = OnSaveStep(unit, TSaveStep::Wait, [&] {
            if (waits++ == 0 && letGo)
                EXPECT_TRUE(letGo->GoOn());
        });
        save();
        outcome();
    };
    const auto pair = [&] { return ReadFile(unit) + " / " + ReadFile(form); };

    for (const std::string& held : {unit, form}) {
        files.WriteOld();
        waits = 0;
        const TOtherIDE one = first(held);
        second(&one);
        if (waits == 0)
            EXPECT_TRUE(one.GoOn());
        EXPECT_EQ(one.Ended(), 0) << held;
        EXPECT_EQ(pair(), "second unit / second form") << "the first held before " << held;
        EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
        EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty()) << held;
    }

    // Killed between its unit and its form: the folder is free at once, and what the first left half way is settled
    // before the second keeps its files, so that the next open does not put the old pair back over the second's.
    files.WriteOld();
    waits = 0;
    const TOtherIDE killed = first(form);
    killed.Kill();
    EXPECT_EQ(killed.Ended(), -1);
    second(nullptr);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(pair(), "second unit / second form");
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_EQ(pair(), "second unit / second form");
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty());

    // Held for longer than a save may wait: the second's save fails, and neither its files nor the first's are lost.
    files.WriteOld();
    const TOtherIDE stuck = first(unit);
    try {
        second(nullptr);
        ADD_FAILURE() << "saved while another IDE held the folder";
    } catch (const EOSError& error) {
        EXPECT_THAT(error.Message(), testing::AllOf(testing::HasSubstr("Unit1.pas"),
                                                    testing::HasSubstr("another IDE is saving files of its folder")));
    }
    EXPECT_EQ(pair(), "old unit / old form");
    EXPECT_TRUE(stuck.GoOn());
    EXPECT_EQ(stuck.Ended(), 0);
    EXPECT_EQ(pair(), "first unit / first form");
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty());

    // While the first holds the folder the second's save returns at once, its main thread serves its calls, and
    // nothing is told saved; the unit's time is already its new file's, which an editor that saved it takes for its
    // own and not another program's change. Once the first lets go the save ends, with the second's pair whole.
    files.WriteOld();
    FileSetAge(unit, FileAge(unit) - 3600 * NanosecondsPerSecond);
    const TTimeStamp oldAge = FileAge(unit);
    const TOtherIDE holding = first(unit);
    // The main thread looks at the held folder once, where one that waited for the first would look again and again.
    std::atomic<int> mainLooks = 0;
    {
        const auto looking = OnSaveStep(unit, TSaveStep::Wait, [&] {
            if (IsMainThread())
                ++mainLooks;
        });
        save();
    }
    EXPECT_LE(mainLooks, 1) << "the main thread waited for the first IDE";
    const TTimeStamp savedAge = FileAge(unit);
    EXPECT_GT(savedAge, oldAge);
    bool served = false;
    Post(nullptr, [&] { served = true; });
    ProcessPostedCalls();
    EXPECT_TRUE(served);
    EXPECT_FALSE(told.has_value());
    EXPECT_EQ(pair(), "old unit / old form");
    EXPECT_TRUE(holding.GoOn());
    EXPECT_EQ(holding.Ended(), 0);
    outcome();
    EXPECT_EQ(pair(), "second unit / second form");
    EXPECT_EQ(FileAge(unit), savedAge);
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty());

    // A later save of the pair, once the first has let go but before the save held back has replaced anything,
    // follows that save: the pair is the later one's, never the earlier's over it.
    files.WriteOld();
    std::optional<TOtherIDE> letGo(first(unit));
    {
        const THeldWritesAside busy(desktop);
        save();
        EXPECT_TRUE(letGo->GoOn());
        EXPECT_EQ(letGo->Ended(), 0);
        letGo.reset();
        EXPECT_EQ(pair(), "first unit / first form");
        std::optional<std::exception_ptr> laterTold;
        {
            TSaveTogether later(folder.Path());
            later.Expect(std::vector{unit, form});
            WriteFile(unit, "later unit");
            WriteFile(form, "later form");
            DoneAside(later, [&](std::exception_ptr error) { laterTold = error; });
        }
        EXPECT_EQ(pair(), "first unit / first form");
        busy.Release();
        outcome();
        ASSERT_TRUE(laterTold.has_value());
        EXPECT_FALSE(*laterTold);
    }
    EXPECT_EQ(pair(), "later unit / later form");
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty());
}

/// A save that fails leaves another IDE's save of the same unit and form, made after it kept the old ones, as it
/// stood: one that ends before it replaced a file, as one whose text could not be written does, leaves that file as
/// it is, and one that fails at its form once it has replaced its unit puts back the other IDE's unit, which it kept
/// again as it began to replace, not the old one it kept first.
TEST(Files, AFailedSaveLeavesAnotherIDEsSaveOfTheSameFilesMadeMeanwhile) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    for (const bool afterItsUnit : {false, true}) {
        files.WriteOld();
        {
            TSaveTogether pair(folder.Path());
            pair.Expect(std::vector{unit, form});
            ASSERT_TRUE(KilledAfter([&] {
                TSaveTogether other(folder.Path());
                other.Expect(std::vector{unit, form});
                WriteFile(unit, "other unit");
                WriteFile(form, "other form");
                other.Done();
                return true;
            }));
            if (afterItsUnit) {
                const auto refused = FailSavesOf(form, TSaveStep::Rename, EACCES);
                WriteFile(unit, "failed unit");
                EXPECT_THROW(WriteFile(form, "failed form"), EOSError);
            }
        }
        EXPECT_EQ(ReadFile(unit) + " / " + ReadFile(form), "other unit / other form") << afterItsUnit;
        EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
        EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty()) << afterItsUnit;
    }
}

}  // namespace
