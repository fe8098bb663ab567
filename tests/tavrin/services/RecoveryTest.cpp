#include "tavrin/services/files/Recovery.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <optional>
#include <thread>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "base/forms/FormStreams.h"
#include "tests/support/ThreadsMade.h"

namespace tavrin {
namespace {

using namespace testing;

/// The recovery folder of a data folder of its own.
struct Recovery : Test {
    Recovery() : FBefore(GetEnvironmentVariable("XDG_DATA_HOME")) {
        SetEnvironmentVariable("XDG_DATA_HOME", Data.Path());
    }
    ~Recovery() override {
        // A set written again as its copies go reaches the disk before the folder goes.
        FinishWritesAside();
        ProcessPostedCalls();
        SetEnvironmentVariable("XDG_DATA_HOME", FBefore);
    }

    static std::vector<std::string> Originals() {
        std::vector<std::string> names;
        for (const auto& copy : RecoveryCopies())
            names.push_back(copy.Original + "=" + ReadFile(copy.Copy));
        return names;
    }
    /// Once the sets written again have reached the disk, and the old ones kept meanwhile are gone.
    static size_t FilesLeft() {
        FinishWritesAside();
        return ListDirectory(RecoveryDirectory()).size();
    }

    TTempDirectory Data;
    std::string FBefore;
};

const TRecoveryItem Unit{TRecoveryKind::Text, "/p/Unit1.pas", "unit"},
    Form{TRecoveryKind::Form, "/p/Unit1.sfm", "form"}, Options{TRecoveryKind::Options, "/p/P.sproj", "options"};

TEST_F(Recovery, ASetIsOfferedWholeOnceItsSessionIsGoneAndDiscardedCopyByCopy) {
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, Form});
        keeper.KeepNow({{TRecoveryKind::Text, "/p/Unit1.pas", "unit 2"}, Form, Options});
        EXPECT_THAT(Originals(), IsEmpty()) << "a running session's copies are its own";
    }
    EXPECT_THAT(Originals(), ElementsAre("/p/Unit1.pas=unit 2", "/p/Unit1.sfm=form", "/p/P.sproj=options"));
    const auto copies = RecoveryCopies();
    EXPECT_EQ(copies[1].Kind, TRecoveryKind::Form);
    EXPECT_EQ(copies[0].Manifest, copies[2].Manifest);
    EXPECT_EQ(FilesLeft(), 5u) << "three copies, the manifest and the session's lock; the older unit is gone";

    for (const auto& copy : copies)
        DiscardRecoveryCopy(copy);
    EXPECT_THAT(Originals(), IsEmpty());
    EXPECT_EQ(FilesLeft(), 0u);
}

/// The copies that the manifest on the disk names, and whether each of them is there.
std::map<std::string, bool> NamedCopies(const std::string& manifest) {
    std::map<std::string, bool> named;
    for (const std::string& line : SplitLines(ReadFile(manifest)))
        if (const TStrings fields = Split(line, "\t"); fields.size() == 3)
            named[fields[2]] = FileExists(JoinPath(RecoveryDirectory(), fields[2]));
    return named;
}

/// Discarding all of a set writes it again once, by replacing its manifest, so that a kill meanwhile finds the old set
/// or the new; its copies are deleted only once the new one is on the disk, so that a kill, or a power loss, between
/// the two leaves a set that names only copies that are there.
TEST_F(Recovery, DiscardingCopiesWritesTheirSetOnceBeforeAnyOfThemIsDeleted) {
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, Form, Options});
    }
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 3u);
    const std::string manifest = copies[0].Manifest;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    inotify_add_watch(watch, RecoveryDirectory().c_str(), IN_MOVED_TO);
    // Stopped just before the new set reaches the disk: the old one may be what a power loss leaves, and the new one
    // is what a kill leaves.
    std::vector<bool> thereBeforeTheDisk;
    std::vector<TRecoveryCopy> missing;
    const auto stop = OnSaveStep(manifest, TSaveStep::Sync, [&] {
        for (const auto& copy : copies)
            thereBeforeTheDisk.push_back(FileExists(copy.Copy));
        RecoveryCopies(&missing);
    });

    DiscardRecoveryCopies({copies.begin(), copies.begin() + 2});
    FinishWritesAside();
    int replaced = 0;
    alignas(inotify_event) char events[16384];
    for (ssize_t size; (size = read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len && JoinPath(RecoveryDirectory(), event->name) == manifest)
                ++replaced;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    close(watch);
    EXPECT_EQ(replaced, 1) << "the set is written again once, under a name of its own first";
    EXPECT_THAT(thereBeforeTheDisk, ElementsAre(true, true, true));
    EXPECT_THAT(missing, IsEmpty()) << "a start meanwhile finds no copy missing";
    EXPECT_FALSE(FileExists(copies[0].Copy));
    EXPECT_FALSE(FileExists(copies[1].Copy));
    EXPECT_THAT(NamedCopies(manifest), ElementsAre(Pair(ExtractFileName(copies[2].Copy), true)));
}

