/*
 * Checks the free functions that stand on the debugger manager: building a format specifier
 * string, evaluating an expression for display and joining module file filters. The first is a
 * plain table test. The other two use the fixture's DebugMgr and Log, and register debuggers whose
 * canned answers show who was asked and with what.
 */
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/DebugProcs.h"
#include "tests/tavrin/debugger/Debuggers.h"

namespace tavrin {
namespace {

using DebugProcs = TDebuggerTest;
using enum TWatchFormat;

TEST(MakeOptionsStr, LettersFollowTheRepeatCountInAFixedOrder) {
    // A zero repeat count is left out, and the digits are written only with FloatingPoint: 4 and
    // 18 give "4F18", but 2 and 18 without it give "2MPRS".
    const struct {
        TWatchFormats formats;
        int repeat, digits;
        std::string expected;
    } cases[] = {
        {{Character, Decimal, Hexadecimal}, 0, 0, "HCD"},
        {{FloatingPoint}, 4, 18, "4F18"},
        {{FloatingPoint, String, Pointer}, 0, 0, "FPS"},
        {{}, 3, 0, "3"},
        {{Default}, 0, 18, ""},
        {{String, Record, Pointer, Memory}, 2, 18, "2MPRS"},
    };
    for (const auto& [formats, repeat, digits, expected] : cases)
        EXPECT_EQ(MakeOptionsStr(formats, repeat, digits), expected);
}

/// Evaluates constants, and stops on modules.
struct TConstantDebugger : TFakeDebugger, IOTADebuggerModuleLoadBreakpoint {
    TConstantDebugger(std::string name, TStrings& log, std::string filter)
        : TFakeDebugger(std::move(name), log), Filter(std::move(filter)) {}
    TOTAEvaluation Evaluate(const TOTAEvaluateRequest& request) override {
        // Name, expression and specifiers all go into the text, so "a:1+1/H" proves both the
        // choice of debugger and the passing of the format.
        return {.Result = TOTAEvaluateResult::Ok, .Text = Name + ":" + request.Expression + "/" + request.FormatSpecifiers};
    }
    TStrings GetModuleLoadBreakpoints() override { return {}; }
    bool HasModuleLoadBreakpoint(std::string_view) override { return false; }
    void ToggleModuleLoadBreakpoint(std::string_view) override {}
    std::string GetModuleFileFilter() override { return Filter; }
    std::string Filter;
};

TEST_F(DebugProcs, ConstantsWithoutAProcessAndNothingWithoutAThread) {
    EXPECT_EQ(EvaluateForDisplay("1+1").Result, TOTAEvaluateResult::Error);
    const auto debugger = New<TConstantDebugger>("a", Log, "");
    DebugMgr->RegisterDebugger(debugger);
    DebugMgr->ActivateDebugger(debugger);
    // No process runs yet, so the active debugger evaluates the constant itself.
    EXPECT_EQ(EvaluateForDisplay("1+1", {Hexadecimal}).Text, "a:1+1/H");
    debugger->Start(1);  // whose current thread is missing
    EXPECT_EQ(EvaluateForDisplay("1+1").Result, TOTAEvaluateResult::Error);
}

TEST_F(DebugProcs, ModuleFiltersShareTheirPatternsOnce) {
    for (auto [name, filter] : {std::pair{"a", "Libraries (*.so)|*.so"}, {"b", "Shared (*.so;*.so.*)|*.so;*.so.*"},
                                {"c", ""}})
        DebugMgr->RegisterDebugger(New<TConstantDebugger>(name, Log, filter));
    // "*.so" comes from two filters but stands once in the joined first entry, and the empty
    // filter of "c" adds no entry.
    EXPECT_EQ(GetAddModuleFilters(), "Modules (*.so;*.so.*)|*.so;*.so.*|Libraries (*.so)|*.so|Shared (*.so;*.so.*)|"
                                     "*.so;*.so.*|Any file (*.*)|*.*");
}

}  // namespace
}  // namespace tavrin
