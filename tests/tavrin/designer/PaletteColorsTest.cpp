/*
 * Checks how palette categories get their colours and how the palette's options are shown and
 * stored. Schemes are registered with the palette services; a colour saver deals a scheme's colour
 * sets out in turn, remembers them by category name and keeps the scheme and its position in an
 * ini file. The palette loader asks the saver for a colour when an item arrives for a category
 * that the palette does not have yet. The last tests build the option pages, work their controls
 * and read the environment options back. Two savers over one ini file stand for two runs of the
 * program.
 */
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "base/IniFile.h"
#include "base/Scope.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/designer/palette/PaletteColorSchemes.h"
#include "tavrin/designer/toolpalette/ColorSaver.h"
#include "tavrin/designer/toolpalette/PaletteLoader.h"
#include "tavrin/designer/toolpalette/PopupSizing.h"
#include "controls/CategoryButtons.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/designer/toolpalette/ToolFrmSht.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "controls/PropertySheets.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// A scheme of three colour sets, numbered in their start colours.
class TCountingScheme : public TBasePaletteColorScheme {
public:
    explicit TCountingScheme(std::string id) : TBasePaletteColorScheme(id, id) {}
    // The start colours run from 1 to 3, so an expected number tells at once which set was dealt.
    TOTAPaletteColorItem GetColor(int index) override { return {TColor(index + 1), clWindow, clWindowText}; }
    int GetCount() override { return 3; }
};

// The fresh manager is put in place while the members are set up. The constructor body registers
// through the global PaletteServices and so reaches that manager, with First at position 0 and
// Second at position 1.
struct PaletteColors : testing::Test {
    PaletteColors() : Services(PaletteServices, New<TPaletteManager>()) {
        PaletteServices->RegisterColorScheme(New<TCountingScheme>("First"));
        PaletteServices->RegisterColorScheme(New<TCountingScheme>("Second"));
    }
    TScopedValue<Ref<IOTAPaletteServices>> Services;
    TMemIniFile Settings;
};

TEST_F(PaletteColors, CategoriesTakeTheSchemesColoursInTurn) {
    TColorSaver saver(Settings);
    saver.LoadOptions();
    // No scheme stored: categories keep the options' colours.
    EXPECT_EQ(saver.GetColorScheme(), nullptr);
    EXPECT_EQ(saver.NextColor("Standard"), nullptr);

    // Choosing a scheme writes its id to the settings right away, without a call to SaveOptions.
    saver.SetColorScheme(PaletteServices->GetColorSchemes()[1]);
    EXPECT_EQ(Settings.ReadString(ToolFormSection, LastColorSchemeValue), "Second");
    std::vector<TColor> dealt;
    // Four names for three colour sets, so the last one has to wrap round to the first.
    for (const char* name : {"A", "B", "C", "D"})
        dealt.push_back(saver.NextColor(name)->BaseColor);
    EXPECT_THAT(dealt, testing::ElementsAre(1u, 2u, 3u, 1u));
    // The stored number is the position to deal next. Four deals move it 0, 1, 2, 0 and on to 1,
    // which is why category E gets colour 2 below.
    EXPECT_EQ(Settings.ReadInteger(ToolFormSection, LastSchemeIndexValue), 1);
    EXPECT_EQ(saver.FindColorFromName("C")->BaseColor, 3u);
    // Colours are looked up by the exact category name, letter case included.
    EXPECT_EQ(saver.FindColorFromName("c"), nullptr);

    // The next start goes on where this one stopped; a scheme that is gone gives way to the first registered.
    TColorSaver again(Settings);
    again.LoadOptions();
    EXPECT_EQ(again.NextColor("E")->BaseColor, 2u);
    Settings.WriteString(ToolFormSection, LastColorSchemeValue, "Uninstalled");
    // The position must start over and not merely be brought into range: 7 modulo 3 is 1, which
    // would deal colour 2, while F is expected to get colour 1.
    Settings.WriteInteger(ToolFormSection, LastSchemeIndexValue, 7);
    again.LoadOptions();
    EXPECT_EQ(again.GetColorScheme()->GetIDString(), "First");
    EXPECT_EQ(again.NextColor("F")->BaseColor, 1u);
}