/// A set that cannot be written again keeps its copies, named and there, and keeps the others from nothing; the
/// failure is told of once they are gone.
TEST_F(Recovery, ASetThatCannotBeWrittenAgainKeepsItsCopiesAndTheOthersGo) {
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, Form});
    }
    const std::string own = JoinPath(RecoveryDirectory(), "1767225600-2-0-Unit2.pas");
    WriteFile(own, "unit 2");
    WriteFile(own + ".origin", "/p/Unit2.pas");
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 3u);
    const auto set = std::ranges::find_if(copies, [](const TRecoveryCopy& copy) { return !copy.Manifest.empty(); });
    ASSERT_NE(set, copies.end());
    const std::string manifest = set->Manifest;
    const auto refused = FailSavesOf(manifest, TSaveStep::Rename, EACCES);

    // The unit's copy and the copy of its own go; the form's stays in the set.
    std::vector<TRecoveryCopy> going;
    std::ranges::copy_if(copies, std::back_inserter(going),
                         [](const TRecoveryCopy& copy) { return copy.Kind == TRecoveryKind::Text; });
    ASSERT_EQ(going.size(), 2u);
    std::vector<TRecoveryCopy> kept;
    EXPECT_THROW(DiscardRecoveryCopies(going, &kept), EOSError);
    FinishWritesAside();
    EXPECT_THAT(kept, ElementsAre(Field(&TRecoveryCopy::Original, "/p/Unit1.pas")));
    EXPECT_FALSE(FileExists(own));
    EXPECT_FALSE(FileExists(own + ".origin"));
    EXPECT_THAT(NamedCopies(manifest), SizeIs(2));
    EXPECT_THAT(NamedCopies(manifest), Each(Pair(_, true)));
}

TEST_F(Recovery, WhatIsSavedLeavesTheSetAndAClearOneLeavesNothing) {
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, Form});
        keeper.KeepNow({Unit});
    }
    EXPECT_THAT(Originals(), ElementsAre("/p/Unit1.pas=unit"));
    for (const auto& copy : RecoveryCopies())
        DiscardRecoveryCopy(copy);
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, Form});
        keeper.Clear();
    }
    EXPECT_EQ(FilesLeft(), 0u);
}

TEST_F(Recovery, AnEmptySnapshotRemovesAWrittenSetAndBeforeOneIsNothingToWrite) {
    TRecoveryKeeper keeper;
    keeper.Keep({});
    EXPECT_TRUE(keeper.Idle());
    EXPECT_EQ(FilesLeft(), 1u) << "the session's lock alone";

    keeper.KeepNow({Unit});
    ASSERT_TRUE(FileExists(keeper.Manifest()));
    keeper.Keep({});
    while (!keeper.Idle())
        std::this_thread::yield();
    EXPECT_FALSE(FileExists(keeper.Manifest()));
    EXPECT_EQ(FilesLeft(), 1u);
}

TEST_F(Recovery, TheWriterOfTheFirstSetIsNotMadeOnTheMainThread) {
    // The threads' maker is there from the start's first worker on.
    TWorkerThread("first", [](TWorkerThread&) {}).WaitFor();
    const int made = ThreadsMadeOnTheMainThread;
    TRecoveryKeeper keeper;
    keeper.Keep({Unit});
    while (!keeper.Idle() || ThreadsBeingMade())
        std::this_thread::yield();
    EXPECT_EQ(ThreadsMadeOnTheMainThread - made, 0) << "making a thread waits while a package maps";
    EXPECT_TRUE(FileExists(keeper.Manifest()));
}

