#pragma once

#include <functional>
#include <string>
#include <string_view>

class QRect;
class QToolButton;

inline namespace tessel {
class TDialog;
}

/// What the windows of this folder share.
namespace tavrin {

class TEditView;

/// What to offer as the text to find: a block that lies within one line, else the word at the caret. A null page is the
/// top one.
std::string SearchTextAtCaret(TEditView* page = nullptr);
/// The same, unless the options prefer the text of the last search and there is one.
std::string InitialSearchText(std::string_view lastText);

/// Lets the dialog grow only in width, gives it the place and width in `bounds`, and notes them there when it closes.
void KeepBounds(TDialog& dialog, QRect& bounds);
QToolButton* IconButton(std::string_view name, std::string_view icon, std::string_view hint,
                        std::function<void()> onClick);

}  // namespace tavrin
