#pragma once

#include <QPointer>
#include <QToolBar>
#include <vector>

#include "plugin-api/MainWindowServices.h"
#include "ui/Actions.h"
#include "ui/Forms.h"

class QListWidget;
class QMimeData;
class QTabWidget;

namespace tavrin {

/// The commands that the customize window offers, and the names that it shows them by, as the notifier lets it.
struct TCommandChoice {
    struct TCategory {
        /// What the commands name.
        std::string Name;
        std::string DisplayName;
    };
    struct TCommand {
        TAction* Action;
        std::string DisplayName;
    };

    /// Sorted by name, each once; the all-commands entry is not among them.
    static std::vector<TCategory> Categories(const TActionList& actions, INTAToolbarNotifier* filter);
    /// Those of one category in list order, or with an empty category all of them by the names shown.
    static std::vector<TCommand> Commands(const TActionList& actions, std::string_view category,
                                          INTAToolbarNotifier* filter);
};

/// The question asked before the toolbars of these captions are reset.
std::string ResetQuestion(const TStrings& captions);

/// The one window in which the user rearranges the buttons of toolbars while the IDE runs: commands are dragged onto a
/// toolbar, buttons within and between toolbars, and off them to remove them. When it docks all controls, the other
/// controls of a toolbar, such as a combo box, are dragged as buttons are; one dragged off stays with its toolbar, out
/// of sight, for a reset to put back. Every change is live; the notifier hears of each changed toolbar once, when the
/// window goes. While it is open, no other command of the IDE runs.
class TCustomizeDlg : public TForm {
public:
    TCustomizeDlg(TActionList& actions, const std::vector<QToolBar*>& toolbars, Ref<INTAToolbarNotifier> notifier,
                  bool dockAllControls = false);
    ~TCustomizeDlg() override;

    /// Those that it lets the user change, in the order of its list.
    const std::vector<QPointer<QToolBar>>& Toolbars() const { return FToolbars; }
    bool ToolbarModified(int index) const { return FModified.at(index); }

    /// What a command dragged from its list carries.
    QMimeData* CommandData(TAction* command) const;
    /// What a button, divider or control dragged from one of the toolbars carries.
    static QMimeData* ItemData(QToolBar& toolbar, QAction& item);

    /// What the drags do. A null command is a divider; a null `before` is the end.
    QWidget& DropCommand(TAction* command, QToolBar& target, QAction* before);
    void MoveItem(QToolBar& from, QAction& item, QToolBar& target, QAction* before);
    void RemoveItem(QToolBar& from, QAction& item);
    /// Asks first, then lets the notifier put each one back as it was, or put another in its place, or none.
    void ResetToolbars(const std::vector<int>& indexes);
    /// The toolbar takes the place of the one at that index; null removes the entry.
    void UpdateToolbar(int index, QToolBar* toolbar);

    /// Whether a toolbar lets the window take its items: one whose items open menus does not.
    static bool Customizable(const QToolBar& toolbar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ListCommands();
    void SyncTicks();
    void MakeDraggable(QToolBar& toolbar);
    /// It takes no drops from the window any more.
    static void ReleaseToolbar(QToolBar& toolbar);
    int IndexOf(const QObject* toolbar) const;
    void MarkModified(const QObject* toolbar);
    /// Whether the user may drag the item: a button or a divider, or with all controls docked anything.
    bool Draggable(const QAction& item) const;
    /// The item that the widget, or the control that it is part of, shows on one of the toolbars, when the user may
    /// drag it; otherwise null.
    QAction* DraggableItemOf(const QWidget& widget, QWidget*& shown) const;
    bool ItemEvent(QWidget& button, QAction& item, QEvent* event);
    bool DropEvent(QToolBar& toolbar, QEvent* event);
    void DragItem(QToolBar& toolbar, QAction& item);

    TActionList& FActions;
    Ref<INTAToolbarNotifier> FNotifier;
    std::vector<QPointer<QToolBar>> FToolbars;
    std::vector<bool> FModified;
    bool FDockAllControls;
    QListWidget* FToolbarList;
    QListWidget* FCategoryList;
    QListWidget* FCommandList;
    QTabWidget* FPages;
    QPoint FPressedAt;
    bool FSyncing = false;
};

/// Opens the window; null, and nothing else, while it is open already.
TCustomizeDlg* Customize(const std::vector<QToolBar*>& toolbars, Ref<INTAToolbarNotifier> notifier,
                         bool dockAllControls = false);
void CloseCustomize();
/// Null while there is none.
TCustomizeDlg* CustomizeDialog();

}  // namespace tavrin