/// A session killed after a save reached the disk, before its set was written again: what the disk holds as the copy
/// does is not offered and leaves the set; every copy that holds what the disk does not is still offered.
TEST_F(Recovery, ACopyThatTheDiskHoldsAsItIsIsNotOfferedAndLeavesItsSet) {
    const std::string unit = JoinPath(Data.Path(), "Unit1.pas"), form = JoinPath(Data.Path(), "Unit1.sfm"),
                      other = JoinPath(Data.Path(), "Unit2.pas"), gone = JoinPath(Data.Path(), "Gone.pas");
    const std::string formText = "object Form1: TForm1\n  Caption = 'Saved'\nend\n";
    WriteFile(unit, "unit saved");
    WriteFile(form, formText);
    WriteFile(other, "unit on disk");
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({{TRecoveryKind::Text, unit, "unit saved"},
                        {TRecoveryKind::Form, form, ObjectTextToBinary(formText)},
                        {TRecoveryKind::Text, other, "unit unsaved"},
                        {TRecoveryKind::Text, gone, "unit saved"},
                        {TRecoveryKind::Project, "/p/P.sproj", {}}});
    }
    EXPECT_THAT(Originals(), ElementsAre(other + "=unit unsaved", gone + "=unit saved"))
        << "the saved unit and its form, the text as the disk holds it and the form in the form of the file, go";
    EXPECT_EQ(RecoveryCopies().front().Project, "/p/P.sproj");
    EXPECT_EQ(FilesLeft(), 4u) << "two copies, the manifest and the session's lock";

    WriteFile(other, "unit unsaved");
    WriteFile(gone, "unit saved");
    EXPECT_THAT(Originals(), IsEmpty());
    EXPECT_EQ(FilesLeft(), 0u) << "a set whose every copy was saved leaves nothing";
}

/// A file that recovery wrote from its copy, its project never saved, holds work that the user never saved: a copy that
/// the disk holds as it is stays on offer, start after start, until the user saves the file.
TEST_F(Recovery, ACopyOfAFileThatRecoveryWroteStaysOnOfferUntilTheUserSavesIt) {
    const std::string unit = JoinPath(Data.Path(), "Unit1.pas"), saved = JoinPath(Data.Path(), "Unit2.pas");
    WriteFile(unit, "unit recovered");
    WriteFile(saved, "unit recovered");
    RecoveryWroteFile(unit);
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({{TRecoveryKind::Text, unit, "unit recovered"}, {TRecoveryKind::Text, saved, "unit recovered"}});
    }
    EXPECT_THAT(Originals(), ElementsAre(unit + "=unit recovered")) << "the file that the user saved goes";
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].WrittenByRecovery);
    EXPECT_THAT(Originals(), ElementsAre(unit + "=unit recovered")) << "and at the next start again";

    {
        // Recovered once more, the file on the disk already, and then saved.
        DiscardRecoveryCopies(copies);
        TRecoveryKeeper keeper;
        RecoveryWroteFile(unit);
        keeper.KeepNow({{TRecoveryKind::Text, unit, "unit recovered"}});
        EXPECT_THAT(ReadFile(keeper.Manifest()), HasSubstr("\nrecovered\n"));
        keeper.Saved({unit});
        keeper.KeepNow({{TRecoveryKind::Text, unit, "unit recovered"}});
        EXPECT_THAT(ReadFile(keeper.Manifest()), Not(HasSubstr("\nrecovered\n")));
    }
    EXPECT_THAT(Originals(), IsEmpty()) << "once saved, a copy that the disk holds as it is was saved";
    EXPECT_EQ(FilesLeft(), 0u);
}

