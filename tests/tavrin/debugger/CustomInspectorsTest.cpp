/*
 * Checks how UseCustomInspector picks between the debugger's own inspector and one made by a
 * registered visualizer. Choose passes a fake debugger inspector for a value of a given type
 * through the list and reports the type name of whichever inspector comes back: the custom one
 * calls itself own, the debugger's carries the value's type. The visualizer's fields let a test
 * change its answer, or withhold the inspector, between calls.
 */
#include "tavrin/debugger/VisualizerList.h"
#include "tests/tavrin/debugger/Debuggers.h"

namespace tavrin {
namespace {

using namespace std::string_literals;

/// Answers only what choosing an inspector looks at.
struct TInspector : IOTAExpressionInspector {
    TInspector(std::string type, Ref<IOTAThread> thread) : Type(std::move(type)), Thread(std::move(thread)) {}
    int AddNotifier(Ref<IOTAInspectorNotifier>) override { return 0; }
    void RemoveNotifier(int) override {}
    std::string GetTitleLine() override { return {}; }
    TExpressionInspectorStatusFlags GetStatusFlags() override { return {}; }
    TExpressionInspectorDisplayFlags GetDisplayFlags() override { return {}; }
    void SetDisplayFlags(TExpressionInspectorDisplayFlags) override {}
    int GetCurrentRange() override { return 0; }
    int SetCurrentRange(int) override { return 0; }
    int GetMemberCount(TExpressionInspectorMemberType) override { return 0; }
    std::string GetMemberName(TExpressionInspectorMemberType, int) override { return {}; }
    std::string GetMemberValue(TExpressionInspectorMemberType, int) override { return {}; }
    TExpressionInspectorMemberFlags GetMemberFlags(TExpressionInspectorMemberType, int) override { return {}; }
    std::string GetMemberType(TExpressionInspectorMemberType, int) override { return {}; }
    TOTAAddress GetMemberAddress(TExpressionInspectorMemberType, int) override { return 0; }
    bool GetMemberError(TExpressionInspectorMemberType, int) override { return false; }
    std::string GetMemberFullExpression(TExpressionInspectorMemberType, int) override { return {}; }
    bool ChangeMemberValue(TExpressionInspectorMemberType, int, std::string_view) override { return false; }
    Ref<IOTAExpressionInspector> SubInspectMember(TExpressionInspectorMemberType, int,
                                                  TOTAEvaluateResult& result) override {
        result = TOTAEvaluateResult::Error;
        return nullptr;
    }
    bool GetCanExpand() override { return false; }
    bool GetExpanded() override { return false; }
    void SetExpanded(bool) override {}
    std::string GetErrorMessage() override { return {}; }
    int GetFrameNumber() override { return -1; }
    TOTAEvaluateResult SetFrameNumber(int) override { return TOTAEvaluateResult::Error; }
    Ref<IOTAThread> GetThread() override { return Thread; }
    TOTAEvaluateResult Refresh(bool) override { return TOTAEvaluateResult::Ok; }
    TOTAAddress GetAddress() override { return 0; }
    std::string GetTypeName() override { return Type; }
    std::string GetValue() override { return {}; }
    std::string GetFullExpression() override { return {}; }
    bool GetUseVisualizer() override { return UseVisualizer; }
    void SetUseVisualizer(bool use) override { UseVisualizer = use; }

    std::string Type;
    Ref<IOTAThread> Thread;
    bool UseVisualizer = true;
};

/// Knows that TCircle descends from TShape.
struct TShapesThread : TFakeThread {
    // Exact pair only: TSquare against TShape gives false, and so does TShape against itself, so
    // an exact match has to be found by comparing names.
    bool IsDescendantOf(std::string_view name, std::string_view base) override {
        return name == "TCircle" && base == "TShape";
    }
};

/// Makes inspectors of its own, and notes what it was asked for.
struct TShapeInspector : IOTADebuggerVisualizerCustomInspector {
    explicit TShapeInspector(bool allDescendants) : AllDescendants(allDescendants) {}
    std::string GetVisualizerIdentifier() override { return "shapes"; }
    std::string GetVisualizerName() override { return "Shapes"; }
    std::string GetVisualizerDescription() override { return {}; }
    // One supported type, TShape; the flag extends it to the types that the thread says descend
    // from it.
    std::vector<TOTAVisualizedType> GetSupportedTypes() override { return {{"TShape", AllDescendants}}; }
    TOTAEvaluateResult CreateInspector(std::string_view expression, std::string_view typeName,
                                       const Ref<IOTAThread>& thread, Ref<IOTAExpressionInspector>& inspector) override {
        // Written before the answer is decided, so a call that fails still leaves its trace, and a
        // cleared string that stays empty shows that no call was made.
        Asked = std::string(expression) + ": " + std::string(typeName);
        // A null inspector can go out together with Ok, a combination the caller has to treat as a
        // failure.
        inspector = Makes ? New<TInspector>("own", thread) : nullptr;
        return Answer;
    }
    bool AllDescendants;
    bool Makes = true;
    TOTAEvaluateResult Answer = TOTAEvaluateResult::Ok;
    std::string Asked;
};

struct CustomInspectors : TDebuggerTest {
    /// The type of the inspector chosen for a value of that type, and the result that came with it.
    std::pair<std::string, TOTAEvaluateResult> Choose(std::string type,
                                                      TOTAEvaluateResult result = TOTAEvaluateResult::Ok) {
        // The result goes in as the debugger's and may come back changed, so the copy is read only
        // after the call. For TCircle with descendants on and Answer at Deferred, the pair is own
        // and Deferred.
        const auto chosen = UseCustomInspector(List, "s", New<TInspector>(std::move(type), Thread), result);
        return {chosen ? chosen->GetTypeName() : "none", result};
    }

