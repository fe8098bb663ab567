/*
 * Checks the component palette from its tree of groups and items up to the layout that the user
 * arranges. Items enter the services' tree, whose groups share one index; the services tell
 * notifiers about changes, in brackets of begin and end. A layout is fed the same items one by one
 * and puts each where its stored mapping says, in groups of its own. UpdateMapping takes the
 * present arrangement into the mapping and SaveMapping writes that to an ini file, so an
 * arrangement has to be updated before it is saved for the moves to last. The last tests cover the
 * built-in colour schemes and the colour arithmetic behind them.
 */
#include <gmock/gmock.h>

#include <functional>

#include "base/IniFile.h"
#include "plugin-api/PaletteAPI.h"
#include "tavrin/designer/palette/PaletteColorSchemes.h"
#include "tavrin/designer/palette/PaletteLayout.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

// Without an id the item gets "Comp." and its name, such as "Comp.TButton". An empty id is
// replaced as well, so tests that need an item without one create it directly.
Ref<TBasePaletteItem> Item(std::string name, std::string id = {}) {
    if (id.empty())
        id = "Comp." + name;
    return New<TBasePaletteItem>(std::move(name), std::move(id));
}

/// The children as "a b(c d)", by name.
std::string Names(IOTAPaletteGroup& group) {
    // Calls itself for nested groups. An empty group still shows its brackets, as in "Mine()",
    // which tells it from an item.
    std::string names;
    for (int index = 0; index < group.GetCount(); ++index) {
        auto child = group.GetItem(index);
        names += (names.empty() ? "" : " ") + child->GetName();
        if (auto sub = Supports<IOTAPaletteGroup>(child))
            names += "(" + Names(*sub) + ")";
    }
    return names;
}

// The tree

TEST(PaletteTree, GroupsShareOneIndexThatFindsItemsByIdAndName) {
    // The root itself may have a blank name and id; it is only AddGroup that refuses a blank name.
    auto root = New<TBasePaletteGroup>("", "");
    EXPECT_EQ(root->GetCount(), 0);
    EXPECT_EQ(root->IndexOf(Item("TButton")), -1);
    EXPECT_THROW(root->GetItem(0), EListError);
    try {
        root->AddGroup("", "");
        FAIL();
    } catch (const EPaletteException& error) {
        EXPECT_EQ(error.Message(), "Blank group names are not allowed");
    }

    auto standard = root->AddGroup("Standard", "");
    // A group added with a blank id takes its name as its id. Adding the same name again gives
    // back the group that is there, so callers need not look first.
    EXPECT_EQ(standard->GetIDString(), "Standard");
    EXPECT_EQ(root->AddGroup("Standard", ""), standard);
    auto button = Item("TButton");
    standard->AddItem(button);
    standard->AddItem(Item("TLabel"));
    standard->AddItem(New<TBasePaletteItem>("TAnonymous", ""));

    EXPECT_EQ(root->FindItem("Comp.TButton", true), button);
    // The flag says whether to search below the group's own children. The button lies one level
    // down, so the root finds it only with true, while its own group finds it with false.
    EXPECT_EQ(root->FindItem("Comp.TButton", false), nullptr);
    EXPECT_EQ(standard->FindItem("Comp.TButton", false), button);
    EXPECT_EQ(root->FindItem("", true), nullptr);  // listed, but never found by id
    EXPECT_EQ(standard->GetCount(), 3);
    EXPECT_EQ(root->FindItemGroup("Comp.TButton"), standard);
    // Names are matched without regard to letter case, and a group can be found by name just as an
    // item can.
    EXPECT_EQ(root->FindItemByName("tbutton", true), button);
    EXPECT_EQ(root->FindItemByName("tbutton", false), nullptr);
    EXPECT_EQ(root->FindItemByName("Standard", false), standard);
    EXPECT_EQ(root->FindItemGroupByName("TLABEL"), standard);
}

TEST(PaletteTree, RemovingAndMovingKeepTheIndexRight) {
    auto root = New<TBasePaletteGroup>("", "");
    auto standard = root->AddGroup("Standard", "");
    for (const char* name : {"TButton", "TLabel", "TEdit"})
        standard->AddItem(Item(name));

    // Without the flag only direct children count, so nothing is removed and the result says so.
    EXPECT_FALSE(root->RemoveItem("Comp.TButton", false));
    EXPECT_EQ(Names(*standard), "TButton TLabel TEdit");
    EXPECT_TRUE(root->RemoveItem("Comp.TButton", true));
    EXPECT_EQ(root->FindItem("Comp.TButton", true), nullptr);

    standard->AddItem(Item("TMemo"));
    // The target counts after the item has been taken out. From TLabel, TEdit, TMemo the first is
    // lifted out, and then goes in at 2 behind the other two.
    standard->Move(0, 2);
    EXPECT_EQ(Names(*standard), "TEdit TMemo TLabel");
    EXPECT_EQ(root->FindItem("Comp.TLabel", true)->GetName(), "TLabel");
    // Moving to -1 takes the item out of the group, and the shared index has to forget it as well.
    standard->Move(2, -1);
    EXPECT_EQ(Names(*standard), "TEdit TMemo");
    EXPECT_EQ(root->FindItem("Comp.TLabel", true), nullptr);
}

