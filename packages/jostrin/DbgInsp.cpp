#include "jostrin/DbgInsp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Threads.h"
#include "controls/InspListBox.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Thread.h"
#include "drossel/engine/VornDebugOpts.h"
#include "jostrin/Range.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ExternalViewers.h"
#include "tavrin/debugger/views/EvalMod.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/services/ui/UIUtils.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Dialogs.h"
#include "ui/DragAndDrop.h"
#include "ui/Forms.h"
#include "ui/Images.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace jostrin {
namespace {

constexpr char InspectorSection[] = "DebugInspector";
constexpr char InspectorCaption[] = "Debug Inspector";
constexpr int InspectorHelp = 1377;
constexpr char NoProcessText[] = "[process not accessible]";
constexpr char DisabledText[] = "<disabled>";
constexpr char AwaitingText[] = "Waiting for the debugger...";
constexpr const char* TabCaptions[] = {"Data", "Methods", "Properties"};
constexpr const char* ListNames[] = {"DataPropList", "MethodPropList", "PropertyPropList"};

std::vector<TDebugInspector*> FInspectors;

/// Rereads the rows of a window once its inspector has a member that the kernel answered later.
class TRowsArrived : public IOTAInspectorNotifier {
public:
    explicit TRowsArrived(std::function<void()> arrived) : FArrived(std::move(arrived)) {}
    void InspectComplete(const Ref<IOTAExpressionInspector>&) override {}
    void RefreshComplete(const Ref<IOTAExpressionInspector>&) override { FArrived(); }

private:
    std::function<void()> FArrived;
};

/// A row of a page, read-only but for the dialog button of a value that can be changed.
class TInspectProperty : public IProperty {
public:
    TInspectProperty(TInspectRow row, std::function<void()> edit) : FRow(std::move(row)), FEdit(std::move(edit)) {}

    std::string GetName() override { return FRow.Name; }
    TPropertyAttributes GetAttributes() override {
        TPropertyAttributes attributes = TPropertyAttribute::ReadOnly;
        if (FRow.Flags.Has(TExpressionInspectorMemberFlag::Modifiable))
            attributes |= TPropertyAttribute::Dialog;
        return attributes;
    }
    std::optional<std::string> GetEditValue() override { return FRow.Value; }
    void Edit() override {
        if (FEdit)
            FEdit();
    }
    std::string GetDescription() override { return FRow.Type; }
    int ViewerCount() const { return FRow.VisualizerCount; }
    const TInspectRow& Row() const { return FRow; }

private:
    TInspectRow FRow;
    std::function<void()> FEdit;
};

/// Keeps where the mouse was last pressed, in screen coordinates: the window's dialogs open there.
class TPressWatch : public QObject {
public:
    TPressWatch(QObject* owner, QPoint& place) : QObject(owner), FPlace(place) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            FPlace = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        return false;
    }

private:
    QPoint& FPlace;
};

constexpr int ValueColumn = 1;

int ViewerCount(IProperty& row) {
    const auto* ours = dynamic_cast<TInspectProperty*>(&row);
    return ours ? ours->ViewerCount() : 0;
}

/// The width at the left of a value that the viewers' glyph takes, as the list lays out a cell's image.
int ViewerGlyphWidth(const QWidget& list) {
    return list.style()->pixelMetric(QStyle::PM_SmallIconSize) +
           2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
}

int FBusyRetries = 0;

bool IsStoppedState(TOTAProcessState state) {
    using enum TOTAProcessState;
    return state == Stopped || state == Fault || state == ResFault || state == Exception;
}

}  // namespace

const std::vector<TDebugInspector*>& InspectorWindows() {
    return FInspectors;
}

TDebugInspector* GetTopInspector() {
    return FInspectors.empty() ? nullptr : FInspectors.front();
}

int BusyRetries() {
    return FBusyRetries;
}

void CountBusyRetry() {
    ++FBusyRetries;
}

// The window

