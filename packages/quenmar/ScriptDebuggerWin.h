#pragma once

#include <functional>
#include <memory>
#include <string>

#include "quenmar/DbgSiteAS.h"
#include "ui/Forms.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

/// The script debugger's window over one run of a page's script: the template with its breakpoints and the line the
/// script stands on, the values there, an expression to evaluate there, and the commands Run (F9), Step Over (F8),
/// Toggle Breakpoint (F5, on the caret's line) and Stop (Ctrl+F2). The run ends with the window.
namespace quenmar {

class TScriptDebuggerWin : public TDialog {
public:
    /// breakLine: a breakpoint that the run starts with, 0 for none. finished hears how the run ended.
    TScriptDebuggerWin(const TScriptFile& file, bool breakOnFirstStatement, int breakLine,
                       std::function<void(const TScriptOutcome&)> finished);
    ~TScriptDebuggerWin() override;

    void Run();
    void StepOver();
    void ToggleBreakpoint(int line);
    void Stop();
    void Evaluate();

    /// The line the script stands on, 0 while it runs or once it ended.
    int StoppedLine() const { return FLine; }
    std::string Status() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> CommandOfKey(const QKeyEvent& key);
    void Stopped(const TScriptStop& stop);
    void Ended(const TScriptOutcome& outcome);
    void ShowMarks();
    void EnableCommands();

    std::unique_ptr<TScriptDebugSession> FSession;
    std::function<void(const TScriptOutcome&)> FFinished;
    QPlainTextEdit* FText;
    QTreeWidget* FValues;
    QLineEdit* FExpression;
    QLabel* FResult;
    QLabel* FStatus;
    int FLine = 0;
    bool FEnded = false;
};

}  // namespace quenmar
