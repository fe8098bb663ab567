#pragma once

#include <QPoint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "controls/Property.h"
#include "debug-interface/Kernel.h"
#include "jostrin/VornInspector.h"
#include "plugin-api/DockForm.h"
#include "plugin-api/NotifierSlot.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;

inline namespace tessel {
class TMenu;
}

namespace vorn {
class TDebugKernel;
}

namespace drossel {
class TDebugger;
class TVornDebugOptions;
}  // namespace drossel

inline namespace kiriv {
class TInspListBox;
}

namespace jostrin {

inline constexpr char ErrorEvaluating[] = "Error evaluating expression";
inline constexpr char UnableToBind[] = "Unable to bind the inspector to its current object";
inline constexpr char ErrorInspecting[] = "Error inspecting '%s': %s";

/// Leaves a new window where the editor's caret is, or in the middle of the screen.
inline constexpr QPoint NoPoint{-1, -1};

/// One row of a page: a member as the window last read it.
struct TInspectRow {
    std::string Name, FullName, Type, Value;
    TOTAAddress Address = 0;
    TExpressionInspectorMemberFlags Flags;
    int VisualizerCount = 0;
};

/// The "Debug Inspector": one inspected value of the stopped program, with its data members, methods and properties
/// on three pages, read again whenever the program stops. It closes when its thread ends. Any number may be open; the
/// one activated last is the top inspector.
class TDebugInspector : public TDockableForm {
public:
    TDebugInspector();
    ~TDebugInspector() override;

    /// Shows an inspector in the window, the debugger's or a plug-in's; false (after telling the user) when it has
    /// nothing to show.
    bool SetData(Ref<IOTAExpressionInspector> inspector, std::string_view name = {});
    void SetPosition(QPoint point, bool relativeToEditPos);
    /// Shows it, brings it to the front and makes it the top inspector.
    void Activate();
    /// Closes it at once, or once its pending work is over.
    void CloseInspector();

    IOTAExpressionInspector* Inspector() const { return FInspector.Get(); }
    TMemberType Category() const { return FCategory; }
    void SetCategory(TMemberType category);
    bool GetTabVisible(TMemberType category) const;
    std::string HeaderText() const;
    const std::vector<TInspectRow>& Rows() const { return FRows; }
    int SelectedRow() const;
    void SelectRow(int index);
    const std::vector<std::string>& History() const { return FHistory; }
    void UpdateInstanceList(std::string_view name);
    /// Whether it keeps to the object it showed when bound, wherever its expression would lead now.
    bool Bound() const { return FBound; }

    // The commands of its local menu, on the selected row.
    void ChangeSelected();
    void ChooseRange();
    void InspectSelected() { SubInspect(false); }
    void DescendSelected() { SubInspect(true); }
    void NewExpression();
    void TypeCast();
    void BindToObject();
    void WatchSelected();
    void EvaluateSelected();
    void ToggleShowInherited();
    void ToggleFullyQualifiedNames();
    void SetSortByName(bool byName);
    /// The query button of a property that a method reads, which it calls only when asked: pressed, the property
    /// is read now and again whenever the value is; released, it is no longer. Only while the program is stopped.
    void QueryProperty(std::string_view name, bool pressed);
    /// Whether the query button of the property is pressed.
    bool Queried(std::string_view name) const;
    /// Opens the external viewer of the selected row at once when it has one, else a menu of its viewers.
    void ViewVisualizerItem();
    bool CanInspectSelected();
    bool CanChangeSelected();

    /// Reads the value again after the program stopped or its memory changed.
    void UpdateInspector();

    /// Shows a busy row with Cancel until the kernel's walk has its answer, and then runs `answered`, from the kernel's
    /// notice. The window serves input meanwhile. Cancel, closing the window or another wait runs `cancelled` instead.
    void AwaitKernel(Ref<vorn::IVornInspect> walk, std::function<void()> answered,
                     std::function<void()> cancelled = {});
    bool Awaiting() const { return FAwaited != nullptr; }
    /// Ends the wait for the kernel; the window stays, empty, for the next expression.
    void CancelAwait();

protected:
    bool CloseQuery() override;
    void closeEvent(QCloseEvent* event) override;
    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

private:
    void BuildMenu();
    void Subscribe();
    void Unsubscribe();
    /// Reads the value again for a notice of the debugger's: at once, or once the walk on its way has come.
    void Reread();
    /// Hears from the inspector that it shows when a member that the kernel answers later is there.
    void ListenTo(const Ref<IOTAExpressionInspector>& inspector);
    void FillRows();
    /// Reads the properties whose query buttons are pressed and that were not read since the value was; whether
    /// any was read at once.
    bool ReadQueried();
    /// Shows what the inspector read after the kernel answered later: the value's type and address and its rows.
    void ShowRead();
    TInspectRow ReadRow(int index);
    TIPropertyArray MakeProperties();
    void UpdateCaption();
    void UpdateStatusBar();
    void ShowHeader();
    bool SetForeignData(Ref<IOTAExpressionInspector> inspector, std::string_view name);
    void UpdateTabs();
    void EnableControls(bool enable);
    void BlankLists();
    void SubInspect(bool descend);
    void SetDisplayFlag(TExpressionInspectorDisplayFlag flag, bool on);
    /// Sends the window's display options to its inspector.
    void SetKernelOptions();
    void LimitRange(vorn::IVornInspect& kernel);
    /// Stays on top when the debugger options say so.
    void ChangeStayOnTopState();
    bool ProcessStopped() const;
    bool ValueBad() const;
    std::string RowExpression(const TInspectRow& row) const;
    void ShowHistoryMenu();
    void Free();
    /// Hears the kernel's answer to the awaited walk's reading; false without a debugger to answer.
    bool ListenForAnswer();
    /// Stops hearing the kernel and takes the busy row away; the callbacks are handed back.
    std::pair<std::function<void()>, std::function<void()>> EndAwait();
    TInspListBox* ActiveList() const;