/// As a save ends, its files' copies leave the written set at once; the rest stays as it was written.
TEST_F(Recovery, ASavedTextAndFormLeaveTheSetAtOnce) {
    const auto manifestNames = [](const TRecoveryKeeper& keeper) {
        std::vector<std::string> names;
        for (const std::string& line : SplitLines(ReadFile(keeper.Manifest())))
            if (const auto tab = line.find('\t'); tab != std::string::npos)
                names.push_back(line.substr(tab + 1));
        return names;
    };
    const TRecoveryItem unit2{TRecoveryKind::Text, "/p/Unit2.pas", "unit 2"};
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, Form, unit2, Options});
        const auto copies = ListDirectory(RecoveryDirectory(), "*-*-*-Unit2.pas");
        // Stopped as the set that leaves them out is about to reach the disk: the set before it, which a power loss
        // may leave, still finds them.
        size_t thereBeforeTheDisk = 0;
        auto stop = OnSaveStep(keeper.Manifest(), TSaveStep::Sync, [&] {
            thereBeforeTheDisk = ListDirectory(RecoveryDirectory(), "*-*-*-Unit1.*").size();
        });
        keeper.Saved({Unit.Original, Form.Original, Options.Original});
        EXPECT_THAT(manifestNames(keeper), ElementsAre(HasSubstr("/p/Unit2.pas\t"), HasSubstr("/p/P.sproj\t")))
            << "a project's options leave with its own save, not with a unit's";
        FinishWritesAside();
        stop.reset();
        EXPECT_EQ(thereBeforeTheDisk, 2u);
        EXPECT_THAT(ListDirectory(RecoveryDirectory(), "*-*-*-Unit1.*"), IsEmpty());
        keeper.KeepNow({unit2, Options});
        EXPECT_EQ(ListDirectory(RecoveryDirectory(), "*-*-*-Unit2.pas").front().Name, copies.front().Name)
            << "the next snapshot finds the set as it is";
        keeper.Saved({unit2.Original});
    }
    EXPECT_THAT(Originals(), ElementsAre("/p/P.sproj=options"));
}

/// What the user closed unsaved while the writer was yet to write, or was writing, a set taken before the close: the
/// set that follows names it no more.
TEST_F(Recovery, WhatIsLetGoWhileAnEarlierSetIsOnItsWayLeavesTheSetThatFollows) {
    {
        TRecoveryKeeper keeper;
        keeper.Keep({Unit, Form});
        keeper.LetGo({Form});
        while (!keeper.Idle())
            std::this_thread::yield();
    }
    EXPECT_THAT(Originals(), ElementsAre("/p/Unit1.sfm=form"));
}

/// A copy whose item is as it was in the set before stays under its name, unwritten; one whose bytes changed, even to
/// as many others, is written again.
TEST_F(Recovery, AnUnchangedCopyStaysAndAChangedOneIsWrittenAgain) {
    const auto copies = [] {
        std::map<std::string, std::string> copies;  // By the original's name: the copy's name and its bytes.
        for (const TFileInfo& file : ListDirectory(RecoveryDirectory(), "*-*-*-Unit1.*"))
            copies[file.Name.substr(file.Name.rfind('-') + 1)] =
                file.Name + "=" + ReadFile(JoinPath(RecoveryDirectory(), file.Name));
        return copies;
    };
    TRecoveryKeeper keeper;
    keeper.KeepNow({Unit, Form});
    const auto before = copies();
    keeper.KeepNow({Unit, {TRecoveryKind::Form, Form.Original, "FORM"}});
    const auto after = copies();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.at("Unit1.pas"), before.at("Unit1.pas"));
    EXPECT_NE(after.at("Unit1.sfm"), before.at("Unit1.sfm"));
    EXPECT_THAT(after.at("Unit1.sfm"), EndsWith("=FORM"));
}

/// A text held in pieces, as an editor's text is handed over, is written as its bytes, and stands for them as they
/// would be held whole.
TEST_F(Recovery, ATextInPiecesIsWrittenWholeAndIsTheSameAsItsBytesWhole) {
    const auto piece = [](std::string bytes) {
        const auto block = std::make_shared<const std::string>(std::move(bytes));
        return TRecoveryItem::TPiece{block, *block};
    };
    const TRecoveryItem pieces{TRecoveryKind::Text, Unit.Original, {}, {piece("un"), piece(""), piece("it 3")}},
        whole{TRecoveryKind::Text, Unit.Original, "unit 3"};
    EXPECT_EQ(pieces, whole);
    EXPECT_NE(pieces, Unit);
    const auto names = [] {
        std::vector<std::string> names;
        for (const TFileInfo& file : ListDirectory(RecoveryDirectory(), "*-*-*-Unit1.pas"))
            names.push_back(file.Name);
        return names;
    };
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({pieces});
        const auto written = names();
        keeper.KeepNow({whole});
        EXPECT_EQ(names(), written) << "the same bytes are not written again";
    }
    EXPECT_THAT(Originals(), ElementsAre("/p/Unit1.pas=unit 3"));
}

