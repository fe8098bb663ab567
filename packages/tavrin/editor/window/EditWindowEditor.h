#pragma once

#include <QPointer>

class QStackedWidget;
class QWidget;

inline namespace tessel {
class TObject;
}

namespace tavrin {

class TEditControl;
class TEditWindowBars;
class TEditWindowDragDrop;
class TEditWindowMenus;

/// The middle of an edit window: the editor panel, which shows the control of the view tab that is shown, or an empty
/// page, and the window's own edit control, made on first use and wired to the bars, the local menu and the drop
/// target of the window.
class TEditWindowEditor {
public:
    /// The receiver stands for the window in the control's events.
    TEditWindowEditor(const TObject& receiver, TEditWindowBars& bars, const TEditWindowMenus& menus,
                      TEditWindowDragDrop& dragDrop)
        : FReceiver(receiver), FBars(bars), FMenus(menus), FDragDrop(dragDrop) {}

    /// Makes the panel, which the window lays out.
    QStackedWidget& Build();
    QStackedWidget& Panel() const { return *FPanel; }

    /// Null until `NeedControl`.
    TEditControl* Control() const { return FControl; }
    /// The window's edit control, made on the first call. Answers whether it was made now.
    bool NeedControl();

    /// The control that the window shows and focuses; it is taken into the panel if it is not there yet.
    void SetActive(QWidget* control);
    QWidget* Active() const { return FActive; }
    /// Shows the control in the panel; null shows the empty page.
    void Show(QWidget* control);
    QWidget* Shown() const;
    /// Gives the focus to what the panel shows.
    void Focus() const;

    /// The status bar follows the control's text, whichever window changed it.
    void UpdateModified();
    void UpdateStatus();

private:
    const TObject& FReceiver;
    TEditWindowBars& FBars;
    const TEditWindowMenus& FMenus;
    TEditWindowDragDrop& FDragDrop;
    QStackedWidget* FPanel = nullptr;
    TEditControl* FControl = nullptr;
    QPointer<QWidget> FActive;
};

}  // namespace tavrin