TDebugInspector::TDebugInspector() : TDockableForm(InspectorSection, InspectorCaption) {
    SetHelpContext(this, InspectorHelp);
    resize(252, 374);
    // Text dragged from the editor is inspected here.
    FDrop = new TTextDropFilter(this, [this](std::string text) {
        if (text.empty() || FLocked)
            return;
        UpdateInstanceList(FInstanceName);
        Inspect(text, this, {}, false);
    });
    auto* presses = new TPressWatch(this, FMousePos);
    installEventFilter(presses);
    FInstanceLabel = Named<QLineEdit>("InstanceLabel");
    FInstanceLabel->installEventFilter(FDrop);
    FInstanceLabel->installEventFilter(presses);
    FInstanceLabel->setAcceptDrops(true);
    FInstanceLabel->setReadOnly(true);
    FInstanceLabel->setFrame(false);
    FInstanceList = Named<QToolButton>("InstanceList");
    FInstanceList->setArrowType(Qt::DownArrow);
    Connect(FInstanceList, &QToolButton::clicked, this, [this] { ShowHistoryMenu(); });
    FTabControl = Named<QTabBar>("TabControl");
    FPages = Named<QStackedWidget>("Panel1");
    const TInspectorLook look{.Value = tavrin::GetPropValueColor(clWindowText)};
    for (int page = 0; page < 3; ++page) {
        auto* list = new TInspListBox(ListNames[page]);
        list->SetLook(look);
        list->SetMiddle(124);
        list->OnGetProperties = [this, page] {
            return static_cast<int>(FCategory) == page ? MakeProperties() : TIPropertyArray{};
        };
        list->OnSelectItem.Add(this, [this] { UpdateStatusBar(); });
        // The current row's value stands in a text box that has the focus; Copy copies the row, "value name", unless
        // something was typed there. The Edit menu asks the window too, for a box marked so.
        list->Editor().setProperty(RowCopyProperty, true);
        list->OnKeyDown = [this, list](const QKeyEvent& key) {
            return key.matches(QKeySequence::Copy) && !list->EditModified() && EditAction(TEditAction::Copy);
        };
        list->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
            if (hit.Node && CanInspectSelected())
                InspectSelected();
        });
        // A value that external viewers can show has their glyph at its left; a click on it opens them.
        list->OnGetImage = [base = list->OnGetImage](TVirtualNode& node, int column) {
            if (column == ValueColumn)
                if (const int viewers = ViewerCount(*node.As<Ref<IProperty>>()))
                    return ThemeIcon(viewers == 1 ? "view-preview" : "view-list-details");
            return base ? base(node, column) : QIcon();
        };
        list->OnGetValueInset = [list](IProperty& row, const QRect&) {
            return ViewerCount(row) ? ViewerGlyphWidth(*list) : 0;
        };
        list->OnValueMouse = [this, list](const Ref<IProperty>& row, QMouseEvent& event, const QRect& cell) {
            if (event.type() != QEvent::MouseButtonRelease || event.button() != Qt::LeftButton || !ViewerCount(*row) ||
                event.pos().x() >= cell.left() + ViewerGlyphWidth(*list))
                return false;
            ViewVisualizerItem();
            return true;
        };
        // A property that a method reads has a query button: its getter runs only when the user asks.
        list->OnGetQueryState = [this, page](IProperty& row) -> std::optional<bool> {
            const auto* ours = dynamic_cast<TInspectProperty*>(&row);
            if (page != static_cast<int>(TMemberType::Properties) || !ours ||
                !ours->Row().Flags.Has(TExpressionInspectorMemberFlag::OnDemand))
                return std::nullopt;
            return Queried(ours->Row().Name);
        };
        list->OnQuery = [this](const Ref<IProperty>& row, bool pressed) { QueryProperty(row->GetName(), pressed); };
        list->viewport()->installEventFilter(FDrop);
        list->viewport()->installEventFilter(presses);
        list->viewport()->setAcceptDrops(true);
        list->setContextMenuPolicy(Qt::DefaultContextMenu);
        FLists[page] = list;
        FPages->addWidget(list);
    }
    Connect(FTabControl, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab < 0 || FLocked)
            return;
        const QVariant category = FTabControl->tabData(tab);
        if (category.isValid() && static_cast<int>(FCategory) != category.toInt())
            SetCategory(static_cast<TMemberType>(category.toInt()));
    });
    FStatusBar = Named<QLabel>("StatusBar");
    // While the kernel works on the value: the user may go on, or give up on it.
    auto* animation = Named<QProgressBar>("Animation");
    animation->setRange(0, 0);
    animation->setTextVisible(false);
    FBusyRow = Panel(Row{Label("BusyLabel", AwaitingText), Stretch(animation),
                         Button("CancelButton", "Cancel", [this] { CancelAwait(); })});
    SetComponentName(FBusyRow, "BusyRow");
    FBusyRow->hide();
    SetBody(Column{Row{Stretch(FInstanceLabel), FInstanceList}, FBusyRow, FTabControl, Stretch(FPages), FStatusBar});

    // The debugger options give a new window its display options; afterwards they are the window's own.
    if (const drossel::TVornDebugOptions* options = drossel::GlobalVornDebuggerOptions()) {
        FShowInherited = options->InspectorsShowInherited();
        FShowFullyQualifiedNames = options->InspectorsShowQualNames();
        FAlphaSorted = options->InspectorsSortByName();
    }
    FDebugger = CurrentEngineDebugger();
    BuildMenu();
    Subscribe();
    ChangeStayOnTopState();
    FInspectors.push_back(this);
}

