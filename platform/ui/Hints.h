#pragma once

#include <QLabel>
#include <functional>
#include <string>

#include "base/Threads.h"

/// Hints that depend on where the mouse rests. A fixed one is simply the widget's tool tip.
inline namespace tessel {

struct THintInfo;

/// The plain hint window. Derive from it to show more than text.
class THintWindow : public QLabel {
public:
    THintWindow();

    /// Takes its contents and size from the hint; the service then places and shows it.
    virtual void Prepare(const THintInfo& info);
    /// Whether the hint may go now that the mouse has left its place. A window whose contents the user may reach
    /// with the mouse, such as links, answers false while the mouse is over it.
    virtual bool ShouldHideHint() { return true; }
};

/// One request for a hint. The handler finds every member filled in with the usual value.
struct THintInfo {
    QWidget* HintControl = nullptr;
    /// In the control's coordinates. The hint goes when the mouse leaves the rectangle.
    QPoint CursorPos;
    QRect CursorRect;
    /// On the screen.
    QPoint HintPos;
    /// On the screen, a line of text that the hint describes: when given, the hint goes right below it, or above it
    /// where the line's screen has no room below, in place of at HintPos.
    QRect HintLine;
    int HintMaxWidth = 0;
    /// When to ask again; 0 is never.
    TMilliseconds ReshowTimeout{0};
    TMilliseconds HideTimeout{0};
    std::string HintStr;
    /// Makes a window of another kind. The plain one is not shown without a text.
    std::function<THintWindow*()> CreateWindow;
};

/// Answers whether to show the hint.
using THintHandler = std::function<bool(THintInfo&)>;

/// Asks the handler whenever the mouse rests over the control. An empty handler ends that.
void SetHintHandler(QWidget* control, THintHandler handler);
/// Asks for the control's hint at once, as if the mouse had come to rest there.
void ActivateHint(QWidget* control, QPoint cursorPos);
void CancelHint();
/// Null while no hint shows.
THintWindow* CurrentHintWindow();

inline constexpr TMilliseconds HintPause{500};
inline constexpr TMilliseconds HintHidePause{10'000};

}  // namespace tessel
