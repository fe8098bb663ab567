#pragma once

#include <functional>

#include "tavrin/editor/control/ControlPage.h"

class QWidget;

namespace tavrin {

class TEditorCaret;
class TEditorGeometry;

/// Where an editor control's caret stands and the shape it takes: in the caret's cell, after the text an input method
/// is composing, with the shape the options give the file's type for inserting or for overwriting. It shows while the
/// control has the focus and a page, and is not hidden; a hidden caret also gives the mouse an arrow.
class TEditorCaretShape {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
        /// The control, which has the focus or not, and its client, where the mouse pointer shows.
        const QWidget& Control;
        QWidget& Client;
        const TEditorGeometry& Geometry;
        TEditorCaret& Caret;
        /// How many cells of the text being composed lie before the input method's caret.
        std::function<int()> CompositionCaret;
    };

    explicit TEditorCaretShape(THost host) : FHost(std::move(host)) {}

    /// After the caret, the focus, the mode or the composed text changed.
    void Update();
    /// Read-only text hides it.
    const bool& Hidden() const { return FHidden; }
    void SetHidden(bool value);

private:
    THost FHost;
    bool FHidden = false;
};

}  // namespace tavrin
