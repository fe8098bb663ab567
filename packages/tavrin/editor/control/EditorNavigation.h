#pragma once

#include <functional>
#include <string_view>

#include "base/Event.h"
#include "tavrin/editor-core/views/EditControlIntf.h"
#include "tavrin/editor/control/ControlCommands.h"
#include "tavrin/editor/control/ControlPage.h"

class QWidget;

namespace tavrin {

/// Where an editor control sends its caret: to a place of the text, a line, a bookmark, the next changed lines, or
/// back and forward through the places visited. Each shows the place, and brings the control up to date.
class TEditorNavigation {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
        /// Takes the focus, and says whether it is on the screen.
        QWidget& Widget;
        /// Runs a command of the key map by its name.
        std::function<void(std::string_view)> Execute;
        /// Marks the line where an error is; 0 for none.
        std::function<void(int)> SetErrorLine;
        /// When handled, they replace the control's own steps.
        TEvent<bool /*forward*/>& OnNavigate;
        TEvent<bool /*forward*/, TModificationType, bool& /*handled*/>& OnNextModification;
    };

    explicit TEditorNavigation(THost host) : FHost(std::move(host)) {}

    /// Puts the caret at the character offset; with a top offset of 0 or more that one starts the window, else
    /// the caret's line is centred.
    void ShowText(int topOffset, int offset, int columns);
    void ShowLineCol(int line, int column, TShowModes mode = {});
    /// Asks for the line.
    void GotoLine();
    /// The nearest line that exists.
    void GotoLine(int line);
    void GotoBookmark(int number);
    void SetBookmark(int number);
    void NextModification(bool forward, TModificationType type);
    /// Back or forward through the places visited.
    void CodeNavigate(bool forward);

    /// A place shown before the control was on the screen is centred once it is, since only then has it a size.
    void Shown();
    /// For another page.
    void Reset() { FCenterWhenShown = false; }

private:
    THost FHost;
    bool FCenterWhenShown = false;
};

}  // namespace tavrin
