#include <atomic>
#include <optional>
#include <thread>

#include "base/Environment.h"
#include "base/Files.h"
#include "plugin-api/GeneralServices.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "tavrin/services/startup/PersonalityServices.h"
#include "tests/support/Undo.h"

namespace tavrin {
namespace {

using testing::ElementsAre, testing::EndsWith, testing::StartsWith, testing::Test, testing::ThrowsMessage;

struct IGreeter : virtual IInterface {};
struct TGreeter : IGreeter {};
struct TOther : IInterface {};

class Services : public Test {
protected:
    Services() { InitIDEServices(); }
    ~Services() override { DonePersonalityServices(); }
};

TEST_F(Services, TheEarliestExtensionAnswers) {
    const auto first = New<TGreeter>(), second = New<TGreeter>();
    const int index = AddOTAExtension(first);
    AddOTAExtension(second);
    EXPECT_TRUE(Service<IGreeter>() == first);
    RemoveOTAExtension(index);
    EXPECT_TRUE(Service<IGreeter>() == second);
}

// Each look-up is answered from what was asked before, and stays right as services come and go, as an extension ends
// while it is offered, and as an earlier extension's delegates begin or stop answering.
TEST_F(Services, EachLookUpAnswersAsTheExtensionsStandNow) {
    struct TDelegating : IInterface {
        bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(Delegate); }
        Ref<IInterface> Delegate;
    };
    const auto delegating = New<TDelegating>();
    AddOTAExtension(delegating);
    const auto first = New<TGreeter>();
    const int firstIndex = AddOTAExtension(first);
    EXPECT_TRUE(Service<IGreeter>() == first);
    EXPECT_TRUE(Service<IGreeter>() == first);

    const auto delegate = New<TGreeter>();
    delegating->Delegate = delegate;
    EXPECT_TRUE(Service<IGreeter>() == delegate) << "the earlier extension's delegate answers first";
    delegating->Delegate = nullptr;
    EXPECT_TRUE(Service<IGreeter>() == first);

    RemoveOTAExtension(firstIndex);
    EXPECT_FALSE(Service<IGreeter>());
    const int againIndex = AddOTAExtension(first);
    EXPECT_TRUE(Service<IGreeter>() == first) << "offered again";