    QLineEdit* FInstanceLabel;
    QToolButton* FInstanceList;
    QTabBar* FTabControl;
    QStackedWidget* FPages;
    TInspListBox* FLists[3];
    QLabel* FStatusBar;
    QObject* FDrop;
    QWidget* FBusyRow;
    TMenu* FVisualizerPopupMenu = nullptr;

    /// The wait for the kernel's answer.
    Ref<vorn::IVornInspect> FAwaited;
    std::function<void()> FAnswered, FCancelled;
    /// Another frame was chosen, the memory changed or the names were spelled anew while the walk was read.
    bool FChangedWhileAwaited = false;
    /// Holds the evaluator until the answer comes.
    TKernelWait FAwait;

    Ref<IOTAExpressionInspector> FInspector;
    /// The inspector that ListenTo listens to, and its notifier there.
    Ref<IOTAExpressionInspector> FHeard;
    TNotifierSlot<IOTAExpressionInspector> FHeardNotifier;
    /// The debugger's inspector that it shows, and its kernel walk; none for a plug-in's.
    TDebuggerExpressionInspector* Ours() const { return dynamic_cast<TDebuggerExpressionInspector*>(FInspector.Get()); }
    vorn::IVornInspect* Kernel() const { return Ours() ? Ours()->VornInspect() : nullptr; }
    /// Whether the kernel reads the value again, as a stop or the class declarations read aside ask.
    bool Rereading() const;
    std::vector<TInspectRow> FRows;
    /// The properties whose query buttons are pressed, and those of them read since the value was; in lower case.
    std::set<std::string> FQueried, FAsked;
    /// The row to choose once the value read again is shown; -1 for none.
    int FSelectAfterRead = -1;
    TMemberType FCategory = TMemberType::DataMembers;
    std::string FInstanceName, FInstanceType, FInstanceAddr;
    QPoint FMousePos;
    bool FLocked = false, FLockedBecauseRunning = false;
    bool FShowInherited = true, FShowFullyQualifiedNames = false, FAlphaSorted = false;
    bool FWantToClose = false, FFreed = false;
    /// FBindingHeard: the answer to a bind is awaited with the rows; FBindAfterRead: a bind asked while the value was
    /// read again is asked again once that read has brought its rows.
    bool FBound = false, FBindingHeard = false, FBindAfterRead = false;
    TWeak<drossel::TThread> FThread;
    uint32_t FEvalType = 4;
    TWeak<drossel::TDebugger> FDebugger;
    drossel::TVornDebugOptions* FOptions = nullptr;
    std::vector<std::string> FHistory;
    /// The names of the history that stand for the locals of a call-stack frame, which no expression reads, with the
    /// frame; in lower case.
    std::map<std::string, int> FLocalsInHistory;
    std::vector<std::pair<TEventBase*, TEventBase::THandlerId>> FHandlers;
};

/// The open inspector windows, the top one first.
const std::vector<TDebugInspector*>& InspectorWindows();
TDebugInspector* GetTopInspector();
/// How often a locals view or an inspector window found the debugger busy with an evaluation and set itself to try
/// again once it is free: one wait counts once, however long the evaluation lasts.
int BusyRetries();
void CountBusyRetry();

/// Asks for an expression with the inspect dialog at the point, and inspects it in the window or a new one.
void ShowInspector(TDebugInspector* window, QPoint point);
/// Inspects an expression at a code position (all zero: where the thread stands) in the window or a new one; an
/// expression that fails there is tried where the thread stands.
void Inspect(std::string_view expression, TDebugInspector* window, const vorn::TCodePos& position,
             bool positionRelativeToEditPos);
/// Shows a kernel walk or an inspector in the window or a new one.
TDebugInspector* CreateDebugInspector(const Ref<vorn::IVornInspect>& inspect, TDebugInspector* window,
                                      std::string_view name, QPoint point, int selectIndex,
                                      bool positionRelativeToEditPos);
TDebugInspector* CreateDebugInspector(const Ref<IOTAExpressionInspector>& inspector, TDebugInspector* window,
                                      std::string_view name, QPoint point, int selectIndex,
                                      bool positionRelativeToEditPos);

/// Adds a name at the top of an expression history of at most 100, without telling case apart.
void AddToHistory(std::vector<std::string>& history, std::string_view name);
/// The cast of the expression to a type in the language of an evaluator type; nothing when it has no cast.
std::optional<std::string> TypeCastExpression(uint32_t evaluatorType, std::string_view type,
                                              std::string_view expression);

void DoneDbgInsp();

}  // namespace jostrin
