#include "tavrin/workbench/options/OptionPageScanner.h"

#include <gmock/gmock.h>

#include <QApplication>

#include "controls/PropertySheets.h"
#include "tavrin/debugger/DebuggerOptionPages.h"
#include "tavrin/editor/options/EditorPages.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/options/BaseOptionsForm.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "tavrin/workbench/options/EnvironmentPages.h"
#include "tests/support/Gui.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

MATCHER_P2(Caption, name, caption, "") { return arg.Name == name && arg.Caption == caption; }

/// A page with one control of each kind that the scanner tells apart.
class TSamplePage : public TPropertySheet {
public:
    TSamplePage() : TPropertySheet("Environment Options.Sample") {
        QGroupBox* options = Group("&Options", Column{CheckBox("cbTabs", "Use &tabs"),
                                                      Group("Indentation", Column{CheckBox("cbSmart", "&Smart ")})});
        SetComponentName(options, "gbOptions");
        SetBody(Column{Form{{"&Font:", Edit("FontEdit")}, {"&Size:", Row{SpinBox("SizeEdit", 1, 9), "points"}}},
                       Button("BrowseButton", "&Browse..."), CheckBox("", "Unnamed box"), options, Buttons(Help),
                       Label("lbAlone", "Nothing follows")});
    }
};

TEST(OptionPageScanner, ReadsLabelledControlsGroupsAndThePlaceOfThePage) {
    NeedApplication();
    RegisterPropertySheetClass<TSamplePage>("TSamplePage");
    TClassResourceScanner scanner;
    std::string area, caption;
    ASSERT_TRUE(scanner.Scan("TSamplePage", area, caption));
    EXPECT_EQ(area, "Environment Options");
    EXPECT_EQ(caption, "Sample");
    EXPECT_THAT(scanner.Captions(),
                ElementsAre(Caption("FontEdit", "&Font"), Caption("SizeEdit", "&Size"), Caption("gbOptions", "&Options"),
                            Caption("cbTabs", "Use &tabs - &Options"), Caption("cbSmart", "&Smart - &Options - Indentation")));

    EXPECT_FALSE(scanner.Scan("TNotRegistered", area, caption));
    EXPECT_THAT(scanner.Captions(), IsEmpty());
    UnregisterPropertySheetClass("TSamplePage");
}

class TItems : public IOTAIDEInsightService {
public:
    void AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) override {
        EXPECT_EQ(category, "Preferences");
        Items.push_back(item);
    }
    Ref<IOTAIDEInsightCategory> GetCategory(std::string_view) override { return {}; }
    void RemoveItem(const Ref<INTAIDEInsightItem>&) override {}

    /// The first whose title and description hold every word.
    Ref<INTAIDEInsightItem> Find(std::initializer_list<std::string_view> words) const {
        for (const auto& item : Items) {
            const std::string text = LowerCase(item->GetTitle() + " " + item->GetDescription());
            if (std::ranges::all_of(words, [&](std::string_view word) { return text.find(word) != std::string::npos; }))
                return item;
        }
        return {};
    }
    std::vector<Ref<INTAIDEInsightItem>> Items;
};

class EnvironmentPageSearch : public testing::Test {
protected:
    EnvironmentPageSearch() {
        NeedApplication();
        InitAppIniFile();
        InitPersonalityServices();
        InitEnvironmentPages();
        InitEditorPages();
        InitDebuggerOptionPages();
    }
    ~EnvironmentPageSearch() override {
        DoneDebuggerOptionPages();
        DoneEditorPages();
        DoneEnvironmentPages();
        DoneEnvironmentOptions();
        DonePersonalityServices();
    }
};

TEST_F(EnvironmentPageSearch, EveryPageYieldsItsLabelsAndEachLeadsToAControlOfThatName) {
    const auto pages = ScanEnvironmentPages();
    std::vector<std::string> classes;
    for (const auto& page : pages)
        classes.push_back(page.PageClass);
    EXPECT_THAT(classes, testing::IsSupersetOf({"TEnvironmentOptionsPage", "TEditorOptions", "TEditorSourceOptionsPg",
                                                "TEditorDisplay", "TEditorColor"}));
    TPropertySheetControl made;
    for (const auto& page : pages) {
        EXPECT_FALSE(page.Controls.empty()) << page.PageClass;
        const TPropertySheet* sheet = made.Add(page.PageClass);
        ASSERT_TRUE(sheet) << page.PageClass;
        for (const auto& control : page.Controls)
            EXPECT_TRUE(FindComponent<QWidget>(sheet, control.Name)) << page.PageClass << " " << control.Name;
    }
}

TEST_F(EnvironmentPageSearch, AnOptionOpensItsPageWithTheFocusOnIt) {
    TItems items;
    AddOptionPages(items);
    const auto page = items.Find({"source options page"});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetDescription(), "Editor Options");
    const auto option = items.Find({"tab stops"});
    ASSERT_TRUE(option);
    EXPECT_EQ(option->GetTitle(), "Tab stops");
    EXPECT_EQ(option->GetDescription(), "Editor Options | Source Options");
    EXPECT_TRUE(option->GetSticky());

    std::string focused, area;
    OnNextDialog([&](QWidget& dialog) {
        WaitUntil([&] { return QApplication::focusWidget() && !ComponentName(QApplication::focusWidget()).empty(); });
        for (QWidget* widget = QApplication::focusWidget(); widget && focused.empty(); widget = widget->parentWidget())
            focused = ComponentName(widget);
        area = dynamic_cast<TBaseOptionsForm&>(dialog).GetCurrentArea();
    });
    option->Execute();
    EXPECT_EQ(area, "Editor Options.Source Options");
    EXPECT_EQ(focused, "eoTabRack");
}

}  // namespace
}  // namespace tavrin
