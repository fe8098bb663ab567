/*
 * Checks the property editors over the components of a real designed form, from the typed value to
 * the text the form is written as. Row collects the editors for a selection and picks one by name,
 * and the tests then set values, open dialogs or expand the row as an inspector would. Results are
 * read back through the editor, the component and the stream, so an edit that stops halfway shows.
 * Refused values are tested along with good ones, and the former value has to survive them.
 * Dialogs are answered by replaced functions or by handlers that are set up before the dialog
 * opens.
 */
#include <QImage>
#include <QPlainTextEdit>
#include <gmock/gmock.h>

#include "form-designer/properties/PropCollection.h"
#include "form-designer/properties/PropKinds.h"
#include "tests/form-designer/Fixture.h"
#include "tests/form-designer/properties/OfferedDialogs.h"
#include "ui/QtText.h"

namespace designer {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using testing::HasSubstr;

// The tests lean on these values: both buttons are 75 wide, Image1 has no picture, and of the two
// panels the first has a doubled quote in its text and the second has no properties.
constexpr char Form[] = R"(object Form1: TForm1
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  Caption = 'Main'
  object Button1: TButton
    Left = 10
    Top = 20
    Width = 75
    Height = 25
    Caption = 'OK'
  end
  object Image1: TImage
    Left = 100
    Top = 20
    Width = 50
    Height = 50
  end
  object StatusBar1: TStatusBar
    Panels = <
      item
        Text = 'It''s ready'
        Width = 80
      end
      item
      end>
  end
  object Button2: TButton
    Left = 10
    Top = 60
    Width = 75
    Height = 25
    Caption = 'Cancel'
  end
  object Edit1: TEdit
    Left = 100
    Top = 100
  end
end
)";

/// The editors over the components of a form read from the design library.
class DesignedProperties : public DesignerTest {
protected:
    // Finds the editor for a property of the selection, or for a part of one after a dot:
    // "Font.Size" looks for the row Font and then for its child Size. Without a dot, substr takes
    // the whole path as the name.
    Ref<IProperty> Row(const TDesignSelection& selection, std::string_view path) {
        const auto dot = path.find('.');
        Ref<IProperty> found;
        GetComponentProperties(selection, AllPropertyKinds, Designer, [&](const Ref<IProperty>& row) {
            if (row->GetName() == path.substr(0, dot))
                found = row;
        });
        if (found && dot != std::string_view::npos)
            for (const auto& child : found->GetProperties())
                if (child->GetName() == path.substr(dot + 1))
                    return child;
        // A dotted path whose part was not found gives null and not the row of the whole, so that
        // a test cannot edit the wrong property unnoticed.
        return dot == std::string_view::npos ? found : nullptr;
    }

    // These are initialised in the order they are declared, which must stay so: the designer comes
    // from the root, and the buttons come from the designer.
    Ref<IRoot> Root = Open(Form);
    Ref<IDesigner> Designer = Root->GetDesigner();
    Ref<IDesignComponent> Button1 = Designer->FindComponent("Button1"), Button2 = Designer->FindComponent("Button2");
};

TEST_F(DesignedProperties, CaptionAndFontSizeReachTheFormFile) {
    Row({Button1}, "Caption")->SetValue("Press me");
    // One row stands for both buttons, so setting it must reach Button2 as well.
    const auto size = Row({Button1, Button2}, "Font.Size");
    ASSERT_TRUE(size);
    size->SetValue("14");
    EXPECT_EQ(Button2->GetPropValue("Font.Size"), "14");
    const std::string text = Root->GetStream(true);
    EXPECT_THAT(text, HasSubstr("Caption = 'Press me'"));
    EXPECT_THAT(text, HasSubstr("Font.Size = 14"));
}

TEST_F(DesignedProperties, TheNameRowIsDescribedByTheTypeThatTheClassDeclares) {
    EXPECT_EQ(Row({Button1}, "Name")->GetDescription(), "TComponentName");
}

TEST_F(DesignedProperties, ABadValueIsRefusedNamingTheProperty) {
    // One property each of a number, an enumeration and a set, since each kind reads its text in
    // its own way.
    for (const char* property : {"Width", "Align", "Anchors"}) {
        const std::string before = Button1->GetPropValue(property);
        try {
            Row({Button1}, property)->SetValue("nonsense");
            // Reached only when the bad value was taken without an exception, and reported as a
            // failure that lets the loop go on.
            ADD_FAILURE() << property;
        } catch (const Exception& error) {
            EXPECT_THAT(error.what(), HasSubstr(property));
        }
        EXPECT_EQ(Button1->GetPropValue(property), before);
    }
}

