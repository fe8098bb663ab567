#pragma once

#include <functional>
#include <string_view>

#include "tavrin/editor/control/ControlCommands.h"
#include "tavrin/editor/control/ControlPage.h"

namespace tavrin {

/// What the commands of an editor control do to the text of its page: undo and redo, inserting text, a template,
/// a new GUID or the compiler options, and turning lines into comments and back. Each refreshes the control; none
/// changes the text of a read-only control, and without a page they do nothing.
class TEditorTextCommands {
public:
    explicit TEditorTextCommands(IControlPage& control) : FControl(control) {}

    void Undo();
    void Redo();
    /// Throws when the page is read-only.
    void InsertText(std::string_view text);
    void InsertTemplate(const TEditTemplate& code);
    /// What the file's language offers; nothing for a language that offers none.
    void InsertNewGUID();
    void InsertOptions();
    /// Of the marked block, or else of the caret's line and, with `moveCursor`, goes on to the next line.
    void ToggleComment(bool moveCursor);

private:
    void Edit(const std::function<void(TEkView&)>& work);

    IControlPage& FControl;
};

}  // namespace tavrin
