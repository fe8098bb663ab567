#include "tests/support/Gui.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMessageBox>
#include <deque>
#include <map>
#include <utility>

#include "base/Scope.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/WidgetApplication.h"

namespace {

/// Gives each modal window that shows to the next answer in line, every time it shows: a dialog that is kept and shown
/// again is answered again. The answer comes as the user's would, once the dialog is the active window with the focus
/// where it puts it, whether it is new or was shown before (and then may still be the active window when it shows).
class TDialogAnswers : public QObject {
public:
    TDialogAnswers() : QObject(&NeedApplication()) {
        Application().installEventFilter(this);
        SetModalsAnswered(true);
    }
    ~TDialogAnswers() override { SetModalsAnswered(false); }

    std::deque<std::function<void(QWidget&)>> Waiting;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<QDialog*>(watched) : nullptr;
        if (!dialog || !dialog->isModal() || event->spontaneous())
            return false;
        std::function<void(QWidget&)> answer = [](QWidget& unexpected) {
            ADD_FAILURE() << "Unexpected dialog: " << Describe(unexpected);
        };
        if (!Waiting.empty()) {
            answer = std::move(Waiting.front());
            Waiting.pop_front();
        }
        const unsigned showing = ++FShowings[dialog];
        QTimer::singleShot(0, dialog, [answers = QPointer(this), dialog = QPointer(dialog), showing, answer] {
            if (answers)  // else gone with the test that waited for it
                answers->Answer(dialog, showing, answer);
        });
        return false;
    }

private:
    void Answer(const QPointer<QDialog>& dialog, unsigned showing, const std::function<void(QWidget&)>& answer) {
        if (StillShowing(dialog, showing) && !dialog->isActiveWindow()) {
            dialog->activateWindow();
            if (!WaitUntil([&] { return !StillShowing(dialog, showing) || dialog->isActiveWindow(); }))
                ADD_FAILURE() << "The dialog never became the active window: " << Describe(*dialog);
        }
        if (!StillShowing(dialog, showing))
            return;
        // An answer that fails still closes the dialog: else the test waits for it for ever.
        const TFinally closed([&dialog] {
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        answer(*dialog);
    }

    /// The dialog has not closed nor shown again since that showing: an answer acts on the showing it was meant for.
    bool StillShowing(const QPointer<QDialog>& dialog, unsigned showing) const {
        return dialog && dialog->isVisible() && FShowings.at(dialog.data()) == showing;
    }

    static std::string Describe(QWidget& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            return FromQt(box->windowTitle() + ": " + box->text());
        auto* message = FindComponent<QWidget>(&dialog, "Message");
        return Text(message ? message : &dialog);
    }

    /// How many times each dialog showed.
    std::map<const QObject*, unsigned> FShowings;
};

/// The answers of the test that runs; a test's answers and its refusal of other dialogs end with it.
TDialogAnswers* Answers = nullptr;

class TEndOfTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { delete std::exchange(Answers, nullptr); }
};

}  // namespace

TApplication& NeedApplication() {
    if (!HasApplication())
        new TWidgetApplication;  // Lives until the test's process ends, as the windows that units keep do.
    return Application();
}

bool WaitUntil(const std::function<bool()>& condition, TMilliseconds timeout) {
    NeedApplication();
    QDeadlineTimer deadline(timeout);
    QTimer tick;  // A worker can make the condition true without causing an event.
    tick.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void OnNextDialog(std::function<void(QWidget& dialog)> answer) {
    [[maybe_unused]] static const bool listening = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new TEndOfTest);
        return true;
    }();
    if (!Answers)
        Answers = new TDialogAnswers;
    Answers->Waiting.push_back(std::move(answer));
}

void AnswerNextMessage(std::string button, std::string* text) {
    OnNextDialog([=](QWidget& dialog) {
        auto* message = FindComponent<QWidget>(&dialog, "Message");
        ASSERT_TRUE(message) << "Not a message box: " << Text(&dialog);
        if (text)
            *text = Text(message);
        ClickButton(dialog, button);
    });
}

void ClickButton(QWidget& window, std::string_view name) {
    auto* button = FindComponent<QAbstractButton>(&window, name);
    ASSERT_TRUE(button && button->isEnabled()) << "No enabled button " << name << " in " << Text(&window);
    button->click();
}
