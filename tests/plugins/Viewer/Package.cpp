/*
 * Registers one visualizer for the type TPOINT that serves in three ways: it rewrites the
 * displayed value, opens an external viewer, and makes an inspector with rows of its own. The
 * replacement works on text that is already evaluated, while the inspector keeps the expression
 * and its thread and evaluates again for each question. The viewer has no window; its updater
 * merely traces what it is told. Registration waits for the main form, and unregistering also
 * copes with a main form that never came.
 */
#include "base/Packages.h"
#include "plugin-api/DebugVisualizers.h"
#include "plugin-api/DebuggerServices.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEIntf.h"
#include "tests/plugins/Trace.h"

namespace {

// Used both for the supported type and as the inspector's type name, so the two can't drift apart.
constexpr char PointType[] = "TPOINT";

/// A point as its two numbers, one row each named for its direction, under the title "Point"; each is read from the
/// program when asked for.
class TPointInspector : public IOTAExpressionInspector {
public:
    // Both are kept for the inspector's whole life. The thread must not be null, as the methods
    // that evaluate use it unchecked; CreateInspector sees to that.
    TPointInspector(std::string expression, Ref<IOTAThread> thread)
        : FExpression(std::move(expression)), FThread(std::move(thread)) {}

    // No notifier is stored, so there is none to remove either.
    int AddNotifier(Ref<IOTAInspectorNotifier>) override { return -1; }
    void RemoveNotifier(int) override {}
    std::string GetTitleLine() override { return "Point"; }
    TExpressionInspectorStatusFlags GetStatusFlags() override { return {}; }
    TExpressionInspectorDisplayFlags GetDisplayFlags() override { return {}; }
    void SetDisplayFlags(TExpressionInspectorDisplayFlags) override {}
    int GetCurrentRange() override { return 0; }
    int SetCurrentRange(int) override { return 0; }

    // The two rows count as data members; other kinds of member have none.
    int GetMemberCount(TExpressionInspectorMemberType type) override {
        return type == TExpressionInspectorMemberType::DataMembers ? 2 : 0;
    }
    std::string GetMemberName(TExpressionInspectorMemberType type, int index) override {
        // A wrong kind or index gives an empty name rather than reading past the table.
        return Valid(type, index) ? Fields[index].Title : "";
    }
    std::string GetMemberValue(TExpressionInspectorMemberType type, int index) override {
        return Read(type, index).Text;
    }
    TExpressionInspectorMemberFlags GetMemberFlags(TExpressionInspectorMemberType, int) override { return {}; }
    std::string GetMemberType(TExpressionInspectorMemberType, int) override { return "Integer"; }
    TOTAAddress GetMemberAddress(TExpressionInspectorMemberType, int) override { return 0; }
    // Evaluates again instead of remembering the outcome of GetMemberValue, so the two may be
    // asked in any order, at the cost of a second evaluation.
    bool GetMemberError(TExpressionInspectorMemberType type, int index) override {
        return Read(type, index).Result != TOTAEvaluateResult::Ok;
    }
    std::string GetMemberFullExpression(TExpressionInspectorMemberType, int) override { return {}; }
    bool ChangeMemberValue(TExpressionInspectorMemberType, int, std::string_view) override { return false; }
    Ref<IOTAExpressionInspector> SubInspectMember(TExpressionInspectorMemberType, int,
                                                  TOTAEvaluateResult& result) override {
        // A coordinate is a plain number with nothing below it to inspect.
        result = TOTAEvaluateResult::Error;
        return nullptr;
    }

    bool GetCanExpand() override { return true; }
    bool GetExpanded() override { return FExpanded; }
    // The state is only kept for the caller; the rows don't depend on it.
    void SetExpanded(bool expanded) override { FExpanded = expanded; }
    std::string GetErrorMessage() override { return {}; }
    int GetFrameNumber() override { return -1; }
    TOTAEvaluateResult SetFrameNumber(int) override { return TOTAEvaluateResult::Error; }
    Ref<IOTAThread> GetThread() override { return FThread; }
    // Members are read when asked for, so there is nothing to read again.
    TOTAEvaluateResult Refresh(bool) override { return TOTAEvaluateResult::Ok; }
    TOTAAddress GetAddress() override { return 0; }
    std::string GetTypeName() override { return PointType; }
    // Evaluates the point as a whole, unlike the rows, which evaluate one field each.
    std::string GetValue() override { return FThread->Evaluate({.Expression = FExpression}).Text; }
    std::string GetFullExpression() override { return FExpression; }
    bool GetUseVisualizer() override { return false; }
    void SetUseVisualizer(bool) override {}

private:
    // Title is what the row shows, Name the field asked for in the program.
    struct TField {
        const char *Title, *Name;
    };
    static constexpr TField Fields[] = {{"Across", "X"}, {"Down", "Y"}};

