#include "tavrin/debugger/views/ExpandableEvalTree.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include "controls/VirtualTree.h"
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

/// The window of one value. It closes itself, and is then deleted.
class TExpandableEvalView : public QWidget, public IEditorHook {
public:
    TExpandableEvalView(std::string expression, std::string value, const QRect& cursorRect,
                        TCustomEditControl& editor)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint),
          FTree(new TVirtualTree("TooltipTree")),
          FExpression(std::move(expression)),
          FValue(std::move(value)),
          FCursorRect(cursorRect),
          FEditor(&editor) {
        setObjectName("ExpandableEvalView");
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        FDisplayValue = DebugMgr ? DebugMgr->GetReplacerValue({FExpression, "", FValue}) : FValue;
        FTree->AddColumn("Name", 80);
        FTree->AddColumn("Value", 200);
        FTree->header()->hide();
        FTree->SetGridLines(true);
        FTree->setPalette(QToolTip::palette());
        FTree->OnGetText = [this](TVirtualNode&, int column) {
            return column == NameColumn ? FExpression : FShowRawValues ? FValue : FDisplayValue;
        };
        FTree->OnGetStyle = [this](TVirtualNode&, int column, TCellStyle& style) {
            style.Background = QToolTip::palette().color(QPalette::ToolTipBase);
            style.Color = QToolTip::palette().color(QPalette::ToolTipText);
            if (column == NameColumn && FValue.empty())
                style.Font.setBold(true);
        };
        FTree->SetRootNodeCount(1);
        SetLayout(this, FTree, TMargins::None);

        editor.HookControls.Add(this);
        DebugMgr->EvProcessStateChanged.Add(this, [this] { close(); });
        DebugMgr->EvCurrentProcessChanged.Add(this, [this] { close(); });
        DebugMgr->EvCurrentDebuggerChanged.Add(this, [this] { close(); });
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { TrackMouse(); });
        FTimer.setInterval(TrackInterval);
    }

    ~TExpandableEvalView() override {
        if (FEditor)
            FEditor->HookControls.Remove(this);
        Expire();
    }

    void ShowAt(QPoint position) {
        const QFontMetrics metrics(FTree->font());
        const int nameWidth = metrics.horizontalAdvance(QString::fromStdString(FExpression)) + 16;
        const int valueWidth = metrics.horizontalAdvance(QString::fromStdString(FDisplayValue)) + 16;
        FTree->header()->resizeSection(NameColumn, nameWidth);
        QScreen* screen = QGuiApplication::screenAt(position);
        const QRect area = screen ? screen->availableGeometry() : QRect(position, QSize(4096, 4096));
        const QSize size(std::min(nameWidth + valueWidth + 4, area.width()), FTree->sizeHintForRow(0) + 6);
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
                     const QPoint& position, TCustomEditControl& editor) {
    if (EvalToolTipShowing() || !DebugMgr)
        return;
    // TODO(jostrin): with the expression inspector the value gets an expand button, and its members open in cascading
    // windows.
    FShowing = new TExpandableEvalView(expression, value, cursorRect, editor);
    FShowing->ShowAt(position);
}

bool EvalToolTipShowing() { return FShowing && FShowing->isVisible(); }

void CloseEvalToolTips() {
    if (FShowing)
        FShowing->close();
}

void DoneEvalToolTips() { delete FShowing.data(); }

}  // namespace tavrin