void TDebugInspector::ChangeStayOnTopState() {
    if (const drossel::TVornDebugOptions* options = drossel::GlobalVornDebuggerOptions())
        if (options->InspectorsStayOnTop() != StayOnTop())
            SetStayOnTop(options->InspectorsStayOnTop());
}

TDebugInspector::~TDebugInspector() {
    if (const auto cancelled = EndAwait().second)
        Guarded(cancelled);
    Unsubscribe();
    std::erase(FInspectors, this);
}

void TDebugInspector::Subscribe() {
    drossel::TDebugger* debugger = FDebugger.Get();
    if (!debugger)
        return;
    const auto keep = [this](TEventBase& event, TEventBase::THandlerId id) { FHandlers.emplace_back(&event, id); };
    const auto ours = [this](drossel::TProcess* process) {
        drossel::TThread* thread = FThread.Get();
        return thread && thread->Process() == process;
    };
    keep(debugger->StateEvents[static_cast<size_t>(TOTAProcessState::Running)],
         debugger->StateEvents[static_cast<size_t>(TOTAProcessState::Running)].Add(
             this, [this, ours](drossel::TProcess* process) {
                 if (ours(process)) {
                     EnableControls(false);
                     UpdateCaption();
                 }
             }));
    for (TOTAProcessState state : {TOTAProcessState::Stopped, TOTAProcessState::Exception, TOTAProcessState::Fault})
        keep(debugger->StateEvents[static_cast<size_t>(state)],
             debugger->StateEvents[static_cast<size_t>(state)].Add(this, [this, ours](drossel::TProcess* process) {
                 if (!ours(process)) {
                     // A window that waits for its first walk knows no thread yet: the stop is read once it comes.
                     if (Awaiting() && !FThread.Get())
                         FChangedWhileAwaited = true;
                     return;
                 }
                 EnableControls(true);
                 Post(this, [this] { UpdateInspector(); });
             }));
    keep(debugger->EvProcessMemoryChanged, debugger->EvProcessMemoryChanged.Add(this, [this] { Reread(); }));
    // The declarations of the program's classes come while it is stopped, once they are read aside (the run-time
    // library's and the class library's): the value is read again with its methods and properties.
    keep(debugger->EvDeclaredSpellingChanged, debugger->EvDeclaredSpellingChanged.Add(this, [this] { Reread(); }));
    keep(debugger->EvCurrentThreadChanged, debugger->EvCurrentThreadChanged.Add(this, [this] { Reread(); }));
    keep(debugger->EvThreadListChanged, debugger->EvThreadListChanged.Add(this, [this] {
        drossel::TDebugger* debugger = FDebugger.Get();
        drossel::TThread* thread = FThread.Get();
        if (thread && debugger && ThreadAlive(*debugger, *thread)) {
            UpdateCaption();
            return;
        }
        FThread = nullptr;
        CloseInspector();
    }));
    keep(debugger->EvProcessDestroyed, debugger->EvProcessDestroyed.Add(this, [this](drossel::TProcess* process) {
        drossel::TThread* thread = FThread.Get();
        if (!thread || thread->Process() == process) {
            FThread = nullptr;
            CloseInspector();
        }
    }));
    if (drossel::TVornDebugOptions* options = drossel::GlobalVornDebuggerOptions()) {
        FOptions = options;
        options->EvVornDebugOptionsChanged.Add(this, [this] { ChangeStayOnTopState(); });
    }
    if (tavrin::DebugMgr)
        keep(tavrin::DebugMgr->DebuggerVisualizers.Changed,
             tavrin::DebugMgr->DebuggerVisualizers.Changed.Add(this,
                                                               [this] { Post(this, [this] { UpdateInspector(); }); }));
}

