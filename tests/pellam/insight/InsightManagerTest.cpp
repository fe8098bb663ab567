/*
 * Puts a TPascalKibitzManager through its answers with no editor attached: which insight a typed
 * key calls for, which tokens may open a list, which keys end one, and what it says of a call's
 * parameters. Each test gets a new fixture and so a new manager, which starts without any call
 * until SetParmInfo gives it one and ClearParmInfo takes it away. The last tests go past the
 * manager to the functions for parameter lines, parameter indexes and wrapped notes. Options are
 * reached through a global accessor, so a test that changes one sets it back.
 */
#include <gmock/gmock.h>

#include "pellam/personality/insight/PasCodCmplt.h"
#include "pellam/source-model/semantics/UnitModelParse.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Undo.h"

namespace pellam {
namespace {

using testing::ElementsAre;

struct InsightManager : testing::Test {
    InsightManager() { InitAppIniFile(); }

    // Members are built in the order they stand, before the constructor's body, so Home is there
    // before Manager, and Manager before InitAppIniFile runs.
    THomeOfItsOwn Home;
    Ref<TPascalKibitzManager> Manager = New<TPascalKibitzManager>();
};

TEST_F(InsightManager, TellsWhatAKeyCallsForBySyntaxAtTheCaret) {
    using enum TOTACodeInsightType;
    // The element number decides as much as the key does: '(' gives ParameterInsight in code but
    // None in a string, while the explicit Parameters key works in a string too.
    constexpr int code = 0, comment = 1, string = 5;
    const struct {
        char32_t key;
        int element;
        TOTACodeInsightType type;
        TOTAInvokeType invoke;
    } cases[] = {
        {'.', code, CodeCompletion, TOTAInvokeType::Timer},
        {'(', code, ParameterInsight, TOTAInvokeType::Timer},
        {'(', string, None, TOTAInvokeType::Manual},
        {CodeInsightKey::Parameters, string, ParameterInsight, TOTAInvokeType::Manual},
        {CodeInsightKey::Complete, comment, None, TOTAInvokeType::Manual},
        {CodeInsightKey::Complete, code, CodeCompletion, TOTAInvokeType::Manual},
        {CodeInsightKey::Browse, code, Browse, TOTAInvokeType::Manual},
        {CodeInsightKey::Hint, code, Hint, TOTAInvokeType::Manual},
        {'x', code, None, TOTAInvokeType::Manual},  // any other character leaves the type as it came
    };
    for (const auto& [key, element, type, invoke] : cases) {
        TOTACodeInsightType got = None;
        // No row expects Auto, so a call that left this argument untouched would fail whichever
        // row it was.
        TOTAInvokeType how = TOTAInvokeType::Auto;
        Manager->GetCodeInsightType(key, element, got, how);
        EXPECT_EQ(got, type) << int(key) << " in " << element;
        EXPECT_EQ(how, invoke) << int(key) << " in " << element;
    }
}

TEST_F(InsightManager, StartsAListOnlyAfterATokenThatCanHaveMembers) {
    // What stands before the dot decides: "0]." ends in a bracket and may be an indexed value,
    // while "1." may be the start of a real number.
    for (std::string_view token : {"L.", "Items[0].", "0].", "Self."})
        EXPECT_TRUE(Manager->PreValidateCodeInsight(token)) << token;
    // Numbers being typed, ranges, and a lone dot without an editor.
    for (std::string_view token : {"1.", "12.5", "0..", "a..", "", "x", "."})
        EXPECT_FALSE(Manager->PreValidateCodeInsight(token)) << token;
}

TEST_F(InsightManager, KeysInTheOpenListAcceptOrClose) {
    // With automatic invocation on, a dot closes the list without accepting its choice, since the
    // user may not have asked for a list; Enter accepts in both modes.
    const struct {
        bool autoInvoke;
        char32_t key;
        bool close, accept;
    } cases[] = {
        {false, '\r', true, true}, {false, '.', true, true}, {false, 27, true, false}, {false, 'a', false, false},
        {true, '\r', true, true},  {true, '.', true, false}, {true, 27, true, false},  {true, 'a', false, false},
    };
    for (const auto& [autoInvoke, key, close, accept] : cases) {
        EnvironmentOptions().CodeInsightAutoInvoke.Set(autoInvoke);
        bool closeViewer = false, accepted = false;
        Manager->OnEditorKey(key, closeViewer, accepted);
        EXPECT_EQ(closeViewer, close) << int(key) << (autoInvoke ? " auto" : "");
        EXPECT_EQ(accepted, accept) << int(key) << (autoInvoke ? " auto" : "");
    }
    EnvironmentOptions().CodeInsightAutoInvoke.Set(false);
}

TEST_F(InsightManager, FormFilesAreNeverCompleted) {
    // Both spellings are tried because the extension must be recognised whatever its case.
    EXPECT_FALSE(Manager->HandlesFile("/p/Unit1.sfm"));
    EXPECT_FALSE(Manager->HandlesFile("/p/Unit1.SFM"));
}

TEST_F(InsightManager, BeforeAnyCallParametersAnswerNothing) {
    EXPECT_EQ(Manager->GetParmCount(), 0);
    // Without a call the start is {-1, -1}, which cannot be mistaken for a real place, and a
    // parameter query fails even for index 0.
    EXPECT_EQ(Manager->GetCallStartPos(), (TOTACharPos{-1, -1}));
    EXPECT_EQ(Manager->GetParmName(5), "");
    EXPECT_FALSE(Manager->GetParameterQuery(-1));
    EXPECT_FALSE(Manager->GetParameterQuery(0));
    EXPECT_EQ(Manager->GetProcedureParamsText(3), "");
}

TEST_F(InsightManager, SyncEditParametersTakeAsManyLinesAsTheCallHas) {
    std::vector<std::string> lines = {"const S: string", "[Index: Integer = 0]", "var Data"};
    for (int i = 0; i < 40; ++i)
        lines.push_back("A" + std::to_string(i) + ": Byte");
    TKibitzResult call;
    // The first entry is the call's bracket and the others are where arguments start, so parameter
    // 1 reads the third entry, {5, 20}, and is answered as column 19, one less.
    call.ParamPos = {{5, 10}, {5, 11}, {5, 20}};
    Manager->SetParmInfo(lines, call);
    // Three lines and forty generated ones make 43; a closing entry named "end" at index 43 brings
    // the count to 44, so index 44 is the first one outside.
    ASSERT_EQ(Manager->GetParmCount(), 44);
    // A name comes without its mode word, bracket, type or default: "[Index: Integer = 0]" gives
    // "Index", while the hint keeps the whole line.
    EXPECT_EQ(Manager->GetParmName(0), "S");
    EXPECT_EQ(Manager->GetParmName(1), "Index");
    EXPECT_EQ(Manager->GetParmName(2), "Data");
    EXPECT_EQ(Manager->GetParmHint(1), "[Index: Integer = 0]");
    EXPECT_EQ(Manager->GetParmPos(1), (TOTACharPos{5, 19}));
    EXPECT_EQ(Manager->GetParmPos(42), TOTACharPos{});  // beyond the places the call has
    EXPECT_EQ(Manager->GetParmName(43), "end");
    EXPECT_EQ(Manager->GetParmName(44), "");
    Manager->ClearParmInfo();
    EXPECT_EQ(Manager->GetParmCount(), 0);
}

// A parameter with a default is wrapped in square brackets, mode word included, and one without a
// mode starts with its name.
TEST_F(InsightManager, ParameterLinesShowModesTypesAndDefaults) {
    const auto parsed = semantics::ParseUnitModel(R"(unit U;
interface
type
  TMaker = class
    class function Make(A: Integer; const B: string = 'x'; var C; out D: array of Byte): Boolean; static;
  end;
implementation
end.
)",
                                                  "/p/U.pas");
    const auto* maker = parsed.Unit->Interface.Find("TMaker");
    ASSERT_TRUE(maker && maker->Definition);
    const auto make = maker->Definition->FindMembers("Make");
    // Checked with ASSERT because front() on an empty result would be undefined.
    ASSERT_EQ(make.size(), 1u);
    // The first declared parameter of a static method is shown like any other.
    EXPECT_THAT(ParamLines(*make.front()->Routine, make.front()->Unit),
                ElementsAre("A: Integer", "[const B: string = 'x']", "var C", "out D: array of Byte"));
}

TEST_F(InsightManager, ParameterIndexFollowsTheArgumentsStarts) {
    // The bracket at column 10, arguments starting at 11 and 16.
    const std::vector<TLineCol> call = {{3, 10}, {3, 11}, {3, 16}};
    // Lines are compared before columns: {4, 2} lies after {3, 16} in spite of its smaller column
    // and gives 1, and {2, 40} lies before the bracket and gives -1. The bracket's own column
    // still counts as outside.
    const struct {
        TLineCol at;
        int index;
    } cases[] = {{{3, 9}, -1}, {{3, 10}, -1}, {{3, 11}, 0}, {{3, 15}, 0}, {{3, 16}, 1}, {{4, 2}, 1}, {{2, 40}, -1}};
    for (const auto& [at, index] : cases)
        EXPECT_EQ(ParamIndexAt(call, at), index) << at.LineNo << ":" << at.ColNo;
    // An empty call has no bracket to compare with and gives -1 as well.
    EXPECT_EQ(ParamIndexAt({}, {3, 11}), -1);
}

TEST_F(InsightManager, LongNotesBreakBeforeABlank) {
    // Without a blank there is no place to break, so 200 characters stay on one line.
    const std::string word(200, 'x');
    EXPECT_EQ(WrapDocumentation(word), word);
    std::string sentence;
    for (int i = 0; i < 30; ++i)
        sentence += "word ";
    // Thirty times five characters make 150, too long for one line, so at least one break must
    // come.
    const std::string wrapped = WrapDocumentation(sentence);
    EXPECT_NE(wrapped.find("\r\n"), std::string::npos);
    for (const std::string& line : SplitLines(wrapped))
        EXPECT_LE(line.size(), 81u);
}

}  // namespace
}  // namespace pellam
