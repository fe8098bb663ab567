#include "tavrin/debugger/views/ExpandableEvalTree.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include "controls/VirtualTree.h"
#include "plugin-api/DebuggerAbilities.h"
#include "plugin-api/NotifierSlot.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ExternalViewers.h"
#include "tavrin/debugger/ProcessStates.h"
#include "tavrin/debugger/VisualizerList.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/editor/control/ControlDebugger.h"
#include "tavrin/editor/control/EditorControl.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Images.h"
#include "ui/Layout.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr int TrackInterval = 100;
constexpr double Translucent = 25.0 / 255;
enum TTipColumn { NameColumn, ValueColumn };

constexpr int MaxCascadeRows = 12, CascadeOffset = 20;
constexpr int TextMargin = 8, WrapMargin = 2;

/// Lines break between words, and inside a word that is wider than the line.
QTextOption Wrapping(bool wrap = true) {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

/// The height of a text that wraps within the width.
int WrappedHeight(const QFont& font, const QString& text, int width) {
    QTextLayout layout(text, font);
    layout.setTextOption(Wrapping());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}
using enum TExpressionInspectorMemberType;

class TExpandableEvalView;

/// Tells a window that the inspection of its value is over; the window may be gone by then.
class TInspectWaiter : public IOTAInspectorNotifier {
public:
    explicit TInspectWaiter(TExpandableEvalView* view) : FView(view) {}
    void InspectComplete(const Ref<IOTAExpressionInspector>&) override;
    void RefreshComplete(const Ref<IOTAExpressionInspector>&) override {}

private:
    QPointer<TExpandableEvalView> FView;
};

/// Tells a window that members of its value came later, while the window is there.
class TMembersWaiter : public IOTAInspectorNotifier {
public:
    explicit TMembersWaiter(TExpandableEvalView* view) : FView(view) {}
    void InspectComplete(const Ref<IOTAExpressionInspector>&) override {}
    void RefreshComplete(const Ref<IOTAExpressionInspector>&) override;

private:
    QPointer<TExpandableEvalView> FView;
};

/// The window of one value, or of the members of one value that a window below it expanded. Expanding a node opens
/// the window of its members beside it. It closes itself, and is then deleted, with the windows above it.
class TExpandableEvalView : public QWidget, public IEditorHook {
public:
    /// Of the value itself, when `members` is false; else of the inspector's members.
    TExpandableEvalView(std::string expression, std::string value, const QRect& cursorRect, TCustomEditControl& editor,
                        Ref<IOTAExpressionInspector> inspector = nullptr, bool members = false)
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
        FTree->header()->setStretchLastSection(true);
        FTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The window is as high as its rows, below the least that a scrolling view asks for.
        FTree->setMinimumSize(1, 1);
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
        // A value that external viewers can show has their glyph, which opens them.
        FTree->OnGetImage = [this](TVirtualNode& node, int column) -> QIcon {
            if (column != ValueColumn || node.Parent())
                return {};
            const size_t viewers = ViewerCount(node);
            return viewers == 0 ? QIcon() : ThemeIcon(viewers == 1 ? "view-preview" : "view-list-details");
        };
        // A value too long for the screen's width wraps onto as many lines as it needs.
        FTree->OnDrawNode = [this](const TCellPaintInfo& cell) {
            const QString text = QString::fromStdString(FTree->OnGetText(cell.Node, cell.Column));
            if (!FWrapped) {
                cell.Painter.drawText(cell.ContentRect, Qt::AlignLeft | Qt::AlignVCenter, text);
                return;
            }
            const QRect room = cell.ContentRect.adjusted(0, WrapMargin, -WrapMargin, -WrapMargin);
            cell.Painter.drawText(room, text, Wrapping(cell.Column == ValueColumn));
        };
        FTree->viewport()->installEventFilter(this);
        // Members never open in place, but in a window of their own.
        FTree->OnExpanded.Add(this, [this](TVirtualNode& node) {
            FTree->SetExpanded(&node, false);
            // A click on the button of the node whose members show closes them again.
            if (&node == FSubInspectedNode && FCascade) {
                FCascade->close();
                FCollapsedNode = &node;
                return;
            }
            OpenMembers(node);
        });
        FTree->SetRootNodeCount(FMembers ? FInspector->GetMemberCount(DataMembers) : 1);
        SetLayout(this, FTree, TMargins::None);
        FArrivals.Add(FInspector, New<TMembersWaiter>(this));

        if (!FMembers)
            editor.HookControls.Add(this);
        DebugMgr->EvProcessStateChanged.Add(this, [this] { close(); });
        DebugMgr->EvCurrentProcessChanged.Add(this, [this] { close(); });
        DebugMgr->EvCurrentDebuggerChanged.Add(this, [this] { close(); });
        Connect(&FTimer, &QTimer::timeout, this, [this] { TrackMouse(); });
        FTimer.setInterval(TrackInterval);
        FTimerHitsToHover = std::max(1, style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) / TrackInterval);
    }

    ~TExpandableEvalView() override {
        StopWaiting();
        FArrivals.Remove();
        if (FCascade)
            FCascade->close();
        if (FEditor && !FMembers)
            FEditor->HookControls.Remove(this);
        Expire();
    }

    void ShowAt(QPoint position) {
        // Both columns fit their widest text; the name column also holds the expand buttons.
        const QFontMetrics metrics(FTree->font());
        int nameWidth = 0, valueWidth = 0;
        for (int index = 0; index < FTree->RootNodeCount(); ++index) {
            TVirtualNode& node = *FTree->Child(nullptr, index);
            nameWidth = std::max(nameWidth,
                                 metrics.horizontalAdvance(QString::fromStdString(FTree->OnGetText(node, NameColumn))));
            valueWidth = std::max(
                valueWidth, metrics.horizontalAdvance(QString::fromStdString(FTree->OnGetText(node, ValueColumn))));
        }
        nameWidth += 2 * TextMargin + FTree->indentation();
        valueWidth += 2 * TextMargin;
        for (int index = 0; index < FTree->RootNodeCount(); ++index)
            if (ViewerCount(*FTree->Child(nullptr, index)) > 0) {
                valueWidth += FTree->iconSize().width() + 4;
                break;
            }
        const QScreen* screen = tessel::ScreenNearest(position);
        const QRect area = screen ? screen->availableGeometry() : QRect(position, QSize(4096, 4096));
        const int rows = std::clamp(FTree->RootNodeCount(), 1, MaxCascadeRows);
        const int frame = 2 * FTree->frameWidth();
        int width = nameWidth + valueWidth + 1 + frame;
        if (FTree->RootNodeCount() > rows)
            width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        position.setX(std::clamp(position.x(), area.left(), area.right()));
        position.setY(std::max(position.y(), area.top()));
        // The value itself wraps where it would pass the screen's right edge; a window of members moves left.
        const int room = area.right() + 1 - position.x();
        FWrapped = !FMembers && width > room;
        int height = rows * FTree->sizeHintForRow(0) + frame + 2;
        if (FWrapped) {
            width = room;
            const int textWidth = std::max(1, width - frame - 1 - nameWidth - 2 * TextMargin - WrapMargin);
            const QString value = QString::fromStdString(FTree->OnGetText(*FTree->Child(nullptr, 0), ValueColumn));
            const int textHeight = WrappedHeight(FTree->font(), value, textWidth);
            const int rowHeight = std::min(std::max(FTree->sizeHintForRow(0), textHeight + 2 * WrapMargin),
                                           area.height() - frame - 2);
            FTree->SetNodeHeight(rowHeight);
            height = rowHeight + frame + 2;
        }
        const QSize size(std::min(width, area.width()), std::min(height, area.height()));
        FTree->header()->resizeSection(NameColumn, nameWidth);
        // Near the right or bottom edge the window moves back inside.
        position.setX(std::max(area.left(), std::min(position.x(), area.right() + 1 - size.width())));
        position.setY(std::max(area.top(), std::min(position.y(), area.bottom() + 1 - size.height())));
        setGeometry(QRect(position, size));
        show();
        FTimer.start();
    }

    /// Shows the window once its pending inspection is over.
    void WaitForInspection(QPoint position) {
        FPosition = position;
        FInspection.Add(FInspector, New<TInspectWaiter>(this));
    }
    void InspectComplete() {
        StopWaiting();
        // Only now is the value's type known, and so whether a plug-in's inspector shows it in place of this one.
        if (DebugMgr && !std::exchange(FCustomAsked, true)) {
            TOTAEvaluateResult result = TOTAEvaluateResult::Ok;
            FInspector = UseCustomInspector(DebugMgr->DebuggerVisualizers, FExpression, FInspector, result);
            if (result == TOTAEvaluateResult::Deferred) {
                FInspection.Add(FInspector, New<TInspectWaiter>(this));
                return;
            }
        }
        FDisplayValue =
            DebugMgr ? DebugMgr->GetReplacerValue({FExpression, FInspector->GetTypeName(), FValue}) : FValue;
        if (TVirtualNode* root = FTree->Child(nullptr, 0))
            FTree->SetHasChildren(root, FInspector->GetCanExpand());
        ShowAt(FPosition);
    }

    /// Members whose own walks the debugger answered later have come: those that can be expanded now get their button.
    void MembersArrived() {
        if (!FInspector)
            return;
        for (int index = 0; index < FTree->RootNodeCount(); ++index)
            if (TVirtualNode* node = FTree->Child(nullptr, index); node && !node->HasChildren())
                FTree->SetHasChildren(node, FMembers ? FInspector->GetMemberFlags(DataMembers, index)
                                                           .Has(TExpressionInspectorMemberFlag::Expandable)
                                                     : FInspector->GetCanExpand());
        FTree->Invalidate();
    }

    /// In this window and every window of members above it.
    void SetShowRawValues(bool on) {
        for (TExpandableEvalView* view = this; view; view = view->FCascade)
            if (std::exchange(view->FShowRawValues, on) != on)
                view->FTree->Invalidate();
    }
    void SetTranslucent(bool on) {
        for (TExpandableEvalView* view = this; view; view = view->FCascade)
            view->setWindowOpacity(on ? Translucent : 1);
    }

    THookResult KeyDown(const QKeyEvent& event) override {
        if (event.key() == Qt::Key_Shift)
            SetShowRawValues(true);
        else if (event.key() == Qt::Key_Control)
            SetTranslucent(true);
        else
            close();
        return THookResult::Pass;
    }
    bool KeyUp(const QKeyEvent& event) override {
        if (event.key() == Qt::Key_Shift)
            SetShowRawValues(false);
        else if (event.key() == Qt::Key_Control)
            SetTranslucent(false);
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
        // The node's whole row, its expand button included: the mouse may rest there while the members show.
        const QRect cell = FTree->CellRect(&node);
        const QRect rect(FTree->viewport()->mapToGlobal(QPoint(0, cell.top())), QSize(cell.right() + 1, cell.height()));
        FTimer.stop();
        FSubInspectedNode = &node;
        FCollapsedNode = nullptr;
        FCascade = new TExpandableEvalView({}, {}, rect, *FEditor, members, true);
        FCascade->SetShowRawValues(FShowRawValues);
        FCascade->setWindowOpacity(windowOpacity());
        // While the members show, this window stays; it watches the mouse again once they close.
        Connect(FCascade, &QObject::destroyed, this, [this] {
            FSubInspectedNode = nullptr;
            FTimer.start();
        });
        FCascade->ShowAt(rect.topLeft() + QPoint(CascadeOffset, CascadeOffset));
    }

    /// The value of a row as the viewers get it.
    TOTAVisualizedValue ViewedValue(TVirtualNode& node) {
        if (!FMembers)
            return {FExpression, FInspector ? FInspector->GetTypeName() : std::string(), FValue};
        const int index = node.Index();
        return {FInspector->GetMemberFullExpression(DataMembers, index), FInspector->GetMemberType(DataMembers, index),
                FInspector->GetMemberValue(DataMembers, index)};
    }

    /// A member's type is known only for one that can be expanded; a member in error has no viewers.
    size_t ViewerCount(TVirtualNode& node) {
        if (!DebugMgr || !FInspector)
            return 0;
        if (FMembers &&
            (FInspector->GetMemberError(DataMembers, node.Index()) ||
             !FInspector->GetMemberFlags(DataMembers, node.Index()).Has(TExpressionInspectorMemberFlag::Expandable)))
            return 0;
        const std::string type =
            FMembers ? FInspector->GetMemberType(DataMembers, node.Index()) : FInspector->GetTypeName();
        return type.empty() ? 0 : DebugMgr->GetExternalViewerVisualizersForType(type).size();
    }

    /// A click on a row's glyph opens its one viewer at once, or a menu of them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != FTree->viewport() || event->type() != QEvent::MouseButtonPress)
            return QWidget::eventFilter(watched, event);
        const auto* press = static_cast<QMouseEvent*>(event);
        const THitInfo hit = FTree->HitTest(press->position().toPoint());
        if (!hit.Node || hit.Column != ValueColumn || press->button() != Qt::LeftButton || ViewerCount(*hit.Node) == 0)
            return false;
        const QRect cell = FTree->CellRect(hit.Node, ValueColumn);
        if (press->position().x() > cell.left() + FTree->iconSize().width() + 4)
            return false;
        OpenViewers(*hit.Node, press->globalPosition().toPoint());
        return true;
    }

    void OpenViewers(TVirtualNode& node, QPoint place) {
        FTimer.stop();
        TMenu menu("VisualizerPopupMenu", {}, this);
        PopulateMenuWithExternalViewers(menu, {ViewedValue(node), place.x(), place.y()});
        const QList<QAction*> items = menu.actions();
        if (items.size() == 1)
            items.front()->trigger();
        else if (!items.isEmpty())
            menu.exec(place);
        FTimer.start();
    }

    void StopWaiting() { FInspection.Remove(); }

    /// The mouse may rest on the expression, or move from it down to the window.
    void TrackMouse() {
        QRect window = geometry();
        QRect path = FCursorRect;
        path.setBottom(std::max(path.bottom(), window.bottom()));
        window.setLeft(std::min(window.left(), FCursorRect.left()));
        const QPoint mouse = QCursor::pos();
        if (!window.contains(mouse) && !path.contains(mouse)) {
            close();
            return;
        }
        // Resting on an expand button opens the members; after a collapse the mouse must leave the button first.
        const THitInfo hit = FTree->HitTest(FTree->viewport()->mapFromGlobal(mouse));
        const bool onButton = hit.Node && hit.Part == THitInfo::TPart::Indent && hit.Node->HasChildren();
        if (FCollapsedNode && !(onButton && hit.Node == FCollapsedNode))
            FCollapsedNode = nullptr;
        if (!onButton) {
            FHoverAccumulator = 0;
            return;
        }
        if (++FHoverAccumulator > FTimerHitsToHover) {
            FHoverAccumulator = 0;
            if (!FCollapsedNode)
                OpenMembers(*hit.Node);
        }
    }

    TVirtualTree* FTree;
    std::string FExpression, FValue, FDisplayValue;
    QRect FCursorRect;
    QPointer<TCustomEditControl> FEditor;
    Ref<IOTAExpressionInspector> FInspector;
    bool FMembers;
    QPointer<TExpandableEvalView> FCascade;
    QTimer FTimer;
    int FTimerHitsToHover = 1, FHoverAccumulator = 0;
    /// The node whose members show in the window above; the node the user closed them on.
    TVirtualNode* FSubInspectedNode = nullptr;
    TVirtualNode* FCollapsedNode = nullptr;
    /// The notifier that waits for the pending inspection.
    TNotifierSlot<IOTAExpressionInspector> FInspection;
    /// The notifier that hears of members that come later.
    TNotifierSlot<IOTAExpressionInspector> FArrivals;
    /// Whether a plug-in's inspector was asked for, once the debugger's had read the value.
    bool FCustomAsked = false;
    QPoint FPosition;
    bool FShowRawValues = false;
    /// The value shows on several lines.
    bool FWrapped = false;
};