    {
        TGreeter owned;  // not counted: it ends while it is still offered
        RemoveOTAExtension(againIndex);
        AddOTAExtension(&owned);
        AddOTAExtension(first);
        EXPECT_TRUE(Service<IGreeter>().Get() == &owned);
    }
    EXPECT_TRUE(Service<IGreeter>() == first);
}

// What was found before a service was offered or withdrawn still answers for the extensions before the change, and
// the look-up goes on from the change for the rest: one that none had is found once it comes.
TEST_F(Services, AnswersFoundBeforeAChangeHoldOnlyInFrontOfIt) {
    EXPECT_FALSE(Service<IGreeter>());
    AddOTAExtension(New<TOther>());
    EXPECT_FALSE(Service<IGreeter>());
    const auto first = New<TGreeter>(), second = New<TGreeter>();
    const int firstIndex = AddOTAExtension(first);
    EXPECT_TRUE(Service<IGreeter>() == first) << "offered after it was asked for in vain";
    const int secondIndex = AddOTAExtension(second);
    EXPECT_TRUE(Service<IGreeter>() == first);
    RemoveOTAExtension(firstIndex);
    EXPECT_TRUE(Service<IGreeter>() == second);
    AddOTAExtension(first);
    EXPECT_TRUE(Service<IGreeter>() == second) << "offered again behind the other";
    RemoveOTAExtension(secondIndex);
    EXPECT_TRUE(Service<IGreeter>() == first);
}

// The services object answers for its own interfaces and its personalities' alike, each time it is asked, whether by
// the interface or by its id, and an interface that nobody has is not taken for one of them.
TEST_F(Services, TheServicesObjectAnswersForItselfAndItsPersonalities) {
    for (int time = 0; time < 2; ++time) {
        EXPECT_TRUE(Service<IOTAServices>() == QuorvelIDEServices);
        EXPECT_TRUE(QuorvelIDEServices->GetService(TInterfaceId::Of<IOTAServices>()) == QuorvelIDEServices);
        EXPECT_TRUE(Service<IOTAPersonalityServices>() == PersonalityServices());
        EXPECT_FALSE(Service<IOTAPersonalityServices>() == QuorvelIDEServices);
        EXPECT_FALSE(Service<IGreeter>());
        EXPECT_FALSE(QuorvelIDEServices->SupportsService(TInterfaceId::Of<IGreeter>()));
    }
}

// Another thread asks while the main thread offers and withdraws others: it always hears the one that answers.
TEST_F(Services, AnotherThreadAsksWhileServicesComeAndGo) {
    const auto greeter = New<TGreeter>();
    AddOTAExtension(greeter);
    std::atomic<bool> done = false;
    std::atomic<int> wrong = 0;
    std::thread asker([&] {
        while (!done)
            if (const auto answer = Service<IGreeter>(); !(answer == greeter))
                ++wrong;
    });
    for (int round = 0; round < 200; ++round) {
        const int other = AddOTAExtension(New<TOther>());
        const int later = AddOTAExtension(New<TGreeter>());
        RemoveOTAExtension(other);
        RemoveOTAExtension(later);
    }
    done = true;
    asker.join();
    EXPECT_EQ(wrong, 0);
}

// Two threads offer services at once, as two plug-ins loaded together do: each offer gets a slot of its own and is
// found, and each is withdrawn by its own index.
TEST_F(Services, OffersMadeAtOnceAreAllKept) {
    constexpr int Offers = 200;
    std::vector<Ref<TGreeter>> offered[2];
    std::vector<int> indexes[2];
    auto offer = [&](int side) {
        for (int count = 0; count < Offers; ++count) {
            offered[side].push_back(New<TGreeter>());
            indexes[side].push_back(AddOTAExtension(offered[side].back()));
        }
    };
    std::thread other(offer, 1);
    offer(0);
    other.join();
    std::vector<std::pair<int, Ref<TGreeter>>> slots;
    for (int side = 0; side < 2; ++side)
        for (int count = 0; count < Offers; ++count)
            slots.emplace_back(indexes[side][count], offered[side][count]);
    std::ranges::sort(slots, {}, &std::pair<int, Ref<TGreeter>>::first);
    EXPECT_EQ(std::ranges::adjacent_find(slots, {}, &std::pair<int, Ref<TGreeter>>::first), slots.end())
        << "two offers were given one slot";
    for (const auto& [index, greeter] : slots) {
        ASSERT_TRUE(Service<IGreeter>() == greeter) << "the offer in slot " << index;
        RemoveOTAExtension(index);
    }
    EXPECT_FALSE(Service<IGreeter>());
}

// An extension that withdraws the services it brought as it ends, once its own slot is withdrawn, withdraws them.
TEST_F(Services, AnExtensionEndingAsItIsWithdrawnWithdrawsOthers) {
    struct TWithdrawing : IInterface {
        ~TWithdrawing() override { RemoveOTAExtension(Brought); }
        int Brought = -1;
    };
    const int brought = AddOTAExtension(New<TGreeter>());
    int index = -1;
    {
        const auto withdrawing = New<TWithdrawing>();
        withdrawing->Brought = brought;
        index = AddOTAExtension(withdrawing);
    }
    ASSERT_TRUE(Service<IGreeter>());
    RemoveOTAExtension(index);
    EXPECT_FALSE(Service<IGreeter>());
}

TEST_F(Services, AFailingExtensionAnswersNothing) {
    struct TFailing : IInterface {
        bool QueryDelegates(TInterfaceQuery&) override { throw Exception("No"); }
    };
    AddOTAExtension(New<TFailing>());
    EXPECT_FALSE(Service<IGreeter>());
    EXPECT_TRUE(PersonalityServices());
}

struct IChimes : virtual IInterface {
    TEvent<int> EvChime;
};

// A handler may end the events it hears: the sending goes on to the others, and after the end nobody hears them.
TEST_F(Services, EventsAreHeardFromTheirSlotWhileItOffersThem) {
    TEventsSlot<IChimes> slot;
    std::vector<int> heard;
    slot.Send(&IChimes::EvChime, 1);
    SendServiceEvent(&IChimes::EvChime, 2);
    slot.Add();
    const auto offered = Service<IChimes>();
    ASSERT_TRUE(offered);
    EXPECT_TRUE(offered == slot.Events());
    offered->EvChime.Add([&](int chime) { heard.push_back(chime); });
    // The newest handler is the first to hear.
    offered->EvChime.Add([&](int chime) {
        heard.push_back(-chime);
        if (chime == 4)
            slot.Remove();
    });
    slot.Send(&IChimes::EvChime, 3);
    SendServiceEvent(&IChimes::EvChime, 4);
    EXPECT_FALSE(slot.Added());
    EXPECT_FALSE(Service<IChimes>());
    slot.Send(&IChimes::EvChime, 5);
    slot.Remove();
    EXPECT_THAT(heard, ElementsAre(-3, 3, -4, 4));
    // Offered again, they are new events, without the handlers of the old.
    slot.Add();
    slot.Add();
    slot.Send(&IChimes::EvChime, 6);
    EXPECT_TRUE(Service<IChimes>() == slot.Events());
    slot.Remove();
    EXPECT_FALSE(Service<IChimes>());
    EXPECT_THAT(heard, ElementsAre(-3, 3, -4, 4));
}

struct TListener : IOTAIDENotifier50 {
    void FileNotification(TOTAFileNotification, const std::string&, bool& cancel) override { Hear("file", cancel); }
    void BeforeCompile(const Ref<IOTAProject>&, bool& cancel) override { Hear("first", cancel); }
    void BeforeCompile(const Ref<IOTAProject>&, bool, bool& cancel) override { Hear("second", cancel); }
    bool TakesFileNotification(TOTAFileNotification code) override { return code != Skips; }
    void Destroyed() override { Heard.push_back("end"); }
    void Hear(const char* what, bool& cancel) {
        Heard.push_back(what);
        cancel = Cancels;
    }