void TDebugInspector::Unsubscribe() {
    if (FOptions && FOptions == drossel::GlobalVornDebuggerOptions())
        FOptions->EvVornDebugOptionsChanged.Remove(this);
    FOptions = nullptr;
    // Each handler goes with this window as receiver as well; removing them by id keeps the events' lists short.
    if (FDebugger.Get())
        for (const auto& [event, id] : FHandlers)
            event->Remove(id);
    FHandlers.clear();
}

void TDebugInspector::Reread() {
    // The walk on its way, even the window's first, before it knows its thread, is read again once it has come.
    if (Awaiting())
        FChangedWhileAwaited = true;
    else if (FThread.Get() && ProcessStopped())
        Post(this, [this] { UpdateInspector(); });
}

bool TDebugInspector::ProcessStopped() const {
    drossel::TThread* thread = FThread.Get();
    return thread && thread->Process() && IsStoppedState(thread->Process()->GetProcessState());
}

bool TDebugInspector::ValueBad() const {
    if (!FInspector)
        return true;
    // A plug-in's inspector answers for its own value.
    if (!Ours())
        return false;
    if (!Kernel() || !ProcessStopped())
        return !Kernel();
    const uint32_t status = Kernel()->GetStatus();
    return status & (kernel_bits::StatusInvalid | kernel_bits::StatusBlank);
}

TInspListBox* TDebugInspector::ActiveList() const {
    return FLists[static_cast<int>(FCategory)];
}

bool TDebugInspector::SetData(Ref<IOTAExpressionInspector> inspector, std::string_view name) {
    if (!inspector)
        return false;
    auto* ours = dynamic_cast<TDebuggerExpressionInspector*>(inspector.Get());
    if (!ours)
        return SetForeignData(std::move(inspector), name);
    if (!FThread.Get()) {
        if (drossel::TThread* thread = ours->EngineThread()) {
            FThread = thread;
            FEvalType = ThreadEvaluatorType(*thread);
        }
        UpdateCaption();
    }
    vorn::IVornInspect* kernel = ours->VornInspect();
    if (!kernel || kernel->GetError()) {
        // The kernel's reason where it gives one, such as why a frame's locals cannot be read.
        const std::string reason = kernel ? kernel->GetErrorText() : std::string();
        if (reason.empty())
            ShowError(ErrorEvaluating);
        else if (kernel->GetFullExpression().empty())
            ShowError(reason);
        else
            ShowError(Format(ErrorInspecting, kernel->GetFullExpression(), reason));
        return false;
    }
    if (kernel->GetKind() == KindFailed) {
        ShowError(Format(ErrorInspecting, kernel->GetFullExpression(), kernel->GetErrorText()));
        return false;
    }
    if (FInspector != inspector) {
        FBound = FBindingHeard = FBindAfterRead = false;
        FQueried.clear();
        FAsked.clear();
    }
    FInspector = std::move(inspector);
    ListenTo(FInspector);
    SetKernelOptions();
    LimitRange(*kernel);
    FInstanceName = !name.empty() ? std::string(name) : kernel->GetExpression();
    if (FInstanceName.empty())
        FInstanceName = kernel->GetFullExpression();
    if (FInstanceName.empty())
        FInstanceName = ours->GetTitleLine();
    FInstanceType = FInspector->GetTypeName();
    FInstanceAddr = kernel->GetAddress();
    UpdateTabs();
    FillRows();
    UpdateStatusBar();
    return true;
}

bool TDebugInspector::SetForeignData(Ref<IOTAExpressionInspector> inspector, std::string_view name) {
    FBound = FBindingHeard = FBindAfterRead = false;
    if (!FThread.Get()) {
        drossel::TDebugger* debugger = CurrentEngineDebugger();
        drossel::TThread* thread = debugger && debugger->ProcessList().Current()
                                       ? debugger->ProcessList().Current()->CurrentThread()
                                       : nullptr;
        if (thread) {
            FThread = thread;
            FEvalType = ThreadEvaluatorType(*thread);
        }
        UpdateCaption();
    }
    if (!inspector->GetErrorMessage().empty()) {
        ShowError(Format(ErrorInspecting, inspector->GetFullExpression(), inspector->GetErrorMessage()));
        return false;
    }
    FInspector = std::move(inspector);
    ListenTo(FInspector);
    FInstanceName = !name.empty() ? std::string(name) : FInspector->GetTitleLine();
    FInstanceType = FInspector->GetTypeName();
    FInstanceAddr = FInspector->GetAddress() ? Format("$%x", FInspector->GetAddress()) : "";
    UpdateTabs();
    FillRows();
    UpdateStatusBar();
    return true;
}