TEST(PaletteTree, ClearingAGroupForgetsOnlyWhatLayBelowIt) {
    auto root = New<TBasePaletteGroup>("", "");
    auto standard = root->AddGroup("Standard", "");
    auto additional = root->AddGroup("Additional", "");
    auto nested = standard->AddGroup("Nested", "");
    standard->AddItem(Item("TButton"));
    nested->AddItem(Item("TInner"));
    additional->AddItem(Item("TBitBtn"));

    // Clearing must reach the index for the whole branch: the button, the nested group under its
    // own id, and the item inside that group. Standard itself stays listed, only empty.
    standard->Clear();
    EXPECT_EQ(standard->GetCount(), 0);
    EXPECT_EQ(root->FindItem("Comp.TButton", true), nullptr);
    EXPECT_EQ(root->FindItem("Comp.TInner", true), nullptr);
    EXPECT_EQ(root->FindItem("Nested", true), nullptr);
    // The rest of the tree is still found.
    EXPECT_EQ(root->FindItem("Comp.TBitBtn", true)->GetName(), "TBitBtn");
    EXPECT_EQ(root->FindItem("Standard", false), standard);

    root->Clear();
    EXPECT_EQ(root->FindItem("Comp.TBitBtn", true), nullptr);
}

TEST(PaletteTree, TheHintFollowsTheNameWhileTheyAreTheSame) {
    auto item = Item("TButton");
    // The hint begins equal to the name and follows it. Once a hint of its own is set, later names
    // leave it alone, even a blank one.
    item->SetName("TSpeedButton");
    EXPECT_EQ(item->GetHintText(), "TSpeedButton");
    item->SetHintText("Click me");
    item->SetName("TOther");
    EXPECT_EQ(item->GetHintText(), "Click me");
    item->SetName("");
    EXPECT_EQ(item->GetHintText(), "Click me");
    EXPECT_EQ(item->GetName(), "");
}

// The services

struct TRecorder : IOTAPaletteNotifier, IInternalPaletteNotifier {
    void Modified() override { Calls.push_back("Modified"); }
    void ItemAdded(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>& item) override {
        Calls.push_back("Added " + item->GetName());
    }
    void ItemRemoved(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>& item) override {
        Calls.push_back("Removed " + item->GetName());
    }
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>& item) override {
        Calls.push_back("Tool " + (item ? item->GetName() : "none"));
    }
    void BeginUpdate() override { Calls.push_back("Begin"); }
    void EndUpdate() override { Calls.push_back("End"); }
    void BeforeEndUpdate() override { Calls.push_back("BeforeEnd"); }
    void BeforeModified() override { Calls.push_back("BeforeModified"); }
    std::vector<std::string> Calls;
};

// Update brackets are counted, and a new manager starts with one open. Notifiers hear of the
// outermost begin and end only.
TEST(PaletteServices, OnlyTheOutermostUpdateReachesNotifiersAndTheFirstIsOpenFromTheStart) {
    auto services = New<TPaletteManager>();
    auto early = New<TRecorder>();
    services->AddNotifier(early);
    EXPECT_THAT(early->Calls, ElementsAre("Begin"));  // a balanced bracket for one that comes early
    services->BeginUpdate();
    // The inner pair takes the count from 1 to 2 and back, which nobody hears. The next call
    // brings it to 0, and that is what sends "BeforeEnd" and "End".
    services->EndUpdate();
    services->EndUpdate();  // the host's, after start-up
    EXPECT_THAT(early->Calls, ElementsAre("Begin", "BeforeEnd", "End"));

    auto late = New<TRecorder>();
    const int index = services->AddNotifier(late);
    // No bracket is open any more, so a notifier added now is not sent a begin.
    EXPECT_TRUE(late->Calls.empty());
    services->BeginUpdate();
    services->BeginUpdate();
    auto button = Item("TButton");
    // Only the brackets are folded together; the added item is still reported while the update is
    // open, between the one "Begin" and the one "BeforeEnd".
    services->ItemAdded(services->GetBaseGroup(), button);
    services->EndUpdate();
    services->EndUpdate();
    services->SetSelectedTool(button);
    services->SetSelectedTool(nullptr);
    EXPECT_THAT(late->Calls, ElementsAre("Begin", "Added TButton", "BeforeEnd", "End", "Tool TButton", "Tool none"));

    services->RemoveNotifier(index);
    services->Modified();
    // Six calls were heard before the removal, and the Modified after it adds none.
    EXPECT_EQ(late->Calls.size(), 6u);
    EXPECT_THAT(early->Calls, testing::Contains("BeforeModified"));
}

