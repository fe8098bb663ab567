#include <gmock/gmock.h>

#include "pellam/personality/templates/SarvikTemplateScript.h"

namespace pellam {
namespace {

using K = TScriptStatementKind;

TEST(TemplateScript, RecognisesEachStatementOnItsLine) {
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
    std::string line = "(|a|, $x$ |b|)";
    EXPECT_EQ(ExtractDelimitedName(line, '|'), "a");
    EXPECT_EQ(ExtractDelimitedName(line, '|'), "b");
    EXPECT_EQ(line, ")");
    EXPECT_EQ(ExtractDelimitedName(line, '|'), "");
    line = "$x$";
    EXPECT_EQ(ExtractDelimitedName(line, '$'), "x");
}

TEST(TemplateScript, FindsTheWordBeforeTheCaret) {
    EXPECT_EQ(WordBefore("  TFoo = class helper   ", 25), "helper");
    EXPECT_EQ(WordBefore("  TFoo = class helper", 14), "class");
    EXPECT_EQ(WordBefore("   ", 3), "");
}

TEST(TemplateScript, AlignsCaseLabelsUnderTheFirst) {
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

}  // namespace
}  // namespace pellam
