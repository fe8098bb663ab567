/*
 * Keeps the one sync edit service, which holds the mode, points and listeners of the current run
 * and a map from buffers to their sync objects. InitSyncEdit subscribes to buffer creation, so a
 * buffer made from then on gets a painter as a line mark and an entry in the map. SyncEditBlock
 * starts a run from code by setting the button down; the painter does the work and reports back
 * through SetMode, SendSyncEvent and SendPointEvent. DoneSyncEdit takes this down again.
 */
#include "tavrin/editor/syncedit/SyncEditManager.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

#include "base/Scope.h"
#include "base/Text.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/EditView.h"

#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorReports.h"
#include "tavrin/editor/syncedit/SyncButton.h"
#include "tavrin/editor/syncedit/SyncEditPainter.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "ui/Application.h"
#include "ui/Keys.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

Ref<TSyncEditManager> TheManager;
TOTAExtensionSlot ManagerSlot;
// Keeps a late call of SyncEditManager from making a new service after DoneSyncEdit; InitSyncEdit
// clears it.
bool Ended = false;
/// The buffers' events, held while sync edit hears of the buffers made.
Ref<IEditBufferEvents> BufferEvents;
uint64_t BufferCreatedHook = 0;

/// A menu that is never shown. Its one item carries no action: it only gives the key mappings something to attach
/// the sync edit shortcut to, by its name.
struct TSyncEditController {
    TSyncEditController() : FSyncEditItem(FBindingMenu.addAction(QString())) {
        FSyncEditItem->setObjectName("SyncEditItem");
    }
    ~TSyncEditController() {
        if (FMenuBound)
            UnregisterMenu(&FBindingMenu);
    }
    QMenu FBindingMenu;
    QAction* FSyncEditItem;
    bool FMenuBound = false;
};

std::unique_ptr<TSyncEditController> Controller;

constexpr std::string_view NavigationHint = "<tab> or <shift + tab> to navigate";

TCustomEditControl* ControlOf(TEditView& view) { return dynamic_cast<TCustomEditControl*>(view.Editor.Get()); }

/// Every buffer gets its sync object as a mark for all its lines; the buffer owns it. The service knows it until it
/// goes.
void AttachPainter(TEditBuffer& buffer) {
    auto painter = std::make_unique<TSyncEditPainter>(buffer);
    if (TheManager) {
        TheManager->RegisterMarkWithBuffer(buffer, *painter);
        // The handler looks TheManager up when it runs, since the service may be gone before the
        // buffer and its painter.
        painter->Ending.Add([](const TSyncEditPainter& ending) {
            if (TheManager)
                TheManager->UnRegisterMark(ending);
        });
    }
    // Comes last, because the move leaves `painter` empty.
    buffer.LineMarks().AddLineMark(0, std::move(painter));
}

}  // namespace

TSyncEditManager::TSyncEditManager() = default;
TSyncEditManager::~TSyncEditManager() {
    // A window outlives neither the main form, its parent, nor the application.
    if (QCoreApplication::instance())
        delete FTokenWindow.data();
}

void TSyncEditManager::UnRegisterMark(const TSyncEditPainter& painter) {
    // The entry goes only if it still names this painter, so another one registered since for the
    // same buffer stays.
    if (const auto entry = FMarks.find(&painter.EditBuffer()); entry != FMarks.end() && entry->second == &painter)
        FMarks.erase(entry);
}

TSyncEditPainter* TSyncEditManager::GetMark(const TEditBuffer* buffer) const {
    const auto entry = FMarks.find(buffer);
    return entry == FMarks.end() ? nullptr : entry->second;
}

void TSyncEditManager::SendSyncEvent(TOTASyncEditPointEventType event) {
    for (const Ref<IOTASyncEditNotifier>& notifier : FNotifiers.Items())
        notifier->OnSyncEdit(FPoints, event);
}

void TSyncEditManager::SendPointEvent(const Ref<IOTASyncEditPoint>& point, TOTASyncEditPointEventType event) {
    for (const Ref<IOTASyncEditNotifier>& notifier : FNotifiers.Items())
        notifier->OnPoint(point, FPoints, event);
}

void TSyncEditManager::ShowHint(std::string_view hint, const Ref<IOTAEditView>& otaView) {
    if (!EnvironmentOptions().CodeInsightSyncEditHints.Value())
        return;
    HideHint();
    TEditView* view = TEditView::Of(Ref<IInterface>(otaView));
    TCustomEditControl* control = view ? ControlOf(*view) : nullptr;
    if (!control)
        return;
    TTokenHintWindow& window = TokenWindow();
    window.BeginUpdate();
    {
        // The update ends with the inner scope, before the window is placed and shown.
        const TFinally update([&window] { window.EndUpdate(); });
        window.ClearGroups();
        window.AddGroup(SplitLines(hint));
        if (std::exchange(FFirstHint, false))
            window.AddGroup({std::string(NavigationHint)});
    }
    control->Reports().SetAnchorPos(view->EkView.Cursor);
    window.VerticalSpacing = control->Geometry().CharHeight();
    window.SetCursorPos(control->viewport()->mapToGlobal(control->Reports().AnchorPoint()));
    // An empty hint shows nothing: HideHint above has already taken the old window away.
    if (!hint.empty()) {
        window.show();
        window.raise();
    }
}