/// The writer works off the caller's thread; a session killed while it writes leaves the last set whole.
TEST_F(Recovery, AKilledSessionLeavesAWholeSet) {
    const pid_t session = fork();
    ASSERT_GE(session, 0);
    if (session == 0) {
        TRecoveryKeeper keeper;
        // The unit is large and held in pieces, as an editor's text is, so that the kill falls inside its writing.
        const auto padding = std::make_shared<const std::string>(size_t{4} << 20, ' ');
        for (int number = 0;; ++number) {
            const std::string mark = std::to_string(number);
            const auto start = std::make_shared<const std::string>(mark);
            keeper.Keep({{TRecoveryKind::Text, Unit.Original, {}, {{start, *start}, {padding, *padding}}},
                         {TRecoveryKind::Form, Form.Original, mark}});
            if (number == 0)
                while (!FileExists(keeper.Manifest())) {
                }
        }
    }
    // The first set is there once its manifest is.
    while (ListDirectory(RecoveryDirectory(), "*.set").empty())
        usleep(1000);
    usleep(20'000);
    kill(session, SIGKILL);
    waitpid(session, nullptr, 0);
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(ReadFile(copies[0].Copy), ReadFile(copies[1].Copy) + std::string(size_t{4} << 20, ' '))
        << "the unit and the form of one snapshot";
    EXPECT_EQ(FilesLeft(), 4u) << "what no manifest names is gone";
}

/// Another session: it keeps a set of its own, or takes over the sets it is offered, and runs until it is killed.
struct TOtherSession {
    pid_t Pid = -1;
    size_t Offered = 0;

    explicit TOtherSession(bool keeps) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        Pid = fork();
        if (Pid == 0) {
            close(ready[0]);
            std::optional<TRecoveryKeeper> keeper;
            if (keeps) {
                keeper.emplace();
                keeper->KeepNow({Unit, Form});
            } else {
                Offered = TakeRecoveryCopies().size();
            }
            std::ignore = write(ready[1], &Offered, sizeof Offered);
            for (;;)
                pause();
        }
        close(ready[1]);
        EXPECT_EQ(read(ready[0], &Offered, sizeof Offered), static_cast<ssize_t>(sizeof Offered));
        close(ready[0]);
    }
    void Kill() const {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
};

/// A set is never offered while the session that made it runs, nor while the one that took it over does; once its
/// session is killed, or where a build before the locks left it, it goes to the next session alone.
TEST_F(Recovery, ASetIsOfferedOnceItsSessionIsGoneToOneRunningSessionAlone) {
    for (const bool olderBuild : {false, true}) {
        SCOPED_TRACE(olderBuild ? "a set without a lock" : "a killed session's set");
        const TOtherSession first(true);
        EXPECT_THAT(TakeRecoveryCopies(), IsEmpty()) << "the first still runs";
        first.Kill();
        if (olderBuild)
            for (const TFileInfo& alive : ListDirectory(RecoveryDirectory(), "*.alive"))
                DeleteFile(JoinPath(RecoveryDirectory(), alive.Name));

        const TOtherSession second(false);
        EXPECT_EQ(second.Offered, 2u) << "the first was killed";
        EXPECT_THAT(TakeRecoveryCopies(), IsEmpty()) << "the second holds it";
        EXPECT_THAT(Originals(), IsEmpty());
        const TOtherSession third(false);
        EXPECT_EQ(third.Offered, 0u) << "the second holds it";
        third.Kill();
        second.Kill();

        const auto copies = TakeRecoveryCopies();
        EXPECT_EQ(copies.size(), 2u) << "the second was killed in turn";
        DiscardRecoveryCopies(copies);
        EXPECT_EQ(FilesLeft(), 0u) << "the lock goes with the set";
    }
}

/// A copy of its own with its note, as earlier sessions wrote them, is held alike by the session that takes it.
TEST_F(Recovery, AnEarlierSessionsCopyOfItsOwnIsOfferedToOneRunningSessionAlone) {
    const std::string copy = JoinPath(RecoveryDirectory(), "1767225600-2-0-Unit1.pas");
    ForceDirectories(RecoveryDirectory());
    WriteFile(copy, "unit");
    WriteFile(copy + ".origin", "/p/Unit1.pas");
    const TOtherSession second(false);
    EXPECT_EQ(second.Offered, 1u);
    EXPECT_THAT(TakeRecoveryCopies(), IsEmpty()) << "the second holds it";
    second.Kill();
    const auto copies = TakeRecoveryCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Original, "/p/Unit1.pas");
    DiscardRecoveryCopies(copies);
    EXPECT_EQ(FilesLeft(), 0u);
}

