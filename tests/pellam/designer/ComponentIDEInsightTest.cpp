/*
 * Checks which components of a design the IDE's search lists, and what picking one of them does. A
 * fake service records the items that the notifier adds, so a test fills the fake designer, lets
 * the notifier run and compares titles and descriptions. The class library is a fake too,
 * installed for the life of the fixture, and tells which classes are frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Scope.h"
#include "pellam/packages/designer/ComponentIDEInsight.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

using testing::ElementsAre;
using testing::Pair;

/// Keeps what is added, with its category.
struct TService : IOTAIDEInsightService {
    // Both GetCategory overloads hand out one shared object of this type, so a test that sets
    // Disabled reaches the notifier whichever way it asks.
    struct TCategory : IOTAIDEInsightCategory {
        bool Disabled = false;
        void ClearItems() override {}
        std::string GetCaption() override { return ComponentsCategory; }
        bool GetDisabled() override { return Disabled; }
        void SetDisabled(bool disabled) override { Disabled = disabled; }
        int GetCount() override { return 0; }
        Ref<INTAIDEInsightItem> GetItem(int) override { return {}; }
    };
    Ref<TCategory> Components = New<TCategory>();
    std::vector<std::pair<std::string, Ref<INTAIDEInsightItem>>> Items;

    // The category arrives as a view of the caller's text, so it is copied into a string that can
    // outlive the call.
    void AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) override {
        Items.emplace_back(std::string(category), item);
    }
    void RemoveItem(const Ref<INTAIDEInsightItem>&) override {}
    int AddNotifier(const Ref<IOTAIDEInsightNotifier>&) override { return 0; }
    void RemoveNotifier(int) override {}
    int CategoryCount() override { return 1; }
    Ref<IOTAIDEInsightCategory> GetCategory(int) override { return Components; }
    Ref<IOTAIDEInsightCategory> GetCategory(std::string_view, bool) override { return Components; }
    void Invoke() override {}

    // Pairs each item's title with its description in the order added; the category stays in
    // Items.
    std::vector<std::pair<std::string, std::string>> Titles() {
        std::vector<std::pair<std::string, std::string>> titles;
        for (const auto& [category, item] : Items)
            titles.emplace_back(item->GetTitle(), item->GetDescription());
        return titles;
    }
};



struct ComponentInsight : testing::Test {
    // Runs after the member initializers below, so Classes and Designer already exist. The root
    // gets a Name property here, as a component without one is listed as Unknown.
    ComponentInsight() {
        NeedApplication();
        InstallDesigners(Classes);
        for (const auto& component : {Designer->RootComponent})
            component->Properties.push_back({.Name = "Name", .Kind = TPropertyKind::String});
    }
    ~ComponentInsight() override { InstallDesigners(nullptr); }

    /// The classes of the design library: only whether a class is a frame matters here.
    Ref<fake::TDesigners> Classes = [] {
        auto designers = New<fake::TDesigners>();
        designers->Classes = New<fake::TClasses>(
            std::vector<TClassDescription>{{.Name = "TFrame1", .IsRoot = true}, {.Name = "TButton"}});
        return designers;
    }();
    Ref<fake::TDesigner> Designer = New<fake::TDesigner>("Form1");
    Ref<TService> Service = New<TService>();
    TComponentIDEInsightNotifier Notifier;
};

TEST_F(ComponentInsight, ListsTheRootsOwnComponentsButNotThoseOfItsFrames) {
    auto frame = Designer->Add("Frame11", "TFrame1");
    auto inFrame = Designer->Add("Button1", "TButton", true, frame);
    // Button1 came with Frame11, whose class TFrame1 the library marks as a root. The frame itself
    // is listed, but not this button.
    inFrame->Inherited = true;
    auto button = Designer->Add("Button2", "TButton");
    auto unreadable = Designer->Add("Edit1", "TEdit");
    for (const auto& component : {frame, inFrame, button, unreadable})
        component->Properties.push_back({.Name = "Name", .Kind = TPropertyKind::String});
    // Here a Name property is described but cannot be read, which gives the same Unknown title as
    // having no such property.
    unreadable->NameReadable = false;
    auto nameless = Designer->Add("Timer1", "TTimer", false);  // no Name property described
    Notifier.PopulateComponents(*Designer, *Service);
    EXPECT_THAT(Service->Titles(), ElementsAre(Pair("Form1", "TForm1"), Pair("Frame11", "TFrame1"),
                                               Pair("Button2", "TButton"), Pair("Unknown", "TEdit"),
                                               Pair("Unknown", "TTimer")));
    EXPECT_EQ(Service->Items.front().first, "Components");
}

TEST_F(ComponentInsight, PickingAnItemReplacesTheDesignersSelection) {
    auto first = Designer->Add("Button1", "TButton");
    auto second = Designer->Add("Button2", "TButton");
    // Starts with another component selected, so that the check tells replacing from adding: both
    // buttons together would fail it.
    Designer->Selection = {first};
    TFAIComponentItem item(second);
    item.Execute();
    EXPECT_THAT(Designer->Selection, ElementsAre(Ref<IDesignComponent>(second)));
}

TEST_F(ComponentInsight, ADisabledCategoryListsNothing) {
    Service->Components->Disabled = true;
    Notifier.RequestingItems(Service, nullptr);
    EXPECT_TRUE(Service->Items.empty());
}

}  // namespace
}  // namespace pellam
