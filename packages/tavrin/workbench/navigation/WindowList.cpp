/*
 * Lists the application's open windows and switches between them, through a dialog, window menus
 * and a Next Window command. Focus changes number the windows as they become active, and
 * GetIDEWindowList uses those numbers to put the most recent first. The dialog, the menus and
 * NextWindow all draw on that list, and their choice ends in ActivateIDEWindow. The commands are
 * installed when the main form is created, as they need its menu.
 */
#include "tavrin/workbench/navigation/WindowList.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>

#include "plugin-api/MainWindowServices.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Application.h"
#include "ui/Forms.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr char ActivationProperty[] = "LastActivation";

/// The desktop does not tell how windows are stacked; the order in which they were activated stands in for it.
void NoteActiveWindow() {
    // The counter only grows, so a higher number means a later activation. A window that was never
    // noted reads as 0 and sorts last.
    static int activations = 0;
    if (QWidget* window = QApplication::activeWindow())
        window->setProperty(ActivationProperty, ++activations);
}

// The exact type test leaves out popups, tool tips and splash screens, which are top-level widgets
// too.
bool CanSwitchTo(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    return window.isVisible() && window.isEnabled() && !window.windowTitle().isEmpty() &&
           (type == Qt::Window || type == Qt::Tool || type == Qt::Dialog);
}

TIDEWindow EntryOf(QWidget* window) {
    return {FromQt(window->windowTitle()), window};
}

class TWindowListDlg : public TDialog {
public:
    explicit TWindowListDlg(const QWidget* current) : TDialog("Window List", 3075) {
        int row = 0;
        for (const auto& entry : GetIDEWindowList(current, true)) {
            FList->addItem(ToQt(entry.Caption));
            FWindows.push_back(entry.Window);
            // The count already includes this entry, so the row after the current window is
            // preselected: with the current window first, that is row 1. The cap below keeps the
            // row inside the list if the current window comes last.
            if (entry.Window == current)
                row = FList->count();
        }
        FList->setCurrentRow(std::min(row, FList->count() - 1));
        Connect(FList, &QListWidget::itemDoubleClicked, this, [this] { EndModal(Ok); });
        SetBody(Column{Stretch(FList), Buttons(Ok | Cancel | Help)});

        // Shared by all dialogs of this run; the first one finds it invalid and keeps its default
        // place.
        static QRect lastBounds;
        if (lastBounds.isValid())
            setGeometry(FitToScreen(lastBounds));
        Closed.Add([this] { lastBounds = geometry(); });
    }

    // Rows and FWindows run in parallel. A window destroyed while the dialog was open gives null,
    // which ActivateIDEWindow ignores.
    QWidget* GetSelected() const { return FList->currentRow() < 0 ? nullptr : FWindows[FList->currentRow()].data(); }

private:
    QListWidget* FList = ListBox("WindowListBox");
    std::vector<QPointer<QWidget>> FWindows;
};

/// Lists the windows in place of those of the last time; the menu's other items stay.
void PrepareWindowMenu(TMenu& menu, QAction* before) {
    constexpr char EntryName[] = "WindowEntry";
    // The shared name marks the entries made here, so the separator and Next Window survive.
    // Looking at direct children only leaves submenus alone.
    qDeleteAll(menu.findChildren<QAction*>(EntryName, Qt::FindDirectChildrenOnly));
    auto add = [&](TActionInfo info) {
        info.Name = EntryName;
        menu.insertAction(before, new TAction(&menu, std::move(info)));
    };

    auto windows = GetIDEWindowList(QApplication::activeWindow(), false);
    // Without this option the order of activation stays; with it, windows with equal captions
    // still keep that order among themselves.
    if (EnvironmentOptions().MainWindowSortWindowMenu.Value())
        std::ranges::stable_sort(windows, TLessText(), &TIDEWindow::Caption);
    if (windows.empty())
        add({.Caption = "(no windows)", .Enabled = [] { return false; }});
    for (const auto& [caption, widget] : windows) {
        const bool isEditor = dynamic_cast<IEditWindow*>(widget);
        // A caption of a single dash is replaced so that it cannot be taken for a separator. The
        // QPointer turns null if the window goes away before the entry is chosen.
        add({.Caption = caption == "-" ? "(-, dash)" : EscapeHotkeys(caption) + (isEditor ? ", Editor" : ""),
             .Icon = isEditor ? "text-plain" : "window",
             .Execute = [window = QPointer(widget)] { ActivateIDEWindow(window); }});
    }
}

void MakeWindowMenu(TMenu& menu, TAction* nextWindow) {
    // The separator is the fixed anchor: each opening inserts the windows before it, so Next
    // Window stays below them.
    QAction* separator = menu.AddSeparator();
    menu.Add(nextWindow, "ViewNextWindowItem");
    menu.Opening.Add([&menu, separator] { PrepareWindowMenu(menu, separator); });
}

