#pragma once

#include <string>

#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor/control/ControlCommands.h"
#include "tavrin/editor/control/ControlPage.h"

namespace tavrin {

/// The columns of a line that the window shows and a little beyond, tabs expanded: column n is Text[n - FirstCol].
struct TShownText {
    std::string Text;
    int FirstCol = 1;
};

/// What an editor control answers about the page it shows: where the caret is, which lines the window holds, a
/// line's text, whether the buffer is modified and how keys insert, and the text's attributes at a position.
/// Without a page the answers are 0, empty or plain text.
class TEditorPageState {
public:
    explicit TEditorPageState(const IControlPage& page) : FPage(page) {}

    /// The caret's column, its line, and its index in the line's text.
    int CaretX() const;
    int CaretY() const;
    int CharXIndex() const;
    int LineCount() const;
    int LinesInWindow() const;
    int TopLine() const;
    /// With its tabs expanded.
    /// With its tabs expanded.
    std::string TextAtLine(int line) const;
    std::string LineText() const { return TextAtLine(CaretY()); }
    /// What the window shows of it, so that a line of any length costs what the window holds.
    TShownText ShownTextAtLine(int line) const;
    bool Modified() const;
    TInsertState Insert() const;
    TAttributeAtPos AttributeAtPos(TEdPos pos, bool reportMargin = false, bool allLineFlags = false) const;
    TAttributeAtPos AttributeAtCursor(bool ignoreBlock, bool reportMargin = false, bool allLineFlags = false) const;

private:
    const IControlPage& FPage;
};

}  // namespace tavrin