TEST_F(PaletteColors, StoredCategoryColoursAreReadBackAndBadOnesSkipped) {
    // The second argument lets this saver write its category colours back. The savers made without
    // it leave them as they are, as the end of the test shows.
    TColorSaver saver(Settings, true);
    saver.SetColorScheme(PaletteServices->GetColorSchemes()[0]);
    // Quotes, a tab and a letter outside ASCII have to survive being written to an ini value and
    // read back.
    saver.AddColor("It's \"mine\"\tÄ", 0x123456, clNone, clBtnText);
    // Dealing a colour also records it under the category's name, so this one is saved along with
    // the colour added by hand.
    saver.NextColor("Standard");
    saver.SaveOptions();
    Settings.WriteString(CategoryColorsSection, "Broken", "not a stored item");
    Settings.WriteString(CategoryColorsSection, "Nameless", TColorSavingItem{"", 1, 2, 3}.Stored());

    TColorSaver loaded(Settings);
    loaded.LoadOptions();
    // Of the four stored values, the unreadable one and the one with an empty category name are
    // dropped. An assertion, because the lines below take items by index.
    ASSERT_EQ(loaded.GetCount(), 2);
    const TColorSavingItem& mine = loaded.GetColor(0);
    EXPECT_EQ(mine.CategoryName, "It's \"mine\"\tÄ");
    EXPECT_EQ(mine.BaseColor, 0x123456u);
    EXPECT_EQ(mine.GradientColor, clNone);
    EXPECT_EQ(mine.TextColor, clBtnText);
    EXPECT_EQ(loaded.GetColor(1).CategoryName, "Standard");
    EXPECT_EQ(loaded.GetColor(1).BaseColor, 1u);
    EXPECT_EQ(loaded.GetColorScheme()->GetIDString(), "First");

    // A saver that is not to save changes leaves the stored colours alone.
    loaded.Clear();
    loaded.SaveOptions();
    // Two colours saved and two bad ones written by hand make four. Had the cleared saver written,
    // they would not all be left.
    EXPECT_EQ(Settings.ReadSection(CategoryColorsSection).size(), 4u);
}

// The palette loader and the categories popup

/// The categories' captions in order, each with "+" when collapsed, and its colour's number.
std::string Categories(const TCategoryButtons& palette) {
    // Gives for example "Standard:1 B A Additional+:3 C". The scheme's small start colours show up
    // in the red channel, so the number after the colon is the colour set that was dealt.
    std::string text;
    for (int index = 0; index < palette.CategoryCount(); ++index) {
        const TButtonCategory& category = palette.Category(index);
        text += (text.empty() ? "" : " ") + category.Caption + (category.Collapsed ? "+" : "") + ":" +
                std::to_string(category.Color.red());
        for (const auto& button : category.Items)
            text += " " + button->Caption;
    }
    return text;
}