    bool Cancels = false;
    std::optional<TOTAFileNotification> Skips;
    TStrings Heard;
};

TEST_F(Services, NotifiersHearEachFormUntilOneCancels) {
    const Ref<TListener> listeners[] = {New<TListener>(), New<TListener>(), New<TListener>()};
    listeners[1]->Cancels = true;
    for (const auto& listener : listeners)
        Service<IOTAServices>()->AddNotifier(listener);
    EXPECT_TRUE(FileNotification(TOTAFileNotification::FileOpening, "a.pas"));
    EXPECT_TRUE(BeforeCompile(nullptr, false));
    DoneIDEServices();
    EXPECT_THAT(listeners[0]->Heard, ElementsAre("file", "first", "second", "end"));
    EXPECT_THAT(listeners[1]->Heard, ElementsAre("file", "first", "end"));
    EXPECT_THAT(listeners[2]->Heard, ElementsAre("end"));
}

/// A notifier that takes no part in a code is not told of it, and alone it does not count as one who listens.
TEST_F(Services, NotifiersAreToldOnlyOfTheCodesTheyTake) {
    using enum TOTAFileNotification;
    const Ref<TListener> listeners[] = {New<TListener>(), New<TListener>()};
    listeners[0]->Skips = DefaultDesktopSave;
    EXPECT_FALSE(HasFileNotifiers(FileOpening));
    Service<IOTAServices>()->AddNotifier(listeners[0]);
    EXPECT_FALSE(HasFileNotifiers(DefaultDesktopSave));
    EXPECT_TRUE(HasFileNotifiers(ProjectDesktopSave));
    FileNotification(DefaultDesktopSave, "a.dsk");
    EXPECT_THAT(listeners[0]->Heard, testing::IsEmpty());
    const int second = Service<IOTAServices>()->AddNotifier(listeners[1]);
    EXPECT_TRUE(HasFileNotifiers(DefaultDesktopSave));
    FileNotification(DefaultDesktopSave, "a.dsk");
    EXPECT_THAT(listeners[1]->Heard, ElementsAre("file"));
    Service<IOTAServices>()->RemoveNotifier(second);
    EXPECT_FALSE(HasFileNotifiers(DefaultDesktopSave));
    EXPECT_THAT(listeners[0]->Heard, testing::IsEmpty());
}

TEST_F(Services, TheFirstRealPersonalityBecomesCurrent) {
    const auto services = PersonalityServices();
    TStrings changes;
    Service<IPersonalityChanges>()->EvPersonalityChanged.Add(
        [&] { changes.push_back(services->GetCurrentPersonality()); });
    services->AddPersonality(sDefaultPersonality);
    services->AddPersonality("A");
    services->AddPersonalityTrait<IGreeter>("B", New<TGreeter>());
    EXPECT_THAT(changes, ElementsAre(sDefaultPersonality, "A"));

    EXPECT_THROW(services->AddPersonalityTrait<IGreeter>("b", New<TGreeter>()), EListError);
    EXPECT_THROW(services->SetCurrentPersonality("C"), EPersonalityException);
    EXPECT_THROW(services->GetTrait<IGreeter>("C"), EPersonalityException);
    EXPECT_TRUE(services->SelectPersonality(TInterfaceId::Of<IGreeter>()));
    EXPECT_TRUE(services->FindTrait<IGreeter>());
    EXPECT_FALSE(PersonalityExists("B")) << "it cannot create projects";

    services->RemovePersonality("B");
    services->AddPersonality("B");
    EXPECT_FALSE(services->FindTrait<IGreeter>());
}

TEST_F(Services, FileTraitsFollowTheExtension) {
    const auto services = PersonalityServices();
    const auto id = TInterfaceId::Of<IGreeter>();
    const auto source = New<TGreeter>();
    services->AddFileTrait<IGreeter>(sDefaultPersonality, "Any", New<TGreeter>());
    services->AddFileExtensions(sDefaultPersonality, "Any", "");
    services->AddFileTrait<IGreeter>("A", "Source", source);
    services->AddFileExtensions("A", "Source", ".pas;inc");
    EXPECT_TRUE(services->FindFileTrait<IGreeter>("/x/Unit.PAS") == source);
    EXPECT_EQ(services->GetFilePersonality("a.inc"), "A");
    EXPECT_TRUE(services->SupportsFileTrait("A", "a.txt", id, TUseDefault::Yes));
    EXPECT_FALSE(services->GetFileTrait<IGreeter>("A", "a.txt", TUseDefault::Yes));

    services->AddFileType("A", "Form");
    EXPECT_THAT([&] { services->AddFileExtensions("A", "Form", ".sfm;.pas"); },
                ThrowsMessage<EPersonalityException>("Extension, '.pas', is already assigned to 'Source' file type"));
    EXPECT_EQ(services->GetFilePersonality("a.sfm"), "");

    struct TAcceptsAll : ICheckExtensionlessPathTrait {
        bool CheckExtensionlessPath(std::string_view) override { return true; }
    };
    services->AddPersonalityTrait<ICheckExtensionlessPathTrait>("A", New<TAcceptsAll>());
    EXPECT_TRUE(services->GetFileTrait<IGreeter>("A", "Makefile") == source);
    services->RemoveFileType("A", "Source");
    EXPECT_FALSE(services->GetFileTrait<IGreeter>("A", "a.pas"));
}

TEST_F(Services, DialogsStartWhereTheUserWasLast) {
    const TScopedUserSettings settings;
    InitAppIniFile();
    InitDirectoryServices();
    const auto directories = Service<IOTADirectoryServices>();
    directories->SetDefaultProjectsDirectory("/projects");
    directories->SetPreferFolderParent(true);
    EXPECT_EQ(directories->GetOpenProjectDirectory(), "/projects/");
    directories->SetOpenProjectDirectory("/home/user/app");
    EXPECT_EQ(directories->GetOpenProjectDirectory(), "/home/user/");
    EXPECT_EQ(directories->GetOpenFileDirectory(), "/home/user/app/");
    EXPECT_EQ(directories->GetSaveFileDirectory(), "/projects/");
}

/// The timer services are made at their first use from the command line as it is then: each test makes its own,
/// though a test before it used them.
struct Timers : testing::Test {
    Timers() { DoneIDETimerServices(); }
    ~Timers() override { DoneIDETimerServices(); }
};

TEST_F(Timers, AreOffWithoutTheSwitch) {
    EXPECT_EQ(TimerServices().StartTimer("a", "b"), -1);
    EXPECT_EQ(TimerServices().GetTimer(0)->GetElapsedMs(), -1);
}

TEST_F(Timers, EachIsLoggedOnce) {
    const TTempDirectory folder;
    const TScopedCommandLine arguments({"/ts" + folder / "new/times.log"});
    IOTATimerServices& timers = TimerServices();
    timers.StartTimer("Open", "Files");
    timers.StartTimer("Open", "Files");
    timers.StopTimer("Open", "Files");
    timers.StopTimer("Open", "Files");
    EXPECT_FALSE(timers.FindTimer("Open", "", true));
    timers.UpdateLogFile();
    timers.MarkElapsedTime("Done");
    timers.UpdateLogFile();
    EXPECT_THAT(SplitLines(ReadFile(folder / "new/times.log")),
                ElementsAre(EndsWith(",Process Started,0,0"), StartsWith("Files,Open,"), StartsWith("Files,Open,"),
                            StartsWith("Elapsed Time,Done,0,")));
}

}  // namespace
}  // namespace tavrin
