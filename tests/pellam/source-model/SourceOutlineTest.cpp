/*
 * Feeds short Pascal sources to the outline reader and compares what it collects: the main file's
 * heading, its units, its directives and a package's requires and contains clauses. Most tests go
 * through Outline, which calls ReadSourceOutline directly, and Units flattens the unit list into
 * strings that compare easily. The last test instead builds TSourceOutline from text alone, which
 * works only between InitSourceOutlineReader and DoneSourceOutlineReader.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "compiler/SourceOutline.h"
#include "pellam/source-model/project/SourceOutlineReader.h"

namespace pellam {
namespace {

using ormic::TMainFileKind;
using ormic::TSourceOutline;
using testing::ElementsAre;
using testing::IsEmpty;

// The outline refers back into the text: tests below compare the addresses of its directives and
// its contains keyword with the text's own. The characters behind the view must therefore outlive
// the returned outline.
TSourceOutline Outline(std::string_view text) {
    TSourceOutline outline;
    ReadSourceOutline(text, outline);
    return outline;
}

/// Each unit as "Name" or "Name in 'file'", as far as its in clause goes.
TStrings Units(const TSourceOutline& outline) {
    TStrings units;
    // InClause already holds the word "in" and the quoted name, so joining with a space gives "B
    // in 'b.pas'". For "A in ;" it is empty and the unit is listed as plain "A".
    for (const auto& unit : outline.Units)
        units.push_back(unit.InClause.empty() ? std::string(unit.Name) : Format("%s %s", unit.Name, unit.InClause));
    return units;
}

// Broken input must keep what came before the break: in the last case the text ends inside an open
// directive, and A is still listed.
TEST(SourceOutline, ReadsTheUnitsOfEveryBranch) {
    const struct {
        std::string_view Text;
        TStrings Expected;
    } cases[] = {
        {"program P; uses A, B in 'b.pas', C.D in 'sub\\c.d.pas'; begin end.",
         {"A", "B in 'b.pas'", "C.D in 'sub\\c.d.pas'"}},
        // Conditions are not evaluated: the compiler may take either branch.
        {"program P; uses {$IFDEF X} A {$ELSE} B {$ENDIF}, {$IF 1 = 0} C, {$ENDIF} D; begin end.",
         {"A", "B", "C", "D"}},
        {"program P; uses (* A, *) { B, } // C,\n E; begin end.", {"E"}},
        // -Sd reads no comment inside another.
        {"program P; uses { { } A; begin end.", {"A"}},
        // A macro stands for nothing here.
        {"{$MACRO ON}{$DEFINE U := Other} program P; uses U; begin end.", {"U"}},
        {"unit U; interface uses A; implementation uses B; end.", {"A", "B"}},
        {"program P; uses A in 'it''s.pas'; begin end.", {"A in 'it''s.pas'"}},
        {"program P; uses A in ; begin end.", {"A"}},
        {"\xEF\xBB\xBFprogram P; uses A; begin end.", {"A"}},
        {"program P; uses A, {$I missing", {"A"}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Units(Outline(text)), expected) << text;
}

// Keyword keeps the spelling of the source, so "Library" stays capitalized. Without a heading the
// kind is Program, and keyword and name are empty.
TEST(SourceOutline, ReadsTheHeading) {
    const struct {
        std::string_view Text;
        TMainFileKind Kind;
        std::string_view Keyword, Name;
    } cases[] = {
        {"program Hello;", TMainFileKind::Program, "program", "Hello"},
        {"{$MODE OBJFPC} Library My.Lib;", TMainFileKind::Library, "Library", "My.Lib"},
        {"package Pkg; end.", TMainFileKind::Package, "package", "Pkg"},
        {"unit U1; interface end.", TMainFileKind::Unit, "unit", "U1"},
        {"uses A; begin end.", TMainFileKind::Program, "", ""},
    };
    for (const auto& [text, kind, keyword, name] : cases) {
        const auto outline = Outline(text);
        EXPECT_EQ(outline.Kind, kind) << text;
        EXPECT_EQ(outline.Keyword, keyword) << text;
        EXPECT_EQ(outline.Name, name) << text;
    }
}

// The dollar sign must directly follow the comment's opening, so "{ $NotOne }" is an ordinary
// comment and yields nothing. Arguments lose the blanks around them: "{$APPTYPE   GUI  }" gives
// "GUI", and "{$ENDIF}" gives an empty string.
TEST(SourceOutline, ReadsDirectivesAsPartsOfTheText) {
    const std::string text = "program P;\n{$R *.res}{$IFDEF A}(*$I inc.inc*){$ENDIF}\n{ $NotOne }{$APPTYPE   GUI  }\n";
    const auto outline = Outline(text);
    TStrings whole, names, arguments;
    for (const auto& directive : outline.Directives) {
        EXPECT_TRUE(directive.Whole.data() >= text.data() && directive.Whole.end() <= text.data() + text.size());
        whole.emplace_back(directive.Whole);
        names.emplace_back(directive.Name);
        arguments.emplace_back(directive.Argument);
    }
    EXPECT_THAT(whole, ElementsAre("{$R *.res}", "{$IFDEF A}", "(*$I inc.inc*)", "{$ENDIF}", "{$APPTYPE   GUI  }"));
    EXPECT_THAT(names, ElementsAre("R", "IFDEF", "I", "ENDIF", "APPTYPE"));
    EXPECT_THAT(arguments, ElementsAre("*.res", "A", "inc.inc", "", "GUI"));
}

TEST(SourceOutline, ReadsWhatAPackageRequiresAndContains) {
    const std::string_view text =
        "package Pkg;\n{$DESCRIPTION 'x'}\nrequires\n  rtl, {$IFDEF D} Dsg.Pkg, {$ENDIF}\n  widgets;\n"
        "contains\n  U1 in 'U1.pas',\n  U2;\nend.\n";
    const auto outline = Outline(text);
    EXPECT_THAT(outline.Requires, ElementsAre("rtl", "Dsg.Pkg", "widgets"));
    // The clause runs from its keyword through the closing semicolon, including the directives
    // between.
    EXPECT_EQ(outline.RequiresClause.substr(0, 8), "requires");
    EXPECT_TRUE(outline.RequiresClause.ends_with("widgets;"));
    EXPECT_EQ(outline.ContainsKeyword, "contains");
    // Equal addresses prove that the keyword is a view of the source text and not a copy of the
    // word.
    EXPECT_EQ(outline.ContainsKeyword.data(), text.data() + text.find("contains"));
    EXPECT_THAT(Units(outline), ElementsAre("U1 in 'U1.pas'", "U2"));

    // A program's contains and requires are names like any other.
    const auto program = Outline("program P; uses contains; var requires: Integer; begin end.");
    EXPECT_THAT(Units(program), ElementsAre("contains"));
    EXPECT_THAT(program.Requires, IsEmpty());
}

TEST(SourceOutline, IsReadThroughTheInstalledReader) {
    // Uninstalls any reader first, so that the throw below does not depend on what ran earlier.
    DoneSourceOutlineReader();
    EXPECT_THROW(TSourceOutline("program P;"), Exception);
    InitSourceOutlineReader();
    EXPECT_EQ(TSourceOutline("program P; uses A;").Units.size(), 1u);
    DoneSourceOutlineReader();
}

}  // namespace
}  // namespace pellam