/// A set whose manifest cannot be written fails whole: the last good set stays, and the copies that the failed one
/// wrote go, before and after the next good set.
TEST_F(Recovery, AFailedSetLeavesNoCopyBehindAndTheGoodSetStays) {
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit});
        // A folder in the manifest's place: every copy can be written, the manifest cannot replace it.
        const std::string manifest = ReadFile(keeper.Manifest());
        DeleteFile(keeper.Manifest());
        ForceDirectories(keeper.Manifest());
        EXPECT_THROW(keeper.KeepNow({Unit, Form, Options}), std::exception);
        EXPECT_THAT(ListDirectory(RecoveryDirectory(), "*-Unit1.sfm"), IsEmpty());
        EXPECT_THAT(ListDirectory(RecoveryDirectory(), "*-P.sproj"), IsEmpty());
        rmdir(keeper.Manifest().c_str());
        WriteFile(keeper.Manifest(), manifest);
        keeper.KeepNow({{TRecoveryKind::Text, Unit.Original, "unit 2"}});
        EXPECT_EQ(FilesLeft(), 3u) << "the unit's copy, the manifest and the session's lock";
    }
    EXPECT_THAT(Originals(), ElementsAre("/p/Unit1.pas=unit 2"));
}

/// The project that was open is named with its set, which is offered and ends as it would without it.
TEST_F(Recovery, ASetNamesItsOpenProjectWhichIsNoCopy) {
    const TRecoveryItem project{TRecoveryKind::Project, "/p/P.sproj", {}};
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, project});
        keeper.KeepNow({Unit, Form, project});
    }
    const auto copies = RecoveryCopies();
    EXPECT_THAT(Originals(), ElementsAre("/p/Unit1.pas=unit", "/p/Unit1.sfm=form"));
    for (const auto& copy : copies)
        EXPECT_EQ(copy.Project, "/p/P.sproj") << copy.Original;
    DiscardRecoveryCopy(copies[0]);
    EXPECT_EQ(RecoveryCopies().at(0).Project, "/p/P.sproj") << "the rest of the set keeps it";
    DiscardRecoveryCopy(copies[1]);
    EXPECT_EQ(FilesLeft(), 0u) << "a set left with its project alone holds no edits";
}

TEST_F(Recovery, EveryKindComesBackAsItWasKeptAndALineOfAKindUnknownHereIsPassedOver) {
    const TRecoverySnapshot all = {Unit,
                                   Form,
                                   Options,
                                   {TRecoveryKind::Resources, "/p/P.res", "resources"},
                                   {TRecoveryKind::Group, "/p/All.groupproj", "group"},
                                   {TRecoveryKind::Debug, "/p/P.dsk", "debug"}};
    std::string manifest;
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow(all);
        manifest = keeper.Manifest();
    }
    // As a later version may write it.
    WriteFile(manifest, ReadFile(manifest) + "sketch\t/p/P.sketch\tlater-copy\n");
    WriteFile(JoinPath(RecoveryDirectory(), "later-copy"), "sketch");
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), all.size());
    for (size_t index = 0; index < all.size(); ++index) {
        EXPECT_EQ(copies[index].Kind, all[index].Kind) << all[index].Original;
        EXPECT_EQ(copies[index].Original + "=" + ReadFile(copies[index].Copy),
                  all[index].Original + "=" + all[index].Bytes);
    }
}