void TSyncEditManager::HideHint() {
    if (FTokenWindow && FTokenWindow->isVisible())
        FTokenWindow->hide();
}

TTokenHintWindow& TSyncEditManager::TokenWindow() {
    // The QPointer turns null when the main form deletes its child window, so this test also
    // covers a window that is gone.
    if (!FTokenWindow) {
        FTokenWindow = new TTokenHintWindow(HasApplication() ? Application().MainForm() : nullptr);
        FTokenWindow->setObjectName("SyncEditTooltipWindow");
        // Each line of a hint is an item of its own, with nothing between.
        FTokenWindow->SetDelimiter({});
        FTokenWindow->OnCancelMode = [this] { HideHint(); };
    }
    return *FTokenWindow;
}

void TSyncEditManager::CancelSyncEdit() {
    TEditView* view = FindTopEditView();
    TCustomEditControl* control = view ? ControlOf(*view) : nullptr;
    TSyncEditPainter* painter = view ? GetMark(view->GetEditBuffer()) : nullptr;
    if (FMode == TOTASyncMode::None || !control || !painter)
        return;
    painter->SetSyncButtonState(GetSyncButton(*control), view, TOTASyncEditPointEventType::Cancelled, false);
}

void TSyncEditManager::SyncEditBlock(const Ref<IOTAEditView>& otaView, const Ref<IOTASyncEditPoints>& points) {
    TEditView* view = TEditView::Of(Ref<IInterface>(otaView));
    TCustomEditControl* control = view ? ControlOf(*view) : nullptr;
    // Without a control in front or a valid block nothing is touched, and a run in progress goes
    // on.
    if (!control || !otaView->GetBlock() || !otaView->GetBlock()->GetIsValid())
        return;
    // Stored before the button goes down, because StartRun chooses the mode by GetPoints() and
    // ParseBlock takes its symbols from there.
    FPoints = points;
    TSyncEditPainter* painter = GetMark(view->GetEditBuffer());
    if (!painter)
        return;
    TSyncButton& button = GetSyncButton(*control);
    button.SetEditView(view);
    SetMode(points ? TOTASyncMode::Points : TOTASyncMode::Identifiers);
    // While this is set, CaretMoved sends no point events. It spans the whole start, as
    // SetDown(true) below runs StartRun before it returns.
    painter->FInvoking = true;
    const TFinally invoked([painter] { painter->FInvoking = false; });
    if (points)
        HideUnhideBlock(view->EkView, false, false);
    const TFinally shown([&] {
        if (points)
            HideUnhideBlock(view->EkView, true, false);
    });
    control->EdRefresh(true);
    // The window's one button may still be bound to the unit of another tab, whose block it offered last.
    button.OnDownChanged = [painter](TSyncButton& sender) { painter->SyncButtonDownChanged(sender); };
    FFirstHint = true;
    // A button that is down belongs to a run in progress. Ending it makes EndRun clear the
    // handler, the button's view and the service's points, so all three are set again here;
    // StartRun sets the mode.
    if (button.Down()) {
        button.FLeaveEventType = TOTASyncEditPointEventType::Cancelled;
        button.SetDown(false);
        button.OnDownChanged = [painter](TSyncButton& sender) { painter->SyncButtonDownChanged(sender); };
        button.SetEditView(view);
        FPoints = points;
    }
    button.FLeaveEventType = TOTASyncEditPointEventType::Started;
    button.SetDown(true);
    button.PostVisible(true);
}

Ref<ISyncEditServices> SyncEditManager() {
    if (!TheManager && !Ended) {
        TheManager = New<TSyncEditManager>();
        ManagerSlot.Add(TheManager);
    }
    return TheManager;
}

ISyncEditServices* SyncEditManagerIfAny() { return TheManager.Get(); }

void BindSyncEditMenu() {
    // Without a controller there is no menu to register, and the flag makes a second call do
    // nothing.
    if (Controller && !Controller->FMenuBound) {
        RegisterMenu(&Controller->FBindingMenu);
        Controller->FMenuBound = true;
    }
}

std::string SyncButtonHint() {
    std::string hint = "Sync Edit Mode";
    // With no controller or no shortcut the value is 0 and the hint stays the bare name.
    if (const TShortCut key = Controller ? FromKeySequence(Controller->FSyncEditItem->shortcut()) : 0)
        hint += " (" + ShortCutToText(key) + ")";
    return hint;
}

void InitSyncEdit() {
    Ended = false;
    if (HasApplication())
        Controller = std::make_unique<TSyncEditController>();
    // Made before the subscription, since AttachPainter registers a painter only with a service
    // that exists.
    SyncEditManager();
    if ((BufferEvents = Service<IEditBufferEvents>()))
        BufferCreatedHook = BufferEvents->EvEditBufferCreated.Add(AttachPainter);
}

void DoneSyncEdit() {
    // The subscription goes first, so no new buffer gets a painter while the rest is taken down.
    if (const auto events = std::exchange(BufferEvents, nullptr))
        events->EvEditBufferCreated.Remove(BufferCreatedHook);
    Controller = nullptr;
    if (TheManager) {
        ManagerSlot.Remove();
        TheManager = nullptr;
    }
    Ended = true;
}

}  // namespace tavrin
