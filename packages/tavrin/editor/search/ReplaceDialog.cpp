/*
 * Asks what to replace and how, and later whether to replace a single match. The options form is
 * bound to the environment options, so its switches change them while it is open; the caller then
 * saves them or loads the stored values back. The question about a match is a message box placed
 * next to the caret, so that the text in question stays visible.
 */
#include "tavrin/editor/search/ReplaceDialog.h"

#include <QScreen>
#include <QStyle>

#include "base/Format.h"
#include "controls/PropControls.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/search/SearchForms.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

constexpr int ReplaceHelpContext = 1500;
QRect LastBounds;

struct TChoice {
    const char *Name, *Caption;
};

/// Two radio buttons for a field's true and false.
QGroupBox* EitherOr(std::string_view caption, TBooleanPropField& field, TChoice yes, TChoice no) {
    // Connecting the first button is enough: choosing the second unchecks the first, which also
    // counts as a change. Picking "Backward" thus sets ReplaceForward to false at once. The field
    // is captured by reference and must outlive the buttons.
    QRadioButton* first = RadioButton(yes.Name, yes.Caption, field.Value());
    OnChange({first}, [first, &field] { field.Set(first->isChecked()); });
    return Group(caption, Column{first, RadioButton(no.Name, no.Caption, !field.Value()), Stretch()});
}

class TRplcDialog : public TDialog {
public:
    explicit TRplcDialog(TEnvironmentOptions& options) : TDialog("Replace Text", ReplaceHelpContext) {
        SearchText = new THistoryPropComboBox("SearchText", options.HistoryLists, "hlSearchReplaceText");
        ReplaceText = new THistoryPropComboBox("ReplaceText", options.HistoryLists, "hlReplaceText");
        SearchText->SetText(InitialSearchText(options.ReplaceSearchText));
        ReplaceText->SetText(options.ReplaceText);
        for (THistoryPropComboBox* box : {SearchText, ReplaceText})
            box->SetAutoComplete(options.FindAutoCompletes.Value());

        SetBody(Column{
            Form{{"&Text to find:", SearchText}, {"&Replace with:", ReplaceText}},
            Grid{{Group("Options:",
                        Column{new TPropCheckBox("CaseSense", "&Case sensitive", options.ReplaceCaseSensitive),
                               new TPropCheckBox("WholeWords", "&Whole words only", options.ReplaceWholeWords),
                               new TPropCheckBox("RegExp", "Regular e&xpressions", options.ReplaceRegularExp),
                               new TPropCheckBox("PromptOnReplace", "&Prompt on replace", options.ReplacePrompt)}),
                  EitherOr("Direction:", options.ReplaceForward, {"ForwardDir", "Forwar&d"},
                           {"BackwardDir", "&Backward"})},
                 {EitherOr("Scope:", options.ReplaceGlobal, {"GlobalScope", "&Global"},
                           {"SelectedText", "&Selected text"}),
                  EitherOr("Origin:", options.ReplaceFromCursor, {"FromCursor", "&From cursor"},
                           {"EntireScope", "&Entire scope"})}},
            Buttons(Ok | TModalResult::All | Cancel | Help)});
        // The button exists once SetBody has built the row, so it is renamed afterwards.
        QPushButton* all = StandardButton(TModalResult::All);
        SetComponentName(all, "ChangeAll");
        SetText(all, "Replace &All");
        KeepBounds(*this, LastBounds);
        FocusControl(SearchText);
    }

    // Not bound to option fields; ReplaceDialog reads them after the form has closed.
    THistoryPropComboBox *SearchText, *ReplaceText;
};

/// Below the caret and to its right, or on the other side where the screen ends.
void PlaceBeside(QWidget& dialog, const QRect& caret) {
    const QScreen* screen = tessel::ScreenNearest(caret.center());
    // The window has no frame yet to measure.
    const int titleBar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight) + caret.height();
    // The window has not been shown, so its size hint stands in for its size.
    QRect bounds(caret.bottomLeft() + QPoint(0, titleBar), dialog.sizeHint());
    // With no screen at all there is no edge to keep off.
    const QRect room = screen ? screen->availableGeometry() : bounds;
    // For a caret at x 1800, a dialog 300 wide and a screen ending at 1919, the right edge would
    // be 2099, so the dialog moves to x 1500. The maximum keeps its left edge on the screen if
    // that side is too narrow as well.
    if (bounds.right() > room.right())
        bounds.moveLeft(std::max(caret.left() - bounds.width(), room.left()));
    // Tested separately, since near a corner both moves are needed. The gap of one caret height
    // keeps the line itself uncovered.
    if (bounds.bottom() > room.bottom())
        bounds.moveBottom(caret.top() - caret.height());
    dialog.setGeometry(bounds);
}

}  // namespace

bool ReplaceDialog() {
    TEnvironmentOptions& options = EnvironmentOptions();
    TRplcDialog dialog(options);
    const TModalResult result = dialog.ShowModal();
    // The switches have already written to their fields, so Cancel has to load the stored values
    // again.
    if (result == Cancel) {
        options.ReplaceOptions.LoadPropValues();
        return false;
    }
    // Assigned on every acceptance, so an earlier "Replace All" does not carry over to a plain Ok.
    options.ReplaceAll = result == TModalResult::All;
    options.ReplaceSearchText = dialog.SearchText->Text();
    options.ReplaceText = dialog.ReplaceText->Text();
    options.ReplaceOptions.SavePropValues();
    dialog.SearchText->UpdateHistory();
    dialog.ReplaceText->UpdateHistory();
    return true;
}

// Prepare captures the caret by reference, which holds because Show returns before this function
// does.
TReplaceResult ReplaceQuery(std::string_view searchText, const QRect& caret) {
    TMessageBox question{.Text = Format("Replace this occurrence of '%s'?", searchText),
                         .Type = TMsgDlgType::Confirmation,
                         .Buttons = {Yes, No, Cancel, TModalResult::All},
                         .Prepare = [&](QWidget& dialog) { PlaceBeside(dialog, caret); }};
    switch (question.Show()) {
        case Yes: return rqYes;
        case No: return rqNo;
        case TModalResult::All: return rqAll;
        // Cancel ends up here, as does any other way of leaving the box, so nothing is replaced
        // without a clear answer.
        default: return rqCancel;
    }
}

}  // namespace tavrin
