/*
 * Drives the code template parser, the expander and the library without an editor control. Markup
 * goes through ParseCodeTemplates, which either yields templates or throws an ECodeTemplateError
 * naming the file. ExpandTemplate then turns one template into text, the ranges of its places and
 * an optional caret offset. The library tests load whole folders, where a later folder overrides
 * an earlier one and a broken file is reported without stopping the others. The last test reads
 * the shipped folder itself, so it also guards that data.
 */
#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "tavrin/editor/templates/CodeTemplates.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Supplies the root element that the parser insists on, so a case states just the template markup
// it is about.
std::string File(std::string_view templates) {
    return "<codetemplates>" + std::string(templates) + "</codetemplates>";
}

// A refusal comes while parsing, so a template that parsed needs no such checks when it is
// expanded. "end" is refused as a point's name because |end| in the code marks where the caret
// goes.
TEST(CodeTemplateFiles, RefuseWhatCannotBeExpandedNamingTheFile) {
    const struct { std::string xml, error; } cases[] = {
        {"<codetemplates><template", "Line 1"},
        {"<templates/>", "root element"},
        {File(R"(<template><code>x</code></template>)"), "name \"\""},
        {File(R"(<template name="a b"><code>x</code></template>)"), "name \"a b\""},
        {File(R"(<template name="t"><code>if |c then</code></template>)"), "not closed"},
        {File(R"(<template name="t"><code>|a-b|</code></template>)"), "place \"a-b\""},
        {File(R"(<template name="t"><point name="a"/><point name="a"/><code>|a|</code></template>)"), "two places"},
        {File(R"(<template name="t"><point name="end"/><code>x</code></template>)"), "place named \"end\""},
        {File(R"(<template name="t"><point name="a" editable="maybe"/><code>|a|</code></template>)"), "true or false"},
        {File(R"(<template name="t"><code language="pascal" delimiter="x">x</code></template>)"), "delimiter"},
        {File(R"(<template name="t"></template>)"), "no code"},
        {File(R"(<template name="t"><script point="b">x</script><code>|a|</code></template>)"), "place \"b\" that it lacks"},
        {R"(<!DOCTYPE c [<!ENTITY e SYSTEM "file:///etc/passwd">]><codetemplates><template name="t"><code>&e;</code></template></codetemplates>)",
         ""},
    };
    for (const auto& [xml, error] : cases) {
        try {
            ParseCodeTemplates(xml, "/home/u/mine.xml");
            // Reached when the parser returned instead of throwing, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << xml;
        } catch (const ECodeTemplateError& e) {
            // The path handed to the parser leads into the message, which is how a user with
            // several template files finds the bad one.
            EXPECT_THAT(e.Message(), HasSubstr("/home/u/mine.xml: ")) << xml;
            EXPECT_THAT(e.Message(), HasSubstr(error)) << xml;
        }
    }
}

TEST(CodeTemplateFiles, ReadPointsScriptsAndCode) {
    // Mixed-case language names, attributes away from their defaults and a delimiter other than
    // "|" make sure that the values are really read from the markup.
    const auto templates = ParseCodeTemplates(File(R"(
        <template name="for" description="for loop" invoke="manual">
          <point name="var" editable="false"><text>I</text><hint>the loop variable</hint></point>
          <script language="Sarvik" onenter="true" onleave="false" point="from">DeclareVariable(|var|, Integer);</script>
          <code language="Pascal" delimiter="$"><![CDATA[
for $var$ := $from$ to 9 do $$;
  ]]></code>
        </template>)"),
                                              "f.xml");
    ASSERT_EQ(templates.size(), 1u);
    const TCodeTemplate& t = templates[0];
    EXPECT_EQ(t.Name, "for");
    // Language names are folded to lower case on reading: the markup says "Pascal".
    EXPECT_EQ(t.Language, "pascal");
    // invoke="manual" keeps the template from expanding on Tab.
    EXPECT_FALSE(t.ExpandsOnTab);
    EXPECT_EQ(t.Delimiter, '$');
    // The line breaks and blanks around the CDATA text are trimmed, but the doubled delimiter
    // stays as written: it is reduced to a single one only on expansion.
    EXPECT_EQ(t.Code, "for $var$ := $from$ to 9 do $$;");
    // One place is declared by a point element, the other is added from the code, after the
    // declared one.
    ASSERT_EQ(t.Points.size(), 2u);
    EXPECT_EQ(t.Points[0].Hint, "the loop variable");
    EXPECT_FALSE(t.Points[0].Editable);
    // A place that only the code names gets an empty default.
    EXPECT_EQ(t.Points[1].Name, "from");
    EXPECT_EQ(t.Points[1].Default, "");
    ASSERT_EQ(t.Scripts.size(), 1u);
    EXPECT_TRUE(t.Scripts[0].OnEnter);
    EXPECT_FALSE(t.Scripts[0].OnLeave);
    // A place that only the code names may be a script's too.
    EXPECT_EQ(t.Scripts[0].Point, "from");
}