void TInspectWaiter::InspectComplete(const Ref<IOTAExpressionInspector>&) {
    if (FView)
        FView->InspectComplete();
}

void TMembersWaiter::RefreshComplete(const Ref<IOTAExpressionInspector>&) {
    if (FView)
        FView->MembersArrived();
}

QPointer<TExpandableEvalView> FShowing;

/// The current thread, as the editor's hints ask it for values.
class TThreadTipEvaluator : public ITipEvaluator, public IOTAThreadNotifier {
public:
    explicit TThreadTipEvaluator(Ref<IOTAThread> thread) : FThread(std::move(thread)) {
        // An answer asked at one frame, thread or stop is not the value at another: it is given up.
        DebugMgr->EvProcessMemoryChanged.Add(this, [this](bool) { GiveUp(); });
        DebugMgr->EvCurrentThreadChanged.Add(this, [this](const Ref<IOTAThread>&) { GiveUp(); });
        DebugMgr->EvProcessStateChanged.Add(this, [this](const Ref<IOTAProcess>&) { GiveUp(); });
    }
    ~TThreadTipEvaluator() override {
        StopWaiting();
        if (DebugMgr) {
            DebugMgr->EvProcessMemoryChanged.Remove(this);
            DebugMgr->EvCurrentThreadChanged.Remove(this);
            DebugMgr->EvProcessStateChanged.Remove(this);
        }
    }

