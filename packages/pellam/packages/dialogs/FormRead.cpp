/*
 * Shows an error met while reading a form, with buttons to ignore it, ignore all errors or cancel.
 * Each button ends the dialog with its own modal result, which FormReadError translates into a
 * TReadErrorAnswer.
 */
#include "pellam/packages/dialogs/FormRead.h"

#include "base/Format.h"

namespace pellam {
namespace {

constexpr int ReadErrorHelp = 4121;

}  // namespace

TReadErrorDlg::TReadErrorDlg(std::string_view message, std::string_view formName)
    : TDialog(formName.empty() ? "Error Reading Form" : Format("Error Reading Form: '%s'", formName),
              ReadErrorHelp) {
    setObjectName("ReadErrorDlg");
    auto* ignore = Button("IgnoreButton", "&Ignore", [this] { EndModal(Ok); });
    // As the default button, Ignore is what Enter presses.
    ignore->setDefault(true);
    SetBody(Column{Note("Label1", Format("%s.  Ignore the error and continue?  NOTE: Ignoring the error may cause "
                                         "components to be deleted or property values to be lost.",
                                         message)),
                   Row{Stretch(), ignore, Button("CancelButton", "Cancel", [this] { EndModal(Cancel); }),
                       Button("IgnoreAllButton", "Ignore &All", [this] { EndModal(TModalResult::All); })}});
}

TReadErrorAnswer FormReadError(std::string_view message, std::string_view formName) {
    TReadErrorDlg dialog(message, formName);
    switch (dialog.ShowModal()) {
    case Ok:
        return TReadErrorAnswer::Ignore;
    case TModalResult::All:
        return TReadErrorAnswer::IgnoreAll;
    // Takes Cancel and every result not named above, so reading goes on only after an Ignore or
    // Ignore All result.
    default:
        return TReadErrorAnswer::Cancel;
    }
}

}  // namespace pellam