TEST_F(DesignedProperties, IntegersWhoseTypeNamesValuesShowOfferAndTakeTheNames) {
    // For each property: the value shown at first, a name typed in the wrong case, a number, and
    // the name which that number has to show as.
    const struct {
        const char *property, *shown, *name, *number, *named;
    } cases[] = {
        {"Cursor", "crDefault", "crhandpoint", "-3", "crCross"},
        {"ModalResult", "mrNone", "MROK", "2", "mrCancel"},
    };
    for (const auto& row : cases) {
        const auto property = Row({Button1}, row.property);
        ASSERT_TRUE(property) << row.property;
        EXPECT_EQ(property->GetValue(), row.shown);
        EXPECT_TRUE(property->GetAttributes().Has(TPropertyAttribute::ValueList)) << row.property;
        EXPECT_THAT(property->GetValues(), Contains(row.shown));
        property->SetValue(row.name);
        EXPECT_THAT(Root->GetStream(true), HasSubstr(Concat({row.property, " = ", property->GetValue()})));
        // What was typed as crhandpoint must come back spelled as in the list, and the text
        // written above uses that same spelling.
        EXPECT_THAT(property->GetValues(), Contains(property->GetValue()));
        EXPECT_NE(property->GetValue(), row.shown);
        // A number of a named value shows as its name.
        property->SetValue(row.number);
        EXPECT_EQ(property->GetValue(), row.named);
        // A name the type does not know is refused for both properties and leaves the last good
        // value in place.
        EXPECT_THROW(property->SetValue("crNoSuchCursor"), Exception);
        EXPECT_EQ(property->GetValue(), row.named);
    }
    EXPECT_EQ(Button1->GetPropValue("Cursor"), "crCross");
    // The names come back from the form file.
    Root->Save();
    Root->Close();
    // The saved text is opened under another file name, so the value is read from the text and not
    // left over from the closed root.
    const auto again = Open(ReadFile(Temporary / "Unit1.sfm"), "Again.sfm");
    EXPECT_EQ(again->GetDesigner()->FindComponent("Button1")->GetPropValue("ModalResult"), "mrCancel");
}

TEST_F(DesignedProperties, EditsOfSeveralComponentsChangeAll) {
    const auto width = Row({Button1, Button2}, "Width");
    // Both buttons are 75 wide, so the row can show one value for the two.
    EXPECT_EQ(width->GetEditValue(), "75");
    width->SetValue("120");
    EXPECT_EQ(Button1->GetPropValue("Width"), "120");
    EXPECT_EQ(Button2->GetPropValue("Width"), "120");
    const auto enabled = Row({Button1, Button2}, "Enabled");
    // Editing a Boolean row flips it: Enabled was true on both buttons and becomes False.
    enabled->Edit();
    EXPECT_EQ(Button2->GetPropValue("Enabled"), "False");
    // A member of a set is a row of its own. Setting akRight to True adds it to akLeft and akTop
    // and leaves those alone.
    Row({Button1}, "Anchors.akRight")->SetValue("True");
    EXPECT_EQ(Button1->GetPropValue("Anchors"), "[akLeft,akTop,akRight]");
}

TEST_F(DesignedProperties, DoubleClickOnAnEmptyEventMakesItsHandler) {
    const auto onClick = Row({Button1}, "OnClick");
    ASSERT_TRUE(onClick);
    // Stands for the double click on the row: it makes up the handler's name, has the module
    // create and show the method, and sets the event.
    onClick->Edit();
    EXPECT_EQ(Button1->GetPropValue("OnClick"), "Button1Click");
    EXPECT_THAT(Module->Calls, Contains("CreateMethod Button1Click"));
    EXPECT_THAT(Module->Calls, Contains("ShowMethod Button1Click"));
    EXPECT_THAT(Root->GetStream(true), HasSubstr("OnClick = Button1Click"));
}