    TTipValue Evaluate(std::string_view expression, std::string_view formatSpecifiers, std::string_view fileName,
                       int line) override {
        StopWaiting();
        const TOTAEvaluation result = FThread->Evaluate({.Expression = std::string(expression),
                                                         .FormatSpecifiers = std::string(formatSpecifiers),
                                                         .Scope = {std::string(fileName), line},
                                                         .NoWait = true});
        if (result.Result == TOTAEvaluateResult::Deferred)
            FNotifier.Add(FThread, this);
        return {static_cast<TTipValue::TResult>(result.Result), result.Text};
    }

    void EvaluateComplete(const std::string&, const TOTAEvaluation& result) override {
        StopWaiting();
        EvEvaluateComplete.Send({static_cast<TTipValue::TResult>(result.Result), result.Text});
    }

    bool Serves(const Ref<IOTAThread>& thread) const { return FThread == thread; }

private:
    void StopWaiting() { FNotifier.Remove(); }
    void GiveUp() {
        if (!FNotifier.Added())
            return;
        StopWaiting();
        EvEvaluateComplete.Send({TTipValue::TResult::GivenUp, {}});
    }

    Ref<IOTAThread> FThread;
    TNotifierSlot<IOTAThread> FNotifier;
};

/// The editor waits for a deferred value holding the evaluator weakly, so that it is kept here for as long as its
/// thread is current and stands still; one made for each question would be gone before its answer came.
Ref<TThreadTipEvaluator> KeptEvaluator;

}  // namespace

