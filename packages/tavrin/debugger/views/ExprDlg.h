#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

/// How a one-line question with a history is asked.
struct TExpressionQuery {
    std::string Caption;
    /// Empty keeps "&Expression:".
    std::string Prompt;
    std::string Initial;
    std::string HistoryList;
    int HelpContext = 0;
    /// Start with the expression at the caret of the top editor, when one is open.
    bool FromEditor = false;
    /// Complete from the history, when the debugger options allow it.
    bool AutoComplete = false;
    /// The top left corner on the screen; both 0 centre the dialog.
    int X = 0, Y = 0;
};

/// Asks for a line of text that must not be blank; nothing when the user cancels.
std::optional<std::string> GetExpression(const TExpressionQuery& query);

std::optional<std::string> ChangeDialog(std::string_view name, std::string_view value, int x = 0, int y = 0);
std::optional<std::string> TypeCastDialog(std::string_view name, std::string_view typeName, int x = 0, int y = 0);
std::optional<std::string> InspectDialog(int x = 0, int y = 0);
std::optional<std::string> AddLangExDialog();
std::optional<std::string> AddWatchGroupDialog();
std::optional<std::string> AddCommentToEventLogDialog();
std::optional<std::string> NameThreadDialog(std::string_view currentName);

}  // namespace tavrin