// What a package's load does to the palette while the user has a tool picked, and what stays picked after it.
TEST(PaletteServices, AKeptToolIsPickedAgainByItsIdOrGivesWayToTheArrow) {
    using TChange = std::function<void(TPaletteManager&, IOTAPaletteGroup & page)>;
    // Each case changes the palette after the tool was noted and before it is restored, and says
    // which tool must be picked then.
    const struct {
        const char* Change;
        TChange Apply;
        const char* Picked;  // "" for the arrow
        bool Told;           // whether the views hear of a pick
    } cases[] = {
        {"another item comes", [](auto&, auto& page) { page.AddItem(Item("TLabel")); }, "TButton", false},
        {"its item goes", [](auto&, auto& page) { page.RemoveItem("Comp.TButton", false); }, "", true},
        {"its item goes and the views unpick it",
         [](auto& services, auto& page) {
             // Here the pick was already taken back before Restore, so the arrow is in place and
             // telling anyone again would be noise.
             page.RemoveItem("Comp.TButton", false);
             services.SetSelectedTool(nullptr);
         },
         "", false},
        {"a new item takes its id",
         [](auto& services, auto& page) {
             // The id decides and not the object: the newcomer has another name but the id
             // "Comp.TButton", so it is picked in place of the one that went.
             page.RemoveItem("Comp.TButton", false);
             services.SetSelectedTool(nullptr);
             page.AddItem(Item("TNewButton", "Comp.TButton"));
         },
         "TNewButton", true},
        {"the user picks another",
         [](auto& services, auto& page) {
             // A tool picked in the meantime wins over the noted one, and Restore must not touch
             // it.
             page.RemoveItem("Comp.TButton", false);
             services.SetSelectedTool(page.FindItem("Comp.TEdit", false));
         },
         "TEdit", false},
    };
    for (const auto& [change, apply, picked, told] : cases) {
        auto services = New<TPaletteManager>();
        // Closes the bracket that a new manager starts with. Left open, it would send the recorder
        // a "Begin" when it is added, and every case would seem to have told the views something.
        services->EndUpdate();
        auto page = services->GetBaseGroup()->AddGroup("Standard", "");
        page->AddItem(Item("TButton"));
        page->AddItem(Item("TEdit"));
        services->SetSelectedTool(page->FindItem("Comp.TButton", false));
        // Has to be created before the change, since it notes the tool that is picked at that
        // moment.
        TKeptTool kept(services);
        apply(*services, *page);
        // Added only after the change, so that what it hears comes from Restore alone.
        auto recorder = New<TRecorder>();
        services->AddNotifier(recorder);
        kept.Restore();
        const auto tool = services->GetSelectedTool();
        EXPECT_EQ(tool ? tool->GetName() : "", picked) << change;
        EXPECT_EQ(!recorder->Calls.empty(), told) << change;
    }

    // An item without an id stays picked while it stays on the palette.
    auto services = New<TPaletteManager>();
    services->EndUpdate();
    auto page = services->GetBaseGroup()->AddGroup("Standard", "");
    Ref<IOTABasePaletteItem> anonymous = New<TBasePaletteItem>("TAnonymous", "");
    page->AddItem(anonymous);
    services->SetSelectedTool(anonymous);
    // With no id to search by, the item itself has to be found on the palette. It is still there,
    // so it stays picked; once the page is cleared, the arrow takes over.
    TKeptTool(services).Restore();
    EXPECT_EQ(services->GetSelectedTool(), anonymous);
    TKeptTool kept(services);
    page->Clear();
    kept.Restore();
    EXPECT_EQ(services->GetSelectedTool(), nullptr);
}

TEST(PaletteServices, DesignerStatesSwitchThePaletteBetweenDesignerAndCodeEditor) {
    auto services = New<TPaletteManager>();
    auto recorder = New<TRecorder>();
    services->EndUpdate();
    services->AddNotifier(recorder);

    services->AddPaletteState(CodeEditorActiveState);
    services->AddPaletteState(CodeEditorActiveState);
    // Adding a state that is there already is no change, so two calls give one notification.
    EXPECT_EQ(std::count(recorder->Calls.begin(), recorder->Calls.end(), "Modified"), 1);
    // A designer state brings the general DesignerActive state with it and drives out the code
    // editor's.
    services->AddPaletteDesignerState("Form");
    EXPECT_TRUE(services->ContainsPaletteState(DesignerActiveState));
    EXPECT_FALSE(services->ContainsPaletteState(CodeEditorActiveState));
    // Every state ends in a carriage return and line feed, and a comma stands between two of them.
    EXPECT_EQ(services->GetPaletteState(), "DesignerActive\r\n,Form\r\n");

    // With its last designer state gone, DesignerActive goes too. The code editor's state does not
    // come back by itself, so no state is left.
    services->RemovePaletteState("Form");  // the last designer state
    EXPECT_FALSE(services->ContainsPaletteState(DesignerActiveState));
    EXPECT_EQ(services->GetPaletteState(), "");

    services->AddPaletteDesignerState("Form");
    services->AddPaletteDesignerState("Frame");
    // It works the other way round as well: taking DesignerActive away removes every designer
    // state that depended on it.
    services->RemovePaletteState(DesignerActiveState);
    EXPECT_FALSE(services->ContainsPaletteState("Form"));
    EXPECT_FALSE(services->ContainsPaletteState("Frame"));
}

