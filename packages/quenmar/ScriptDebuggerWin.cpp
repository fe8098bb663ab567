/*
 * Drives one debug run of a page's script from a modeless dialog. Buttons and keys call the
 * command methods, these pass the request to the session, and the session answers through two
 * callbacks, Stopped and Ended. FLine is above 0 only while the script stands on a line, and
 * FEnded is set by Stop or Ended and stays set. Methods that change either one then call
 * EnableCommands and ShowMarks, which derive the buttons and line colours from the current state.
 */
#include "quenmar/ScriptDebuggerWin.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTreeWidget>

#include "base/Format.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace quenmar {
namespace {

const QColor BreakpointColour(255, 200, 200);
const QColor StoppedColour(180, 210, 255);

QTextEdit::ExtraSelection LineMark(QPlainTextEdit& text, int line, const QColor& colour) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(text.document()->findBlockByNumber(line - 1));
    mark.format.setBackground(colour);
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    return mark;
}

/// The template's text, which claims the debugger's keys from the IDE's while it has the focus: those keys are the
/// IDE's own debugger's.
class TScriptText : public QPlainTextEdit {
public:
    explicit TScriptText(std::function<bool(const QKeyEvent&)> claims) : FClaims(std::move(claims)) {}

protected:
    bool event(QEvent* event) override {
        // Qt asks the focused widget with ShortcutOverride before it tries shortcuts. Accepting it
        // makes the key arrive as an ordinary key press instead of firing a shortcut.
        if (event->type() == QEvent::ShortcutOverride && FClaims(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QPlainTextEdit::event(event);
    }

private:
    std::function<bool(const QKeyEvent&)> FClaims;
};

}  // namespace

TScriptDebuggerWin::TScriptDebuggerWin(const TScriptFile& file, bool breakOnFirstStatement, int breakLine,
                                       std::function<void(const TScriptOutcome&)> finished)
    : TDialog(Format("Script Debugger - %s", file.ApplicationName)), FFinished(std::move(finished)) {
    setObjectName("ScriptDebuggerWin");
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // Only tests whether the key has a command; the command itself runs in keyPressEvent.
    FText = Named<TScriptText>("ScriptText", [this](const QKeyEvent& key) { return bool(CommandOfKey(key)); });
    FText->setPlainText(ToQt(file.TemplateText));
    FText->setReadOnly(true);
    FText->setLineWrapMode(QPlainTextEdit::NoWrap);
    FValues = Named<QTreeWidget>("ValuesList");
    FValues->setHeaderLabels({"Name", "Value"});
    FValues->setRootIsDecorated(false);
    FExpression = Edit("ExpressionEdit");
    FResult = Label("ResultLabel");
    FResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FStatus = Label("StatusLabel");
    auto* expressionLabel = Label("ExpressionLabel", "E&xpression:");
    expressionLabel->setBuddy(FExpression);
    SetBody(Column{Row{Button("RunButton", "&Run", [this] { Run(); }),
                       Button("StepOverButton", "Step &Over", [this] { StepOver(); }),
                       Button("BreakpointButton", "Toggle &Breakpoint",
                              [this] { ToggleBreakpoint(FText->textCursor().blockNumber() + 1); }),
                       Button("StopButton", "&Stop", [this] { Stop(); }), Stretch()},
                   Stretch(FText, 3), Stretch(FValues, 2),
                   Row{expressionLabel, Stretch(FExpression), Button("EvaluateButton", "&Evaluate", [this] {
                           Evaluate();
                       })},
                   FResult, FStatus});
    Connect(FExpression, &QLineEdit::returnPressed, this, [this] { Evaluate(); });
    resize(640, 560);

    // The callbacks write into the widgets, so the session is made after all of them.
    FSession = std::make_unique<TScriptDebugSession>(
        this, file, breakOnFirstStatement,
        TScriptDebugSession::TEvents{.Stopped = [this](const TScriptStop& stop) { Stopped(stop); },
                                     .Finished = [this](const TScriptOutcome& outcome) { Ended(outcome); }});
    // Set before Start, so that the run can already stop there.
    if (breakLine > 0)
        FSession->ToggleBreakpoint(breakLine);
    // The running state is shown before Start, so that it cannot overwrite what a callback reports
    // during that call.
    FStatus->setText("Running the page's script...");
    EnableCommands();
    ShowMarks();
    FSession->Start();
}

// The callbacks hold this window's pointer, so the session goes first, while everything they use
// still exists. Left to the members' own order, FSession would be destroyed after FFinished,
// because it is declared before it.
TScriptDebuggerWin::~TScriptDebuggerWin() { FSession.reset(); }

// Answers the command without running it, or an empty function for other keys, so one table serves
// both the claim and the key press. Modifiers are part of the comparison: F9 runs, Shift+F9 does
// not.
std::function<void()> TScriptDebuggerWin::CommandOfKey(const QKeyEvent& key) {
    const QKeyCombination combination = key.keyCombination();
    if (combination == QKeyCombination(Qt::Key_F9))
        return [this] { Run(); };
    if (combination == QKeyCombination(Qt::Key_F8))
        return [this] { StepOver(); };
    if (combination == QKeyCombination(Qt::Key_F5))
        return [this] { ToggleBreakpoint(FText->textCursor().blockNumber() + 1); };
    if (combination == QKeyCombination(Qt::CTRL, Qt::Key_F2))
        return [this] { Stop(); };
    return {};
}

// While this window has the focus, the debugger's keys are its own.
bool TScriptDebuggerWin::event(QEvent* event) {
    // An override that the focused child leaves unaccepted travels up to here, for instance from
    // the expression field.
    if (event->type() == QEvent::ShortcutOverride && CommandOfKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return TDialog::event(event);
}

void TScriptDebuggerWin::keyPressEvent(QKeyEvent* event) {
    if (const auto command = CommandOfKey(*event)) {
        command();
        event->accept();
        return;
    }
    TDialog::keyPressEvent(event);
}

// The check matters for F9, which still arrives while the button is disabled. FLine and the status
// change before Continue, so that a stop reported during the call is not overwritten; the two
// calls after it read whatever state holds by then.
void TScriptDebuggerWin::Run() {
    if (!FSession->Standing())
        return;
    FLine = 0;
    FStatus->setText("Running the page's script...");
    FSession->Continue();
    EnableCommands();
    ShowMarks();
}

void TScriptDebuggerWin::StepOver() {
    if (!FSession->Standing())
        return;
    FLine = 0;
    FStatus->setText("Running the page's script...");
    FSession->StepOver();
    EnableCommands();
    ShowMarks();
}

// Works while the script runs too. In a text of 10 lines, 0 and 11 are ignored.
void TScriptDebuggerWin::ToggleBreakpoint(int line) {
    if (line < 1 || line > FText->document()->blockCount())
        return;
    FSession->ToggleBreakpoint(line);
    ShowMarks();
}

void TScriptDebuggerWin::Stop() {
    if (FEnded)
        return;
    // FEnded is set here without waiting for Ended, which makes Stopped drop a late stop.
    // FFinished is not called from here, only from Ended.
    FSession->Stop();
    FEnded = true;
    FLine = 0;
    FStatus->setText("The script was stopped");
    EnableCommands();
    ShowMarks();
}

void TScriptDebuggerWin::Evaluate() {
    const std::string expression = Trim(FromQt(FExpression->text()));
    if (expression.empty() || !FSession->Standing())
        return;
    FResult->setText("Evaluating...");
    // The expression is captured by value because the answer may come after this method has
    // returned. For "a+1", a value of 3 shows "a+1 = 3", and a failure shows "a+1: " with the
    // message.
    FSession->Evaluate(expression, [this, expression](const std::string& value, bool failed) {
        FResult->setText(ToQt(failed ? Format("%s: %s", expression, value) : Format("%s = %s", expression, value)));
    });
}

std::string TScriptDebuggerWin::Status() const { return FromQt(FStatus->text()); }

void TScriptDebuggerWin::Stopped(const TScriptStop& stop) {
    // A stop that was on its way when the user stopped the run.
    if (FEnded)
        return;
    FLine = stop.Line;
    FValues->clear();
    for (const auto& [name, value] : stop.Values)
        FValues->addTopLevelItem(new QTreeWidgetItem({ToQt(name), ToQt(value)}));
    FValues->resizeColumnToContents(0);
    FStatus->setText(ToQt(Format("Stopped at line %d", stop.Line)));
    // Moving the caret scrolls the line into view and makes it the one that Toggle Breakpoint acts
    // on.
    QTextCursor caret(FText->document()->findBlockByNumber(stop.Line - 1));
    FText->setTextCursor(caret);
    FText->ensureCursorVisible();
    FText->setFocus();
    EnableCommands();
    ShowMarks();
    raise();
    activateWindow();
}

void TScriptDebuggerWin::Ended(const TScriptOutcome& outcome) {
    FEnded = true;
    FLine = 0;
    FValues->clear();
    // With several errors the last one is shown.
    FStatus->setText(outcome.Errors.empty() ? QString("The script ended") : ToQt(outcome.Errors.back()));
    EnableCommands();
    ShowMarks();
    // Called last, so the receiver finds the window already in its ended state.
    if (FFinished)
        FFinished(outcome);
}

// Builds the whole list anew, since setExtraSelections replaces the earlier marks. The session is
// the only holder of the breakpoints, so it is asked about each line.
void TScriptDebuggerWin::ShowMarks() {
    QList<QTextEdit::ExtraSelection> marks;
    for (int line = 1; line <= FText->document()->blockCount(); ++line)
        if (FSession->HasBreakpoint(line))
            marks.push_back(LineMark(*FText, line, BreakpointColour));
    // Added last, so that the stopped colour is drawn over a breakpoint's on the same line.
    if (FLine > 0)
        marks.push_back(LineMark(*FText, FLine, StoppedColour));
    FText->setExtraSelections(marks);
}

void TScriptDebuggerWin::EnableCommands() {
    const bool standing = FLine > 0 && !FEnded;
    // The buttons are found by object name, so these names must match those given in the
    // constructor; findChild answers null for an unknown one. The breakpoint button is left out
    // because breakpoints may be toggled at any time.
    for (const char* name : {"RunButton", "StepOverButton", "EvaluateButton"})
        findChild<QPushButton*>(name)->setEnabled(standing);
    findChild<QPushButton*>("StopButton")->setEnabled(!FEnded);
}

}  // namespace quenmar