void TDebugInspector::UpdateTabs() {
    const uint32_t kind = Kernel() ? Kernel()->GetKind() : (FInspector && !Ours() ? KindWithMembers : KindPlain);
    bool shown[3] = {true, false, false};
    if (kind == KindWithMembers) {
        for (int page = 0; page < 3; ++page)
            shown[page] = FInspector->GetMemberCount(static_cast<TMemberType>(page)) >= 1;
        if (!shown[0] && !shown[1] && !shown[2])
            shown[0] = true;
    }
    // The value opens on its data, else on its methods, else on its properties.
    TMemberType first = TMemberType::DataMembers;
    if (!shown[0])
        first = shown[1] ? TMemberType::Methods : (shown[2] ? TMemberType::Properties : TMemberType::DataMembers);
    const QSignalBlocker blocker(FTabControl);
    while (FTabControl->count() > 0)
        FTabControl->removeTab(0);
    for (int page = 0; page < 3; ++page)
        if (shown[page]) {
            const int tab = FTabControl->addTab(ToQt(TabCaptions[page]));
            FTabControl->setTabData(tab, page);
        }
    if (!GetTabVisible(FCategory))
        FCategory = first;
    for (int tab = 0; tab < FTabControl->count(); ++tab)
        if (FTabControl->tabData(tab).toInt() == static_cast<int>(FCategory))
            FTabControl->setCurrentIndex(tab);
    FPages->setCurrentWidget(ActiveList());
}

bool TDebugInspector::GetTabVisible(TMemberType category) const {
    for (int tab = 0; tab < FTabControl->count(); ++tab)
        if (FTabControl->tabData(tab).toInt() == static_cast<int>(category))
            return true;
    return false;
}

void TDebugInspector::SetCategory(TMemberType category) {
    if (FLocked || !GetTabVisible(category))
        return;
    FCategory = category;
    for (int tab = 0; tab < FTabControl->count(); ++tab)
        if (FTabControl->tabData(tab).toInt() == static_cast<int>(category)) {
            const QSignalBlocker blocker(FTabControl);
            FTabControl->setCurrentIndex(tab);
        }
    FPages->setCurrentWidget(ActiveList());
    FillRows();
    UpdateStatusBar();
}

TInspectRow TDebugInspector::ReadRow(int index) {
    TInspectRow row;
    if (!FThread.Get() || !FThread->Process()) {
        row.Name = NoProcessText;
        return row;
    }
    IOTAExpressionInspector& inspector = *FInspector;
    row.Name = inspector.GetMemberName(FCategory, index);
    row.Type = inspector.GetMemberType(FCategory, index);
    row.Value = inspector.GetMemberValue(FCategory, index);
    row.Flags = inspector.GetMemberFlags(FCategory, index);
    // A getter that raised, or a property that cannot be read, says why.
    if (FCategory == TMemberType::Properties && inspector.GetMemberError(FCategory, index))
        row.Value = Format("(%s)", row.Value);
    if (FCategory != TMemberType::Properties)
        row.Address = inspector.GetMemberAddress(FCategory, index);
    if (FCategory == TMemberType::DataMembers) {
        row.FullName = inspector.GetMemberFullExpression(FCategory, index);
        if (tavrin::DebugMgr && !row.Type.empty())
            row.VisualizerCount =
                static_cast<int>(tavrin::DebugMgr->GetExternalViewerVisualizersForType(row.Type).size());
    }
    return row;
}

void TDebugInspector::ListenTo(const Ref<IOTAExpressionInspector>& inspector) {
    if (FHeard == inspector)
        return;
    FHeard = inspector;
    FHeardNotifier.Remove();
    if (!inspector)
        return;
    const QPointer<TDebugInspector> self(this);
    FHeardNotifier.Add(
        inspector, New<TRowsArrived>([self, heard = inspector.Get()] {
            // The rows are read again once the kernel has finished its notice; where it reads the value again
            // meanwhile, they are gone, and the page with them: that read tells of its own rows once it has them.
            Post(nullptr, [self, heard] {
                if (self && !self->FFreed && self->FInspector.Get() == heard && !self->Awaiting() && !self->Rereading())
                    self->ShowRead();
            });
        }));
}

bool TDebugInspector::Rereading() const {
    vorn::IVornInspect* kernel = Kernel();
    return kernel && vorn::IsDeferred(kernel->GetLastResult());
}