TEST_F(Recovery, ATextKeepsItsEditorsPlaceThroughTheSetsRewritesAndAPlaceAloneMovedWritesNoNewCopy) {
    TRecoveryItem placed = Unit;
    placed.Place = {7, 10, 3, 1};
    TRecoveryItem unit2{TRecoveryKind::Text, "/p/Unit2.pas", "unit 2"};
    unit2.Place.InPage = false;
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({placed, Form, unit2});
        const std::string copy = ListDirectory(RecoveryDirectory(), "*-Unit1.pas").at(0).Name;
        placed.Place = {9, 2, 4, 1};
        keeper.KeepNow({placed, Form, unit2});
        EXPECT_EQ(ListDirectory(RecoveryDirectory(), "*-Unit1.pas").at(0).Name, copy) << "the text did not change";
        keeper.Saved({Form.Original});
    }
    auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].Place, (TRecoveryPlace{9, 2, 4, 1})) << "the newest, kept as the form left the set";
    EXPECT_FALSE(copies[1].Place.Kept()) << "a text that kept no place";
    EXPECT_FALSE(copies[1].Place.InPage) << "a text that no page showed";
    EXPECT_TRUE(copies[0].Place.InPage);
    DiscardRecoveryCopy(copies[1]);
    copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Place, (TRecoveryPlace{9, 2, 4, 1})) << "kept as its set is written again";
}

/// A start that ended while the user had yet to answer wrote the set again, without the copies that the disk holds as
/// they are: the next start still tells when the edits were made.
TEST_F(Recovery, ASetWrittenAgainIsOfferedAsOfItsLastEditNotOfItsRewrite) {
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, Form});
    }
    const TTimeStamp hourAgo = FileAge(RecoveryCopies().front().Copy) - 3600 * NanosecondsPerSecond;
    for (const TFileInfo& file : ListDirectory(RecoveryDirectory())) {
        const timespec times[2] = {{0, UTIME_OMIT}, {hourAgo / NanosecondsPerSecond, hourAgo % NanosecondsPerSecond}};
        ASSERT_EQ(utimensat(AT_FDCWD, JoinPath(RecoveryDirectory(), file.Name).c_str(), times, 0), 0);
    }
    DiscardRecoveryCopy(RecoveryCopies().back());
    FinishWritesAside();
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Written, hourAgo);
}

/// A form's copy keeps the view tab that its unit's page showed; a manifest of an earlier session, without it, reads
/// as before.
TEST_F(Recovery, AFormsCopyKeepsTheViewTabOfItsUnit) {
    TRecoveryItem form = Form;
    form.Place.View = "Designer.View";
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, form});
    }
    const auto viewOf = [](const std::vector<TRecoveryCopy>& copies, TRecoveryKind kind) {
        const auto copy = std::ranges::find(copies, kind, &TRecoveryCopy::Kind);
        return copy != copies.end() ? copy->Place.View : "(none)";
    };
    EXPECT_EQ(viewOf(RecoveryCopies(), TRecoveryKind::Form), "Designer.View");
    EXPECT_EQ(viewOf(RecoveryCopies(), TRecoveryKind::Text), "");
    for (const TFileInfo& file : ListDirectory(RecoveryDirectory(), "*.set")) {
        const std::string manifest = JoinPath(RecoveryDirectory(), file.Name);
        const std::string old = ReplaceStr(ReadFile(manifest), "view\tDesigner.View\n", "");
        ASSERT_NE(old, ReadFile(manifest));
        WriteFile(manifest, old);
    }
    EXPECT_EQ(viewOf(RecoveryCopies(), TRecoveryKind::Form), "");
    EXPECT_EQ(RecoveryCopies().size(), 2u);
}

