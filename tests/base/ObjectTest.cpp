/*
 * Checks object lifetime and what is built on it: construction and destruction hooks, references
 * that read as empty once their object is dead, and interface queries passed on to delegates.
 * TDocument serves most of these tests by logging its hooks and counting how often its delegates
 * are asked. The last two tests change an event and a notifier list while they are being walked.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Event.h"
#include "base/Interfaces.h"
#include "base/NotifierList.h"

namespace {

struct IReader : virtual IInterface {};
struct IWriter : virtual IInterface {};
struct IUnrelated : virtual IInterface {};

struct TWriter : IWriter {};

struct TDocument : IReader {
    explicit TDocument(std::string* log = nullptr, bool failsToStart = false) : Log(log), FailsToStart(failsToStart) {}
    ~TDocument() override { Note("destructor"); }

    void AfterConstruction() override {
        // Taking and dropping a reference inside the hook must not destroy the object early. The
        // note comes before the throw, so a failed start is logged too.
        Note("after " + std::to_string(bool(Ref(this))));
        if (FailsToStart)
            throw Exception("no");
    }
    // The object is already on its way out here, and dropping this temporary reference must not
    // start a second destruction.
    void BeforeDestruction() override { Note("before " + std::to_string(bool(Ref(this)))); }
    bool QueryDelegates(TInterfaceQuery& query) override {
        ++DelegatesAsked;
        return query.AskAll(Delegates);
    }
    void Note(const std::string& step) {
        if (Log)
            *Log += step + ";";
    }

    std::string* Log;
    bool FailsToStart;
    // Weak, so that delegates in a ring do not keep each other alive.
    std::vector<TWeak<TObject>> Delegates;
    int DelegatesAsked = 0;
};

TEST(Object, HooksRunOnceEvenWhenTheyTakeRefsOrThrow) {
    std::string log;
    New<TDocument>(&log);
    EXPECT_EQ(std::exchange(log, {}), "after 1;before 1;destructor;");
    EXPECT_THROW(New<TDocument>(&log, true), Exception);
    EXPECT_EQ(log, "after 1;before 1;destructor;");
}

TEST(Object, PointersToADeadObjectReadAsEmpty) {
    auto owned = NewOwned<TDocument>();
    const Ref<IReader> ref = owned.get();
    const TWeak<IReader> weak = ref;
    EXPECT_TRUE(ref == owned.get() && weak.Lock() == ref);
    owned.reset();
    EXPECT_FALSE(ref || weak || weak.Lock());
    // An emptied reference throws when it is dereferenced, so the freed object is not touched.
    EXPECT_THROW(*ref, EInvalidOperation);
}

TEST(Object, LockingRacesSafelyWithTheLastRelease) {
    for (int round = 0; round < 500; ++round) {
        std::string log;
        auto document = New<TDocument>(&log);
        // The thread briefly holds a reference on each attempt, so the last release can fall on
        // either thread. Whichever it is, the hooks must run exactly once.
        std::thread locker([weak = TWeak(document)] {
            for (int attempt = 0; attempt < 200 && weak.Lock(); ++attempt) {
            }
        });
        document = nullptr;
        // The destructor may write the log on the other thread, so the log can be read only after
        // the join.
        locker.join();
        ASSERT_EQ(log, "after 1;before 1;destructor;");
    }
}

TEST(Interfaces, DelegatesAnswerForTheirOwnerAndMayFormARing) {
    const auto first = New<TDocument>(), second = New<TDocument>();
    const auto writer = New<TWriter>();
    first->Delegates = {second};
    second->Delegates = {first, writer};

    EXPECT_TRUE(Supports<IReader>(first) == first);
    EXPECT_TRUE(Supports<IWriter>(first) == writer);
    // The lookups above have already counted. From zero, a count of 1 for both shows that the
    // query goes round the ring once and stops.
    first->DelegatesAsked = second->DelegatesAsked = 0;
    EXPECT_FALSE(Supports<IUnrelated>(first));
    EXPECT_EQ(first->DelegatesAsked, 1);
    EXPECT_EQ(second->DelegatesAsked, 1);
    EXPECT_THROW(As<IUnrelated>(first), EIntfCastError);
    EXPECT_FALSE(Supports<IReader>(Ref<TDocument>()));

    const TGuid guid = TGuid::Generate();
    EXPECT_FALSE(QueryInterface(first.Get(), guid));
    RegisterInterface(guid.ToString(), TInterfaceId::Of<IWriter>());
    EXPECT_TRUE(QueryInterface(first.Get(), guid) == writer);
}

TEST(Event, CallsNewestFirstAndSurvivesChangesWhileSending) {
    std::string calls;
    auto event = std::make_unique<TEvent<int>>();
    auto receiver = std::make_unique<TObject>();
    event->Add([&](int value) { calls += std::to_string(value); });
    const auto removed = event->Add([&] { calls += "removed"; });
    event->Add(receiver.get(), [&] { calls += "dead"; });
    // Runs first, being the newest. It removes one handler and kills the receiver of another, so
    // only the oldest is left to add 1. The handler it adds has to wait for the next sending.
    event->Add([&] {
        calls += "a";
        event->Remove(removed);
        receiver.reset();
        event->Add([&] { event.reset(); });
    });

    event->Send(1);
    EXPECT_EQ(calls, "a1");
    event->Send(2);  // The newest handler destroys the event.
    EXPECT_EQ(calls, "a1");
}

TEST(NotifierList, IndexesStayValid) {
    TNotifierList<IWriter> list;
    const Ref<IWriter> writer = New<TWriter>();
    list.Add(New<TWriter>());
    list.Add(New<TWriter>());
    const int index = list.Add(writer);
    int visits = 0;
    for ([[maybe_unused]] const auto& entry : list) {
        // The first visit empties place 1 without moving the entry at 2. The walk skips the gap
        // and removes the same index again without effect, which makes two visits.
        list.Remove(1);
        ++visits;
    }
    EXPECT_EQ(visits, 2);
    EXPECT_TRUE(list.At(index) == writer);
    // The emptied place 1 is not used again: the new entry gets 3, so an old index cannot come to
    // mean another entry.
    EXPECT_EQ(list.Add(New<TWriter>()), 3);
}

}  // namespace