void TDebugInspector::ShowRead() {
    if (std::exchange(FBindingHeard, false)) {
        vorn::IVornInspect* kernel = Kernel();
        FBound = kernel && vorn::IsOk(kernel->GetLastResult());
        if (!FBound)
            ShowError(UnableToBind);
    }
    FInstanceType = FInspector->GetTypeName();
    if (vorn::IVornInspect* kernel = Kernel())
        FInstanceAddr = kernel->GetAddress();
    UpdateTabs();
    FillRows();
    if (FSelectAfterRead >= 0)
        SelectRow(std::exchange(FSelectAfterRead, -1));
    UpdateStatusBar();
    if (std::exchange(FBindAfterRead, false))
        BindToObject();
}

void TDebugInspector::FillRows() {
    // The kernel's walk shows nothing while it reads the value again: the rows stay as they are until that read tells
    // of its own.
    if (Rereading())
        return;
    FRows.clear();
    if (FInspector && !Ours() && !ValueBad())
        for (int index = 0, count = FInspector->GetMemberCount(FCategory); index < count; ++index)
            FRows.push_back(ReadRow(index));
    else if (FInspector && Kernel() && !ValueBad()) {
        vorn::IVornInspect& kernel = *Kernel();
        if (kernel.GetKind() == KindPlain) {
            // A value without members is one row of its own.
            TInspectRow row{.Name = kernel.GetExpression(), .Type = kernel.GetTypeName()};
            row.Value = tavrin::DebugMgr ? tavrin::DebugMgr->GetReplacerValue({row.Name, row.Type, kernel.GetValue()})
                                         : kernel.GetValue();
            if (kernel.GetStatus() & kernel_bits::StatusCanModify)
                row.Flags.Set(TExpressionInspectorMemberFlag::Modifiable);
            FRows.push_back(std::move(row));
        } else {
            for (int index = 0, count = FInspector->GetMemberCount(FCategory); index < count; ++index)
                FRows.push_back(ReadRow(index));
            if (ReadQueried())
                for (size_t index = 0; index < FRows.size(); ++index)
                    FRows[index] = ReadRow(static_cast<int>(index));
        }
    }
    for (TInspListBox* list : FLists)
        list->Reset();
}

bool TDebugInspector::ReadQueried() {
    TDebuggerExpressionInspector* ours = Ours();
    if (!ours || FCategory != TMemberType::Properties || FQueried.empty() || !ProcessStopped())
        return false;
    bool read = false;
    for (size_t index = 0; index < FRows.size(); ++index) {
        const std::string key = LowerCase(FRows[index].Name);
        if (!FRows[index].Flags.Has(TExpressionInspectorMemberFlag::OnDemand) || !FQueried.contains(key) ||
            FAsked.contains(key))
            continue;
        // Deferred, the rows are read again once the kernel has called the getter; busy, as while the value is read
        // again, the property is asked for once that read has brought its rows.
        const TOTAEvaluateResult result = ours->ReadOnRequest(static_cast<int>(index));
        if (result == TOTAEvaluateResult::Busy)
            continue;
        FAsked.insert(key);
        read = result == TOTAEvaluateResult::Ok || read;
    }
    return read;
}

bool TDebugInspector::Queried(std::string_view name) const {
    return FQueried.contains(LowerCase(std::string(name)));
}

void TDebugInspector::QueryProperty(std::string_view name, bool pressed) {
    const std::string key = LowerCase(std::string(name));
    // A getter runs the program's code: never while it runs, nor while the window waits for the kernel.
    if (!ProcessStopped() || FLocked || Awaiting() || !Ours() || FCategory != TMemberType::Properties) {
        ActiveList()->GetPropValue();
        return;
    }
    if (!pressed) {
        FQueried.erase(key);
        return;
    }
    FQueried.insert(key);
    FAsked.erase(key);
    const int selected = SelectedRow();
    FillRows();
    SelectRow(selected);
    UpdateStatusBar();
}

TIPropertyArray TDebugInspector::MakeProperties() {
    TIPropertyArray rows;
    for (size_t index = 0; index < FRows.size(); ++index)
        rows.push_back(New<TInspectProperty>(FRows[index], [this, index] {
            if (ProcessStopped() && SelectedRow() == static_cast<int>(index))
                ChangeSelected();
        }));
    return rows;
}

void TDebugInspector::BlankLists() {
    FRows.clear();
    for (TInspListBox* list : FLists)
        list->Reset();
}

