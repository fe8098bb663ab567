#pragma once

#include <QObject>
#include <QPointer>

#include "base/Object.h"

class QKeyEvent;
class QWidget;

namespace tavrin {

class TIDEKBDChildAPI;
class TMenuShortcuts;

/// Follows the focus. Keys that the focused widget does not claim go to its tool window's key map, then to the
/// registered menus around it.
class TKeyRouter : public QObject, public virtual TObject {
public:
    explicit TKeyRouter(const TMenuShortcuts& menus);
    ~TKeyRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusChanged(QWidget* focus);
    bool Route(QWidget& focus, const QKeyEvent& event, bool test);

    const TMenuShortcuts& FMenus;
    QPointer<QWidget> FFocus;
    /// While the focus is in a window with a key map.
    Ref<TIDEKBDChildAPI> FToolWindowKeys;
};

}  // namespace tavrin
