#include "tavrin/debugger/views/ExpandableEvalTree.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include "controls/VirtualTree.h"
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/editor-core/control/ControlDebugger.h"
#include "tavrin/editor-core/control/EditorControl.h"
#include "ui/Layout.h"

namespace tavrin {
namespace {

constexpr int TrackInterval = 100;
constexpr double Translucent = 25.0 / 255;
enum TTipColumn { NameColumn, ValueColumn };

constexpr int MaxCascadeRows = 12, CascadeOffset = 20;
using enum TExpressionInspectorMemberType;

/// The window of one value, or of the members of one value that a window below it expanded. Expanding a node opens
/// the window of its members beside it. It closes itself, and is then deleted, with the windows above it.
class TExpandableEvalView : public QWidget, public IEditorHook {
public:
    /// Of the value itself, when `members` is false; else of the inspector's members.
    TExpandableEvalView(std::string expression, std::string value, const QRect& cursorRect,
                        TCustomEditControl& editor, Ref<IOTAExpressionInspector> inspector = nullptr,
                        bool members = false)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint),
          FTree(new TVirtualTree("TooltipTree")),
          FExpression(std::move(expression)),
          FValue(std::move(value)),
          FCursorRect(cursorRect),
          FEditor(&editor),
          FInspector(std::move(inspector)),
          FMembers(members) {
        setObjectName("ExpandableEvalView");
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        const std::string type = FInspector && !FMembers ? FInspector->GetTypeName() : std::string();
        FDisplayValue = DebugMgr ? DebugMgr->GetReplacerValue({FExpression, type, FValue}) : FValue;
        FTree->AddColumn("Name", 80);
        FTree->AddColumn("Value", 200);
        FTree->header()->hide();
        FTree->SetGridLines(true);
        FTree->setPalette(QToolTip::palette());
        FTree->OnGetText = [this](TVirtualNode& node, int column) -> std::string {
            if (node.Parent())
                return {};  // the placeholder that gives a node its button
            if (!FMembers)
                return column == NameColumn ? FExpression : FShowRawValues ? FValue : FDisplayValue;
            if (column == NameColumn)
                return FInspector->GetMemberName(DataMembers, node.Index());
            FInspector->SetUseVisualizer(!FShowRawValues);
            return FInspector->GetMemberValue(DataMembers, node.Index());
        };
        FTree->OnGetStyle = [this](TVirtualNode& node, int column, TCellStyle& style) {
            style.Background = QToolTip::palette().color(QPalette::ToolTipBase);
            style.Color = QToolTip::palette().color(QPalette::ToolTipText);
            if (column == NameColumn && node.HasChildren() && FTree->OnGetText(node, ValueColumn).empty())
                style.Font.setBold(true);
        };
        FTree->OnInitNode = [this](TVirtualNode& node) {
            if (node.Parent() || !FInspector)
                return;
            FTree->SetHasChildren(&node, FMembers ? FInspector->GetMemberFlags(DataMembers, node.Index())
                                                        .Has(TExpressionInspectorMemberFlag::Expandable)
                                                  : FInspector->GetCanExpand());
        };
        FTree->OnInitChildren = [this](TVirtualNode& node) { FTree->SetChildCount(&node, 1); };
        // Members never open in place, but in a window of their own.
        FTree->OnExpanded.Add(this, [this](TVirtualNode& node) {
            FTree->SetExpanded(&node, false);
            OpenMembers(node);
        });
        FTree->SetRootNodeCount(FMembers ? FInspector->GetMemberCount(DataMembers) : 1);
        SetLayout(this, FTree, TMargins::None);

        if (!FMembers)
            editor.HookControls.Add(this);
        DebugMgr->EvProcessStateChanged.Add(this, [this] { close(); });
        DebugMgr->EvCurrentProcessChanged.Add(this, [this] { close(); });
        DebugMgr->EvCurrentDebuggerChanged.Add(this, [this] { close(); });
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { TrackMouse(); });
        FTimer.setInterval(TrackInterval);
    }

    ~TExpandableEvalView() override {
        if (FCascade)
            FCascade->close();
        if (FEditor && !FMembers)
            FEditor->HookControls.Remove(this);
        Expire();
    }

    void ShowAt(QPoint position) {
        if (FMembers)
            FTree->header()->resizeSection(NameColumn, 120);
        const QFontMetrics metrics(FTree->font());
        const int nameWidth = metrics.horizontalAdvance(QString::fromStdString(FExpression)) + 16;
        const int valueWidth = metrics.horizontalAdvance(QString::fromStdString(FDisplayValue)) + 16;
        FTree->header()->resizeSection(NameColumn, nameWidth);
        QScreen* screen = QGuiApplication::screenAt(position);
        const QRect area = screen ? screen->availableGeometry() : QRect(position, QSize(4096, 4096));
        const int rows = std::clamp(FTree->RootNodeCount(), 1, MaxCascadeRows);
        const int width = FMembers ? 320 : nameWidth + valueWidth + 4;
        const QSize size(std::min(width, area.width()), rows * FTree->sizeHintForRow(0) + 6);
        position.setX(std::max(position.x(), area.left()));
        position.setY(std::max(position.y(), area.top()));
        // Near the right or bottom edge the window moves back inside.
        position.setX(std::min(position.x(), area.right() - size.width()));
        position.setY(std::min(position.y(), area.bottom() - size.height()));
        setGeometry(QRect(position, size));
        show();
        FTimer.start();
    }