int TDebugInspector::SelectedRow() const {
    const Ref<IProperty> current = ActiveList()->CurItem();
    if (!current)
        return -1;
    const std::string path = ActiveList()->GetCurItemPath();
    for (size_t index = 0; index < FRows.size(); ++index)
        if (FRows[index].Name == path)
            return static_cast<int>(index);
    return -1;
}

void TDebugInspector::SelectRow(int index) {
    if (index >= 0 && index < static_cast<int>(FRows.size()))
        ActiveList()->SetSelectedPropertyPath(FRows[index].Name);
}

std::string TDebugInspector::HeaderText() const {
    std::string text =
        FInstanceType.empty() ? FInstanceName : Trim(Format("%s: %s %s", FInstanceName, FInstanceType, FInstanceAddr));
    return FBound ? text + " (Bound)" : text;
}

void TDebugInspector::UpdateCaption() {
    std::string caption = tavrin::GetDebugViewCaption(InspectorCaption);
    drossel::TThread* thread = FThread.Get();
    if (thread && thread->Process()) {
        const TOTAProcessState state = thread->Process()->GetProcessState();
        if (state == TOTAProcessState::Running || state == TOTAProcessState::Stopping)
            caption += Format(" %s", DisabledText);
    }
    SetCaption(caption);
    ShowHeader();
}

void TDebugInspector::UpdateStatusBar() {
    const int row = SelectedRow();
    FStatusBar->setText(ToQt(row >= 0 ? FRows[row].Type : (FRows.size() == 1 ? FRows[0].Type : std::string())));
    ShowHeader();
}

// The header shows from its start, where the expression stands: a line edit given new text shows its end, which in
// a narrow window leaves only the address or the tail of the routine's name.
void TDebugInspector::ShowHeader() {
    const QString text = ToQt(HeaderText());
    if (FInstanceLabel->text() == text)
        return;
    FInstanceLabel->setText(text);
    FInstanceLabel->setCursorPosition(0);
}

void TDebugInspector::EnableControls(bool enable) {
    FLocked = !enable;
    FLockedBecauseRunning = !enable;
    FTabControl->setEnabled(enable);
    FPages->setEnabled(enable);
    FInstanceList->setEnabled(enable);
}

void TDebugInspector::UpdateInspector() {
    if (Awaiting()) {
        // The walk on its way was asked before: it is read again once it has come.
        FChangedWhileAwaited = true;
        return;
    }
    if (FFreed || !FInspector || FLocked)
        return;
    drossel::TThread* thread = FThread.Get();
    if (!thread || !thread->Process())
        return;
    if (thread->Process()->EvaluatorBusy()) {
        // Tried again once the evaluation is over, at idle time; requests that pile up meanwhile are one.
        if (vorn::TDebugKernel* kernel = drossel::DebuggerKernel())
            kernel->ProcessEvents();
        const auto retry = [self = TWeak<TDebugInspector>(this)] {
            if (TDebugInspector* inspector = self.Get())
                tavrin::DebugMgr->DebuggerActionQueue.Add(inspector, "UpdateInspector",
                                                          [inspector] { inspector->UpdateInspector(); });
        };
        CountBusyRetry();
        if (thread->WhenEvaluatorFree(retry))
            retry();
        return;
    }
    const int selected = SelectedRow();
    // The properties whose query buttons are pressed are asked for again with the value; the kernel calls their
    // getters again only where the program has moved on.
    FAsked.clear();
    const TOTAEvaluateResult refreshed = FInspector->Refresh(true);
    if (refreshed == TOTAEvaluateResult::Error || ValueBad()) {
        BlankLists();
        UpdateCaption();
        return;
    }
    if (refreshed == TOTAEvaluateResult::Deferred) {
        // The rows come once the kernel has read the value again, and the row stays chosen.
        FSelectAfterRead = selected;
        UpdateCaption();
        return;
    }
    FInstanceType = FInspector->GetTypeName();
    if (vorn::IVornInspect* kernel = Kernel())
        FInstanceAddr = kernel->GetAddress();
    UpdateTabs();
    FillRows();
    SelectRow(selected);
    UpdateStatusBar();
    UpdateCaption();
}

void TDebugInspector::SetKernelOptions() {
    if (!FInspector)
        return;
    using enum TExpressionInspectorDisplayFlag;
    auto flags = FInspector->GetDisplayFlags();
    flags.Set(ShowInherited, FShowInherited);
    flags.Set(FullyQualifiedNames, FShowFullyQualifiedNames);
    flags.Set(SortByName, FAlphaSorted);
    FInspector->SetDisplayFlags(flags);
}