// Ranges are half-open offsets into the expanded text, counted after the line ends and the indent
// have been put in. In the third case "I.Create;" fills 0 to 8, the line end is 9 and the tab 10,
// so the second "I" is {11, 12}.
TEST(CodeTemplateFiles, ExpandWithIndentAndPlaces) {
    using TRanges = std::vector<std::pair<size_t, size_t>>;
    const struct {
        std::string code, indent, text;
        std::vector<TRanges> ranges;
        // The offset of |end| in the expanded text, or nothing where the code has no such mark.
        // The mark itself adds no text: "a\n  b" ends at 5, and so does the mark.
        std::optional<size_t> end;
    } cases[] = {
        {"for |v| := 0 to |n| do", "", "for I := 0 to N do", {{{4, 5}}, {{14, 15}}}, {}},
        {"a\nb|end|", "  ", "a\n  b", {}, 5},
        {"|v|.Create;\r\n|v|.Free;", "\t", "I.Create;\n\tI.Free;", {{{0, 1}, {11, 12}}}, {}},
        {"x || y", "", "x | y", {}, {}},
        // Places keep the order of the template's points, not of the code.
        {"|n| |v|", "", "N I", {{{2, 3}}, {{0, 1}}}, {}},
    };
    for (const auto& [code, indent, text, ranges, end] : cases) {
        // Both points are declared for all cases, though some codes use neither; a point without
        // an occurrence is left out of the expansion, hence the empty ranges there.
        TCodeTemplate t{.Name = "t", .Points = {{.Name = "v", .Default = "I"}, {.Name = "n", .Default = "N"}},
                        .Code = code};
        // The indent goes before the lines after the first, since the first continues a line that
        // already has its own. The given line end replaces those of the code, "\r\n" included.
        const TExpansion expansion = ExpandTemplate(t, indent, "\n");
        EXPECT_EQ(expansion.Text, text) << code;
        std::vector<TRanges> found;
        for (const TExpandedPoint& point : expansion.Points)
            found.push_back(point.Ranges);
        EXPECT_EQ(found, ranges) << code;
        EXPECT_EQ(expansion.End, end) << code;
    }
}

// Names are matched without regard to case, both when a template replaces another and when one is
// looked up: "For" takes the place of "for", and "FOR" finds it.
TEST(CodeTemplateFiles, TheUsersTemplatesReplaceAndAdd) {
    TTempDirectory shipped, user;
    WriteFile(shipped / "a.xml", File(R"(<template name="for"><code language="pascal">shipped</code></template>
                                         <template name="while"><code language="pascal">w</code></template>)"));
    WriteFile(user / "b.xml", File(R"(<template name="For"><code language="pascal">mine</code></template>
                                      <template name="note"><code>any</code></template>)"));
    WriteFile(user / "broken.xml", "<codetemplates>");
    TCodeTemplateLibrary library;
    // The order of the folders decides who wins, so the user's comes after the shipped one. A
    // folder that does not exist is passed over and adds no error.
    library.Load({shipped.Path(), user.Path(), "/nonexistent"});
    EXPECT_EQ(library.Find("FOR", "pascal")->Code, "mine");
    // A template without a language is offered for Pascal too, next to those that name it.
    EXPECT_EQ(library.Find("note", "pascal")->Code, "any");
    EXPECT_EQ(library.Find("while", "c"), nullptr);
    ASSERT_EQ(library.Errors().size(), 1u);
    EXPECT_THAT(library.Errors()[0], HasSubstr("broken.xml"));
    std::vector<std::string> names;
    for (const TCodeTemplate* t : library.ForLanguage("pascal"))
        names.push_back(t->Name);
    // The replaced template is listed once, in the spelling of the one that replaced it.
    EXPECT_THAT(names, ElementsAre("For", "note", "while"));
}

TEST(CodeTemplateFiles, TheShippedPascalSetIsComplete) {
    NeedApplication();
    TCodeTemplateLibrary templates;
    templates.Load({JoinPath(fnRootDir(), "share/code-templates")});
    // Broken shipped markup would show up here with its message, rather than just as a missing
    // name below.
    EXPECT_THAT(templates.Errors(), testing::IsEmpty());
    for (std::string_view name : {"for", "forin", "fors", "if", "ifeb", "while", "repeat", "case", "trye", "tryf",
                                  "procedure", "function", "class", "record", "property", "inherited", "writeln"})
        EXPECT_NE(templates.Find(name, "pascal"), nullptr) << name;
}

}  // namespace
}  // namespace tavrin
