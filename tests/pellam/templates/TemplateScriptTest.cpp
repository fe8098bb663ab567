/*
 * Checks how template scripts are read and carried out. Most tests hand text to the parser or a
 * helper and compare what comes back. The last runs the engine on an editor buffer, where a stub
 * service receives the declaration and inserts text above the places. The engine then has to bring
 * the places' line and column offsets back in step with the buffer.
 */
#include <gmock/gmock.h>

#include "pellam/personality/templates/SarvikTemplateScript.h"
#include "plugin-api/EditView.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/insight/ScopeEditing.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/OfferedService.h"
#include "tests/tavrin/editor-core/Buffers.h"

namespace pellam {
namespace {

using K = TScriptStatementKind;

TEST(TemplateScript, RecognisesEachStatementOnItsLine) {
    // The three strings are the first name, the second name and the literal type. A delimited name
    // in the type's position fills both of the last two: |type| gives "type" and, with its
    // delimiters, "|type|". An unclosed |var still yields the statement, but with an empty name.
    const struct {
        std::string_view script;
        std::vector<std::tuple<K, std::string, std::string, std::string>> statements;
    } cases[] = {
        {"  InvokeClassCompletion;  \n\tInvokeCodeCompletion;", {{K::InvokeClassCompletion, "", "", ""},
                                                                {K::InvokeCodeCompletion, "", "", ""}}},
        // A statement without its ";", and one in another case, are not the engine's.
        {"RemoveTemplate\nremovetemplate;\nValidateForTemplate;", {{K::ValidateForTemplate, "", "", ""}}},
        {"PopulateCase(|expr|);", {{K::PopulateCase, "expr", "", ""}}},
        {"DeclareVariable(|var|, Integer);", {{K::DeclareVariable, "var", "", "Integer"}}},
        {"DeclareVariable(|var|, |type|);", {{K::DeclareVariable, "var", "type", "|type|"}}},
        // A literal type without its closing ")" is no type.
        {"DeclareVariable(|var|, Integer;", {{K::DeclareVariable, "var", "", ""}}},
        {"DeclareVariable(|var|);", {{K::DeclareVariable, "var", "", ""}}},
        {"DeclareVariable(|var);", {{K::DeclareVariable, "", "", ""}}},
        {"Format(C:);\nRemoveTemplate;", {{K::RemoveTemplate, "", "", ""}}},
    };
    for (const auto& [script, expected] : cases) {
        std::vector<std::tuple<K, std::string, std::string, std::string>> found;
        for (const TScriptStatement& s : ParseTemplateScript(script, '|'))
            found.emplace_back(s.Kind, s.FirstName, s.SecondName, s.LiteralType);
        EXPECT_EQ(found, expected) << script;
    }
}

TEST(TemplateScript, ExtractsOneDelimitedNameAfterAnother) {
    // The line is passed by reference and shortened with each name found: two calls with '|' pass
    // over $x$ and leave ")", and a third finds nothing and returns an empty string.
    std::string line = "(|a|, $x$ |b|)";
    EXPECT_EQ(ExtractDelimitedName(line, '|'), "a");
    EXPECT_EQ(ExtractDelimitedName(line, '|'), "b");
    EXPECT_EQ(line, ")");
    EXPECT_EQ(ExtractDelimitedName(line, '|'), "");
    line = "$x$";
    EXPECT_EQ(ExtractDelimitedName(line, '$'), "x");
}

TEST(TemplateScript, FindsTheWordBeforeTheCaret) {
    // The number counts the characters before the caret: the first 14 end with "class". 25 lies
    // one past the text's 24 characters and still finds the last word, behind the trailing spaces.
    EXPECT_EQ(WordBefore("  TFoo = class helper   ", 25), "helper");
    EXPECT_EQ(WordBefore("  TFoo = class helper", 14), "class");
    EXPECT_EQ(WordBefore("   ", 3), "");
}

TEST(TemplateScript, AlignsCaseLabelsUnderTheFirst) {
    // Column 3 counts from 1, so the later labels get two spaces. The first gets none, as it
    // starts at that column already.
    EXPECT_EQ(CaseLabelsText({"clRed", "clGreen", "clBlue"}, 3), "clRed: ;\n  clGreen: ;\n  clBlue: ;");
    EXPECT_EQ(CaseLabelsText({"A"}, 9), "A: ;");
}

TEST(TemplateScript, IsTheEngineOfTheSarvikLanguage) {
    TSarvikTemplateEngine engine;
    EXPECT_EQ(engine.GetLanguage(), "Sarvik");
    EXPECT_EQ(engine.GetIDString(), "Quorvel.TemplateScriptEngine.Pascal.Default");
    // Without an editor the script is not run, and what it would decide stays.
    bool accepted = true;
    engine.Execute(nullptr, nullptr, nullptr, "ValidateForTemplate;", accepted);
    EXPECT_TRUE(accepted);
}

/// A place with its occurrences, as the editor hands them to scripts.
struct TPlace : IOTASyncEditPoint {
    TPlace(std::string name, std::string text, std::vector<TOTACharPos> offsets)
        : Name(std::move(name)), Text(std::move(text)), Offsets(std::move(offsets)) {}
    void AddOffset(TOTACharPos offset) override { Offsets.push_back(offset); }
    void RemoveOffset(int index) override { Offsets.erase(Offsets.begin() + index); }
    int GetCount() override { return static_cast<int>(Offsets.size()); }
    bool GetEditable() override { return true; }
    std::string GetHint() override { return {}; }
    std::string GetName() override { return Name; }
    // An index out of range throws here, so a wrong one from the engine fails the test.
    TOTACharPos GetOffset(int index) override { return Offsets.at(index); }
    std::string GetText() override { return Text; }
    void SetEditable(bool) override {}
    void SetHint(std::string_view) override {}
    void SetName(std::string_view) override {}
    void SetOffset(int index, TOTACharPos value) override { Offsets.at(index) = value; }
    // Ignored, as SetName is: the text changes only when the test assigns the field itself.
    void SetText(std::string_view) override {}
    bool GetMultiLine() override { return false; }
    void SetMultiLine(bool) override {}
    std::string Name, Text;
    std::vector<TOTACharPos> Offsets;
};

struct TPlaces : IOTASyncEditPoints {
    int AddPoint(const Ref<IOTASyncEditPoint>& point) override {
        Items.push_back(point);
        return GetCount() - 1;
    }
    void RemovePoint(const Ref<IOTASyncEditPoint>&) override {}
    Ref<IOTASyncEditPoint> GetPoints(int index) override {
        // An index outside the list gives null instead of throwing.
        return index >= 0 && index < GetCount() ? Items[index] : nullptr;
    }
    int GetCount() override { return static_cast<int>(Items.size()); }
    std::vector<Ref<IOTASyncEditPoint>> Items;
};

/// Tells each declaration, and may change the buffer as a language's would.
struct TDeclarations : tavrin::IScopeEditing {
    void DeclareVariable(int64_t offset, const std::string& name, const std::string& typeName) override {
        // Declare has to be set before the engine runs, since calling an empty std::function
        // throws.
        Declare(offset, name, typeName);
    }
    void ImportScope(std::string_view) override {}
    std::function<void(int64_t, const std::string&, const std::string&)> Declare;
};

struct TemplateScriptOnABuffer : tavrin::TBufferTest {
    // Has to stay ahead of Slot, which is initialised from it: members are initialised in the
    // order of their declaration.
    const Ref<TDeclarations> Declarations = New<TDeclarations>();
    const TOfferedService Slot{Declarations};
};

TEST_F(TemplateScriptOnABuffer, ADeclarationAboveLeavesThePlacesOnTheirTexts) {
    tavrin::TEditBuffer& buffer = Open("begin\n  for K := 1 to N do\n    W(K);\nend.\n");
    const Ref<IOTAEditView> view = OpenNewView(buffer)->GetOTAEditView();
    const auto variable = New<TPlace>("var", "K", std::vector<TOTACharPos>{{2, 6}, {3, 6}});
    const auto bound = New<TPlace>("to", "N", std::vector<TOTACharPos>{{2, 16}});
    // A script that moved an occurrence itself keeps it where it put it.
    const auto moved = New<TPlace>("moved", "W", std::vector<TOTACharPos>{{3, 4}});
    const auto places = New<TPlaces>();
    for (const auto& place : {Ref<IOTASyncEditPoint>(variable), Ref<IOTASyncEditPoint>(bound), Ref<IOTASyncEditPoint>(moved)})
        places->AddPoint(place);
    std::vector<std::tuple<int64_t, std::string, std::string>> declared;
    Declarations->Declare = [&](int64_t offset, const std::string& name, const std::string& type) {
        declared.emplace_back(offset, name, type);
        // Differs from the position the engine started with, so a shift applied on top would show
        // as {11, 9}.
        moved->Offsets[0] = {9, 9};
        // Two line breaks go in above the places, so those still where they were must move down by
        // two lines and keep their columns: {2, 6} becomes {4, 6}.
        Replace(buffer, 0, 0, "var K: Integer;\n\n");
    };
    TSarvikTemplateEngine().DeclareVariable(*variable, "Integer", *places, *view);
    // The offset is that of the variable's first occurrence: 6 characters for "begin" and its line
    // break, plus column 6, make 12.
    EXPECT_EQ(declared, (std::vector<std::tuple<int64_t, std::string, std::string>>{{12, "K", "Integer"}}));
    EXPECT_EQ(variable->Offsets, (std::vector<TOTACharPos>{{4, 6}, {5, 6}}));
    EXPECT_EQ(bound->Offsets, (std::vector<TOTACharPos>{{4, 16}}));
    EXPECT_EQ(moved->Offsets, (std::vector<TOTACharPos>{{9, 9}}));

    // No declaration for a text that is no identifier.
    variable->Text = "1x";
    TSarvikTemplateEngine().DeclareVariable(*variable, "Integer", *places, *view);
    // The one entry is from the first call; a second would mean that 1x, which starts with a
    // digit, had been declared.
    EXPECT_EQ(declared.size(), 1U);
}

}  // namespace
}  // namespace pellam
