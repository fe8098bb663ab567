/*
 * Checks how option pages are turned into searchable entries without the user opening them.
 * TClassResourceScanner reads a page either from its widgets or, where the class was registered
 * with a description, from that description alone; both ways must give the same captions.
 * ScanEnvironmentPages does this for the pages of Tools > Options, and AddPageItems makes insight
 * items from the result. Page classes, add-in options and services are registered for the whole
 * process, so each test that registers some removes them at its end.
 */
#include "tavrin/workbench/options/OptionPageScanner.h"

#include <gmock/gmock.h>

#include "base/Text.h"
#include "controls/PropertySheets.h"
#include "tavrin/editor-core/options/AddInOptions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tavrin/workbench/options/EnvironmentPages.h"
#include "tests/support/Gui.h"
#include "tests/support/InsightService.h"
#include "ui/Components.h"
#include "ui/PageDescription.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

MATCHER_P2(Caption, name, caption, "") {
    return arg.Name == name && arg.Caption == caption;
}

/// A page with one control of each kind that the scanner tells apart.
class TSamplePage : public TPropertySheet {
public:
    TSamplePage() : TPropertySheet("Environment Options.Sample") {
        // The group is made ahead of the body because it still needs a name, which
        // SetComponentName gives it. The inner group has none and shows up only in the caption of
        // cbSmart.
        QGroupBox* options = Group("&Options", Column{CheckBox("cbTabs", "Use &tabs"),
                                                      Group("Indentation", Column{CheckBox("cbSmart", "&Smart ")})});
        SetComponentName(options, "gbOptions");
        // Much of this must not be reported: the button, the box without a name, the help button
        // and the labels that lead to no input.
        SetBody(Column{Form{{"&Font:", Edit("FontEdit")}, {"&Size:", Row{SpinBox("SizeEdit", 1, 9), "points"}}},
                       Button("BrowseButton", "&Browse..."), CheckBox("", "Unnamed box"), options, Buttons(Help),
                       Column{"Grid size", Row{"&X", SpinBox("GridX", 1, 9)}}, Label("lbAlone", "Nothing follows"),
                       // Marks under a slider lead from one to the next, and so to nothing that takes the focus.
                       Row{Label("lbLow", "Low"), Stretch(), Label("lbHigh", "High")}});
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
    // The colon, the blank after "Smart" and the text "points" are dropped. Enclosing groups
    // follow a control's own caption, the outermost first. GridX has two labels before it, and the
    // outer "Grid size" wins over "&X".
    EXPECT_THAT(scanner.Captions(),
                ElementsAre(Caption("FontEdit", "&Font"), Caption("SizeEdit", "&Size"),
                            Caption("gbOptions", "&Options"), Caption("cbTabs", "Use &tabs - &Options"),
                            Caption("cbSmart", "&Smart - &Options - Indentation"), Caption("GridX", "Grid size")));

    EXPECT_FALSE(scanner.Scan("TNotRegistered", area, caption));
    // A failed scan also clears the result of the one before, so a caller cannot take old captions
    // for those of the missing page.
    EXPECT_THAT(scanner.Captions(), IsEmpty());
    UnregisterPropertySheetClass("TSamplePage");
}

/// The sample page again, built from its description; making it is counted.
using K = TControlKind;
// After kind, name and caption comes the group that holds the control, then the control that a
// label stands for. FontEdit, SizeEdit and GridX have no row of their own and are known only
// through their labels. Order counts: lbGrid stands before lbGridX, so GridX is called "Grid
// size".
constexpr TDescribedControl SampleControls[] = {
    {K::Label, "", "&Font:", "", "FontEdit"},
    {K::Label, "", "&Size:", "", "SizeEdit"},
    {K::Button, "BrowseButton", "&Browse..."},
    {K::CheckBox, "", "Unnamed box"},
    {K::Group, "gbOptions", "&Options"},
    {K::CheckBox, "cbTabs", "Use &tabs", "gbOptions"},
    {K::Group, "gbIndent", "Indentation", "gbOptions"},
    {K::CheckBox, "cbSmart", "&Smart ", "gbIndent"},
    {K::Label, "lbGrid", "Grid size", "", "GridX"},
    {K::Label, "lbGridX", "&X", "", "GridX"},
    {K::Label, "lbAlone", "Nothing follows"},
};
// The class name given here is the one the page is registered under, which is why the registration
// takes only the description.
constexpr TPageDescription SampleDescription{"TDescribedPage", "Environment Options.Sample", {}, 0, SampleControls};

// Shared by the tests below, which set it to 0 before they scan, as an earlier test may have
// raised it.
int DescribedPagesMade = 0;

class TDescribedPage : public TPropertySheet {
public:
    TDescribedPage() : TPropertySheet(SampleDescription) {
        ++DescribedPagesMade;
        const TPageDescription& d = SampleDescription;
        // Captions come from the description by control name. The box without a name cannot be
        // looked up that way, so its text is written out again and must be kept equal to its row.
        SetBody(Column{
            Form{{FieldLabel(d, "FontEdit"), Edit("FontEdit")},
                 {FieldLabel(d, "SizeEdit"), Row{SpinBox("SizeEdit", 1, 9), "points"}}},
            Button(d, "BrowseButton"), CheckBox("", "Unnamed box"),
            Group(d, "gbOptions", Column{CheckBox(d, "cbTabs"), Group(d, "gbIndent", Column{CheckBox(d, "cbSmart")})}),
            Buttons(Help), Column{Label(d, "lbGrid"), Row{Label(d, "lbGridX"), SpinBox("GridX", 1, 9)}},
            Label(d, "lbAlone")});
    }
};

TEST(OptionPageScanner, ReadsADescribedPageAsItsWidgetsWithoutMakingIt) {
    NeedApplication();
    RegisterPropertySheetClass<TDescribedPage>(SampleDescription);
    DescribedPagesMade = 0;
    TClassResourceScanner scanner;
    std::string area, caption;
    // The class is found whatever the letter case of its name.
    ASSERT_TRUE(scanner.Scan("tdescribedpage", area, caption));
    EXPECT_EQ(DescribedPagesMade, 0);
    EXPECT_EQ(area, "Environment Options");
    EXPECT_EQ(caption, "Sample");
    // Copied, because the next scan with the same scanner replaces its captions.
    const std::vector<TScannedCaption> described = scanner.Captions();
    // The same six entries as for TSamplePage. The inner group has a name here, gbIndent, and
    // still gets no entry of its own.
    EXPECT_THAT(described,
                ElementsAre(Caption("FontEdit", "&Font"), Caption("SizeEdit", "&Size"),
                            Caption("gbOptions", "&Options"), Caption("cbTabs", "Use &tabs - &Options"),
                            Caption("cbSmart", "&Smart - &Options - Indentation"), Caption("GridX", "Grid size")));

    // The page made from the description shows what the description says.
    TPropertySheetControl pages;
    // Add makes the page, which raises the counter to 1, and this overload of Scan then reads the
    // widgets of the finished sheet.
    ASSERT_TRUE(scanner.Scan(*pages.Add("TDescribedPage"), area, caption));
    EXPECT_EQ(DescribedPagesMade, 1);
    // Order is left open: widgets need not be met in the order in which the description lists
    // them.
    EXPECT_THAT(scanner.Captions(), testing::UnorderedElementsAreArray(described));
    EXPECT_EQ(FromQt(FindComponent<QGroupBox>(pages.Sheets()[0], "gbIndent")->title()), "Indentation");

    // Unregistering the class takes its description with it.
    UnregisterPropertySheetClass("TDescribedPage");
    EXPECT_EQ(FindPageDescription("TDescribedPage"), nullptr);
    EXPECT_FALSE(scanner.Scan("TDescribedPage", area, caption));
}

/// Names a described page for Tools > Options, as the IDE's own modules do.
class TDescribedPageOptions : public TAddInOptions {
public:
    bool GetIsModified() const override { return false; }
    // Giving the class name lets the page be scanned by its description; TFailingPageOptions below
    // instead adds its page to the dialog itself.
    TStrings PageClasses() const override { return {"TDescribedPage"}; }
};

TEST(OptionPageScanner, ToolsOptionsPagesThatAreDescribedAreReadWithoutBeingMade) {
    NeedApplication();
    // The settings and the personality services have to be there before the environment options
    // collect their pages.
    InitAppIniFile();
    InitPersonalityServices();
    RegisterPropertySheetClass<TDescribedPage>(SampleDescription);
    EnvironmentOptions().RegisterAddInOptions<TDescribedPageOptions>();
    DescribedPagesMade = 0;

    const auto pages = ScanEnvironmentPages();
    const auto found = std::ranges::find(pages, "TDescribedPage", &TScannedPage::PageClass);
    // Stops the test here, since the checks that follow read through the iterator.
    ASSERT_NE(found, pages.end());
    EXPECT_EQ(found->Path(), "Environment Options.Sample");
    EXPECT_EQ(found->Controls.size(), 6u);
    EXPECT_EQ(DescribedPagesMade, 0);
    // Tools > Options still makes it, from the same description.
    TDefaultEnvironmentDialog dialog;
    EnvironmentOptions().AddPages(dialog);
    EXPECT_TRUE(dialog.Pages().Find("TDescribedPage"));
    EXPECT_EQ(DescribedPagesMade, 1);

    // The add-in goes before the page class that it names, and the options before the services set
    // up ahead of them.
    EnvironmentOptions().UnregisterAddInOptions<TDescribedPageOptions>();
    UnregisterPropertySheetClass("TDescribedPage");
    DoneEnvironmentOptions();
    DonePersonalityServices();
}

TEST(OptionPageScanner, ADescriptionThatLacksAControlOfItsPageSaysWhich) {
    EXPECT_THROW(
        {
            try {
                (void)SampleDescription.Control("NoSuchBox");
            } catch (const Exception& error) {
                // The message is checked inside and the exception thrown on, so that the outer
                // check still sees it and a call that throws nothing fails as well.
                EXPECT_STREQ(error.what(), "The page TDescribedPage describes no control NoSuchBox");
                throw;
            }
        },
        Exception);
    // A check box carries its own caption: no label row names cbTabs, so asking for one is an
    // error. GridX is named by two rows, and the first is returned.
    EXPECT_THROW((void)SampleDescription.LabelOf("cbTabs"), Exception);
    EXPECT_EQ(SampleDescription.LabelOf("GridX").Name, "lbGrid");
}

// Stands in for the insight service and keeps the items it is given, in order, so that a test can
// read and run them.
class TItems : public TInsightServiceStub {
public:
    void AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) override {
        // Checked on every item added, so each test that uses this class also checks the category.
        EXPECT_EQ(category, "Preferences");
        Items.push_back(item);
    }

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

TEST(OptionPageScanner, APageAndItsControlsAreFoundByTheirWordsAndPlace) {
    TItems items;
    // Filled in by hand: making items needs neither a registered class nor a scan.
    TScannedPage page{"TSamplePage", "Environment Options", "Sample", {{"cbTabs", "Use &tabs - &Options"}}};
    std::vector<std::string> opened;
    bool available = true;
    AddPageItems(
        items, page,
        [&](const std::string& area, const std::string& caption, const std::string& control) {
            opened.push_back(Concat({area, "|", caption, "|", control}));
        },
        [&] { return available; });
    // One item for the page itself, followed by one for each of its controls.
    ASSERT_EQ(items.Items.size(), 2u);
    EXPECT_EQ(items.Items[0]->GetTitle(), "Sample page");
    EXPECT_EQ(items.Items[0]->GetDescription(), "Environment Options");
    // The marks for access keys are taken out of the title, since a search for "options" would
    // otherwise miss "&Options".
    EXPECT_EQ(items.Items[1]->GetTitle(), "Use tabs - Options");
    EXPECT_EQ(items.Items[1]->GetDescription(), "Environment Options | Sample");
    EXPECT_TRUE(items.Items[1]->GetSticky());
    for (const auto& item : items.Items)
        item->Execute();
    // The item of the page passes an empty control name, which tells the opener to show the page
    // without going to a control.
    EXPECT_THAT(opened, ElementsAre("Environment Options|Sample|", "Environment Options|Sample|cbTabs"));
    // Those of a dialog that cannot be opened now, such as the project options without a project, are not offered.
    EXPECT_TRUE(items.Items[1]->GetVisible());
    // The callback holds a reference to this variable, so the existing items must ask again each
    // time instead of keeping the answer from when they were made.
    available = false;
    EXPECT_FALSE(items.Items[0]->GetVisible() || items.Items[1]->GetVisible());

    // A page without an area is described by nothing, and its controls by the page alone.
    TItems bare;
    // No opener is passed: these items are only read and never run. With an empty area the
    // separator " | " has to go as well.
    AddPageItems(bare, {"TBare", "", "Bare", {{"Edit", "&Name"}}}, {});
    EXPECT_EQ(bare.Items[0]->GetDescription(), "");
    EXPECT_EQ(bare.Items[1]->GetDescription(), "Bare");
}

/// Adds a page that cannot be made on this machine, as a plug-in's might.
class TFailingPageOptions : public TAddInOptions {
public:
    bool GetIsModified() const override { return false; }
    // Add runs the factory registered for the class, which throws in the test below, so the
    // exception passes through this call.
    void CustomizeDialog(TPropertySheetControl& pages, TBaseOptionsForm&) override { pages.Add("TFailingPage"); }
};

TEST(OptionPageScanner, APageThatCannotBeMadeIsLeftOutInSilenceAndTheOthersStay) {
    NeedApplication();
    InitAppIniFile();
    InitPersonalityServices();
    // Registers the ordinary pages, so that there are others whose survival can be checked.
    InitEnvironmentPages();
    // The class is known but every attempt to make it throws, unlike a name that was never
    // registered.
    RegisterPropertySheetClass("TFailingPage", []() -> TPropertySheet* { throw Exception("No fixed pitch fonts"); });
    EnvironmentOptions().RegisterAddInOptions<TFailingPageOptions>();

    bool asked = false;
    // Would be called if the failure were shown to the user; the flag has to stay false through
    // both scans.
    OnNextDialog([&](QWidget&) { asked = true; });
    std::vector<std::string> classes;
    for (const auto& page : ScanEnvironmentPages())
        classes.push_back(page.PageClass);
    TClassResourceScanner scanner;
    std::string area, caption;
    // Asked for directly, the failing page gives false, as an unknown class does, and the
    // exception does not reach the caller.
    EXPECT_FALSE(scanner.Scan("TFailingPage", area, caption));
    EXPECT_FALSE(asked);
    EXPECT_THAT(classes, testing::Contains("TEnvironmentOptionsPage"));
    EXPECT_THAT(classes, testing::Not(testing::Contains("TFailingPage")));

    EnvironmentOptions().UnregisterAddInOptions<TFailingPageOptions>();
    UnregisterPropertySheetClass("TFailingPage");
    DoneEnvironmentPages();
    DoneEnvironmentOptions();
    DonePersonalityServices();
}

}  // namespace
}  // namespace tavrin
