/*
 * Drives the registry of package wizards and experts against a fake host that numbers wizards from
 * 10 and logs what it is asked to remove. The fixture installs that host before each test and
 * detaches it afterwards. CurrentGroup is the shared state: a test sets it before registering, so
 * that the registry can tie each entry to a package group. Entries are then taken back by ID, by
 * index or by a group change, and the registry's answers are compared with the host's log.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "plugin-api/PackageGroups.h"
#include "plugin-api/Services.h"
#include "tavrin/services/packages/ExpertReg.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

class TWizard : public IOTAWizard {
public:
    explicit TWizard(std::string id) : FId(std::move(id)) {}
    std::string GetIDString() override { return FId; }
    std::string GetName() override { return FId; }
    void Execute() override {}
    std::string FId;
};

class TExpert : public TIExpert {
public:
    // Holds a reference to the test's own counter, so the counter must outlive the expert. It
    // shows whether the registry deleted the raw pointer it was handed.
    explicit TExpert(int& alive) : FAlive(alive) { ++FAlive; }
    ~TExpert() override { --FAlive; }
    std::string GetName() override { return "Expert"; }
    TExpertStyle GetStyle() override { return TExpertStyle::Standard; }
    std::string GetIDString() override { return "Expert"; }
    void Execute() override {}
    int& FAlive;
};

/// The host's side: numbers the wizards and notes what it is asked to remove.
class THost : public IIDEExpert {
public:
    void AddExpert(TIExpert*) override { ++Experts; }
    void RemoveExpert(TIExpert*) override { --Experts; }
    int AddWizard(const Ref<IOTAWizard>& wizard) override {
        if (wizard->GetIDString() == "refused")
            throw Exception("Cannot register Wizard, refused, twice");
        return Next++;
    }
    void RemoveWizard(int index) override { Removed.push_back(index); }

    int Experts = 0, Next = 10;
    std::vector<int> Removed;
};

struct ExpertRegistry : testing::Test {
    ExpertRegistry() { InitExpertManager(Host); }
    ~ExpertRegistry() override {
        DoneExpertManager();
        // CurrentGroup is global; a group left set here would carry over into the next test.
        CurrentGroup = NoPackageGroup;
    }
    Ref<THost> Host = New<THost>();
};

TEST_F(ExpertRegistry, IDStringsMatchInAnyCaseAndTheFirstWins) {
    CurrentGroup = 4;
    const auto first = New<TWizard>("Acme.Wiz");
    EXPECT_EQ(InternalRegisterPackageWizard(first), 10);
    // The host numbers this wizard 11, yet the caller gets -1 because the ID is taken. The entry
    // still exists and is reachable by index 11.
    EXPECT_EQ(InternalRegisterPackageWizard(New<TWizard>("ACME.wiz")), -1) << "the host took it, but another came first";
    EXPECT_EQ(FindWizard("acme.WIZ"), first);
    EXPECT_EQ(GetWizard(11)->GetIDString(), "ACME.wiz");
    // Takes out both entries that share the ID, the later one first, hence 11 before 10.
    UnregisterWizard("Acme.wiz");
    EXPECT_THAT(Host->Removed, ElementsAre(11, 10));
    EXPECT_FALSE(FindWizard("Acme.Wiz"));
    // Index 10 is already gone, so this must not reach the host a second time.
    UnregisterWizard(10);
    EXPECT_EQ(Host->Removed.size(), 2u);
}

TEST_F(ExpertRegistry, UnloadingAPackageTakesBackAllItRegistered) {
    int alive = 0;
    CurrentGroup = 7;
    LibraryExpertProc(new TExpert(alive));
    LibraryExpertProc(new TExpert(alive));
    for (const char* id : {"a", "b", "c"})
        RegisterPackageWizard(New<TWizard>(id));
    CurrentGroup = 8;
    RegisterPackageWizard(New<TWizard>("other"));
    EXPECT_EQ(ExpertGroupCount(7), 2);
    EXPECT_EQ(Host->Experts, 2);

    // Group 7 holds wizards 10, 11 and 12, taken back in reverse order, and two experts, which are
    // deleted. Wizard 13 belongs to group 8 and stays.
    NotifyGroupChange().Send(7);
    EXPECT_EQ(ExpertGroupCount(7), 0);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(Host->Experts, 0);
    EXPECT_THAT(Host->Removed, ElementsAre(12, 11, 10));
    EXPECT_TRUE(FindWizard("other"));

    // An emptied group must still accept new registrations while CurrentGroup names it.
    UnregisterExpertGroup(8);
    RegisterPackageWizard(New<TWizard>("again"));
    EXPECT_TRUE(FindWizard("again"));
}

TEST_F(ExpertRegistry, WithoutAHostWizardsAreOnlyRecorded) {
    // With no host to number it, the wizard is recorded under -1, and that value also serves to
    // look it up and remove it.
    DoneExpertManager();
    EXPECT_TRUE(RegisterLibraryWizard(New<TWizard>("early")));
    EXPECT_EQ(GetWizard(-1)->GetIDString(), "early");
    UnregisterWizard(-1);
    EXPECT_FALSE(FindWizard("early"));
    EXPECT_TRUE(Host->Removed.empty());
    InitExpertManager(Host);
}

TEST_F(ExpertRegistry, WhatTheHostRefusesIsNotRecorded) {
    EXPECT_THROW(RegisterPackageWizard(New<TWizard>("refused")), Exception);
    EXPECT_FALSE(FindWizard("refused"));
    // Gets 10 because the host threw before advancing its counter.
    EXPECT_EQ(InternalRegisterPackageWizard(New<TWizard>("taken")), 10);
}

}  // namespace