    void SetShowRawValues(bool on) {
        if (std::exchange(FShowRawValues, on) != on)
            FTree->Invalidate();
    }

    THookResult KeyDown(const QKeyEvent& event) override {
        if (event.key() == Qt::Key_Shift)
            SetShowRawValues(true);
        else if (event.key() == Qt::Key_Control)
            setWindowOpacity(Translucent);
        else
            close();
        return THookResult::Pass;
    }
    bool KeyUp(const QKeyEvent& event) override {
        if (event.key() == Qt::Key_Shift)
            SetShowRawValues(false);
        else if (event.key() == Qt::Key_Control)
            setWindowOpacity(1);
        return false;
    }
    void MouseDown(const QMouseEvent&) override { close(); }
    void CancelMode(bool) override { close(); }

    const std::string& ShownValue() const { return FShowRawValues ? FValue : FDisplayValue; }

private:
    void OpenMembers(TVirtualNode& node) {
        TOTAEvaluateResult result;
        const auto members = FMembers ? FInspector->SubInspectMember(DataMembers, node.Index(), result) : FInspector;
        if (!members || !FEditor)
            return;
        if (FCascade)
            FCascade->close();
        const QRect rect(FTree->viewport()->mapToGlobal(FTree->CellRect(&node).topLeft()), FTree->CellRect(&node).size());
        FTimer.stop();
        FCascade = new TExpandableEvalView({}, {}, rect, *FEditor, members, true);
        // While the members show, this window stays; it watches the mouse again once they close.
        QObject::connect(FCascade, &QObject::destroyed, this, [this] { FTimer.start(); });
        FCascade->ShowAt(rect.topLeft() + QPoint(CascadeOffset, CascadeOffset));
    }

    /// The mouse may rest on the expression, or move from it down to the window.
    void TrackMouse() {
        QRect window = geometry();
        QRect path = FCursorRect;
        path.setBottom(std::max(path.bottom(), window.bottom()));
        window.setLeft(std::min(window.left(), FCursorRect.left()));
        const QPoint mouse = QCursor::pos();
        if (!window.contains(mouse) && !path.contains(mouse))
            close();
    }

    TVirtualTree* FTree;
    std::string FExpression, FValue, FDisplayValue;
    QRect FCursorRect;
    QPointer<TCustomEditControl> FEditor;
    Ref<IOTAExpressionInspector> FInspector;
    bool FMembers;
    QPointer<TExpandableEvalView> FCascade;
    QTimer FTimer;
    bool FShowRawValues = false;
};

QPointer<TExpandableEvalView> FShowing;

/// The current thread, as the editor's hints ask it for values.
class TThreadTipEvaluator : public ITipEvaluator, public IOTAThreadNotifier {
public:
    explicit TThreadTipEvaluator(Ref<IOTAThread> thread) : FThread(std::move(thread)) {}
    ~TThreadTipEvaluator() override { StopWaiting(); }

    TTipValue Evaluate(std::string_view expression, std::string_view formatSpecifiers, std::string_view fileName,
                       int line) override {
        StopWaiting();
        const TOTAEvaluation result = FThread->Evaluate({.Expression = std::string(expression),
                                                         .FormatSpecifiers = std::string(formatSpecifiers),
                                                         .Scope = {std::string(fileName), line}});
        if (result.Result == TOTAEvaluateResult::Deferred)
            FNotifierIndex = FThread->AddNotifier(this);
        return {static_cast<TTipValue::TResult>(result.Result), result.Text};
    }

    void EvaluateComplete(const std::string&, const TOTAEvaluation& result) override {
        StopWaiting();
        EvEvaluateComplete.Send(result.Text);
    }

private:
    void StopWaiting() {
        if (FNotifierIndex >= 0)
            FThread->RemoveNotifier(std::exchange(FNotifierIndex, -1));
    }

    Ref<IOTAThread> FThread;
    int FNotifierIndex = -1;
};

}  // namespace

Ref<ITipEvaluator> CurrentTipEvaluator() {
    if (!DebugMgr || !IsProcessStopped(DebugMgr->GetProcessState()))
        return nullptr;
    const Ref<IOTAThread> thread = DebugMgr->GetCurrentThread();
    return thread ? New<TThreadTipEvaluator>(thread) : nullptr;
}

void ShowEvalToolTip(const std::string& expression, const std::string& value, const QRect& cursorRect,
                     const QPoint& position, TCustomEditControl& editor, const std::string& fileName, int line) {
    if (EvalToolTipShowing() || !DebugMgr)
        return;
    // With an inspector the value gets an expand button; without one it shows all the same.
    Ref<IOTAExpressionInspector> inspector;
    if (const auto debugger = Supports<IOTADebuggerInspector>(DebugMgr->GetCurrentDebugger())) {
        if (debugger->CreateInspectorAtSource(expression, fileName, line, inspector) == TOTAEvaluateResult::Ok &&
            inspector)
            inspector->SetDisplayFlags({TExpressionInspectorDisplayFlag::ShowInherited,
                                        TExpressionInspectorDisplayFlag::Reserved4,
                                        TExpressionInspectorDisplayFlag::Reserved5});
        else
            inspector = nullptr;
    }
    FShowing = new TExpandableEvalView(expression, value, cursorRect, editor, inspector);
    FShowing->ShowAt(position);
}

bool EvalToolTipShowing() { return FShowing && FShowing->isVisible(); }

void CloseEvalToolTips() {
    if (FShowing)
        FShowing->close();
}

void DoneEvalToolTips() { delete FShowing.data(); }

}  // namespace tavrin