    // Guards the access to Fields. The 2 here and in GetMemberCount must match the number of
    // entries in that table.
    static bool Valid(TExpressionInspectorMemberType type, int index) {
        return type == TExpressionInspectorMemberType::DataMembers && index >= 0 && index < 2;
    }
    TOTAEvaluation Read(TExpressionInspectorMemberType type, int index) {
        if (!Valid(type, index))
            return {.Result = TOTAEvaluateResult::Error};
        // The brackets make the field apply to the whole expression. "Points[1]" with index 1 is
        // evaluated as "(Points[1]).Y", and a cast or a dereference works the same way.
        return FThread->Evaluate({.Expression = "(" + FExpression + ")." + Fields[index].Name});
    }

    std::string FExpression;
    Ref<IOTAThread> FThread;
    bool FExpanded = false;
};

/// Shows points as "<x, y>" and inspects them with rows of their own; notes each refresh of the one window it opens.
class TPointVisualizer : public IOTADebuggerVisualizerValueReplacer,
                         public IOTADebuggerVisualizerExternalViewer,
                         public IOTADebuggerVisualizerCustomInspector {
public:
    std::string GetVisualizerIdentifier() override { return "PointViewer"; }
    std::string GetVisualizerName() override { return "Point viewer"; }
    std::string GetVisualizerDescription() override { return "Shows a point as its two numbers"; }
    std::vector<TOTAVisualizedType> GetSupportedTypes() override { return {{PointType}}; }

    // Keeps digits and minus signs, turns each semicolon into a comma and a blank, and drops all
    // else, the blanks of the input included. "(X: -3; Y: 20)" gives "<-3, 20>", and a text
    // without any of these characters gives "<>".
    std::string GetReplacementValue(const TOTAVisualizedValue& value) override {
        // "(X: 1; Y: 2)" becomes "<1, 2>".
        std::string numbers;
        for (char c : value.EvalResult)
            if ((c >= '0' && c <= '9') || c == '-')
                numbers += c;
            else if (c == ';')
                numbers += ", ";
        return "<" + numbers + ">";
    }

    std::string GetMenuText() override { return "Show Point"; }
    // The screen position is ignored. The updater returned here is the link through which later
    // refreshes and the closing are traced.
    Ref<IOTADebuggerVisualizerExternalViewerUpdater> Show(const TOTAVisualizedValue& value, int, int) override {
        Trace("show " + value.Expression + " " + value.EvalResult);
        return New<TUpdater>();
    }

    // Sets the inspector only on success; without a thread there is nothing to evaluate with, and
    // the caller's reference stays unchanged.
    TOTAEvaluateResult CreateInspector(std::string_view expression, std::string_view, const Ref<IOTAThread>& thread,
                                       Ref<IOTAExpressionInspector>& inspector) override {
        if (!thread)
            return TOTAEvaluateResult::Error;
        // The expression is copied, since the view need not outlive this call while the inspector
        // does.
        inspector = New<TPointInspector>(std::string(expression), thread);
        return TOTAEvaluateResult::Ok;
    }

private:
    struct TUpdater : IOTADebuggerVisualizerExternalViewerUpdater {
        void CloseVisualizer() override { Trace("close"); }
        void MarkUnavailable(TOTAVisualizerUnavailableReason) override { Trace("unavailable"); }
        void RefreshVisualizer(const TOTAVisualizedValue& value) override { Trace("refresh " + value.EvalResult); }
        void SetClosedCallback(std::function<void()>) override {}
    };
};

// Kept so that unregistering names the very object that was registered.
Ref<IOTADebuggerVisualizer> Visualizer;
TEventBase::THandlerId Registering;

/// The debugger services are there once the main form is made.
void RegisterVisualizer() {
    Visualizer = New<TPointVisualizer>();
    Service<IOTADebuggerServices>()->RegisterDebugVisualizer(Visualizer);
}

void RegisterWithMainForm() {
    Registering = tavrin::MainFormCreated().Add(RegisterVisualizer);
}

// Removes the handler before anything else, so that no visualizer can be registered afterwards. If
// the main form was never made, Visualizer is null and the service is left alone.
void UnregisterVisualizer() {
    tavrin::MainFormCreated().Remove(Registering);
    if (const auto services = Service<IOTADebuggerServices>(); services && Visualizer)
        services->UnregisterDebugVisualizer(Visualizer);
    Visualizer = nullptr;
}

}  // namespace

// Registering only hooks the event; the visualizer itself is made in RegisterVisualizer.
constexpr TUnit Units[] = {{"Viewer", nullptr, UnregisterVisualizer, RegisterWithMainForm}};

LINTERA_PACKAGE(Units, "Description=A value replacer, an external viewer and an inspector for points\n")
