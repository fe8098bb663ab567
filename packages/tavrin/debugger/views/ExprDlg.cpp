/*
 * Puts a one-line question to the user and returns the typed text. GetExpression builds the dialog
 * from a TExpressionQuery, places it, runs it and copies out the accepted text; the functions
 * after it only fill in a query with their own caption, prompt, history list and help topic. The
 * accept handler is the one place where text moves from the combo box into Value, and where the
 * history is written.
 */
#include "tavrin/debugger/views/ExprDlg.h"

#include <QFontMetrics>
#include <climits>

#include "base/Format.h"
#include "controls/PropControls.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/services/ui/Verify.h"
#include "ui/Components.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char DefaultPrompt[] = "&Expression:";

class TDebugExpressionDialog : public TDialog {
public:
    explicit TDebugExpressionDialog(const TExpressionQuery& query) : TDialog(query.Caption, query.HelpContext) {
        setObjectName("DebugExpressionDialog");
        THistoryManager& history = EnvironmentOptions().HistoryLists;
        FExpression = new THistoryPropComboBox("edExpression", history, query.HistoryList);
        FExpression->setMinimumWidth(329);
        FLabel = Label("ExpressionLabel", DefaultPrompt);
        FLabel->setBuddy(FExpression);
        // SetLabel measures with the label's font and the combo box's minimum width, so both
        // controls must exist and the width must be set by now.
        SetLabel(query.Prompt);
        // Completion needs both the query's flag and the debugger option, and is off while there
        // is no DebugMgr. A query that does not ask for it leaves the control's own setting alone.
        if (query.AutoComplete)
            FExpression->SetAutoComplete(DebugMgr && DebugMgr->DebugOptions->AutoCompleteExpressionDialogs);
        std::string initial = query.Initial;
        // The editor's token replaces Initial altogether, even when the token comes back empty.
        if (query.FromEditor)
            initial = GetEvalTokenBlock(nullptr, INT_MAX, false).Text;
        if (!initial.empty())
            FExpression->SetText(initial);
        SetBody(Column{FLabel, FExpression, Buttons(Ok | Cancel | Help)});
        OnAccept([this] {
            const auto text = VerifyNonBlankEdit(FExpression, Text(FLabel));
            // Leaving here keeps a blank text out of both Value and the history.
            if (!text)
                throw EAbort();
            Value = *text;
            FExpression->UpdateHistory();
            EnvironmentOptions().HistoryLists.SaveHistory();
        });
    }

    void SetPosition(int x, int y) {
        // Only the pair 0, 0 means "no position": a call with x = 0 and y = 200 still moves the
        // dialog.
        if (x == 0 && y == 0)
            return;
        // The dialog has not been shown yet, so it is sized to its contents first; BesidePoint
        // needs the real size to place it.
        adjustSize();
        move(tessel::BesidePoint({x, y}, size()));
    }

    std::string Value;

protected:
    void showEvent(QShowEvent* event) override {
        TDialog::showEvent(event);
        FocusControl(FExpression);  // The proposed text is selected, so that typing replaces it.
    }

private:
    void SetLabel(std::string_view text) {
        // The constructor already gave the label its default text, which an empty prompt leaves
        // standing.
        if (text.empty())
            return;
        // A long prompt is cut with an ellipsis at the combo box's minimum width, so that it
        // cannot widen the dialog.
        const QFontMetrics metrics(FLabel->font());
        FLabel->setText(metrics.elidedText(ToQt(text), Qt::ElideRight, FExpression->minimumWidth()));
    }

    THistoryPropComboBox* FExpression;
    QLabel* FLabel;
};

}  // namespace

std::optional<std::string> GetExpression(const TExpressionQuery& query) {
    TDebugExpressionDialog dialog(query);
    dialog.SetPosition(query.X, query.Y);
    // Cancelling gives nullopt rather than an empty string, so callers can tell it from an answer.
    if (!dialog.Execute())
        return std::nullopt;
    return dialog.Value;
}

// Only asks: the new value is returned as text and applying it is left to the caller. For name
// "Count" and value "5" the caption reads "Change 'Count'" and the box starts with 5.
std::optional<std::string> ChangeDialog(std::string_view name, std::string_view value, int x, int y) {
    return GetExpression({.Caption = Format("Change '%s'", name),
                          .Prompt = "&New Value:",
                          .Initial = std::string(value),
                          .HistoryList = "hlChangeExpression",
                          .HelpContext = 1421,
                          .X = x,
                          .Y = y});
}

std::optional<std::string> TypeCastDialog(std::string_view name, std::string_view typeName, int x, int y) {
    return GetExpression({.Caption = Format("Type Cast '%s'", name),
                          .Prompt = "&New type:",
                          .Initial = std::string(typeName),
                          .HistoryList = "hlTypeCastExpression",
                          .HelpContext = 1423,
                          .AutoComplete = true,
                          .X = x,
                          .Y = y});
}

// No prompt is given, so the default label stays, and the starting text comes from the editor
// instead of the caller.
std::optional<std::string> InspectDialog(int x, int y) {
    return GetExpression({.Caption = "Inspect",
                          .HistoryList = "hlInspectExpression",
                          .HelpContext = 1424,
                          .FromEditor = true,
                          .AutoComplete = true,
                          .X = x,
                          .Y = y});
}

std::optional<std::string> AddLangExDialog() {
    return GetExpression({.Caption = "Add Language Exception",
                          .Prompt = "&Exception type:",
                          .HistoryList = "hlAddExceptionExpression",
                          .HelpContext = 1664});
}

// Uses the same history list as the group field of TWatchEditDlg.
std::optional<std::string> AddWatchGroupDialog() {
    return GetExpression(
        {.Caption = "Add Watch Group", .Prompt = "&Group name:", .HistoryList = "hlWatchGroup", .HelpContext = 1670});
}

std::optional<std::string> AddCommentToEventLogDialog() {
    return GetExpression({.Caption = "Add Comment to Event Log",
                          .Prompt = "&Comment:",
                          .HistoryList = "hlAddCommentToEventLog",
                          .HelpContext = 1671});
}

std::optional<std::string> NameThreadDialog(std::string_view currentName) {
    return GetExpression({.Caption = "Set Thread Name",
                          .Prompt = "&Thread name:",
                          .Initial = std::string(currentName),
                          .HistoryList = "hlThreadName",
                          .HelpContext = 1677});
}

}  // namespace tavrin
