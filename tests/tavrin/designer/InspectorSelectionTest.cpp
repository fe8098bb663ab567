/*
 * Checks what an inspector selection lists for its objects and how the services object passes
 * selections on to listeners. A test stores an arrange mode, creates a selection over one or two
 * fake components, and compares its rows as text; where notifications matter, a listener records
 * them in the order heard. The stored mode has to be set before a selection is created, because a
 * new selection reads it. Category visibility is shared by all selections and outlives a single
 * test, so the fixture resets it on both sides.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin-api/Services.h"
#include "tavrin/designer/inspector/ObjectSelection.h"
#include "tavrin/designer/inspector/PropInspServices.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/OfferedService.h"
#include "tests/support/Undo.h"

using namespace tavrin;
using testing::ElementsAre;

namespace {

/// What a listener heard, in order.
class TListener : public IOTASelectionNotifier {
public:
    void Modified() override { Heard.push_back("modified"); }
    void SelectionChanged(const Ref<IOTAPropInspSelection>& selection) override {
        Heard.push_back("changed");
        Last = selection;
    }
    void UpdateState() override { Heard.push_back("state"); }
    TStrings Heard;
    Ref<IOTAPropInspSelection> Last;
};

// Turns the rows into text that can be compared in one go: a plain property gives "Width", a
// category gives "Linkage(PopupMenu)". This is not a pure read, as it changes the selection's
// current sub item on the way.
TStrings Rows(IOTAPropInspSelection& selection) {
    TStrings rows;
    for (int index = 0; index < selection.GetCount(); ++index) {
        const auto row = selection.GetItem(index);
        std::string text = row->GetName();
        if (Supports<IIsCategory>(row)) {
            // The sub item calls below answer for the current sub item, so the category has to be
            // made current before its members are counted.
            selection.SetCurrentSubItem(row);
            TStrings members;
            for (int member = 0; member < selection.GetSubItemCount(); ++member)
                members.push_back(selection.GetSubItem(member)->GetName());
            text += "(" + Join(members, ",") + ")";
        }
        rows.push_back(text);
    }
    return rows;
}

// The properties are declared out of alphabetical order, so that the expected "PopupMenu", "Tag",
// "Width" can only come from sorting. They also differ in the categories that take them, so hiding
// one category affects one property and leaves the others.
TClassDescription Small() {
    TClassDescription small{.Name = "TSmall"};
    small.Properties = {fake::Prop("Width", TPropertyKind::Integer, "Integer"),
                        fake::Prop("Tag", TPropertyKind::Integer, "Integer"),
                        fake::Prop("PopupMenu", TPropertyKind::Class, "TPopupMenu")};
    return small;
}

// The members are set up before the constructor body runs, with the scoped settings first; they
// are destroyed after the destructor body, with the settings last. The service calls in both
// bodies therefore run while the settings scope exists.
struct InspectorSelection : testing::Test {
    InspectorSelection() {
        InitIDEServices();
        InitPropInspServices();
        // Loaded, so that a selection is filled at once.
        FormDesigner();
        // Tests hide categories in a list that is not part of the fixture, so every test has to
        // begin with all of them visible.
        PropertyCategoryList().ChangeVisibility(TVisibilityChange::ViewAll);
    }
    ~InspectorSelection() override {
        PropertyCategoryList().ChangeVisibility(TVisibilityChange::ViewAll);
        DonePropInspServices();
    }
    // Only writes the stored mode. A selection that already exists is switched with its own
    // SetArrangeMode instead.
    void Arrange(TInspArrangeMode mode) { StoreArrangeMode(mode); }

    TScopedUserSettings Settings;
    Ref<fake::TComponent> A = New<fake::TComponent>("A", Small());
    Ref<fake::TComponent> B = New<fake::TComponent>("B", Small());
};

TEST_F(InspectorSelection, ArrangedByCategoryAPropertyStandsUnderEveryVisibleCategoryThatTakesIt) {
    Arrange(TInspArrangeMode::ByCategory);
    auto selection = New<TObjectSelection>(TPersistentList{A});
    // Width is Layout, Localizable and Visual; Tag only Miscellaneous; the reference is Linkage. A category's row
    // comes in where the first of its properties does by name.
    EXPECT_THAT(Rows(*selection), ElementsAre("Linkage(PopupMenu)", "Miscellaneous(Tag)", "Layout(Width)",
                                              "Localizable(Width)", "Visual(Width)"));
    EXPECT_TRUE(selection->GetExpandAll());

    // Width loses one of its three rows and stays under the other two, while PopupMenu vanishes
    // altogether because Linkage was its only category.
    PropertyCategoryList().FindCategory("Layout")->SetVisible(false);
    PropertyCategoryList().FindCategory("Linkage")->SetVisible(false);
    // Visibility was changed directly on the categories, so the objects are selected again to fill
    // the rows anew before they are read.
    selection->SelectObjects({A});
    // A hidden category does not send its properties to Miscellaneous.
    EXPECT_THAT(Rows(*selection), ElementsAre("Miscellaneous(Tag)", "Localizable(Width)", "Visual(Width)"));
}

TEST_F(InspectorSelection, ArrangedByNameAPropertyStandsOnceUnlessOnlyHiddenCategoriesTakeIt) {
    Arrange(TInspArrangeMode::ByName);
    // Two objects of the same class still give one row for each shared property, not one for each
    // object.
    auto selection = New<TObjectSelection>(TPersistentList{A, B});
    EXPECT_THAT(Rows(*selection), ElementsAre("PopupMenu", "Tag", "Width"));
    // PopupMenu belongs only to Linkage and Tag only to Miscellaneous, so hiding these two leaves
    // both properties without a visible category. Width still has visible ones and stays.
    PropertyCategoryList().FindCategory("Linkage")->SetVisible(false);
    PropertyCategoryList().MiscCategory().SetVisible(false);
    selection->SelectObjects({A});
    EXPECT_THAT(Rows(*selection), ElementsAre("Width"));
}

TEST_F(InspectorSelection, ObjectsSelectedMeansTheSameObjectsInTheSameOrder) {
    auto selection = New<TObjectSelection>(TPersistentList{A, B});
    EXPECT_TRUE(selection->ObjectsSelected({A, B}));
    // The comparison goes by position, so the same two objects the other way round do not count as
    // selected, and neither does a part of them.
    EXPECT_FALSE(selection->ObjectsSelected({B, A}));
    EXPECT_FALSE(selection->ObjectsSelected({A}));
    selection->SelectObjects({});
    EXPECT_EQ(selection->GetCount(), 0);
}

TEST_F(InspectorSelection, TheArrangeModeIsStoredAndRefillsOnlyWhenItChanges) {
    Arrange(TInspArrangeMode::ByName);
    auto selection = New<TObjectSelection>(TPersistentList{A});
    auto listener = New<TListener>();
    PropInspServices()->AddNotifier(listener);
    // Setting the mode that is already in force must stay silent; otherwise listeners would
    // refresh for nothing.
    selection->SetArrangeMode(TInspArrangeMode::ByName);
    EXPECT_TRUE(listener->Heard.empty());
    selection->SetArrangeMode(TInspArrangeMode::ByCategory);
    // ByCategory is kept as 0 in the environment options. The rows below change without another
    // call to SelectObjects, so the switch itself refills the selection.
    EXPECT_EQ(EnvironmentOptions().ObjInspArrangeMode.Value(), 0);
    EXPECT_EQ(Rows(*selection).front(), "Linkage(PopupMenu)");
    EXPECT_THAT(listener->Heard, ElementsAre("modified"));
    // Another selection reads the stored mode.
    EXPECT_EQ(New<TObjectSelection>(TPersistentList{A})->GetArrangeMode(), TInspArrangeMode::ByCategory);
}

// Follows one hidden category from the filter to the store, the listeners, the selection at hand
// and one created later.
TEST_F(InspectorSelection, TheFilterListsMatchedCategoriesAndHidesThemEverywhere) {
    Arrange(TInspArrangeMode::ByName);
    struct TStore : IHiddenCategoriesStore {
        std::string LoadHiddenCategories() override { return {}; }
        void SaveHiddenCategories(const std::string& names) override { Stored = names; }
        std::string Stored;
    };
    const auto store = New<TStore>();
    const TOfferedService offered(store);
    // A reference and not a copy, so that the later expectations see whatever the store was last
    // given.
    const std::string& stored = store->Stored;
    auto selection = New<TObjectSelection>(TPersistentList{A});
    const auto filter = selection->GetCategories();
    TStrings items;
    for (int index = 0; index < filter->GetCount(); ++index)
        items.push_back(filter->GetItem(index));
    EXPECT_THAT(items, ElementsAre("Layout=1", "Linkage=1", "Localizable=1", "Miscellaneous=1", "Visual=1"));

    auto listener = New<TListener>();
    PropInspServices()->AddNotifier(listener);
    // Index 1 is Linkage, as the list above shows. It is visible already, so writing "1" changes
    // nothing and nobody is told.
    filter->SetItem(1, "1");
    EXPECT_TRUE(listener->Heard.empty());
    // Any test of the text has to allow for more than digits: "no" is taken as hidden and reads
    // back as "0".
    filter->SetItem(1, "no");
    EXPECT_EQ(filter->GetValue("Linkage"), "0");
    EXPECT_EQ(stored, "Linkage");
    EXPECT_THAT(listener->Heard, ElementsAre("modified"));
    EXPECT_THAT(Rows(*selection), ElementsAre("Tag", "Width"));
    EXPECT_FALSE(New<TObjectSelection>(TPersistentList{B})->ObjectsSelected({A}));
    // A selection created after the change, over another object, lacks PopupMenu too: the
    // visibility belongs to the categories and not to the selection that the filter came from.
    EXPECT_THAT(Rows(*New<TObjectSelection>(TPersistentList{B})), ElementsAre("Tag", "Width"));

    filter->ViewAll();
    EXPECT_EQ(stored, "");
    // After a change of all, the list follows the categories' own order.
    EXPECT_EQ(filter->GetName(0), "Layout");
    EXPECT_EQ(filter->GetName(1), "Linkage");
    EXPECT_EQ(filter->GetName(filter->GetCount() - 1), "Miscellaneous");
}

TEST_F(InspectorSelection, ExpandedRowsCarryOverToTheNextSelection) {
    auto first = New<TObjectSelection>(TPersistentList{A});
    first->SetExpandedItems("Font\nAnchors");
    // The second constructor argument is the selection to take over from. The expanded rows are
    // one string with a line for each name, and they pass on even though the object differs.
    EXPECT_EQ(New<TObjectSelection>(TPersistentList{B}, first)->GetExpandedItems(), "Font\nAnchors");
    const auto pages = Supports<IOTAPropInspPages>(first);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->GetCount(), 1);
    EXPECT_EQ(pages->GetItem(0), "Properties");
}

TEST_F(InspectorSelection, ServicesTellListenersOnceAndKeepIndexes) {
    auto& services = *PropInspServices();
    auto first = New<TListener>(), second = New<TListener>(), third = New<TListener>();
    const int a = services.AddNotifier(first);
    const int b = services.AddNotifier(second);
    services.RemoveNotifier(a);
    const int c = services.AddNotifier(third);
    EXPECT_NE(b, c);
    services.RemoveNotifier(c);
    // The index c has just been given back, yet the next listener gets c + 1. A listener that kept
    // an old index therefore cannot remove a newcomer by it.
    EXPECT_EQ(services.AddNotifier(first), c + 1);

    auto selection = New<TObjectSelection>(TPersistentList{A});
    services.SetSelection(selection);
    // Setting the same selection again is no change, so the listener hears the three calls once
    // and not twice.
    services.SetSelection(selection);
    EXPECT_THAT(second->Heard, ElementsAre("state", "changed", "modified"));
    EXPECT_EQ(second->Last, selection);
}

TEST_F(InspectorSelection, ALockedSelectionStaysAndModificationsAreSilent) {
    auto& services = *PropInspServices();
    auto listener = New<TListener>();
    services.AddNotifier(listener);
    auto locked = New<TObjectSelection>(TPersistentList{A});
    services.SetSelection(locked);
    // Drops what the first SetSelection caused, so that the rest shows only what happens during
    // and after the lock.
    listener->Heard.clear();
    services.LockSelection();
    services.SetSelection(New<TObjectSelection>(TPersistentList{B}));
    services.SetSelection(locked);
    services.Modified();
    EXPECT_TRUE(listener->Heard.empty());
    EXPECT_EQ(services.GetSelection(), locked);
    services.UnlockSelection();
    // Unlocking does not make up for what was held back: the one "modified" heard comes from this
    // call, and the selection refused during the lock is not set afterwards.
    services.Modified();
    EXPECT_THAT(listener->Heard, ElementsAre("modified"));
}

TEST_F(InspectorSelection, PlainObjectsRefillTheSelectionThatIsThere) {
    auto& services = *PropInspServices();
    auto listener = New<TListener>();
    services.AddNotifier(listener);
    services.SelectObjects({A});
    const auto selection = services.GetSelection();
    services.SelectObjects({B});
    // The second call fills the existing selection object with B. Listeners therefore hear "state"
    // once over both calls, but "changed" for each.
    EXPECT_EQ(services.GetSelection(), selection);
    EXPECT_THAT(listener->Heard, ElementsAre("state", "changed", "changed"));
    EXPECT_TRUE(services.ObjectsSelected({B}));
    EXPECT_FALSE(services.ObjectsSelected({A}));

    // The services object answers for the extension.
    EXPECT_EQ(Service<IOTAPropInspServices>(), PropInspServices());
    EXPECT_EQ(Service<INTAPropInspServices>(), PropInspServices());
}

}  // namespace