Ref<ITipEvaluator> CurrentTipEvaluator() {
    const Ref<IOTAThread> thread =
        DebugMgr && IsProcessStopped(DebugMgr->GetProcessState()) ? DebugMgr->GetCurrentThread() : nullptr;
    if (!thread)
        KeptEvaluator = nullptr;
    else if (!KeptEvaluator || !KeptEvaluator->Serves(thread))
        KeptEvaluator = New<TThreadTipEvaluator>(thread);
    return KeptEvaluator;
}

bool ShowEvalToolTip(const std::string& expression, const std::string& value, const QRect& cursorRect,
                     const QPoint& position, TCustomEditControl& editor, const std::string& fileName, int line) {
    if (EvalToolTipShowing() || !DebugMgr)
        return true;
    // One whose inspection is still pending gives way to the new one.
    CloseEvalToolTips();
    // A debugger that can inspect gives the value an expand button; without one the value shows all the same.
    Ref<IOTAExpressionInspector> inspector;
    TOTAEvaluateResult result = TOTAEvaluateResult::Ok;
    const auto debugger = DebugMgr->GetCurrentDebugger();
    const auto later = Supports<IOTADebuggerInspectorLater>(debugger);
    if (const auto inspecting = Supports<IOTADebuggerInspector>(debugger); later || inspecting) {
        // The windows read the members as they paint: where the debugger can, their walks are not waited for.
        result = later ? later->CreateInspectorLater(expression, fileName, line, inspector)
                       : inspecting->CreateInspectorAtSource(expression, fileName, line, inspector);
        if (result == TOTAEvaluateResult::Busy)
            return false;
        if (!inspector || (result != TOTAEvaluateResult::Ok && result != TOTAEvaluateResult::Deferred))
            return true;
        if (result == TOTAEvaluateResult::Ok)
            inspector->SetDisplayFlags({TExpressionInspectorDisplayFlag::ShowInherited,
                                        TExpressionInspectorDisplayFlag::Reserved4,
                                        TExpressionInspectorDisplayFlag::Reserved5});
    }
    FShowing = new TExpandableEvalView(expression, value, cursorRect, editor, inspector);
    if (result == TOTAEvaluateResult::Deferred)
        FShowing->WaitForInspection(position);
    else
        FShowing->ShowAt(position);
    return true;
}

bool EvalToolTipShowing() {
    return FShowing && FShowing->isVisible();
}

void CloseEvalToolTips() {
    if (FShowing)
        FShowing->close();
}

void DoneEvalToolTips() {
    delete FShowing.data();
    KeptEvaluator = nullptr;
}

}  // namespace tavrin