TEST(PaletteServices, UnregisteringLeavesTheOtherIndexesValid) {
    struct TScheme : TBasePaletteColorScheme {
        explicit TScheme(std::string id) : TBasePaletteColorScheme(id, id) {}
        TOTAPaletteColorItem GetColor(int) override { return {}; }
        int GetCount() override { return 1; }
    };
    auto services = New<TPaletteManager>();
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(services->RegisterColorScheme(New<TScheme>(std::to_string(index))), index);
    // An index stays with its scheme and is not a position in the list. After 2 is gone the list
    // has eight entries, with "3" at position 2, yet 8 still names the last scheme although the
    // positions end at 7.
    services->UnRegisterColorScheme(2);
    const auto schemes = services->GetColorSchemes();
    ASSERT_EQ(schemes.size(), 8u);
    EXPECT_EQ(schemes[2]->GetIDString(), "3");
    services->UnRegisterColorScheme(8);
    EXPECT_EQ(services->GetColorSchemes().back()->GetIDString(), "7");
    // The index 9 was never handed out, and this is an error rather than a silent no-op.
    EXPECT_THROW(services->UnRegisterColorScheme(9), EListError);
}

// The layout

/// Feeds the layout the items of a services' group, as a view does.
void Feed(TMappedComponentGroup& layout, const Ref<IOTAPaletteGroup>& group) {
    // ItemAdded reports through its last two arguments where the item went, which a view needs to
    // place a button. Here the result is read from the layout itself, so both are ignored.
    for (int index = 0; index < group->GetCount(); ++index) {
        int itemIndex, groupIndex;
        layout.ItemAdded(group, group->GetItem(index), itemIndex, groupIndex);
    }
}

TEST(PaletteLayout, ItemsReturnToTheirStoredPlacesAndGroups) {
    TMemIniFile settings;
    // The value with a blank name lists the groups in order, and each group's own value lists its
    // item ids. Names with a space and ids with a comma are quoted, so "Comp.TEdit,1" is one id
    // and not two.
    settings.WriteString("Mapping", "", "Additional,\"My Group\"");
    settings.WriteString("Mapping", "Additional", "Comp.TBitBtn");
    settings.WriteString("Mapping", "My Group", "\"Comp.TEdit,1\",Comp.TButton");
    auto root = New<TBasePaletteGroup>("", "");
    auto standard = root->AddGroup("Standard", "");
    for (const char* name : {"TButton", "TLabel"})
        standard->AddItem(Item(name));
    standard->AddItem(Item("TEdit", "Comp.TEdit,1"));
    root->AddGroup("Additional", "")->AddItem(Item("TBitBtn"));

    auto layout = New<TMappedComponentGroup>();
    // The mapping has to be loaded before items arrive, because each item is placed as it is
    // added.
    layout->LoadMapping(settings, "Mapping");
    for (int index = 0; index < root->GetCount(); ++index)
        Feed(*layout, Supports<IOTAPaletteGroup>(root->GetItem(index)));
    // A group that the layout does not know comes where it arrives, keeps its place before the known groups that
    // come after it, and makes the layout differ from what is stored.
    EXPECT_EQ(Names(*layout), "My Group(TEdit TButton) Standard(TLabel) Additional(TBitBtn)");
    EXPECT_TRUE(layout->GetDirty());

    // Takes the present arrangement, the newly arrived Standard included, as the mapping to be
    // stored, which is why the layout no longer counts as changed.
    layout->UpdateMapping();
    EXPECT_FALSE(layout->GetDirty());
    TMemIniFile saved;
    layout->SaveMapping(saved, "Mapping");
    auto again = New<TMappedComponentGroup>();
    again->LoadMapping(saved, "Mapping");
    // Once stored, and added in another order, the items take their places.
    for (const char* id : {"Comp.TButton", "Comp.TBitBtn", "Comp.TLabel", "Comp.TEdit,1"}) {
        int itemIndex, groupIndex;
        // The group handed over is the one from the services' tree, while the stored mapping
        // decides which group of the layout takes the item: TButton comes from Standard but lands
        // in My Group.
        again->ItemAdded(root->FindItemGroup(id), root->FindItem(id, true), itemIndex, groupIndex);
    }
    EXPECT_EQ(Names(*again), "Additional(TBitBtn) My Group(TEdit TButton) Standard(TLabel)");
    // Every item found a stored place this time, so there is nothing new to write.
    EXPECT_FALSE(again->GetDirty());
}

