/*
 * Registers add-in pages with a search service that records its items, then compares the list
 * after pages come and go. A page adds an item for itself and further ones for its labelled
 * controls, and unregistering has to take the same items out again. The recorded items are written
 * as description and title, which shows the path to the page and the order of adding.
 */
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "tavrin/workbench/options/AddInOptionsInsight.h"
#include "tests/support/Gui.h"
#include "tests/support/InsightService.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

using TItems = std::vector<Ref<INTAIDEInsightItem>>;

class TCategory : public IOTAIDEInsightCategory {
public:
    explicit TCategory(TItems& items) : FItems(items) {}
    void ClearItems() override { FItems.clear(); }
    std::string GetCaption() override { return "Preferences"; }
    bool GetDisabled() override { return false; }
    void SetDisabled(bool) override {}
    int GetCount() override { return static_cast<int>(FItems.size()); }
    Ref<INTAIDEInsightItem> GetItem(int index) override { return FItems.at(index); }
    // Refers to the list of the service and is no copy, so ClearItems empties the service itself.
    // The category must not outlive it.
    TItems& FItems;
};

/// The IDE's search, as far as the pages of plug-ins use it.
class TInsight : public TInsightServiceStub {
public:
    void AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) override {
        EXPECT_EQ(category, "Preferences");
        Items.push_back(item);
    }
    // Whatever name or index is asked for, the result is a new object over the same items. Callers
    // cannot rely on getting the same category twice.
    Ref<IOTAIDEInsightCategory> GetCategory(std::string_view, bool) override { return New<TCategory>(Items); }
    Ref<IOTAIDEInsightCategory> GetCategory(int) override { return New<TCategory>(Items); }
    int CategoryCount() override { return 1; }
    // Compares references, so an item goes only if it is the very one that was added. An unknown
    // item changes nothing.
    void RemoveItem(const Ref<INTAIDEInsightItem>& item) override { std::erase(Items, item); }

    /// Each as "description: title".
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const auto& item : Items)
            shown.push_back(item->GetDescription() + ": " + item->GetTitle());
        return shown;
    }
    TItems Items;
};

class TPage : public INTAAddInOptions {
public:
    explicit TPage(bool withControls = false) : FWithControls(withControls) {}
    std::string GetArea() override { return {}; }
    std::string GetCaption() override { return {}; }
    // The frame has no parent, so it belongs to the caller. The check box carries its own text,
    // the edit gets its name from the label that has it as buddy, and the last label belongs to no
    // control and must not be found.
    QWidget* CreateFrame() override {
        auto* frame = new QWidget;
        if (FWithControls) {
            auto* layout = new QVBoxLayout(frame);
            auto* check = new QCheckBox("&Wrap lines", frame);
            check->setObjectName("cbWrap");
            auto* label = new QLabel("Tab &width", frame);
            auto* edit = new QLineEdit(frame);
            edit->setObjectName("edTabWidth");
            label->setBuddy(edit);
            auto* loose = new QLabel("Just a label", frame);
            for (QWidget* widget : std::initializer_list<QWidget*>{check, label, edit, loose})
                layout->addWidget(widget);
        }
        return frame;
    }
    void DialogClosed(bool) override {}
    bool FWithControls;
};

struct AddInInsight : testing::Test {
    // Qt widgets need an application object, and CreateFrame makes widgets.
    AddInInsight() { NeedApplication(); }
    Ref<TInsight> Insight = New<TInsight>();
};

TEST_F(AddInInsight, APageAndItsLabelledControlsAreFoundUnderTheirArea) {
    const auto page = New<TPage>(true);
    const auto other = New<TPage>();
    // The dots split the caption into levels. The page is titled Z under "Tools > X > Y", and its
    // controls are found one level deeper, under "Tools > X > Y > Z". Ampersands that mark
    // shortcut keys are dropped from the titles.
    RegisterAddInFrame(Insight, page, "Tools", "X.Y.Z");
    RegisterAddInFrame(Insight, other, "Editor", "Colors");
    EXPECT_THAT(Insight->Shown(), ElementsAre("Tools > X > Y: Z", "Tools > X > Y > Z: Wrap lines",
                                              "Tools > X > Y > Z: Tab width", "Editor: Colors"));
    // Takes out three items, the page and both of its controls, and leaves the other page alone.
    UnregisterAddInFrame(Insight, page);
    EXPECT_THAT(Insight->Shown(), ElementsAre("Editor: Colors"));
    UnregisterAddInFrame(Insight, other);
    EXPECT_TRUE(Insight->Items.empty());
}

TEST_F(AddInInsight, PagesWithoutAnAreaShareOnePageThatGoesWithTheLast) {
    const auto first = New<TPage>(), second = New<TPage>();
    // Without an area the page is listed under "Third Party", and an item for that shared page is
    // added as well. The second page adds just its own item.
    RegisterAddInFrame(Insight, first, "", "First");
    RegisterAddInFrame(Insight, second, "", "Second");
    EXPECT_THAT(Insight->Shown(), ElementsAre("Third Party: First", ": Third Party", "Third Party: Second"));
    // The shared item stays as long as one such page is registered and goes with the second.
    UnregisterAddInFrame(Insight, first);
    EXPECT_THAT(Insight->Shown(), ElementsAre(": Third Party", "Third Party: Second"));
    UnregisterAddInFrame(Insight, second);
    EXPECT_TRUE(Insight->Items.empty());
}

TEST_F(AddInInsight, WithoutTheSearchPagesAreOnlyRecorded) {
    const auto page = New<TPage>();
    // Without a service the page can still be registered and taken out again. The last call passes
    // a page that was never registered, which must have no effect.
    RegisterAddInFrame(nullptr, page, "Tools", "Page");
    UnregisterAddInFrame(nullptr, page);
    UnregisterAddInFrame(Insight, New<TPage>());
    EXPECT_TRUE(Insight->Items.empty());
}

}  // namespace
