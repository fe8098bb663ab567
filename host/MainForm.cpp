#include "host/MainForm.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QBackingStore>
#include <QBoxLayout>
#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <memory>

#include "base/Threads.h"
#include "host/Documents.h"
#include "host/ToolBars.h"
#include "host/menus/Menus.h"
#include "plugin-api/MainWindowServices.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/ui/WorkForm.h"
#include "tavrin/workbench/desktop/Desktop.h"
#include "tavrin/workbench/toolbars/ToolbarStore.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"

namespace host {

TMainForm::TMainForm() {
    SetComponentName(this, "MainForm");
    resize(screen()->availableSize() * 0.85);
    Application().SetMainForm(this);
    auto* inside = new QWidget;
    FBarsAndWork = new QVBoxLayout(inside);
    FBarsAndWork->setContentsMargins({});
    FBarsAndWork->setSpacing(0);
    FBarsAndWork->addWidget(new tavrin::TMainWorkForm, 1);
    setCentralWidget(inside);
    tavrin::MainWorkForm->LoadBounds(tavrin::AppIniFile());

    for (auto addMenu : {AddFileMenu, AddEditMenu, AddSearchMenu, AddViewMenu, AddProjectMenu, AddRunMenu,
                         AddComponentMenu, AddToolsMenu, AddWindowMenu, AddHelpMenu})
        addMenu(*this);
    AddToolBars(*this);
    Application().Idle.Add(this, &TMainForm::HideEmptyMenus);
}

TMainForm::~TMainForm() {
    Expire();
}

TMenu& TMainForm::AddMenu(std::string_view name, std::string_view caption) {
    constexpr int GroupIndexStep = 10;
    auto* menu = new TMenu(name, caption, menuBar());
    menuBar()->addMenu(menu);
    SetGroupIndex(*menu->menuAction(), GroupIndexStep * static_cast<int>(menuBar()->actions().size()));
    FCategory = StripHotkey(caption);
    return *menu;
}

TAction& TMainForm::AddCommand(TMenu& menu, TActionInfo command) {
    const std::string itemName = command.Name + "Item";
    command.Name += "Command";
    command.Category = FCategory;
    TAction* action = FActions->Add(std::move(command));
    menu.Add(action, itemName);
    return *action;
}

void TMainForm::AddBar(QWidget* bar) {
    FBarsAndWork->insertWidget(FBarsAndWork->count() - 1, bar);
}

QToolBar* TMainForm::GetToolBar(std::string_view name) {
    return FindComponent<QToolBar>(this, name);
}

bool TMainForm::CanChangeProjects() {
    // When the system ends the IDE, nobody is there to answer: the build is stopped, and the window closes once it
    // has ended.
    if (tavrin::SessionEnding && tavrin::CompileThreadActive()) {
        tavrin::CancelBackgroundCompileThen({});
        return false;
    }
    if (!tavrin::CancelBackgroundCompile(true))
        return false;
    return tavrin::DebugMgr->GetProcessCount() == 0 ||
           ((tavrin::SessionEnding || Confirm("Debug session in progress. Terminate?")) && tavrin::DebugMgr->ResetAll());
}

void TMainForm::ChangeProjectsThen(std::function<void()> then, const void* waiter) {
    // Behind a close that waits for the disk: it closes what was open when it was chosen, and this comes after.
    if (tavrin::CloseWaitsForTheDisk())
        return tavrin::AfterClosesThatWait(
            [form = QPointer<TMainForm>(this), then = std::move(then), waiter] {
                if (form)
                    form->ChangeProjectsThen(then, waiter);
            },
            waiter);
    if (tavrin::CompileThreadActive())
        return tavrin::CancelBackgroundCompileThen(
            [form = QPointer<TMainForm>(this), then = std::move(then), waiter] {
                if (form)
                    form->ChangeProjectsThen(then, waiter);
            },
            waiter, !tavrin::SessionEnding);
    if (!tavrin::DebugMgr || tavrin::DebugMgr->GetProcessCount() == 0)
        return then();
    // The user has agreed already, and the programs are ending.
    if (FAfterReset) {
        FAfterReset = std::move(then);
        return;
    }
    if (!tavrin::SessionEnding && !Confirm("Debug session in progress. Terminate?"))
        return;
    FAfterReset = std::move(then);
    tavrin::DebugMgr->EndAllThen(false, [form = QPointer<TMainForm>(this)](bool ended) {
        // From the event loop, not from inside the debugger's notice of the end.
        Post(nullptr, [form, ended] {
            if (!form)
                return;
            const auto then = std::exchange(form->FAfterReset, {});
            if (ended && then)
                then();
        });
    });
}

void TMainForm::OpenFile(std::string_view fileName) {
    host::OpenFile(fileName);
}

QMenu* TMainForm::createPopupMenu() {
    auto* menu = new TMenu("ToolBarsPopup", {}, this);
    tavrin::FillToolbarMenu(*menu, tavrin::ToolBarsOf(*this), tavrin::ShowMainToolbar,
                            [this] { CustomizeToolBars(*this); });
    return menu;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    event->ignore();  // Stays so if what follows throws.
    if (FClosedForExit) {
        tavrin::DropCommandsBehindCloses();
        event->accept();
        Application().exit();
        return;
    }
    // A build that runs is stopped first, asking the user about one in the background; the window closes once its
    // thread has ended, and a second close meanwhile only waits with the first.
    // So are the programs being debugged, asking the user first.
    if (tavrin::CompileThreadActive() || (tavrin::DebugMgr && tavrin::DebugMgr->GetProcessCount() > 0))
        return ChangeProjectsThen(
            [form = QPointer<TMainForm>(this)] {
                if (form)
                    form->close();
            },
            this);
    if (tavrin::SessionEnding) {
        if (!tavrin::CloseAllDocuments(tavrin::SaveDesktop))
            return;
        SaveBoundsForExit();
        tavrin::DropCommandsBehindCloses();
        event->accept();
        Application().exit();
        return;
    }
    // A second Exit meanwhile waits with the first.
    if (!FClosingOnceSaved.expired())
        return;
    // The questions come first, and the window closes once what they saved has reached the disk, answering meanwhile:
    // what is typed then is asked about before it closes, and a command chosen then waits behind the close.
    const auto waiting = std::make_shared<bool>(true);
    FClosingOnceSaved = waiting;
    tavrin::CloseAllDocumentsOnceSaved(tavrin::SaveDesktop, [form = QPointer<TMainForm>(this), waiting] {
        if (!form)
            return;
        form->SaveBoundsForExit();
        form->FClosedForExit = true;
        // Closed at once, the window goes in the close that is running.
        if (!*waiting)
            form->close();
    });
    *waiting = false;
    if (!FClosedForExit)
        return;
    tavrin::DropCommandsBehindCloses();
    event->accept();
    Application().exit();
}

void TMainForm::SaveBoundsForExit() {
    tavrin::MainWorkForm->SaveBounds(tavrin::AppIniFile());
    tavrin::WriteToolbarPositions(*this);
}

namespace {

/// Watches the window while a job makes its pixels ahead, and lets them go (bumps the generation the job was given) as
/// soon as the first frame has painted them, or the window is resized, hidden or moved to another screen, or its
/// pixels are no longer the ones the job was given: the job looks at the generation before each step, and so never
/// touches memory that the window may have unmapped, and that something else may use, by the time of that step.
class TPixelsHeld final : public QObject {
public:
    TPixelsHeld(QWidget& widget, QWindow& window, const uchar* bits, std::shared_ptr<std::atomic<unsigned>> generation)
        : QObject(&window),
          FWidget(widget),
          FStore(widget.backingStore()),
          FBits(bits),
          FGeneration(std::move(generation)) {
        widget.installEventFilter(this);
        window.installEventFilter(this);
    }
    ~TPixelsHeld() override { LetGo(); }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Expose:
            case QEvent::UpdateRequest:
                // The frame paints into the pixels the job was given, which stay until it has painted them all.
                if (StillGiven())
                    QMetaObject::invokeMethod(this, &TPixelsHeld::LetGo, Qt::QueuedConnection);
                else
                    LetGo();
                break;
            case QEvent::Resize:
            case QEvent::Hide:
            case QEvent::WinIdChange:
            case QEvent::PlatformSurface:
            case QEvent::ScreenChangeInternal: LetGo(); break;
            default: break;
        }
        return false;
    }

private:
    bool StillGiven() const {
        if (FWidget.backingStore() != FStore || FStore->size() != FWidget.size())
            return false;
        const QPaintDevice* device = FStore->paintDevice();
        return device && device->devType() == QInternal::Image &&
               static_cast<const QImage*>(device)->constBits() == FBits;
    }
    void LetGo() {
        if (FLetGo)
            return;
        FLetGo = true;
        FGeneration->fetch_add(1, std::memory_order_release);
        FWidget.removeEventFilter(this);
        deleteLater();
    }

