#pragma once

#include <QMainWindow>
#include <QToolBar>
#include <vector>

#include "base/IniFile.h"
#include "plugin-api/MainWindowServices.h"

namespace tavrin {

class TIDEToolbarForm;

/// A part of a view frame with movable toolbars around its central widget. What the user makes of them is stored under
/// the bar's key, and all bars with that key follow.
class TViewControlBar : public QMainWindow, public INTAToolbarNotifier {
public:
    explicit TViewControlBar(std::string_view key);
    ~TViewControlBar() override;

    /// Adds copies of the form's patterns, or of those that `acceptable` takes. Only its commands are then offered.
    void InitToolbars(TIDEToolbarForm& commands, const std::function<bool(QToolBar&)>& acceptable = {});
    /// Adds copies of toolbars of the IDE.
    void InitToolbars(const TStrings& names);

    const std::vector<QToolBar*>& Toolbars() const { return FToolbars; }
    /// Stores it, and tells the other bars.
    void SaveToolbar(QToolBar& toolbar);

    void ShowToolbar(QToolBar& toolbar, bool show) override;
    /// Back to what it was copied as.
    QToolBar* ResetToolbar(QToolBar& toolbar) override;
    /// Only the commands of its form's categories.
    bool FilterAction(const TAction& action, bool allCommands, std::string& displayName) override;
    bool FilterCategory(std::string& displayName) override;

    QMenu* createPopupMenu() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ToolbarModified(QToolBar& toolbar) override;

    bool Holds(const QToolBar& toolbar) const { return toolbar.parent() == this; }
    void AddCopy(QToolBar& pattern);
    void LoadToolbars();
    void EndBandMove();

    std::string FKey;
    std::vector<QToolBar*> FToolbars;
    TMemIniFile FInitialStates;
    TWeak<TIDEToolbarForm> FCommands;
    /// Where the toolbars were when the user took hold of one.
    std::map<QToolBar*, QRect> FBoundsBeforeMove;
    int FNotifierIndex;
};

}  // namespace tavrin