// With no order value, the groups come in the order in which their values stand in the section.
// The value for hidden items stands first, but is not taken for a group.
TEST(PaletteLayout, ASectionWithoutGroupOrderTakesTheOrderOfItsValues) {
    TMemIniFile settings;
    settings.WriteString("Mapping", PaletteHiddenItemsValue, "Comp.TLabel");
    settings.WriteString("Mapping", "Win", "Comp.TTimer");
    settings.WriteString("Mapping", "Standard", "Comp.TButton");
    auto root = New<TBasePaletteGroup>("", "");
    auto standard = root->AddGroup("Standard", "");
    standard->AddItem(Item("TButton"));
    standard->AddItem(Item("TTimer"));

    auto layout = New<TMappedComponentGroup>();
    layout->LoadMapping(settings, "Mapping");
    EXPECT_THAT(layout->GetItemMapping().Names(), ElementsAre("Win", "Standard"));
    EXPECT_TRUE(layout->GetHiddenItems().Contains("Comp.TLabel"));
    Feed(*layout, standard);
    // The mapping outranks the item's own group: TTimer belongs to Standard in the tree and still
    // goes to Win.
    EXPECT_EQ(Names(*layout), "Win(TTimer) Standard(TButton)");
}

TEST(PaletteLayout, MovedItemsKeepTheirPlaceWhenTheyGoAndComeBack) {
    auto root = New<TBasePaletteGroup>("", "");
    auto standard = root->AddGroup("Standard", "");
    auto additional = root->AddGroup("Additional", "");
    for (const char* name : {"TButton", "TLabel", "TEdit"})
        standard->AddItem(Item(name));
    additional->AddItem(Item("TBitBtn"));
    auto layout = New<TMappedComponentGroup>();
    Feed(*layout, standard);
    Feed(*layout, additional);
    // Makes the arrangement as fed the starting point, before anything is moved.
    layout->UpdateMapping();

    // Moves work on the layout's own groups and not on those of the services' tree, so the mapped
    // groups are fetched from the layout first.
    auto mappedStandard = Supports<IOTAPaletteGroup>(layout->GetItem(0));
    auto mappedAdditional = Supports<IOTAPaletteGroup>(layout->GetItem(1));
    // Standard goes from TButton, TLabel, TEdit to TEdit, TButton, TLabel. TLabel then moves to
    // the front of Additional, and at last Additional itself moves from place 1 to 0.
    layout->MoveItem(mappedStandard, mappedStandard, root->FindItem("Comp.TEdit", true), 0);
    layout->MoveItem(mappedStandard, mappedAdditional, root->FindItem("Comp.TLabel", true), 0);
    layout->MoveGroup(1, 0);
    // The moves have to be in the mapping before an item is removed, since that is where a
    // returning item's place is looked up.
    layout->UpdateMapping();
    EXPECT_EQ(Names(*layout), "Additional(TLabel TBitBtn) Standard(TEdit TButton)");

    // A package rebuild takes TEdit away and brings it back: it returns to its place.
    auto edit = root->FindItem("Comp.TEdit", true);
    // The result is the group that the item left, so that a view knows where to take the button
    // away.
    EXPECT_EQ(layout->ItemRemoved(edit), mappedStandard);
    EXPECT_EQ(Names(*layout), "Additional(TLabel TBitBtn) Standard(TButton)");
    int itemIndex, groupIndex;
    layout->ItemAdded(standard, edit, itemIndex, groupIndex);
    // TEdit goes back in front of TButton instead of to the end, where a new item would be
    // expected.
    EXPECT_EQ(itemIndex, 0);
    EXPECT_EQ(Names(*layout), "Additional(TLabel TBitBtn) Standard(TEdit TButton)");

    // The last item of a group takes its group along.
    EXPECT_EQ(layout->ItemRemoved(root->FindItem("Comp.TEdit", true)), mappedStandard);
    // TButton was the last one in Standard, so the group goes with it and there is no group left
    // to return.
    EXPECT_EQ(layout->ItemRemoved(root->FindItem("Comp.TButton", true)), nullptr);
    EXPECT_EQ(Names(*layout), "Additional(TLabel TBitBtn)");
}