    QWidget& FWidget;
    QBackingStore* FStore;
    const uchar* FBits;
    std::shared_ptr<std::atomic<unsigned>> FGeneration;
    bool FLetGo = false;
};

/// The window's pixels are memory shared with the display server, which the first frame fills: each page of it
/// faulted in as the frame first wrote there, some 800 faults and 4 to 5 ms of that frame on the main thread. Made at
/// the window's size as it shows, they are faulted in on a worker while the desktop loads, and the frame paints into
/// pages that are there. The worker writes nothing: the kernel makes the pages as a write would. It stops once the
/// window has let the pixels go (TPixelsHeld): the memory they were in may by then hold anything.
std::unique_ptr<TKeptJob> MakePixelsAhead(QWidget& widget) {
    QBackingStore* store = widget.backingStore();
    QWindow* window = widget.windowHandle();
    if (!store || !window)
        return nullptr;
    store->resize(widget.size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    const auto& pixels = *static_cast<const QImage*>(device);
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(pixels.constBits());
    const uintptr_t end = start + pixels.sizeInBytes();
    if (pixels.isNull() || start == end)
        return nullptr;
    auto generation = std::make_shared<std::atomic<unsigned>>(0);
    new TPixelsHeld(widget, *window, pixels.constBits(), generation);
    // A few pages at a time: the call holds the process's memory map while it runs, which a map or unmap of the main
    // thread's would wait for.
    return SharedWorkers().Run("window pixels", [from = start & ~(page - 1), end, step = 32 * page,
                                                 generation = std::move(generation)](const TKeptJob& job) {
        for (uintptr_t at = from; at < end; at += step) {
            if (job.Terminated() || generation->load(std::memory_order_acquire) != 0)
                return;
            madvise(reinterpret_cast<void*>(at), std::min(end - at, step), MADV_POPULATE_WRITE);
        }
    });
}

}  // namespace

void TMainForm::showEvent(QShowEvent* event) {
    HideEmptyMenus();
    QMainWindow::showEvent(event);
    if (!FPixelsAhead)
        FPixelsAhead = MakePixelsAhead(*this);
}

void TMainForm::HideEmptyMenus() {
    for (QAction* title : menuBar()->actions())
        if (const QMenu* menu = title->menu(); menu && menu->parent() == menuBar())
            title->setVisible(!std::ranges::all_of(menu->actions(), &QAction::isSeparator));
}

}  // namespace host