TEST_F(DesignedProperties, APictureLoadsFromAnImageFileAndClears) {
    const std::string file = Temporary / "red.png";
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    const auto image1 = Designer->FindComponent("Image1");
    const auto picture = Row({image1}, "Picture");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetValue(), "(None)");
    ASSERT_TRUE(picture->GetAttributes().Has(TPropertyAttribute::Dialog));

    // The replaced dialog holds this by reference, so changing it decides what the next Edit
    // picks.
    std::optional<std::string> choice = file;
    // Must live as long as the dialogs are needed, since its destructor withdraws the offered
    // services.
    TOfferedDialogs offered;
    offered.Dialogs().PickPicture = [&](bool, std::string_view) { return choice; };
    picture->Edit();
    EXPECT_EQ(picture->GetValue(), "(TBitmap)");
    EXPECT_FALSE(picture->GetIsDefault());
    EXPECT_THAT(Root->GetStream(true), HasSubstr("Picture.Data"));

    choice = Temporary / "missing.png";
    // A file that cannot be read makes Edit throw, and the picture loaded before stays.
    EXPECT_THROW(picture->Edit(), Exception);
    EXPECT_EQ(picture->GetValue(), "(TBitmap)");
    choice = "";
    picture->Edit();
    EXPECT_EQ(picture->GetValue(), "(None)");
}

TEST_F(DesignedProperties, ACollectionsItemsAreAddedMovedAndDeletedAndTheFormKeepsThem) {
    const auto statusBar = Designer->FindComponent("StatusBar1");
    const auto row = Row({statusBar}, "Panels");
    // The pointer belongs to the editor that row holds, so row must outlive its use. The items are
    // reached through this class, as IProperty is not used for them here.
    auto* panels = dynamic_cast<TCollectionProperty*>(row.Get());
    ASSERT_TRUE(panels) << (row ? row->GetValue() : "no row");
    auto items = panels->Items();
    ASSERT_EQ(items.Items().size(), 2u);
    // The caption is the item's index and its first property as written, with the quote still
    // doubled.
    EXPECT_EQ(items.Caption(0, "TStatusPanel"), "0 - Text = 'It''s ready'");

    items.Add();
    items.Move(0, 2);
    // With R for the ready panel, E for the empty one and N for the new one, the list goes from R
    // E to R E N, by the move to E N R, and by this deletion to N R. The ready panel ends up at
    // index 1.
    items.Delete(0);
    // The edits so far touched only a copy of the items, and this call puts them into the
    // component.
    panels->SetItems(items);
    EXPECT_EQ(panels->Items().Items().size(), 2u);
    EXPECT_EQ(panels->Items().Caption(1, "TStatusPanel"), "1 - Text = 'It''s ready'");
    EXPECT_THAT(Root->GetStream(true), HasSubstr("Text = 'It''s ready'"));

    const std::string before = statusBar->GetPropValue("Panels");
    // A panel has no property called Wide, so the whole value is refused and the panels stay as
    // they were.
    EXPECT_THROW(statusBar->SetPropValue("Panels", "<\n  item\n    Wide = 3\n  end>"), Exception);
    EXPECT_EQ(statusBar->GetPropValue("Panels"), before);
}

TEST_F(DesignedProperties, TheCollectionEditorTakesTheTypedPropertiesOfAnItemAndKeepsARefusedOne) {
    const auto statusBar = Designer->FindComponent("StatusBar1");
    const auto panels = Row({statusBar}, "Panels");
    ASSERT_TRUE(panels);
    std::string shown, refusal, kept;
    // Set up before Edit is called, because the dialog is dealt with while that call is still
    // running.
    OnNextDialog([&](QWidget& dialog) {
        auto* properties = dialog.findChild<QPlainTextEdit*>("ItemProperties");
        ASSERT_TRUE(properties);
        shown = FromQt(properties->toPlainText());
        // The second line is indented and the first is not: the typed text need not follow the
        // form file's layout.
        properties->setPlainText("Text = 'Done'\n  Width = 120");
        ClickButton(dialog, "ApplyButton");
        properties->setPlainText("Wide = 3");
        // The answer has to be arranged before the click, since the click itself brings up the
        // message.
        AnswerNextMessage("OKButton", &refusal);
        ClickButton(dialog, "ApplyButton");
        kept = FromQt(properties->toPlainText());
        // Closing with OK takes what was applied, and the refused line, though still in the box,
        // does not reach the form.
        ClickButton(dialog, "OKButton");
    });
    panels->Edit();
    // The item's properties are shown without the indentation they have in the form's text.
    EXPECT_EQ(shown, "Text = 'It''s ready'\nWidth = 80");
    EXPECT_THAT(refusal, HasSubstr("Wide"));
    EXPECT_EQ(kept, "Wide = 3");
    const std::string text = Root->GetStream(true);
    EXPECT_THAT(text, HasSubstr("Text = 'Done'"));
    EXPECT_THAT(text, HasSubstr("Width = 120"));
    EXPECT_THAT(text, Not(HasSubstr("Wide")));
    // Only the first panel was edited, and the second is still there.
    EXPECT_EQ(TCollectionText(statusBar->GetPropValue("Panels")).Items().size(), 2u);
}