// An empty group may mean three things: the user made it, its buttons were moved elsewhere, or its
// package is not loaded. The settings below hold one of each, Mine, Moved and Unloaded, and only
// the first is to be shown.
TEST(PaletteLayout, AGroupThatTheUserMadeStaysWhileEmptyUntilItIsRemovedOrRenamed) {
    auto root = New<TBasePaletteGroup>("", "");
    root->AddGroup("Standard", "")->AddItem(Item("TButton"));
    root->AddGroup("Moved", "")->AddItem(Item("TPanel"));
    root->AddGroup("Additional", "")->AddItem(Item("TBitBtn"));
    TMemIniFile settings;
    settings.WriteString("Mapping", "", "Standard,Mine,Additional,Moved,Unloaded");
    settings.WriteString("Mapping", "Standard", "Comp.TButton,Comp.TPanel");
    settings.WriteString("Mapping", "Mine", "");
    settings.WriteString("Mapping", "Additional", "Comp.TBitBtn");
    settings.WriteString("Mapping", "Moved", "");
    settings.WriteString("Mapping", "Unloaded", "Comp.TGone");
    // Loaded, fed the services' items and given its empty groups, as the palette fills itself.
    auto fill = [&](const TCustomIniFile& stored) {
        // The layout is given the services' tree, which lets it tell Moved, a group that the tree
        // has, from Mine, which exists only in the settings.
        auto layout = New<TMappedComponentGroup>(root);
        layout->LoadMapping(stored, "Mapping");
        for (int index = 0; index < root->GetCount(); ++index)
            Feed(*layout, Supports<IOTAPaletteGroup>(root->GetItem(index)));
        std::string placed;
        // Has to come after the items are fed, because only then is it clear which groups stayed
        // empty. The callback gets each one with its place in the layout.
        layout->PlaceEmptyGroups([&](const Ref<IOTAPaletteGroup>& group, int groupIndex) {
            placed += group->GetName() + "@" + std::to_string(groupIndex) + " ";
        });
        return std::pair{layout, placed};
    };

    // Neither a package's group whose buttons the user moved away nor the group of a package not loaded shows empty.
    auto [layout, placed] = fill(settings);
    // Mine stands second in the stored order, so it goes in at 1, between Standard and Additional.
    EXPECT_EQ(placed, "Mine@1 ");
    EXPECT_EQ(Names(*layout), "Standard(TButton TPanel) Mine() Additional(TBitBtn)");

    // A new group goes last, and one of a name stored before starts afresh there.
    layout->AddUserGroup("Unloaded");
    layout->AddUserGroup("Ours");
    layout->ForgetEmptyGroup("Mine");
    // Standard has items, so forgetting it as an empty group leaves it as it was; Mine is empty
    // and does not come back.
    layout->ForgetEmptyGroup("Standard");
    TMemIniFile saved;
    layout->SaveMapping(saved, "Mapping");
    auto [again, placedAgain] = fill(saved);
    EXPECT_EQ(placedAgain, "Unloaded@2 Ours@3 ");
    EXPECT_EQ(Names(*again), "Standard(TButton TPanel) Additional(TBitBtn) Unloaded() Ours()");
}

TEST(PaletteLayout, HidingAGroupHidesItsChildren) {
    auto root = New<TBasePaletteGroup>("", "");
    auto standard = root->AddGroup("Standard", "");
    standard->AddItem(Item("TButton"));
    standard->AddItem(Item("TLabel"));
    auto layout = New<TMappedComponentGroup>();
    Feed(*layout, standard);
    layout->AddHiddenItem(layout->GetItem(0));
    // What is stored are the ids of the children, the last one first, and not that of the group.
    // An item that joins the group later is therefore not hidden by this.
    EXPECT_THAT(layout->GetHiddenItems().Items(), ElementsAre("Comp.TLabel", "Comp.TButton"));
    EXPECT_FALSE(layout->GetHiddenItems().Contains("Standard"));
}

// Copies of buttons

struct IMakesThings : virtual IInterface {
    virtual int Made() = 0;
};

// Counts how often it was executed, so that a call made on a copy can be traced back to the
// source.
class TMakerItem : public TBasePaletteItem, public IMakesThings {
public:
    using TBasePaletteItem::TBasePaletteItem;
    void Execute() override { ++FMade; }
    int Made() override { return FMade; }

private:
    int FMade = 0;
};

