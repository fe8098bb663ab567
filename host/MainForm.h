#pragma once

#include <QMainWindow>

class QBoxLayout;

inline namespace tessel {
class TKeptJob;
}

#include "host/WindowTitle.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Actions.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace host {

/// The main window, and the host as the packages see it.
class TMainForm : public QMainWindow, public tavrin::IQuorvelIDE {
public:
    TMainForm();
    ~TMainForm() override;

    /// A top-level menu. It shows once it has an item.
    TMenu& AddMenu(std::string_view name, std::string_view caption);
    /// Adds a command to the main action list, and an item for it to the menu. The command "FileExit" makes the action
    /// "FileExitCommand" and the item "FileExitItem". Its category is the caption of the menu added last.
    TAction& AddCommand(TMenu& menu, TActionInfo command);

    QMainWindow* GetMainForm() override { return this; }
    QMenuBar* GetMainMenu() override { return menuBar(); }
    TActionList* GetActionList() override { return FActions; }
    TImageList* GetImageList() override { return &FImages; }
    QToolBar* GetToolBar(std::string_view name) override;
    bool CanChangeProjects() override;
    void ChangeProjectsThen(std::function<void()> then, const void* waiter) override;
    void OpenFile(std::string_view fileName) override;
    void SetBuildStatus(std::string_view status) override { FTitle.SetBuildStatus(status); }

    /// Shows a bar across the window above the work area, such as a notice that waits for no answer; the window owns
    /// it, and it goes when it is deleted.
    void AddBar(QWidget* bar);

protected:
    QMenu* createPopupMenu() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void HideEmptyMenus();
    /// The window's place and its toolbars', as the IDE ends.
    void SaveBoundsForExit();

    /// The bars above the work area, and the work area.
    QBoxLayout* FBarsAndWork;
    TActionList* FActions = new TActionList(this, "ToolbarActionList");
    TImageList FImages;
    TWindowTitle FTitle{*this};
    std::string FCategory;
    /// What follows once the programs being debugged have ended, while they are being ended.
    std::function<void()> FAfterReset;
    /// While the window waits for the saves of its close to reach the disk; set once everything has closed.
    std::weak_ptr<void> FClosingOnceSaved;
    bool FClosedForExit = false;
    /// The pages of the window's pixels, made aside as it first shows.
    std::unique_ptr<TKeptJob> FPixelsAhead;
};

}  // namespace host