void TDebugInspector::LimitRange(vorn::IVornInspect& kernel) {
    // A limited range never lists more elements than the debugger options allow.
    constexpr uint32_t limited = kernel_bits::StatusHasRange | kernel_bits::StatusRangeLimited;
    const drossel::TVornDebugOptions* options = drossel::GlobalVornDebuggerOptions();
    if (!options || kernel.GetKind() != KindWithMembers || (kernel.GetStatus() & limited) != limited)
        return;
    const auto most = static_cast<uint32_t>(std::max(1, options->DefaultInspectorRangeCount()));
    if (kernel.GetMemberCount(vorn::TMemberList::Data) > most) {
        kernel.SetRange(kernel.GetRangeStart(), most);
        FInspector->Refresh(false);
    }
}

void TDebugInspector::SetDisplayFlag(TExpressionInspectorDisplayFlag flag, bool on) {
    if (!FInspector)
        return;
    auto flags = FInspector->GetDisplayFlags();
    flags.Set(flag, on);
    FInspector->SetDisplayFlags(flags);
}

void TDebugInspector::SetPosition(QPoint point, bool relativeToEditPos) {
    QPoint place = point;
    if (point == NoPoint) {
        const tavrin::TEditView* view = relativeToEditPos ? tavrin::FindTopEditView() : nullptr;
        if (auto* editor = view ? dynamic_cast<tavrin::TCustomEditControl*>(view->Editor.Get()) : nullptr) {
            // Beside the caret, on its screen; above the line where there is no room below it.
            const QRect caret = editor->Geometry().CaretRect();
            const QRect line(editor->viewport()->mapToGlobal(caret.topLeft()), QSize(1, caret.height()));
            place = tessel::BesideLine(line, frameGeometry().size());
        } else {
            // In the middle of the screen of the window that it opens from.
            const QWidget* owner = tessel::Application().DialogOwner();
            const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
            // With no screen at all, where the window already is.
            place = screen ? screen->availableGeometry().center() - QPoint(width() / 2, height() / 2) : pos();
        }
    }
    // Where it floats: moving the form itself would be lost on the window that it floats in.
    SetFloatingBounds(QRect(place, frameGeometry().size()));
}

void TDebugInspector::Activate() {
    std::erase(FInspectors, this);
    FInspectors.insert(FInspectors.begin(), this);
    Show();
    raise();
    activateWindow();
}

bool TDebugInspector::CloseQuery() {
    FWantToClose = true;
    CancelAwait();
    if (!FLocked || FLockedBecauseRunning)
        return true;
    // Closed once the pending call is over.
    tavrin::DebugMgr->DebuggerActionQueue.Add(this, "CloseInspector", [this] { CloseInspector(); });
    return false;
}

void TDebugInspector::CloseInspector() {
    if (FFreed)
        return;
    if (CloseQuery())
        Free();
}

void TDebugInspector::closeEvent(QCloseEvent* event) {
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    Free();
}

void TDebugInspector::Free() {
    if (FFreed)
        return;
    FFreed = true;
    Unsubscribe();
    const bool wasOnTop = StayOnTop();
    hide();
    ListenTo(nullptr);
    FInspector = nullptr;
    std::erase(FInspectors, this);
    if (TDebugInspector* top = wasOnTop ? GetTopInspector() : nullptr)
        top->raise();
    deleteLater();
}

void TDebugInspector::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TDockableForm::SaveWindowState(desktop, isProject);
    desktop.WriteInteger(InspectorSection, "SplitPos", ActiveList()->Middle());
}

void TDebugInspector::LoadWindowState(const TCustomIniFile& desktop) {
    TDockableForm::LoadWindowState(desktop);
    ActiveList()->SetMiddle(desktop.ReadInteger(InspectorSection, "SplitPos", ActiveList()->Middle()));
}

TEditState TDebugInspector::GetEditState() {
    return TEditAbility::CanCopy;
}

bool TDebugInspector::EditAction(TEditAction action) {
    if (action != TEditAction::Copy)
        return false;
    if (FInstanceLabel->hasFocus()) {
        SetClipboardText(HeaderText());
        return true;
    }
    const int index = SelectedRow();
    if (index >= 0)
        SetClipboardText(Format("%s %s", FRows[index].Value, FRows[index].Name));
    return true;
}

void DoneDbgInsp() {
    for (TDebugInspector* window : std::vector(FInspectors))
        delete window;
    FInspectors.clear();
}

}  // namespace jostrin