TEST_F(PaletteColors, TheLoaderColoursNewCategoriesAndCollapsesThemAsTheUserLeftThem) {
    NeedApplication();
    TColorSaver saver(Settings);
    saver.SetColorScheme(PaletteServices->GetColorSchemes()[0]);
    TStringList collapsed;
    // Without this the stored "additional" would not match the category "Additional", and it would
    // show open.
    collapsed.SetCaseSensitive(false);
    collapsed.Add("additional");
    const auto standard = New<TBasePaletteGroup>("Standard", "Standard");
    const auto additional = New<TBasePaletteGroup>("Additional", "Additional");
    const auto system = New<TBasePaletteGroup>("System", "System");
    // The third argument is the category's place and the fourth the item's place in it. B goes in
    // at 0 and so stands before A. System arrives at place 1 and is pushed to 2 when Additional
    // arrives there as well. Colours follow arrival and not place, so System has 2 and Additional
    // has 3.
    auto load = [&](TPaletteLoader& loader) {
        auto item = [](const char* name) { return New<TBasePaletteItem>(name, name); };
        loader.ItemAdded(standard, item("A"), 0, 0);
        loader.ItemAdded(standard, item("B"), -1, 0);
        loader.ItemAdded(system, item("D"), 1, 0);
        loader.ItemAdded(additional, item("C"), 1, 0);
    };

    // Each new category takes the scheme's next colours; a collapsed one stays so, also when its case differs.
    TCategoryButtons palette("Palette");
    TPaletteLoader loader(saver, &collapsed, palette);
    load(loader);
    EXPECT_EQ(Categories(palette), "Standard:1 B A Additional+:3 C System:2 D");
    EXPECT_EQ(saver.FindColorFromName("Standard")->BaseColor, 1u);
    EXPECT_EQ(saver.FindColorFromName("System")->BaseColor, 2u);
    EXPECT_EQ(saver.FindColorFromName("Additional")->BaseColor, 3u);

    // With auto-collapse, once the user opened a category only that one shows open; the colours stay.
    loader.SetAutoCollapse(true);
    TCategoryButtons again("Palette");
    TPaletteLoader reloading(saver, &collapsed, again);
    reloading.SetAutoCollapse(true);
    load(reloading);
    // Auto-collapse alone changes nothing: as long as no last opened category is named, the list
    // of collapsed ones decides.
    EXPECT_EQ(Categories(again), "Standard:1 B A Additional+:3 C System:2 D");
    TCategoryButtons third("Palette");
    TPaletteLoader opened(saver, &collapsed, third);
    opened.SetAutoCollapse(true);
    opened.SetLastUnCollapsedCategory("System");
    load(opened);
    // Standard is collapsed although the list does not name it, because System was the last one
    // opened.
    EXPECT_EQ(Categories(third), "Standard+:1 B A Additional+:3 C System:2 D");
    // Three palettes were filled, but the later loads found the colours by category name and dealt
    // no new ones.
    EXPECT_EQ(saver.GetCount(), 3);

    // Without a list every category shows open.
    TCategoryButtons popup("Palette");
    TPaletteLoader insight(saver, nullptr, popup);
    insight.SetAutoCollapse(true);
    load(insight);
    EXPECT_EQ(Categories(popup), "Standard:1 B A Additional:3 C System:2 D");
}

// The sizes are a fixed 22 plus whole rows of 22. At 120 there are 98 for rows, nearer to four
// than to five, which gives 110; at 121 there are 99, exactly four and a half, which rounds up to
// five and gives 132. The least is 22 plus two rows, or 66.
TEST(CategoriesPopup, ADraggedEdgeShowsWholeRowsAndNeverFewerThanTwo) {
    const struct {
        int Size, Expected;
    } cases[] = {
        {110, 110},  // four rows of 22 and 22 around them
        {120, 110},  // less than half a row more
        {121, 132},  // half a row more: the next
        {30, 66},    // never below two rows
        {-5, 66},
    };
    for (const auto& [size, expected] : cases) {
        EXPECT_EQ(SnapToButtons(size, 2, 20, 44, 22), expected) << size;
        // A size that has been snapped must stay as it is, or an edge would creep each time it is
        // snapped again.
        EXPECT_EQ(SnapToButtons(expected, 2, 20, 44, 22), expected) << "snapped again: " << size;
    }
    EXPECT_EQ(SnapToButtons(75, 0, 5, 10, 0), 75);  // without a step only the minimum counts
}

// The options page

struct ToolPaletteOptionsPage : testing::Test {
    ToolPaletteOptionsPage() {
        NeedApplication();
        InitAppIniFile();
        DoneEnvironmentOptions();
        InitToolFrmSht();
    }
    ~ToolPaletteOptionsPage() override {
        DoneToolFrmSht();
        DoneEnvironmentOptions();
    }
    TScopedUserSettings Settings;
};