TEST(PaletteLayout, ACopyActsAsItsSourceAndOutlivesARestartAndItsSourcesAbsence) {
    auto root = New<TBasePaletteGroup>("", "");
    auto standard = root->AddGroup("Standard", "");
    auto button = New<TMakerItem>("TButton", "Comp.TButton");
    standard->AddItem(button);
    standard->AddItem(Item("TLabel"));
    auto layout = New<TMappedComponentGroup>(root);
    Feed(*layout, standard);
    auto favourites = layout->AddGroup("Favourites", "Favourites");

    // The copy's id is that of its source followed by a number, here 0, which keeps it unique in
    // the tree while name and action stay those of the source.
    auto copy = layout->CopyItem(button, favourites);
    EXPECT_EQ(copy->GetIDString(), "Comp.TButton0");
    EXPECT_EQ(copy->GetName(), "TButton");
    EXPECT_TRUE(copy->GetCanDelete());
    copy->Execute();
    // The copy was executed, but the count went up on the source.
    EXPECT_EQ(button->Made(), 1);
    // What the copy does not answer itself, its source does: a copy of a component's button makes the component.
    ASSERT_TRUE(Supports<IMakesThings>(copy));
    EXPECT_EQ(Supports<IMakesThings>(copy)->Made(), 1);
    // A copy of a copy copies the source.
    EXPECT_EQ(layout->CopyItem(copy, favourites)->GetIDString(), "Comp.TButton1");
    layout->UpdateMapping();
    EXPECT_EQ(Names(*layout), "Standard(TButton TLabel) Favourites(TButton TButton)");

    TMemIniFile settings;
    layout->SaveMapping(settings, "Mapping");
    // Each copy is stored as its source's id and its number, so that it can be made again from the
    // source at the next start.
    EXPECT_EQ(settings.ReadString("Mapping", CopiedPaletteItemsValue), "Comp.TButton=0,Comp.TButton=1");

    // After a restart the view feeds the items, then the copies.
    auto restarted = New<TMappedComponentGroup>(root);
    restarted->LoadMapping(settings, "Mapping");
    auto feedCopies = [](TMappedComponentGroup& into) {
        // Gives only the copies whose source is in the tree at present. The count returned is thus
        // 0 while the button's package is away, although two copies are still stored.
        auto copies = into.GetCopiedItems();
        Feed(into, copies);
        return copies->GetCount();
    };
    Feed(*restarted, standard);
    EXPECT_EQ(feedCopies(*restarted), 2);
    EXPECT_EQ(Names(*restarted), "Standard(TButton TLabel) Favourites(TButton TButton)");

    // The button's package is unloaded: its copies go from the view, but the layout keeps them for its return.
    standard->RemoveItem("Comp.TButton", false);
    restarted->ItemRemoved(button);
    // Favourites was made in the layout and stays, though it is empty for now; it has to be there
    // when the copies return.
    EXPECT_EQ(Names(*restarted), "Standard(TLabel) Favourites()");
    EXPECT_EQ(restarted->GetCopiedItemNames().size(), 2u);
    // Clearing empties the groups but keeps the mapping and the names of the copies, so the layout
    // can be filled again without loading the settings.
    restarted->Clear();
    Feed(*restarted, standard);
    EXPECT_EQ(feedCopies(*restarted), 0);
    EXPECT_EQ(restarted->GetCopiedItemNames().size(), 2u);
    // Put back in front of TLabel, where it was, and with it the copies can be made again from the
    // stored numbers.
    standard->InsertItem(0, button);
    restarted->Clear();
    Feed(*restarted, standard);
    EXPECT_EQ(feedCopies(*restarted), 2);
    EXPECT_EQ(Names(*restarted), "Standard(TButton TLabel) Favourites(TButton TButton)");

    // Deleting a copy forgets it for good; the next copy takes a number no stored copy has.
    auto mappedFavourites = Supports<IOTAPaletteGroup>(restarted->GetItem(1));
    // Deleting is the user's decision, unlike an unload: the stored name goes together with the
    // button.
    mappedFavourites->GetItem(0)->Delete();
    EXPECT_EQ(Names(*restarted), "Standard(TButton TLabel) Favourites(TButton)");
    EXPECT_THAT(restarted->GetCopiedItemNames(), ElementsAre("Comp.TButton=1"));
    // Number 1 is still in use, so the next is 2. The freed 0 is not filled.
    EXPECT_EQ(restarted->CopyItem(button, mappedFavourites)->GetIDString(), "Comp.TButton2");
    restarted->UpdateMapping();
    TMemIniFile again;
    restarted->SaveMapping(again, "Mapping");
    EXPECT_EQ(again.ReadString("Mapping", "Favourites"), "Comp.TButton1,Comp.TButton2");
}

TEST(PaletteLayout, StoredCopiesWithoutANumberAreDropped) {
    auto root = New<TBasePaletteGroup>("", "");
    root->AddGroup("Standard", "")->AddItem(Item("TButton"));
    TMemIniFile settings;
    // Four entries with the same source: one with letters for a number, one without any, one
    // negative and one good. Only the last is kept.
    settings.WriteString("Mapping", CopiedPaletteItemsValue,
                         "Comp.TButton=x,Comp.TButton,Comp.TButton=-3,Comp.TButton=4");
    auto layout = New<TMappedComponentGroup>(root);
    layout->LoadMapping(settings, "Mapping");
    EXPECT_THAT(layout->GetCopiedItemNames(), ElementsAre("Comp.TButton=4"));
    EXPECT_EQ(layout->GetCopiedItems()->GetCount(), 1);
    // The next number follows the highest one kept, so 4 leads to 5, even though 0 to 3 are free.
    EXPECT_EQ(layout->CopyItem(root->FindItem("Comp.TButton", true), layout->AddGroup("A", "A"))->GetIDString(),
              "Comp.TButton5");
}

// Colour schemes

