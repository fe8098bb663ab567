#pragma once

#include "ui/Forms.h"

namespace tavrin {

class TCustomEditControl;
class TEditView;

/// Edits the commands of a batch step, and what runs them.
class TBatchOptDlg : public TDialog {
public:
    TBatchOptDlg();
    ~TBatchOptDlg() override;

    TStrings GetCommands() const;
    void SetCommands(const TStrings& lines);
    /// An empty one means the system's shell. The last one that was used is offered again.
    std::string GetInterpreter() const;
    void SetInterpreter(std::string_view name);

private:
    void InitEditor();
    void Browse();

    TWeak<TEditView> FEditView;
    TCustomEditControl* FCommandEditor;
    QRadioButton* FInterpret = RadioButton("InterpretCommands", "Use Command &Interpreter:", true);
    QRadioButton* FShell = RadioButton("ShellCommands", "Use the &shell");
    QLineEdit* FInterpreterName = Edit("InterpreterName");
};

}  // namespace tavrin