TEST_F(ToolPaletteOptionsPage, ButtonsWithoutCaptionsKeepTheirHints) {
    auto& options = EnvironmentOptions();
    // Hints start switched off, so that finding them on at the end can only be the work of the
    // captions box.
    options.ToolPaletteShowButtonHints.Set(false);
    // The three button heights have a radio button each. A height that belongs to none of them,
    // such as 31, shows as small.
    for (const auto& [height, chosen] : {std::pair{22, "rdbtnSmall"}, {30, "rdbtnMedium"}, {38, "rdbtnLarge"},
                                         {31, "rdbtnSmall"}}) {
        options.ToolPaletteButtonHeight.Set(height);
        // A new page for each height, because the page shows the options as they are when it is
        // built.
        TPropertySheetControl pages;
        TPropertySheet* page = pages.Add(ToolFormOptionsPage.ClassName);
        ASSERT_TRUE(page);
        EXPECT_TRUE(FindComponent<QRadioButton>(page, chosen)->isChecked()) << height;
    }

    TPropertySheetControl pages;
    TPropertySheet* page = pages.Add(ToolFormOptionsPage.ClassName);
    FindComponent<QRadioButton>(page, "rdbtnLarge")->click();
    EXPECT_EQ(options.ToolPaletteButtonHeight.Value(), 38);
    auto* captions = FindComponent<QCheckBox>(page, "cbShowButtonCaptions");
    ASSERT_TRUE(captions->isChecked());
    // Buttons without captions would leave the user nothing to read, so switching captions off
    // also switches the hints on, both in the options and in the page's own box.
    captions->click();
    EXPECT_FALSE(options.ToolPaletteFullWidthButtons.Value());
    EXPECT_TRUE(options.ToolPaletteShowButtonHints.Value());
    EXPECT_TRUE(FindComponent<QCheckBox>(page, "cbShowButtonHints")->isChecked());
    // The three options that a colour scheme sets are the ones that the note marks.
    for (const char* name : {"cbBoldCaptions", "cbCaptionOnlyBorder", "cbUsePlusMinusIcons"})
        EXPECT_TRUE(ToolFormOptionsPage.CaptionOf(name).ends_with(" *")) << name;
}

TEST_F(ToolPaletteOptionsPage, TheColorBoxesOfferCustomNoneAndTheNamedColorsAndWriteWhatIsPicked) {
    auto& options = EnvironmentOptions();
    TPropertySheetControl pages;
    TPropertySheet* page = pages.Add(ToolFormColorPage.ClassName);
    ASSERT_TRUE(page);
    const struct {
        const char* name;
        std::vector<std::string> first;
    } boxes[] = {
        {"clrbxButton", {"Custom...", "None", "Black", "Maroon"}},
        {"clrbxCategoryTextColor", {"Custom...", "Black", "Maroon"}},  // text needs a colour
    };
    for (const auto& [name, first] : boxes) {
        auto* box = FindComponent<QComboBox>(page, name);
        ASSERT_TRUE(box) << name;
        std::vector<std::string> items;
        for (int index = 0; index < box->count(); ++index)
            items.push_back(FromQt(box->itemText(index)));
        // Only the start of the list is compared in full, as the named colours after it are many.
        // The next check picks out two system colours and makes sure that "Default" is not
        // offered.
        EXPECT_THAT(std::vector(items.begin(), items.begin() + std::ssize(first)), testing::ElementsAreArray(first))
            << name;
        EXPECT_THAT(items, testing::AllOf(testing::Contains("Btn Face"), testing::Contains("Info Bk"),
                                          testing::Not(testing::Contains("Default"))))
            << name;
    }
    auto* button = FindComponent<QComboBox>(page, "clrbxButton");
    // Qt emits this signal only for a choice by the user and not when code sets the index, so the
    // test emits it itself to imitate the pick.
    Q_EMIT button->activated(button->findText("None"));
    EXPECT_EQ(options.ToolPaletteRegularButtonColor.GetColor(), clNone);
    Q_EMIT button->activated(button->findText("Hot Light"));
    EXPECT_EQ(options.ToolPaletteRegularButtonColor.GetColor(), clHotLight);
    // Emitting the signal does not move the box's selection by itself, so the text shows that the
    // page's handler brought the box into line with the option.
    EXPECT_EQ(FromQt(button->currentText()), "Hot Light");
}

}  // namespace
}  // namespace tavrin
