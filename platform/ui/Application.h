#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "base/Event.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "ui/Connect.h"

inline namespace tessel {

/// The event loop. It runs posted calls, shows what handlers throw and tells when the program is idle. A program
/// makes the one of `ui/WidgetApplication.h`, which fills in what the loop asks of the actions, the components'
/// help topics and the message boxes above it.
class TApplication : public QApplication, public virtual TObject {
public:
    ~TApplication() override;

    /// The name in the caption of message boxes and in the task bar.
    std::string Title() const { return FTitle; }
    void SetTitle(std::string_view title);

    QWidget* MainForm() const { return FMainForm; }
    void SetMainForm(QWidget* form) { FMainForm = form; }
    /// The window that a new dialog belongs to: the topmost modal one, else the active one, else the main form.
    QWidget* DialogOwner() const;
    bool Active() const { return applicationState() == Qt::ApplicationActive; }

    /// Asks for one more Idle. Input and posted calls do so by themselves; nothing polls.
    void RequestIdle();
    /// Handles the events that are waiting, for long work on the main thread.
    void ProcessMessages();

    /// Does nothing for context 0.
    void HelpContext(int context);
    /// What F1 and a Help button ask: the topic, or with 0 the help's contents.
    void ShowHelp(int context) { HelpRequested.Send(context); }
    /// Whether a help viewer listens; without one a Help button would do nothing, so it is not shown.
    bool HelpAvailable() const { return HelpRequested.HasHandlers(); }
    void ShowException(const std::exception& error);

    /// Sent once things have calmed down after input, when the windows are painted and the actions updated.
    TEvent<> Idle;
    /// The user came from another program, or left for one.
    TEvent<> Activated, Deactivated;
    /// The widget that has the focus now, or null.
    TEvent<QWidget*> FocusChanged;
    TEvent<int> HelpRequested;
    /// The application ends: the windows that are kept for later can still be freed.
    TEvent<> Ending;

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    /// Qt is not shown the command line: the switches are the IDE's.
    TApplication();

    /// As the program goes idle, before Idle is sent.
    virtual void UpdateActions() {}
    /// A key is pressed that may be a shortcut, before the shortcut is looked for.
    virtual void UpdateActionsWithShortcut(QKeyCombination) {}
    /// The topic that F1 asks for in the widget.
    virtual int HelpContextAt(const QWidget&) const { return 0; }
    virtual void ShowError(std::string_view, int /*helpContext*/) {}

private:
    void Observe(QObject* receiver, QEvent* event);
    void RunIdle();

    std::string FTitle;
    QPointer<QWidget> FMainForm;
    QTimer FIdleTimer;
    TErrorReporter FPreviousReporter;
    TStrings FErrorsShowing;
};

/// Throws when there is none, as in a test without windows.
TApplication& Application();
bool HasApplication();

/// Shows the wait cursor until the scope ends, if a window is on the screen to show it.
class [[nodiscard]] TWaitCursor {
public:
    TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    ~TWaitCursor();

private:
    bool FShown;
};

/// Calls a handler on the main thread after a time, and shows what it throws.
class TTimer {
public:
    explicit TTimer(std::function<void()> handler);

    /// Both begin the wait anew if the timer is running.
    void StartOnce(TMilliseconds delay);
    void StartRepeating(TMilliseconds interval);
    void Stop() { FTimer.stop(); }
    bool Running() const { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

}  // namespace tessel
