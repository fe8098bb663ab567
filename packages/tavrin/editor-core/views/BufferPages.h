#pragma once

#include <string_view>

#include "tavrin/editor-core/options/EditorTypes.h"

class QWidget;

namespace tavrin {

class TEditBuffer;
class TEditView;

// Opening and showing the pages of a buffer.

/// In the top window; for a child buffer, under its owner's page. It starts on the view tab with that identifier,
/// which may be the name of a child's file.
TEditView* OpenNewView(TEditBuffer& buffer, std::string_view viewIdentifier = {});
/// Selects its page, or opens one.
void ShowEditor(TEditBuffer& buffer, bool activate, std::string_view viewIdentifier = {});
/// Puts the caret at a byte offset, with `topOffset` on the top line; a negative one centres the caret's line.
/// The caret goes `columns` further along the line of `offset`, past its end if need be.
void ShowText(TEditBuffer& buffer, int topOffset, int offset, int columns = 0);
/// `form` is the one to stay in front with smBehind.
void ShowLineCol(TEditBuffer& buffer, int line, int column, TShowModes mode = {}, QWidget* form = nullptr);

}  // namespace tavrin