/// A unit's text keeps the view tab of its page too, after its place, and the copy whose page was in front says so;
/// a manifest without those lines, as an earlier session wrote it, reads as before, places and all.
TEST_F(Recovery, AUnitsTextKeepsItsViewTabAndThePageInFrontIsNamed) {
    TRecoveryItem unit = Unit, form = Form;
    unit.Place = {3, 4, 1, 1, true, "Designer.View", true};
    form.Place.View = "Designer.View";
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({unit, form});
    }
    const auto placeOf = [](TRecoveryKind kind) {
        const auto copies = RecoveryCopies();
        const auto copy = std::ranges::find(copies, kind, &TRecoveryCopy::Kind);
        return copy != copies.end() ? copy->Place : TRecoveryPlace{.View = "(none)"};
    };
    EXPECT_EQ(placeOf(TRecoveryKind::Text), unit.Place);
    EXPECT_EQ(placeOf(TRecoveryKind::Form), form.Place);
    for (const TFileInfo& file : ListDirectory(RecoveryDirectory(), "*.set")) {
        const std::string manifest = JoinPath(RecoveryDirectory(), file.Name);
        const std::string old = ReplaceStr(ReplaceStr(ReadFile(manifest), "view\tDesigner.View\n", ""), "front\n", "");
        ASSERT_NE(old, ReadFile(manifest));
        WriteFile(manifest, old);
    }
    EXPECT_EQ(placeOf(TRecoveryKind::Text), (TRecoveryPlace{3, 4, 1, 1}));
    EXPECT_EQ(placeOf(TRecoveryKind::Form), TRecoveryPlace{});
}

/// Each copy of a set tells when its own edits were made, and the set still stands together among the others.
TEST_F(Recovery, EachCopyOfASetIsOfferedAsOfItsOwnEdit) {
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, Form});
    }
    const TTimeStamp now = FileAge(RecoveryCopies().front().Copy);
    const auto setTime = [](const std::string& file, TTimeStamp time) {
        const timespec times[2] = {{0, UTIME_OMIT}, {time / NanosecondsPerSecond, time % NanosecondsPerSecond}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    const TTimeStamp unitTime = now - 3600 * NanosecondsPerSecond, formTime = now - 7200 * NanosecondsPerSecond;
    for (const TRecoveryCopy& copy : RecoveryCopies())
        setTime(copy.Copy, copy.Original == Unit.Original ? unitTime : formTime);
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 2u);
    for (const TRecoveryCopy& copy : copies)
        EXPECT_EQ(copy.Written, copy.Original == Unit.Original ? unitTime : formTime) << copy.Original;
}

/// A place line belongs to the text line right before it: one after a line of a kind unknown here, or after a line
/// that was not read, is no other text's; one that a later version wrote with more fields still gives the place.
TEST_F(Recovery, APlaceLineIsReadForTheTextRightBeforeItAlone) {
    const TRecoveryItem unit2{TRecoveryKind::Text, "/p/Unit2.pas", "unit 2"};
    std::string manifest;
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, unit2});
        manifest = keeper.Manifest();
    }
    TStrings lines = SplitLines(ReadFile(manifest));
    ASSERT_EQ(lines.size(), 3u);
    const auto unit2At =
        std::ranges::find_if(lines, [](const std::string& line) { return ContainsStr(line, "Unit2"); });
    ASSERT_NE(unit2At, lines.end());
    // As a later version may write it.
    lines.insert(unit2At, {"sketch\t/p/P.sketch\tlater-copy", "place\t40\t1\t30\t1"});
    lines.push_back("place\t5\t6\t2\t1\t7");
    WriteFile(manifest, Join(lines, "\n") + "\n");
    const auto copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].Original, Unit.Original);
    EXPECT_FALSE(copies[0].Place.Kept()) << "the unknown line's place is not the unit's";
    EXPECT_EQ(copies[1].Place, (TRecoveryPlace{5, 6, 2, 1})) << "a place line with a field more";
}

/// The search that a start hands to a worker may still run as the process ends, as one that a file held up does: what
/// it knows of the sets that this session took stays with it while the process's objects go.
void TakeTheSetsAgainAsTheProcessEnds() {
    // Registered before anything of the sets is made, it runs after that is destroyed, as a late worker would.
    std::atexit([] { _exit(TakeRecoveryCopies().size() == 3 ? EXIT_SUCCESS : EXIT_FAILURE); });
    {
        TRecoveryKeeper keeper;
        keeper.KeepNow({Unit, Form, Options});
    }
    if (TakeRecoveryCopies().size() != 3)
        _exit(2);
    std::exit(EXIT_SUCCESS);
}

TEST_F(Recovery, ASearchThatRunsOnAsTheProcessEndsStillHoldsTheSetsItTook) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(TakeTheSetsAgainAsTheProcessEnds(), ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
}  // namespace tavrin