void InstallWindowCommands() {
    QMenuBar* mainMenu = QuorvelIDE->GetMainMenu();
    TActionList& actions = *QuorvelIDE->GetActionList();
    TAction* list = actions.Add({.Name = "ViewWindowListCommand",
                                 .Caption = "&Window List...",
                                 .Category = "View",
                                 .Icon = "window-duplicate",
                                 .Hint = "View Window List",
                                 .Execute = ShowWindowList});
    TAction* next = actions.Add({.Name = "ViewNextWindowCommand",
                                 .Caption = "Next Window",
                                 .Category = "View",
                                 .Icon = "go-next-view",
                                 .Hint = "Next Window",
                                 .Execute = [] { NextWindow(QApplication::activeWindow(), true); },
                                 .Enabled = [] { return !GetIDEWindowList(nullptr, false).empty(); }});

    SetMenuItemName(list, "ViewWindowListItem");
    auto placeAfter = [&](const char* anchor) { return InsertMenuItem(mainMenu, TMenuPlace::After, anchor, list); };
    // Tries the anchors in turn and stops at the first that takes the item, so it is placed once;
    // if none does, it goes to the end of ViewsMenu.
    if (!std::ranges::any_of(std::array{"ViewAlignItem", "ViewObjInspItem", "ComponentToolbarItem",
                                        "ViewToolPaletteItem", "ViewPrjMgrItem", "ViewWindowsSeparator"},
                             placeAfter))
        InsertMenuItem(mainMenu, TMenuPlace::LastChild, "ViewsMenu", list);

    auto* popup = new TMenu("WindowListPopup", {}, QuorvelIDE->GetMainForm());
    MakeWindowMenu(*popup, next);
    SetDropDownMenu(*list, popup);
    if (TMenu* windows = FindMenu(mainMenu, "WindowsMenu"))
        MakeWindowMenu(*windows, next);
    Connect(&Application(), &QGuiApplication::focusWindowChanged, mainMenu, [] { Post(nullptr, NoteActiveWindow); });
}

}  // namespace

std::vector<TIDEWindow> GetIDEWindowList(const QWidget* start, bool addMainWindow) {
    QWidget* main = Application().MainForm();
    QWidgetList windows = QApplication::topLevelWidgets();
    windows.removeIf([=](QWidget* window) { return window == main || !CanSwitchTo(*window); });
    // The negated number puts the latest activation first, and the title decides between equal
    // numbers.
    std::ranges::sort(windows, {}, [](QWidget* window) {
        return std::pair(-window->property(ActivationProperty).toInt(), window->windowTitle());
    });
    // Brings the start window to the front. From A, B, C, D with start C, reversing the part
    // before it gives B, A, C, D, and rotating gives C, D, B, A. A null start or the main window
    // is not found here, and the order stays.
    if (const auto first = std::ranges::find(windows, start); first != windows.end()) {
        std::reverse(windows.begin(), first);
        std::rotate(windows.begin(), first, windows.end());
    }
    if (addMainWindow && main)
        windows.push_back(main);

    std::vector<TIDEWindow> list;
    std::ranges::transform(windows, std::back_inserter(list), EntryOf);
    return list;
}

void ActivateIDEWindow(QWidget* window) {
    if (!window)
        return;
    // Clears only the minimized bit, so a maximized window comes back maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void NextWindow(QWidget* from, bool forward) {
    static std::vector<TIDEWindow> cycle;
    // The old cycle is kept while the entries are the same, because each switch changes the order
    // of activation. From A in A, B, C the first step reaches B; a fresh list would then be B, A,
    // C and lead back to A, while the kept one goes on to C.
    if (auto now = GetIDEWindowList(from, false); !std::ranges::is_permutation(now, cycle))
        cycle = std::move(now);
    const auto count = std::ssize(cycle);
    if (count == 0)
        return;
    // A window outside the cycle, such as the main window, gets the position count. With three
    // windows that is 3: forward then gives 0 and backward (3 + 2) % 3 = 2, the last one.
    const auto position = std::ranges::find(cycle, from, &TIDEWindow::Window) - cycle.begin();
    const auto next = forward ? (position + 1 < count ? position + 1 : 0) : (position + count - 1) % count;
    ActivateIDEWindow(cycle[next].Window);
}

void ShowWindowList() {
    if (TWindowListDlg dialog(QApplication::activeWindow()); dialog.Execute())
        ActivateIDEWindow(dialog.GetSelected());
}

void InitWindowList() {
    MainFormCreated().Add(InstallWindowCommands);
}

}  // namespace tavrin