TEST_F(DesignedProperties, NamesTypedInTheInspectorRenameTheComponentAndTheForm) {
    Row({Button1}, "Name")->SetValue("OkButton");
    EXPECT_THAT(Module->Calls, Contains("RenameComponent Button1>OkButton:TButton"));
    // Names are compared without regard to case, so okbutton clashes with the OkButton named just
    // before.
    EXPECT_THROW(Row({Button2}, "Name")->SetValue("okbutton"), Exception);
    Row({Designer->GetRootComponent()}, "Name")->SetValue("MainForm");
    EXPECT_THAT(Module->Calls, Contains("RenameRoot Form1>MainForm"));
    // The class follows the form's name with a T in front: MainForm gives TMainForm.
    EXPECT_EQ(Root->GetDesignClassName(), "TMainForm");
}

TEST_F(DesignedProperties, ACharacterShowsControlCharactersByCodeAndAnEmptyOneIsNone) {
    const auto edit1 = Designer->FindComponent("Edit1");
    const auto passwordChar = Row({edit1}, "PasswordChar");
    ASSERT_TRUE(passwordChar);
    // No character is the character with code zero, shown as #0.
    EXPECT_EQ(passwordChar->GetEditValue(), "#0");
    passwordChar->SetValue("*");
    EXPECT_EQ(passwordChar->GetEditValue(), "*");
    EXPECT_THAT(Root->GetStream(true), HasSubstr("PasswordChar = '*'"));
    // A tab has no visible shape, so it is shown by its code, while the asterisk above is shown as
    // itself.
    passwordChar->SetValue("#9");
    EXPECT_EQ(passwordChar->GetEditValue(), "#9");
    passwordChar->SetValue("");
    EXPECT_EQ(passwordChar->GetEditValue(), "#0");
    EXPECT_THAT(Root->GetStream(true), Not(HasSubstr("PasswordChar")));
    // The property holds one character, so a text of two is refused and not cut short.
    EXPECT_THROW(passwordChar->SetValue("ab"), Exception);
}

TEST_F(DesignedProperties, AReferenceOffersTheComponentsOfOtherOpenFormsByTheirFormsName) {
    const auto other = Open(R"(object Form2: TForm2
  object PopupMenu2: TPopupMenu
  end
end
)",
                            "Unit2.sfm");
    const auto popupMenu = Row({Button1}, "PopupMenu");
    ASSERT_TRUE(popupMenu);
    // Form1 has no popup menu of its own, so the list holds nothing but the other form's, with the
    // form's name in front.
    EXPECT_THAT(popupMenu->GetValues(), ElementsAre("Form2.PopupMenu2"));
    EXPECT_THAT(Row({Root->GetDesigner()->GetRootComponent()}, "ActiveControl")->GetValues(),
                AllOf(Contains("Button1"), Contains("Edit1"), Not(Contains("Form2"))));

    popupMenu->SetValue("form2.popupmenu2");
    // The typed name is matched without regard to case and takes the spelling of the form and the
    // component.
    EXPECT_EQ(Button1->GetPropValue("PopupMenu"), "Form2.PopupMenu2");
    auto* reference = dynamic_cast<IReferenceProperty*>(popupMenu.Get());
    ASSERT_TRUE(reference);
    // The editor must lead to the other form's own component object, as its designer finds it.
    EXPECT_EQ(reference->GetComponentReference().Get(),
              other->GetDesigner()->FindComponent("PopupMenu2").Get());
    EXPECT_THAT(Root->GetStream(true), HasSubstr("PopupMenu = Form2.PopupMenu2"));

    // Expanded, the reference edits the other form's component as a change of that form.
    const auto children = popupMenu->GetProperties();
    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_FALSE(children.empty());
    for (const auto& child : children)
        EXPECT_EQ(dynamic_cast<TPropertyEditor&>(*child).GetDesigner().Get(), other->GetDesigner().Get())
            << child->GetName();
}

}  // namespace
}  // namespace designer