TEST(PaletteColorSchemes, NineAreBuiltInTheModernOneFirst) {
    auto services = New<TPaletteManager>();
    RegisterBuiltInColorSchemes(*services);
    std::vector<std::string> names;
    for (const auto& scheme : services->GetColorSchemes())
        names.push_back(scheme->GetName());
    EXPECT_THAT(names, ElementsAre("Modern Color Scheme", "Transparent Rainbow Color Scheme", "Rainbow Color Scheme",
                                   "Gray Color Scheme", "Blue Color Scheme", "Gray Gradient Color Scheme",
                                   "Light Gray Color Scheme", "Purple Color Scheme", "Visual Studio Color Scheme"));
    const auto schemes = services->GetColorSchemes();
    // The id is looked for apart from the name, since the id is what settings store to find a
    // scheme again.
    auto byId = std::find_if(schemes.begin(), schemes.end(),
                             [](const auto& scheme) { return scheme->GetIDString() == "GrayColorScheme"; });
    EXPECT_EQ((*byId)->GetName(), "Gray Color Scheme");

    // Only the modern scheme draws otherwise than the defaults.
    for (size_t index = 1; index < schemes.size(); ++index) {
        const TOTAPaletteOptions options = schemes[index]->GetOptions();
        EXPECT_EQ(options.BackgroundColor, clWindow) << names[index];
        EXPECT_EQ(options.BackgroundGradientColor, clNone) << names[index];
        EXPECT_FALSE(options.BoldCaptions || options.CaptionOnlyBorder || options.UsePlusMinus) << names[index];
    }
    const TOTAPaletteOptions modern = schemes[0]->GetOptions();
    EXPECT_TRUE(modern.BoldCaptions && modern.CaptionOnlyBorder && modern.UsePlusMinus);
    EXPECT_EQ(modern.CategoryGradientDirection, 1);
    EXPECT_EQ(modern.BackgroundGradientColor, 0xF2F8F9u);

    // The rainbow hands out ten light colours; the fourth is a light gray made from white.
    auto& rainbow = *schemes[2];
    // An assertion, because the lines below ask for colours by index.
    ASSERT_EQ(rainbow.GetCount(), 10);
    const TOTAPaletteColorItem white = rainbow.GetColor(3);
    // The light colours are brought to a luminance of 215 on a scale that ends at 240. White has
    // no saturation, so what comes out is a light gray that fades into the window colour.
    EXPECT_EQ(ColorToHLS(white.StartColor).Luminance, 215);
    EXPECT_EQ(ColorToHLS(white.StartColor).Saturation, 0);
    EXPECT_EQ(white.EndColor, clWindow);
    EXPECT_EQ(white.TextColor, clWindowText);
    const THLS red = ColorToHLS(rainbow.GetColor(0).StartColor);
    EXPECT_EQ(red.Hue, 0);
    EXPECT_EQ(red.Luminance, 215);
    // The transparent rainbow shares its category colours with the rainbow; the difference lies in
    // the buttons, which have no colour of their own there.
    EXPECT_EQ(schemes[1]->GetColor(0).StartColor, rainbow.GetColor(0).StartColor);
    EXPECT_EQ(schemes[1]->GetButtonColors().RegularColor, clNone);
    EXPECT_NE(rainbow.GetButtonColors().RegularColor, clNone);
    EXPECT_EQ(schemes[5]->GetColor(3).StartColor, 0xC0C0C0u);
}

// Hue, luminance and saturation all run on a scale up to 240. The primaries lie a third of it
// apart, at 0, 80 and 160, with a luminance of 120. Navy, the darker blue, has the same hue and
// half the luminance, 60. Black and white have no hue of their own and are given 160 with a
// saturation of 0.
TEST(PaletteColorSchemes, LuminanceScaleRoundTrips) {
    struct TCase {
        TColor Color;
        THLS Hls;
    };
    const TCase cases[] = {{clRed, {0, 120, 240}},   {clLime, {80, 120, 240}}, {clBlue, {160, 120, 240}},
                           {clWhite, {160, 240, 0}}, {clBlack, {160, 0, 0}},   {clNavy, {160, 60, 240}}};
    for (const TCase& one : cases) {
        const THLS hls = ColorToHLS(one.Color);
        EXPECT_EQ(hls.Hue, one.Hls.Hue) << std::hex << one.Color;
        EXPECT_EQ(hls.Luminance, one.Hls.Luminance) << std::hex << one.Color;
        EXPECT_EQ(hls.Saturation, one.Hls.Saturation) << std::hex << one.Color;
        // Converting back must give the very same colour, not just a near one.
        EXPECT_EQ(ColorHLSToRGB(hls), one.Color);
    }
    // A shift by the whole scale takes a middle gray beyond either end, and the result has to stop
    // at white or black instead of wrapping round.
    EXPECT_EQ(GetHighLightColor(0x808080, 240), clWhite);
    EXPECT_EQ(GetShadowColor(0x808080, -240), clBlack);
}

}  // namespace
}  // namespace tavrin
