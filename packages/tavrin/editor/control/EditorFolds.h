#pragma once

#include "tavrin/editor/control/ControlPage.h"

namespace tavrin {

/// The folding of an editor control's page that shows at once: each command repaints the control and brings its
/// status up to date. Without a page they do nothing. What only asks about folds, or changes them for later, is in
/// EdElisions.h.
class TEditorFolds {
public:
    explicit TEditorFolds(IControlPage& control) : FControl(control) {}

    /// The fold that starts on the line.
    void Elide(int line);
    /// The innermost fold around the position, or with `nested` every fold in it as well.
    void Elide(TCharPos pos, bool nested);
    void Elide(TCharPos start, TCharPos end, bool nested);
    void UnElide(int line);
    void UnElide(TCharPos pos, bool nested);
    void UnElide(TCharPos start, TCharPos end, bool nested);
    /// The innermost fold around the caret, which the Fold command folds.
    void ElideAtCaret();

private:
    IControlPage& FControl;
};

}  // namespace tavrin
