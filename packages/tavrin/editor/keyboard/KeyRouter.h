#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string_view>

#include "base/Object.h"

class QKeyEvent;
class QWidget;

namespace tavrin {

struct IEditorKeyboard;
class TMenuShortcuts;

/// Passes the keys pressed inside a tool window to the key map of that name, such as "projectMgr".
void SetKeyMapName(QWidget& window, std::string_view keyMapName);

/// Follows the focus. Keys that the focused widget does not claim go to its tool window's key map, then to the
/// registered menus around it.
class TKeyRouter : public QObject, public virtual TObject {
public:
    /// Makes the keyboard client of a tool window's key map, which takes the keyboard's focus at once.
    using TToolWindowKeys = std::function<Ref<IEditorKeyboard>(std::string_view keyMapName)>;

    TKeyRouter(const TMenuShortcuts& menus, TToolWindowKeys toolWindowKeys);
    ~TKeyRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusChanged(QWidget* focus);
    bool Route(QWidget& focus, const QKeyEvent& event, bool test);

    const TMenuShortcuts& FMenus;
    const TToolWindowKeys FMakeToolWindowKeys;
    QPointer<QWidget> FFocus;
    /// While the focus is in a window with a key map.
    Ref<IEditorKeyboard> FToolWindowKeys;
};

}  // namespace tavrin
