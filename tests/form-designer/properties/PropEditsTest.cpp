/*
 * Exercises the rows an object inspector shows for selected components, from listing them to
 * reading, editing and reverting their values. A fake designer holds a form, two buttons and a
 * popup menu; GetComponentProperties turns a selection into rows, a test acts on a row, and the
 * outcome is read back from the components' stored text, the designer's log and its modification
 * count. Dialogs are answered by callbacks that must be in place before a dialog opens. Switches,
 * the category list and the IDE services are global, so tests that change them put them back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontDialog>

#include "form-designer/properties/PropCategories.h"
#include "form-designer/properties/PropCollection.h"
#include "form-designer/properties/PropKinds.h"
#include "base/Scope.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"
#include "tests/form-designer/properties/OfferedDialogs.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

using testing::ElementsAre;

namespace {

// GoogleTest builds a new fixture for each test, so stored values, the log and ModifiedCount start
// afresh; the global switches do not.
struct PropEdits : testing::Test {
    PropEdits() {
        Form = Designer->Add("Form1", fake::ControlClass("TForm1"));
        Button1 = Designer->Add("Button1", fake::ControlClass("TButton"));
        Button2 = Designer->Add("Button2", fake::ControlClass("TButton"));
        // The ancestors are replaced, not added to, so the menu descends from TMenu and is no
        // control. That is what lets a test tell a component that fits a PopupMenu property from
        // one that does not.
        auto popup = fake::ControlClass("TPopupMenu");
        popup.Ancestors = {"TMenu", "TComponent"};
        Popup = Designer->Add("PopupMenu1", popup);
    }

    // Keeps the rows in the order in which GetComponentProperties hands them out, which the
    // sorting check relies on. The references keep the rows alive after the listing is over.
    std::vector<Ref<IProperty>> Rows(const TDesignSelection& selection, TPropertyKinds kinds = AllPropertyKinds) {
        std::vector<Ref<IProperty>> rows;
        GetComponentProperties(selection, kinds, Designer, [&](const Ref<IProperty>& row) { rows.push_back(row); });
        return rows;
    }
    // Null when no row has exactly this name, case included. The collection test uses that to show
    // that a row is absent.
    Ref<IProperty> Row(const TDesignSelection& selection, std::string_view name) {
        for (const auto& row : Rows(selection))
            if (row->GetName() == name)
                return row;
        return nullptr;
    }
    // Asks the row for its subrows again at each call, so the child comes from what the row offers
    // at that moment.
    static Ref<IProperty> Child(const Ref<IProperty>& row, std::string_view name) {
        for (const auto& child : row->GetProperties())
            if (child->GetName() == name)
                return child;
        return nullptr;
    }
    static TStrings Names(const std::vector<Ref<IProperty>>& rows) {
        TStrings names;
        for (const auto& row : rows)
            names.push_back(row->GetName());
        return names;
    }

    // Initialised before the constructor's body runs, which already adds components to it.
    Ref<fake::TDesigner> Designer = New<fake::TDesigner>();
    Ref<fake::TComponent> Form, Button1, Button2, Popup;
};

TEST_F(PropEdits, ListsWhatEverySelectedObjectHasOfTheKindsAsked) {
    auto edit = fake::ControlClass("TEdit");
    // Without its Caption the edit shares some properties with a button but not all, so the
    // listing for both has something to leave out.
    std::erase_if(edit.Properties, [](const auto& property) { return property.Name == "Caption"; });
    const auto edit1 = Designer->Add("Edit1", edit);

    const TStrings one = Names(Rows({Button1}));
    EXPECT_EQ(one.size(), Button1->GetProperties().size());
    // Listed by name, though the class declares Align after Name.
    EXPECT_THAT(TStrings(one.begin(), one.begin() + 3), ElementsAre("Align", "Anchors", "Caption"));
    // CompareText ignores case, so the order is that of the names as a reader sees them and not of
    // their character codes.
    EXPECT_TRUE(std::ranges::is_sorted(one, [](const auto& a, const auto& b) { return CompareText(a, b) < 0; }));

    // A name belongs to one component, and Caption is not the edit's.
    const TStrings both = Names(Rows({Button1, edit1}));
    EXPECT_EQ(std::ranges::count(both, "Name"), 0);
    EXPECT_EQ(std::ranges::count(both, "Caption"), 0);
    // One row stands for the property of both objects; there is no row per object.
    EXPECT_EQ(std::ranges::count(both, "Width"), 1);

    // The kind narrows the listing to the button's events.
    EXPECT_THAT(Names(Rows({Button1}, TPropertyKind::Method)), ElementsAre("OnClick", "OnEnter"));
}

TEST_F(PropEdits, LeavesReadOnlyPropertiesOutUnlessAsked) {
    auto described = fake::ControlClass("TLabel");
    // Added to this label's description only, so that the class has a property of the kind that
    // the switch governs.
    described.Properties.push_back(fake::Prop("ComponentCount", TPropertyKind::Integer, "Integer"));
    described.Properties.back().ReadOnly = true;
    const auto label = Designer->Add("Label1", described);
    EXPECT_EQ(std::ranges::count(Names(Rows({label})), "ComponentCount"), 1);
    // The switch is read when rows are listed, so the same label yields a different listing right
    // away. It is global and goes back to true below, before the row is fetched again; otherwise
    // Row would return null here.
    GShowReadOnlyProps = false;
    EXPECT_EQ(std::ranges::count(Names(Rows({label})), "ComponentCount"), 0);
    GShowReadOnlyProps = true;
    const auto row = Row({label}, "ComponentCount");
    EXPECT_TRUE(row->GetAttributes().Has(TPropertyAttribute::DisplayReadOnly));
    // The text is a valid integer, so the refusal comes from the property being read-only and not
    // from the value.
    EXPECT_THROW(row->SetValue("3"), Exception);
}

TEST_F(PropEdits, ShowsAValueOnlyWhenAllAgreeAndSetsItInAll) {
    Button1->SetPropValue("Width", "75");
    Button2->SetPropValue("Width", "80");
    const auto width = Row({Button1, Button2}, "Width");
    // 75 and 80 differ, so there is no value at all, which is not the same as an empty text.
    EXPECT_EQ(width->GetEditValue(), std::nullopt);

    // The spaces around a number are dropped before it is stored. A caption, in contrast, keeps
    // its own.
    width->SetValue(" 100 ");
    EXPECT_EQ(Button1->GetPropValue("Width"), "100");
    EXPECT_EQ(Button2->GetPropValue("Width"), "100");
    EXPECT_EQ(width->GetEditValue(), "100");
    // Setting one row counts as one modification, however many objects it writes to. The direct
    // SetPropValue calls above do not count.
    EXPECT_EQ(Designer->ModifiedCount, 1);
}

TEST_F(PropEdits, RefusesABadValueNamingThePropertyAndChangesNothing) {
    // Each pair fails for its own reason: text that is no number, an element list without
    // brackets, an unknown name, an identifier that starts with a digit, a name already taken, a
    // reference to nothing, and a reference to a button where a menu is needed.
    const struct {
        const char *property, *value;
    } cases[] = {
        {"Width", "abc"}, {"Width", ""},       {"Align", "alMiddle"}, {"Enabled", "perhaps"},
        {"Anchors", "akLeft"}, {"Anchors", "[akNowhere]"}, {"Color", "reddish"}, {"Name", "1st"},
        {"Name", "Button2"}, {"PopupMenu", "Nothing1"}, {"PopupMenu", "Button2"}, {"OnClick", "not a name"},
    };
    for (const auto& [property, value] : cases) {
        const std::string before = Button1->GetPropValue(property);
        // Caught by hand, because the message has to be looked at too. ADD_FAILURE does not leave
        // the block, so the check for an unchanged value below still runs when a bad value was
        // taken.
        try {
            Row({Button1}, property)->SetValue(value);
            ADD_FAILURE() << property << " took " << value;
        } catch (const Exception& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(property)) << value;
        }
        EXPECT_EQ(Button1->GetPropValue(property), before) << property;
    }
    // Checked after all twelve cases, so that none of the refusals told the designer of a change.
    EXPECT_EQ(Designer->ModifiedCount, 0);
}

TEST_F(PropEdits, ARefusalByOneOfSeveralObjectsLeavesAllAsTheyWere) {
    Button1->SetPropValue("Anchors", "[akLeft]");
    Button2->SetPropValue("Anchors", "[akTop]");
    // This is the exact text that Button2 would get: its akTop with akRight added. Button1 would
    // get [akLeft,akRight], which it does not refuse, so the check is whether the first object
    // stays as it was when the second one fails.
    Button2->Refused = "[akTop,akRight]";
    const auto anchors = Row({Button1, Button2}, "Anchors");
    EXPECT_THROW(Child(anchors, "akRight")->SetValue("True"), Exception);
    EXPECT_EQ(Button1->GetPropValue("Anchors"), "[akLeft]");
    EXPECT_EQ(Button2->GetPropValue("Anchors"), "[akTop]");
    // The same rule for a plain value: 120 suits Button1 but not Button2, and Button1 keeps its
    // initial 0.
    Button2->Refused = "120";
    EXPECT_THROW(Row({Button1, Button2}, "Width")->SetValue("120"), Exception);
    EXPECT_EQ(Button1->GetPropValue("Width"), "0");
    EXPECT_EQ(Designer->ModifiedCount, 0);
}

TEST_F(PropEdits, OnlyInheritedComponentsGoBackToTheAncestorsValue) {
    const auto size = Child(Row({Button1, Button2}, "Font"), "Size");
    // The row offers the interface even while there is nothing to revert; CanRevert gives the
    // answer for the current selection.
    ASSERT_TRUE(Supports<IPropertyRevert>(size));
    EXPECT_FALSE(Supports<IPropertyRevert>(size)->CanRevert());
    // One object that can go back is enough for the row to offer it.
    Button2->Revertible = true;
    ASSERT_TRUE(Supports<IPropertyRevert>(size)->CanRevert());
    Supports<IPropertyRevert>(size)->Revert();
    // The component is given the whole path from its own property down, not just the name of the
    // subrow. Button1 cannot revert and is passed over.
    EXPECT_THAT(Button2->Reverted, ElementsAre("Font.Size"));
    EXPECT_TRUE(Button1->Reverted.empty());
}

TEST_F(PropEdits, WritesValuesAsTheFormFileHasThem) {
    // Names take the spelling of their declaration, and set elements their declared order without
    // spaces, so "[akTop, AKLEFT]" is stored as "[akLeft,akTop]". A colour typed as a number keeps
    // its digits, and a caption keeps its spaces.
    const struct {
        const char *property, *typed, *stored;
    } cases[] = {
        {"Align", "ALCLIENT", "alClient"}, {"Enabled", "false", "False"},  {"Anchors", "[akTop, AKLEFT]", "[akLeft,akTop]"},
        {"Color", "CLRED", "clRed"},       {"Color", "$00FF00", "$00FF00"}, {"PopupMenu", "popupmenu1", "PopupMenu1"},
        {"Caption", " Hello ", " Hello "},
    };
    for (const auto& [property, typed, stored] : cases) {
        Row({Button1}, property)->SetValue(typed);
        EXPECT_EQ(Button1->GetPropValue(property), stored) << property;
    }
}

TEST_F(PropEdits, SetElementsAreRowsOfTheirOwnForEachObject) {
    Button1->SetPropValue("Anchors", "[akLeft,akTop]");
    Button2->SetPropValue("Anchors", "[akTop,akRight]");
    const auto anchors = Row({Button1, Button2}, "Anchors");
    ASSERT_TRUE(anchors->GetAttributes().Has(TPropertyAttribute::SubProperties));
    // The subrows come in the order in which the elements are declared, unlike the top rows, which
    // are sorted by name.
    EXPECT_THAT(Names(anchors->GetProperties()), ElementsAre("akLeft", "akTop", "akRight", "akBottom"));
    // Both sets contain akTop, so its row has a value. Only Button1 has akLeft, so that row has
    // none.
    EXPECT_EQ(Child(anchors, "akTop")->GetEditValue(), "True");
    EXPECT_EQ(Child(anchors, "akLeft")->GetEditValue(), std::nullopt);

    // A double click turns the element over. Neither button has akBottom, so both gain it, and the
    // elements in which they differ stay as they are: a subrow changes its own element in each
    // object's set and does not copy one object's set to the other.
    Child(anchors, "akBottom")->Edit();
    EXPECT_EQ(Button1->GetPropValue("Anchors"), "[akLeft,akTop,akBottom]");
    EXPECT_EQ(Button2->GetPropValue("Anchors"), "[akTop,akRight,akBottom]");
    Child(anchors, "akTop")->SetValue("False");
    EXPECT_EQ(Button1->GetPropValue("Anchors"), "[akLeft,akBottom]");
    // Taking akTop out counts as a departure from the default, so the subrow judges its own
    // element.
    EXPECT_FALSE(Child(anchors, "akTop")->GetIsDefault());
}

TEST_F(PropEdits, EnumerationsAndBooleansStepOnDoubleClick) {
    const auto align = Row({Button1}, "Align");
    EXPECT_TRUE(align->GetAttributes().Has(TPropertyAttribute::ValueList));
    // One step moves to the next value of the enumeration and stores it at once.
    align->Edit();
    EXPECT_EQ(Button1->GetPropValue("Align"), "alTop");
    EXPECT_FALSE(align->GetIsDefault());

    const auto enabled = Row({Button1}, "Enabled");
    EXPECT_TRUE(enabled->GetAttributes().Has(TPropertyAttribute::CheckBox));
    EXPECT_THAT(enabled->GetValues(), ElementsAre("False", "True"));
    // A step from True, the last of the two values, comes round to False.
    enabled->Edit();
    EXPECT_EQ(Button1->GetPropValue("Enabled"), "False");
}

TEST(FontDialog, TheDefaultFontOffersTheStylesOfTheFamilyItStandsFor) {
    // Qt needs its application object before a widget can be made.
    NeedApplication();
    QStringList styles;
    // Set before PickFont is called, because PickFont returns only after the dialog has closed.
    // The callback runs during that call, so it may refer to the local list.
    OnNextDialog([&](QWidget& window) {
        // A cast to a reference throws when another kind of window opens, so the test cannot pass
        // on the wrong dialog.
        auto& dialog = dynamic_cast<QFontDialog&>(window);
        // Read before the dialog is accepted, from the family it has selected, which may differ
        // from the generic name passed in.
        styles = QFontDatabase::styles(dialog.currentFont().family());
        dialog.accept();
    });
    const auto chosen = DefaultPropertyDialogs().PickFont({.Name = "Sans Serif", .Size = 9}, "Font");
    EXPECT_TRUE(styles.contains("Bold")) << FromQt(styles.join(", "));
    ASSERT_TRUE(chosen);
    // The name the form keeps is the one it had.
    EXPECT_EQ(chosen->Name, "Sans Serif");
    EXPECT_EQ(chosen->Size, 9);
}

TEST(FontDialog, OkWithoutAChoiceKeepsTheFontsStyle) {
    NeedApplication();
    const struct { bool Bold, Italic; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& [bold, italic] : cases) {
        // Set anew in each pass, since every pass opens a dialog of its own.
        OnNextDialog([](QWidget& window) { dynamic_cast<QFontDialog&>(window).accept(); });
        const auto chosen =
            DefaultPropertyDialogs().PickFont({.Name = "Sans Serif", .Size = 9, .Bold = bold, .Italic = italic}, "Font");
        // The value is dereferenced below, so the test has to stop here if the dialog gave none.
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->Bold, bold) << "bold " << bold << ", italic " << italic;
        EXPECT_EQ(chosen->Italic, italic) << "bold " << bold << ", italic " << italic;
        EXPECT_EQ(chosen->Size, 9);
    }
}

TEST(ColorDialog, OkWithoutAChoiceKeepsTheColourAsItWas) {
    NeedApplication();
    // A colour of the desktop's palette, and one of its own.
    for (const TColor color : {TColor(clBtnFace), TColor(0x00336699)}) {
        // Any dialog will do here, since it is just accepted and nothing in it is looked at.
        OnNextDialog([](QWidget& window) { dynamic_cast<QDialog&>(window).accept(); });
        // The palette colour has to come back as the same constant. Had it been turned into the
        // colour shown on screen, the form would no longer follow the desktop.
        EXPECT_EQ(DefaultPropertyDialogs().PickColor(color, "Color"), std::optional<TColor>(color));
    }
}

TEST_F(PropEdits, FontExpandsIntoItsPartsAndTakesTheFontDialog) {
    const auto font = Row({Button1, Button2}, "Font");
    EXPECT_EQ(font->GetValue(), "(TFont)");
    const auto size = Child(font, "Size");
    // The subrow writes through to both buttons, under the path Font.Size.
    size->SetValue("12");
    EXPECT_EQ(Button2->GetPropValue("Font.Size"), "12");
    EXPECT_THAT(Names(Child(font, "Style")->GetProperties()), ElementsAre("fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"));

    // Declared before the dialogs whose callback writes to it, so it is destroyed after them.
    TPropertyDialogs::TFontChoice shown;
    TOfferedDialogs offered;
    offered.Dialogs().PickFont = [&](const auto& current, std::string_view) {
        shown = current;
        return TPropertyDialogs::TFontChoice{.Name = "Sans", .Size = 14, .Bold = true};
    };
    ASSERT_TRUE(font->GetAttributes().Has(TPropertyAttribute::Dialog));
    font->Edit();
    // The dialog starts from the current font, here with the size set through the subrow above.
    EXPECT_EQ(shown.Size, 12);
    // The parts of the choice are stored as separate properties in both buttons, and the bold flag
    // alone becomes the set [fsBold].
    for (const auto& button : {Button1, Button2}) {
        EXPECT_EQ(button->GetPropValue("Font.Name"), "Sans");
        EXPECT_EQ(button->GetPropValue("Font.Size"), "14");
        EXPECT_EQ(button->GetPropValue("Font.Style"), "[fsBold]");
    }

    // A part that one of them refuses leaves every font as it was.
    Button2->Refused = "[fsItalic]";
    // Name and size suit both buttons; just the style, which becomes [fsItalic], is refused by
    // Button2. Font.Name and Font.Size must therefore not stay changed either, in Button1 or in
    // Button2.
    offered.Dialogs().PickFont = [](const auto&, std::string_view) {
        return TPropertyDialogs::TFontChoice{.Name = "Serif", .Size = 9, .Italic = true};
    };
    EXPECT_THROW(font->Edit(), Exception);
    for (const auto& button : {Button1, Button2}) {
        EXPECT_EQ(button->GetPropValue("Font.Name"), "Sans");
        EXPECT_EQ(button->GetPropValue("Font.Size"), "14");
        EXPECT_EQ(button->GetPropValue("Font.Style"), "[fsBold]");
    }
}

TEST_F(PropEdits, ColoursOfferTheirNamesAndTheColourDialog) {
    const auto color = Row({Button1}, "Color");
    EXPECT_EQ(color->GetValues().front(), "clBlack");
    EXPECT_EQ(std::ranges::count(color->GetValues(), "clBtnFace"), 1);
    // 16711680 is FF0000 in hexadecimal and is shown with eight digits. The row was fetched before
    // the change and still shows the new value, so it reads the component each time it is asked.
    Button1->SetPropValue("Color", "16711680");
    EXPECT_EQ(color->GetValue(), "$00FF0000");

    TOfferedDialogs offered;
    // The picked number is stored as eight digits too, whereas a number typed by hand keeps the
    // length it was typed with.
    offered.Dialogs().PickColor = [](TColor, std::string_view) { return std::optional<TColor>(0x0000FF); };
    color->Edit();
    EXPECT_EQ(Button1->GetPropValue("Color"), "$000000FF");
}

TEST_F(PropEdits, StringListsAreEditedInTheirOwnEditor) {
    auto memo = fake::ControlClass("TMemo");
    memo.Properties.push_back(fake::Prop("Lines", TPropertyKind::Class, "TStrings"));
    const auto memo1 = Designer->Add("Memo1", memo);
    memo1->SetPropValue("Lines", "one\n");
    const auto lines = Row({memo1}, "Lines");
    EXPECT_EQ(lines->GetValue(), "(TStrings)");
    // Read-only here means that the text cannot be typed in the row; the dialog can still change
    // the lines.
    EXPECT_TRUE(lines->GetAttributes().HasAll({TPropertyAttribute::Dialog, TPropertyAttribute::ReadOnly}));
    TOfferedDialogs offered;
    // Appending to the given text shows both ways at once: "one" can be in the result only if the
    // editor received the stored lines, and "two" only if its answer was stored.
    offered.Dialogs().EditLines = [](std::string_view text, std::string_view) {
        return std::optional<std::string>(std::string(text) + "two\n");
    };
    lines->Edit();
    EXPECT_EQ(memo1->GetPropValue("Lines"), "one\ntwo\n");
}

TEST_F(PropEdits, ReferencesOfferFittingComponentsAndExpandIntoTheirProperties) {
    const auto popup = Row({Button1}, "PopupMenu");
    // The form and the buttons are on the same designer but are not offered, as they are no popup
    // menus.
    EXPECT_THAT(popup->GetValues(), ElementsAre("PopupMenu1"));
    // An empty reference has nothing to expand into. The same row gains its subrows once it points
    // to the menu, because the attributes depend on the current value.
    EXPECT_FALSE(popup->GetAttributes().Has(TPropertyAttribute::SubProperties));
    popup->SetValue("PopupMenu1");
    ASSERT_TRUE(popup->GetAttributes().Has(TPropertyAttribute::SubProperties));
    EXPECT_EQ(Child(popup, "Name")->GetValue(), "PopupMenu1");
    // The global switch takes the expansion away even from a reference that is set, and is turned
    // on again for the tests that follow.
    GReferenceExpandable = false;
    EXPECT_FALSE(popup->GetAttributes().Has(TPropertyAttribute::SubProperties));
    GReferenceExpandable = true;
    // An empty text clears a reference, whereas it is refused for a number.
    popup->SetValue("");
    EXPECT_EQ(Button1->GetPropValue("PopupMenu"), "");
}

TEST_F(PropEdits, EventsMakeShowAndRenameTheirHandlers) {
    const auto onClick = Row({Button1}, "OnClick");
    // The event is empty, so a name is made from the component's name and the event's without its
    // "On": Button1 and OnClick give Button1Click. The handler is created before it is shown.
    onClick->Edit();
    EXPECT_EQ(Button1->GetPropValue("OnClick"), "Button1Click");
    EXPECT_THAT(Designer->Log, ElementsAre("create Button1Click", "show Button1Click"));

    Designer->Log.clear();
    onClick->Edit();
    EXPECT_THAT(Designer->Log, ElementsAre("show Button1Click"));

    // A new name renames the handler; a known one is taken as it is.
    Designer->Log.clear();
    onClick->SetValue("ButtonPressed");
    EXPECT_THAT(Designer->Log, ElementsAre("rename Button1Click ButtonPressed"));
    EXPECT_EQ(Button1->GetPropValue("OnClick"), "ButtonPressed");
    // The row for two buttons offers the renamed handler alone, so the old name is gone from the
    // unit.
    const auto onEnter = Row({Button1, Button2}, "OnEnter");
    EXPECT_THAT(onEnter->GetValues(), ElementsAre("ButtonPressed"));
    // The name is matched without regard to case, and the known spelling is what gets stored.
    onEnter->SetValue("buttonpressed");
    EXPECT_EQ(Button2->GetPropValue("OnEnter"), "ButtonPressed");

    // A new name on an empty event makes a handler of that name.
    Designer->Log.clear();
    Row({Button2}, "OnClick")->SetValue("SecondClick");
    EXPECT_THAT(Designer->Log, ElementsAre("create SecondClick", "show SecondClick"));

    // A double click on an event whose handler the unit no longer has makes it again under its name.
    Designer->Log.clear();
    // Stored straight in the component, so the designer never made a handler of this name.
    Button2->SetPropValue("OnEnter", "LostClick");
    Row({Button2}, "OnEnter")->Edit();
    EXPECT_THAT(Designer->Log, ElementsAre("create LostClick", "show LostClick"));
    EXPECT_EQ(Button2->GetPropValue("OnEnter"), "LostClick");
}

TEST(CollectionText, FindsItemsOutsideStringsAndNestedCollections) {
    // The first item has the word "end" within a string, the second holds a collection with an
    // item and an "end" of its own, and the third is empty. Counting those words without regard to
    // strings or nesting would not give three items.
    const TCollectionText items(
        "<\n  item\n    Text = 'the end'\n  end\n  item\n    Columns = <\n      item\n      end>\n  end\n  item\n  "
        "end>");
    ASSERT_EQ(items.Items().size(), 3u);
    // An item with a property is captioned by it; an empty one falls back on the class name passed
    // in.
    EXPECT_EQ(items.Caption(0, "TPanel"), "0 - Text = 'the end'");
    EXPECT_EQ(items.Caption(2, "TPanel"), "2 - TPanel");
    // Text written from the items must read back as the same items.
    EXPECT_EQ(TCollectionText(items.Text()).Items(), items.Items());
    EXPECT_EQ(TCollectionText("<>").Items().size(), 0u);
    // In turn: no angle brackets, an item without its "end", a string that is not closed, and a
    // property without an equals sign.
    for (const char* bad : {"(TStatusPanels)", "<\n  item\n>", "<item 'open end>", "<\n  item\n    Width 50\n  end>"})
        EXPECT_THROW(TCollectionText{bad}, Exception) << bad;
}

TEST_F(PropEdits, CollectionsAddDeleteAndMoveTheirItems) {
    auto bar = fake::ControlClass("TStatusBar");
    bar.Properties.push_back(fake::Prop("Panels", TPropertyKind::Class, "TStatusPanels"));
    const auto statusBar = Designer->Add("StatusBar1", bar);
    statusBar->SetPropValue("Panels", "<\n  item\n    Width = 50\n  end>");
    const auto row = Row({statusBar}, "Panels");
    // Items and SetItems are reached through the concrete class. The pointer is borrowed, so the
    // row has to outlive it.
    auto* panels = dynamic_cast<TCollectionProperty*>(row.Get());
    ASSERT_TRUE(panels);
    EXPECT_EQ(row->GetValue(), "(TStatusPanels)");
    EXPECT_TRUE(row->GetAttributes().Has(TPropertyAttribute::Dialog));

    // A copy to work on; the component sees nothing until SetItems. The new item is added after
    // the one of width 50 and then moved from place 1 to place 0, so the empty item comes first.
    auto items = panels->Items();
    items.Add();
    items.Move(1, 0);
    panels->SetItems(items);
    EXPECT_EQ(statusBar->GetPropValue("Panels"), "<\n  item\n  end\n  item\n    Width = 50\n  end>");
    items = panels->Items();
    // Removes the empty item, after which the one of width 50 is numbered 0 again.
    items.Delete(0);
    panels->SetItems(items);
    EXPECT_EQ(panels->Items().Caption(0, "TStatusPanel"), "0 - Width = 50");
    // Two calls of SetItems make two modifications; adding, moving and deleting in the copy count
    // for nothing.
    EXPECT_EQ(Designer->ModifiedCount, 2);
    // One collection is edited at a time.
    EXPECT_EQ(Row({statusBar, Designer->Add("StatusBar2", bar)}, "Panels"), nullptr);
}

TEST(PropCategories, MatchCountsAndTheMiscellaneousCategoryTakesTheRest) {
    // The list is shared by the whole program, so counts left by other tests are cleared first,
    // and those made here at the end.
    auto& list = PropertyCategoryList();
    list.ClearMatches();
    auto designer = New<fake::TDesigner>();
    const auto button = designer->Add("Button1", fake::ControlClass("TButton"));
    std::vector<Ref<IProperty>> rows;
    GetComponentProperties(TDesignSelection{button}, AllPropertyKinds, designer,
                           [&](const Ref<IProperty>& row) { rows.push_back(row); });
    // Match both answers and counts, so each call of take adds to the counts checked below. The
    // names come in the order of the categories, with Miscellaneous last.
    auto take = [&](std::string_view name) {
        TStrings matched;
        for (const auto& row : rows)
            if (row->GetName() == name)
                for (int index = 0; index < list.Count(); ++index)
                    if (list.GetCategory(index).Match(*row))
                        matched.push_back(list.GetCategory(index).GetName());
        return matched;
    };
    EXPECT_THAT(take("Width"), ElementsAre("Layout", "Localizable", "Visual", "Miscellaneous"));
    EXPECT_THAT(take("PopupMenu"), ElementsAre("Linkage", "Miscellaneous"));
    EXPECT_THAT(take("OnEnter"), ElementsAre("Input", "Miscellaneous"));
    EXPECT_EQ(list.FindCategory("Layout")->GetMatchCount(), 1);
    // Three properties were tried and this category took each of them, including those that others
    // had matched already.
    EXPECT_EQ(list.MiscCategory().GetMatchCount(), 3);
    list.ClearMatches();
    EXPECT_EQ(list.MiscCategory().GetMatchCount(), 0);
}

/// The hidden categories' store, the one service of the IDE that the categories ask for.
class TFakeHiddenCategoriesStore : public IQuorvelIDEServices, public IHiddenCategoriesStore {
public:
    // Nothing is handed out here, as the store is the second interface of this same object.
    Ref<TObject> GetService(TInterfaceId) override { return nullptr; }
    // The names are separated by semicolons. The last one belongs to no category and must be
    // passed over without harm.
    std::string LoadHiddenCategories() override { return "Legacy;Layout;No such category"; }
    void SaveHiddenCategories(const std::string& names) override { Stored = names; }

    std::string Stored;
};

TEST(PropCategories, HiddenCategoriesGoThroughTheStore) {
    auto& list = PropertyCategoryList();
    const auto store = New<TFakeHiddenCategoriesStore>();
    QuorvelIDEServices = store;
    // Takes the services away again however the test ends, even by an exception.
    const TFinally withdraw([] { QuorvelIDEServices = nullptr; });
    // Stays valid after the services are withdrawn below, because the local reference still holds
    // the store.
    std::string& stored = store->Stored;
    list.LoadHiddenCategories();
    EXPECT_FALSE(list.FindCategory("Layout")->GetVisible());
    EXPECT_TRUE(list.FindCategory("Visual")->GetVisible());
    // Toggle turns the visibility of the categories over, so the hidden Layout is shown again.
    list.ChangeVisibility(TVisibilityChange::Toggle);
    EXPECT_TRUE(list.FindCategory("Layout")->GetVisible());
    // Starts from nothing hidden, so that the saved text holds just the two categories hidden
    // next. They are saved in another order than the one they were hidden in.
    list.ChangeVisibility(TVisibilityChange::ViewAll);
    list.FindCategory("Visual")->SetVisible(false);
    list.FindCategory("Drag, Drop and Docking")->SetVisible(false);
    list.SaveHiddenCategories();
    EXPECT_EQ(stored, "Drag, Drop and Docking;Visual");
    list.ChangeVisibility(TVisibilityChange::ViewAll);
    // Without the store nothing is remembered, and nothing read.
    QuorvelIDEServices = nullptr;
    // Layout stays hidden after the load, so loading without a store leaves the current state
    // alone and does not reset it.
    list.FindCategory("Layout")->SetVisible(false);
    list.SaveHiddenCategories();
    list.LoadHiddenCategories();
    EXPECT_EQ(stored, "Drag, Drop and Docking;Visual");
    EXPECT_FALSE(list.FindCategory("Layout")->GetVisible());
    // The list outlives the test, so its categories are all shown again for the others.
    list.ChangeVisibility(TVisibilityChange::ViewAll);
}

}  // namespace
