/*
 * Checks the captions that override those on the keys of a touch keyboard, from two sides. The
 * first test goes through the real design library: it sets a caption, saves the form, loads it as
 * a second form and asks the copy. The second runs the property filter on a fake keyboard and
 * looks at the row it inserts and at the sub-rows, one for each key.
 */
#include <QWidget>

#include "design-runtime/DesignLibrary.h"
#include "form-designer/properties/PropKinds.h"
#include "tamsel/KeyboardProps.h"
#include "tests/support/DesignFakes.h"
#include "tests/tamsel/Fixture.h"

namespace tamsel {
namespace {

using testing::HasSubstr;

TEST_F(GestureEditors, AKeyboardNamesItsKeysAndKeepsTheirCaptionsInTheFormFile) {
    const auto& library = Runtime.Library();
    QWidget host;
    const auto form = library.CreateRoot("TForm", "TForm1", &host);
    const auto keyboard = library.CreateComponent(form, "TTouchKeyboard");
    const auto names = SplitLines(library.GetProperty(keyboard, "?KeyNames"));
    ASSERT_FALSE(names.empty());
    const std::string key = names.front();
    // Names with a leading question mark are requests to the component, and even the one that
    // changes a caption goes through GetProperty, with key and text joined by an equals sign.
    library.GetProperty(keyboard, "?SetCaption " + key + "=Go");
    EXPECT_EQ(library.GetProperty(keyboard, "?Caption " + key), "Go");

    const auto copy = library.Load("TForm", library.Save(form), &host);
    std::optional<design::THandle> copied;
    // The keyboard was created without a name, so the copy is found by the one the library gave
    // it. The handle of the original belongs to the first form and says nothing about the copy.
    for (const auto& component : library.ListComponents(copy))
        if (component.Name == "TouchKeyboard1")
            copied = component.Handle;
    ASSERT_TRUE(copied);
    EXPECT_EQ(library.GetProperty(*copied, "?Caption " + key), "Go");
    // An empty text takes the override away.
    library.GetProperty(*copied, "?SetCaption " + key + "=");
    EXPECT_EQ(library.GetProperty(*copied, "?Caption " + key), "");
    EXPECT_THROW(library.GetProperty(*copied, "?Nonsense"), Exception);
}

TEST(KeyboardRows, KeyCaptionsStandBeforeTheLayoutOfASingleKeyboard) {
    fake::TDesigner designer("Form1");
    auto keyboard = designer.Add("TouchKeyboard1", "TTouchKeyboard");
    // The fake answers the filter's requests from these values: two lines make two keys, and just
    // Tab has a caption to begin with.
    keyboard->Values["?KeyNames"] = "Tab\nEnter\n";
    keyboard->Values["?Caption Tab"] = "Next";
    TTouchKeyboardPropertyFilter filter(&designer);
    auto row = [&](std::string name, std::string type) -> Ref<IProperty> {
        return CreatePropertyEditor(&designer, {keyboard}, name,
                                    {.Name = name, .Kind = TPropertyKind::String, .TypeName = std::move(type)});
    };
    TIPropertyArray rows{row("Hint", "string"), row("Language", "string"), row("Layout", "TKeyboardLayout")};
    filter.FilterProperties({keyboard}, rows);
    // Three rows go in and four come out: the new one takes index 2, directly before Layout, which
    // moves to 3.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2]->GetName(), "KeyCaptions");
    EXPECT_EQ(rows[2]->GetValue(), "(Caption Overrides)");
    const auto keys = rows[2]->GetProperties();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->GetName(), "Tab");
    EXPECT_EQ(keys[0]->GetValue(), "Next");
    keys[1]->SetValue("Go");
    // Exactly one: building the rows and reading their values has marked nothing as modified.
    EXPECT_EQ(designer.ModifiedCount, 1);

    // Two keyboards, or one without keys, get no row.
    TIPropertyArray again{row("Layout", "TKeyboardLayout")};
    // Listing the same keyboard twice is enough to count as a selection of two, even though it has
    // keys.
    filter.FilterProperties({keyboard, keyboard}, again);
    EXPECT_EQ(again.size(), 1u);
}

}  // namespace
}  // namespace tamsel
