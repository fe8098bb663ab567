/*
 * The search notifier is tested together with a real inspector window and fake services. A
 * selection given to the fake inspector service fills the window's rows; RequestingItems then
 * turns them into search items, which TItems collects; executing an item makes its row current.
 * The notifier is not handed the window, which is registered as a desktop form under its section
 * name, so the fixture has to register it first.
 */
#include "pellam/packages/designer/PropInspIDEInsight.h"

#include <gmock/gmock.h>

#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"

namespace pellam {
namespace {

using namespace fake::inspector;
using testing::ElementsAre;
using testing::Pair;

/// Keeps what is added, with its category.
struct TItems : IOTAIDEInsightService {
    void AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) override {
        // The category is copied into a string, since the view may not outlive the call.
        Added.emplace_back(std::string(category), item);
    }
    void RemoveItem(const Ref<INTAIDEInsightItem>&) override {}
    int AddNotifier(const Ref<IOTAIDEInsightNotifier>&) override { return 0; }
    void RemoveNotifier(int) override {}
    int CategoryCount() override { return 0; }
    Ref<IOTAIDEInsightCategory> GetCategory(int) override { return {}; }
    Ref<IOTAIDEInsightCategory> GetCategory(std::string_view, bool) override { return {}; }
    void Invoke() override {}

    // Flattens each item to "category: title" and its description, so one matcher can check all
    // three.
    std::vector<std::pair<std::string, std::string>> Titles() const {
        std::vector<std::pair<std::string, std::string>> titles;
        for (const auto& [category, item] : Added)
            titles.emplace_back(category + ": " + item->GetTitle(), item->GetDescription());
        return titles;
    }
    std::vector<std::pair<std::string, Ref<INTAIDEInsightItem>>> Added;
};

/// The services object of the IDE, with only the inspector's services.
struct TIDE : IQuorvelIDEServices {
    Ref<TObject> GetService(TInterfaceId) override { return {}; }
    // The inspector's services are reached through this query; GetService has nothing to give.
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(Inspector); }
    Ref<TServices> Inspector = New<TServices>();
};

// The services are put in place before the window is built, and Settings, a member, is already
// active when the constructor's body starts.
struct PropInspInsight : testing::Test {
    PropInspInsight() {
        NeedApplication();
        tavrin::InitAppIniFile();
        tavrin::DoneEnvironmentOptions();
        QuorvelIDEServices = IDE;
        Window = std::make_unique<tavrin::TPropertyInspector>(IDE->Inspector);
        RegisterDesktopFormClass(tavrin::TPropertyInspector::Section, tavrin::TPropertyInspector::Section,
                                 [this] { return Window.get(); });
    }
    ~PropInspInsight() override {
        // Unregistered before the window goes, so the registered callback cannot hand out a null
        // pointer.
        UnregisterDesktopFormClass(tavrin::TPropertyInspector::Section);
        Window.reset();
        QuorvelIDEServices = nullptr;
        tavrin::DoneEnvironmentOptions();
    }

    TScopedUserSettings Settings;
    Ref<TIDE> IDE = New<TIDE>();
    std::unique_ptr<tavrin::TPropertyInspector> Window;
    Ref<TItems> Search = New<TItems>();
    Ref<TPropInspIDEInsightNotifier> Notifier = New<TPropInspIDEInsightNotifier>();
};

TEST_F(PropInspInsight, TheSelectionsRowsAreFoundAndPickingOneMakesItCurrent) {
    Notifier->RequestingItems(Search, nullptr);
    EXPECT_TRUE(Search->Added.empty());  // nothing is selected

    auto selection = New<TSelection>();
    auto font = New<TRow>("Font", "(TFont)");
    // Size is a child of Font and is not among the items found below, which are the three top
    // rows.
    font->Children = {New<TRow>("Size", "9", true)};
    selection->Rows = {New<TRow>("Caption", "Button1"), font, New<TRow>("Width", "75", true)};
    IDE->Inspector->SetSelection(selection);
    // TItems keeps adding to one list. The first request added nothing, so the three items all
    // come from this one and Width is at index 2.
    Notifier->RequestingItems(Search, nullptr);
    EXPECT_THAT(Search->Titles(), ElementsAre(Pair("Object Inspector: Caption", "string"),
                                              Pair("Object Inspector: Font", "string"),
                                              Pair("Object Inspector: Width", "Integer")));

    EXPECT_EQ(Window->PropList().GetCurItemPath(), "Caption");
    // Picking the item moves the window's current row from Caption to Width, and the selection
    // hears of it too.
    Search->Added[2].second->Execute();
    EXPECT_EQ(Window->PropList().GetCurItemPath(), "Width");
    EXPECT_EQ(selection->Active, "Width");
}

}  // namespace
}  // namespace pellam