    TVisualizerList List;
    Ref<IOTAThread> Thread = New<TShapesThread>();
};

TEST_F(CustomInspectors, AnEnabledOneInspectsItsTypeAndWhenAskedItsDescendants) {
    // TCircle is taken by the custom inspector only with descendants on; TSquare descends from
    // nothing here, and a value without a type name keeps the debugger's inspector even with
    // descendants on.
    const struct {
        bool AllDescendants;
        const char* Type;
        const char* Chosen;
    } cases[] = {
        {false, "TShape", "own"},   {false, "TCircle", "TCircle"}, {true, "TCircle", "own"},
        {true, "TSquare", "TSquare"}, {true, "", ""},
    };
    for (const auto& c : cases) {
        const auto inspector = New<TShapeInspector>(c.AllDescendants);
        List.Add(inspector);
        EXPECT_EQ(Choose(c.Type).first, c.Chosen) << c.Type << (c.AllDescendants ? " with descendants" : "");
        // Taken out again so that only one visualizer is in the list for each case.
        List.Remove(inspector);
    }
}

TEST_F(CustomInspectors, TheDebuggersInspectorStaysWhenTheCustomOneIsOffOrFails) {
    const auto inspector = New<TShapeInspector>(true);
    List.Add(inspector);
    EXPECT_EQ(Choose("TCircle"), std::pair("own"s, TOTAEvaluateResult::Ok));
    EXPECT_EQ(inspector->Asked, "s: TCircle");

    // Deferred counts as a success: the custom inspector is kept and its result handed on. Error,
    // and Ok without an inspector, both fall back to the debugger's.
    inspector->Answer = TOTAEvaluateResult::Deferred;
    EXPECT_EQ(Choose("TCircle"), std::pair("own"s, TOTAEvaluateResult::Deferred));
    inspector->Answer = TOTAEvaluateResult::Error;
    EXPECT_EQ(Choose("TCircle").first, "TCircle");
    inspector->Answer = TOTAEvaluateResult::Ok;
    inspector->Makes = false;
    EXPECT_EQ(Choose("TCircle").first, "TCircle");
    inspector->Makes = true;

    // Until the debugger's inspector is ready its type is not known.
    inspector->Asked.clear();
    EXPECT_EQ(Choose("TCircle", TOTAEvaluateResult::Deferred), std::pair("TCircle"s, TOTAEvaluateResult::Deferred));
    EXPECT_EQ(inspector->Asked, "");

    // The visualizer stays in the list while it is off, since enabling it again is enough to have
    // it chosen.
    List.SetEnabled(inspector, false);
    EXPECT_EQ(Choose("TShape").first, "TShape");
    List.SetEnabled(inspector, true);
    EXPECT_EQ(Choose("TShape").first, "own");
}

TEST_F(CustomInspectors, OneThatAsksForTheDebuggersInspectorGetsIt) {
    struct TWrapping : TShapeInspector {
        TWrapping(TVisualizerList& list) : TShapeInspector(false), List(list) {}
        TOTAEvaluateResult CreateInspector(std::string_view expression, std::string_view type,
                                           const Ref<IOTAThread>& thread,
                                           Ref<IOTAExpressionInspector>& inspector) override {
            TOTAEvaluateResult result = TOTAEvaluateResult::Ok;
            // Runs inside the outer UseCustomInspector call for the same list and type. This
            // visualizer must be passed over in the inner call, or the two would call each other
            // without end; the inner call then returns the inspector just made, named TShape.
            inspector = UseCustomInspector(List, expression, New<TInspector>(std::string(type), thread), result);
            return result;
        }
        // A reference only: the list belongs to the fixture and in turn holds this visualizer.
        TVisualizerList& List;
    };
    List.Add(New<TWrapping>(List));
    EXPECT_EQ(Choose("TShape").first, "TShape");
}

}  // namespace
}  // namespace tavrin
