/*
 * Asks for a line number in a modal dialog and hands it back only once the accept handler has
 * found it in range. A refused entry shows the allowed range, returns the focus to the input and
 * aborts the accept, so that the user can correct it.
 */
#include "tavrin/editor/window/GotoLineDialog.h"

#include "base/Format.h"
#include "controls/PropControls.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

constexpr int GotoLineHelpContext = 1450;

class TGotoLineDialog : public TDialog {
public:
    TGotoLineDialog(int line, int maxLine) : TDialog("Go to Line Number", GotoLineHelpContext) {
        auto* input = new THistoryPropComboBox("LineInput", EnvironmentOptions().HistoryLists, "hlGotoLine");
        input->SetText(input->count() > 0 ? Items(input).front() : Format("%d", line));
        SetBody(Column{Form{{"&Enter new line number:", input}}, Buttons(Ok | Cancel | Help)});
        FocusControl(input);
        OnAccept([=, this] {
            // Text that is no number becomes 0, which is below the range, so "abc" is refused just
            // as "0" is.
            Line = StrToIntDef(Trim(input->Text()), 0);
            if (Line >= 1 && Line <= maxLine)
                return input->UpdateHistory();
            ShowError(Format("Line number must be between 1 and %d", maxLine));
            FocusControl(input);
            throw EAbort();
        });
    }

    int Line = 0;
};

}  // namespace

std::optional<int> GotoLineDialog(int line, int maxLine) {
    TGotoLineDialog dialog(line, maxLine);
    return dialog.Execute() ? std::optional(dialog.Line) : std::nullopt;
}

}  // namespace tavrin
