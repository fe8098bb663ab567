/*
 * Checks how form text becomes a tree of objects, properties and values, and how spans lead from
 * the tree back to the text. The first test compares decoded values with the raw characters that
 * their spans cut out of one small form. The others read several objects, a lone value or just a
 * header, pin error messages with their positions, and hold an example form's tree against its
 * binary conversion.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Text.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormTree.h"

namespace {

using namespace tessel::forms;
using testing::ElementsAre;
using namespace std::literals;

// The spans expected below contain these exact line breaks and indents, so a change of layout here
// changes them too.
constexpr std::string_view Form = "object Form1: TForm1\r\n"
                                  "  Caption = 'It''s'\r\n"
                                  "  Font.Style = [fsBold]\r\n"
                                  "  Glyph.Data = {\r\n    00FF}\r\n"
                                  "  Columns = <\r\n    item [2]\r\n      Width = 70\r\n    end>\r\n"
                                  "  inherited Panel1: TPanel [1]\r\n"
                                  "    object Edit1: TEdit\r\n      OnChange = Edit1Change\r\n    end\r\n"
                                  "  end\r\n"
                                  "end\r\n";

std::vector<std::string> NamesOf(const std::vector<TFormProperty>& properties) {
    std::vector<std::string> names;
    for (const auto& property : properties)
        names.push_back(property.Name);
    return names;
}

TEST(FormTree, HoldsObjectsPropertiesCollectionsAndBinaryWithWhereTheyStand) {
    const TFormObject root = ReadFormText(Form);
    EXPECT_EQ(root.Name, "Form1");
    EXPECT_EQ(root.ClassName, "TForm1");
    EXPECT_THAT(NamesOf(root.Properties), ElementsAre("Caption", "Font.Style", "Glyph.Data", "Columns"));
    // The lookup ignores case and the value is decoded: 'It''s' becomes It's, while the span in
    // the next check keeps the doubled quote.
    EXPECT_EQ(root.FindProperty("caption")->Value.Text, "It's");
    EXPECT_EQ(root.FindProperty("Caption")->Span.Of(Form), "Caption = 'It''s'");
    EXPECT_THAT(root.FindProperty("Font.Style")->Value.Members, ElementsAre("fsBold"));
    // The digits 00FF become two bytes. The s suffix keeps both, as a plain literal would end at
    // its leading zero byte.
    EXPECT_EQ(root.FindProperty("Glyph.Data")->Value.Text, "\x00\xFF"s);

    const TFormValue& columns = root.FindProperty("Columns")->Value;
    ASSERT_EQ(columns.Kind, TFormValueKind::Collection);
    ASSERT_EQ(columns.CollectionItems.size(), 1u);
    EXPECT_EQ(columns.CollectionItems[0].Index, 2);
    EXPECT_EQ(columns.CollectionItems[0].Span.Of(Form), "item [2]\r\n      Width = 70\r\n    end");
    EXPECT_EQ(columns.Span.Of(Form).front(), '<');
    EXPECT_EQ(columns.Span.Of(Form).back(), '>');

    ASSERT_EQ(root.Children.size(), 1u);
    const TFormObject& panel = root.Children[0];
    EXPECT_EQ(panel.Kind, TFormObjectKind::Inherited);
    EXPECT_EQ(panel.Position, 1);
    EXPECT_EQ(panel.Header.Of(Form), "inherited Panel1: TPanel [1]");
    EXPECT_TRUE(panel.Span.Of(Form).ends_with("    end\r\n  end"));
    // Edit1 sits inside Panel1, so the search must go below the root's direct children.
    const TFormObject* edit = root.FindObject("EDIT1");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->FindProperty("OnChange")->Value.Kind, TFormValueKind::Ident);
    EXPECT_EQ(edit->FindProperty("OnChange")->Value.Text, "Edit1Change");
    EXPECT_EQ(root.FindObject("Nowhere"), nullptr);
}

TEST(FormTree, ReadsSeveralObjectsOrAValueAloneAndRefusesWhatFollows) {
    const auto objects = ReadFormObjects("object A: TA\nend\n\nobject B: TB\nend\n");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1].Name, "B");

    // The > inside the quotes must not close the collection, and an item without properties still
    // counts, which makes two.
    const TFormValue items = ReadFormValue("<\n  item\n    Caption = 'a > b'\n  end\n  item\n  end>");
    ASSERT_EQ(items.CollectionItems.size(), 2u);
    EXPECT_EQ(items.CollectionItems[0].Properties[0].Value.Text, "a > b");

    // Columns count from 1: the stray x is the twelfth character of its text. The unclosed string
    // is reported where its line ends, at 15, not at its opening quote, at 13.
    const struct {
        std::string_view text, message;
    } refused[] = {
        {"<item end> x", "End of file expected on line 1, column 12"},
        {"<item\n  Caption = 'a\nend>", "Invalid string constant in Caption on line 2, column 15"},
        {"<iten end>", "'item' expected on line 1, column 6"},
        {"", "Invalid property value on line 1, column 1"},
    };
    for (const auto& [text, message] : refused)
        EXPECT_THAT([&] { ReadFormValue(text); }, testing::ThrowsMessage<EFormError>(std::string(message))) << text;
    // The header alone needs no more of the text than its line.
    const TFormObject header = ReadFormHeader("\xEF\xBB\xBFinline Frame1: TFrame1 [4]\r\n  Caption = 'cut her");
    // The leading byte order mark must not become part of the first word, or inline would not be
    // recognised.
    EXPECT_EQ(std::tuple(header.Kind, header.Name, header.ClassName, header.Position),
              std::tuple(TFormObjectKind::Inline, "Frame1", "TFrame1", 4));
    EXPECT_THAT([] { ReadFormObjects("object A: TA\nend\nCaption = 1"); },
                testing::ThrowsMessage<EFormError>("'object' expected on line 3, column 1"));
}

/// What users have, read by the tree and by the conversion, goes back to the same bytes.
TEST(FormTree, TheExamplesFormsReadAsTheirBinaryHasThem) {
    const std::string text = ReadFile(LINTERA_SOURCE_DIR "/examples/Converter/ConverterMain.sfm");
    const std::string binary = ObjectTextToBinary(text);
    const TFormObject root = ReadFormText(text);
    EXPECT_EQ(root.ClassName, FormClassName(binary));
    EXPECT_EQ(root.Name, FormRootName(binary));
    EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(binary)), binary);
    // The root's span leaves out only the white space around the object.
    EXPECT_EQ(root.Span.Of(text), TrimView(text));
}

}  // namespace
