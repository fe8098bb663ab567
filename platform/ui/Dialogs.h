#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "ui/ModalResult.h"

class QWidget;

/// The standard dialogs. All are modal and belong to the main thread. This header needs no Qt.
class QLineEdit;

inline namespace tessel {

enum class TMsgDlgType { Warning, Error, Information, Confirmation };

/// A message box with all its choices. The window is named "MessageDialog" and its text "Message".
struct TMessageBox {
    std::string Text;
    TMsgDlgType Type = TMsgDlgType::Information;
    TButtons Buttons = Ok;
    /// OK, or else Yes, when left out.
    TModalResult Default = TModalResult::None;
    /// The type's name when left out.
    std::string Caption;
    int HelpContext = 0;
    /// A check box below the text, such as "Don't show this dialog again", and its state before and after.
    std::string CheckBoxCaption;
    bool Checked = false;
    /// Gets the finished window before it shows, to place or name it.
    std::function<void(QWidget&)> Prepare;

    /// Escape and the close box answer Cancel, or No or OK where the box has no Cancel button.
    TModalResult Show();
};

/// Whether a modal window reaches somebody who answers it: the windows show on a screen, or a script answers them,
/// which says so with SetModalsAnswered. Without either, as in a run on the offscreen platform or with no application
/// yet, a question would wait for ever: an error then goes to standard error, and a question is settled as its caller
/// would settle it.
bool ModalsAnswered();
void SetModalsAnswered(bool answered);

TModalResult MessageDlg(std::string_view text, TMsgDlgType type, TButtons buttons = Ok, int helpContext = 0,
                        TModalResult defaultButton = TModalResult::None);
void ShowMessage(std::string_view text);
void ShowWarning(std::string_view text, int helpContext = 0);
void ShowError(std::string_view text, int helpContext = 0);
/// Asks with Yes and No.
bool Confirm(std::string_view question, int helpContext = 0);

/// Asks for a line of text; nothing when cancelled. The window is named "InputDialog" and its edit "InputEdit".
std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt, std::string_view value = {});

/// Asks for files, in a window named "OpenDialog" or "SaveDialog".
struct TFileDialog {
    std::string Title;
    /// "Pascal units (*.pas)|*.pas;*.pp|Any file (*.*)|*.*"
    std::string Filter;
    /// Counts from 1; holds the user's choice afterwards.
    int FilterIndex = 1;
    std::string InitialDir;
    /// The name that is offered.
    std::string FileName;
    /// Added to a typed name that has no extension. With or without its dot.
    std::string DefaultExt;
    bool FileMustExist = true;
    bool OverwritePrompt = true;
    /// The names of encodings to choose from, if any, and the choice among them, which counts from 0.
    TStrings Encodings;
    int EncodingIndex = 0;
    /// The first filter shows only the files that may be run, as programs are chosen.
    bool ExecutablesFirst = false;

    /// These answer full paths, or nothing when cancelled.
    std::optional<std::string> Open();
    TStrings OpenMany();
    std::optional<std::string> Save();
};

/// "Select Program", from the program that the field names: the files that may be run, or any file. The choice goes
/// into the field, and its folder into an empty working directory. Answers whether the user chose one.
bool BrowseForProgram(QLineEdit& program, QLineEdit& workingDirectory);

/// The window is named "FolderDialog".
std::optional<std::string> SelectDirectory(std::string_view title, std::string_view initialDir = {});

}  // namespace tessel
