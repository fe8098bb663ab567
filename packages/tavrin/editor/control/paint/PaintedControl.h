#pragma once

#include <functional>
#include <string>

#include "plugin-api/EditorAnnotations.h"
#include "tavrin/editor-core/options/EditorOptions.h"
#include "tavrin/editor/control/ControlPage.h"
#include "tavrin/editor/control/EditorGeometry.h"
#include "tavrin/editor/control/EditorPageState.h"

class QWidget;

namespace tavrin {

struct TEdFontRecord;

/// What the painters read of the control that they paint. The references outlive them, and follow the control's
/// settings as they change.
struct TPaintedControl {
    IControlPage& Page;
    const TEditorGeometry& Geometry;
    /// Where the text is painted: the control's viewport.
    QWidget& Client;
    const TSyntaxAttributes* const& Colors;
    const TEdFontRecord* const& Fonts;
    const Ref<IOTAAnnotationLineProvider>& Annotations;
    const bool& ShowModifiedLines;
    const bool& DisplayLineNumbers;
    /// Whether the engine's special block has the background of sync edit.
    const bool& TintSpecialBlock;
    /// What the window shows of a line from 1, with its tabs expanded.
    std::function<TShownText(int)> ShownTextAtLine;

    /// Marks the line's rows for painting; without a page does nothing.
    void InvalidateLine(int line, int flags) const {
        if (TEkView* view = Page.EkView())
            MarkLinesDirty(*view, line, line, flags);
    }
};

/// A control as what paints with its rows reads it, such as the marks of a line, which find it as their page's
/// `Editor`.
struct IPaintedControl {
    virtual ~IPaintedControl() = default;
    virtual const TPaintedControl& Painted() const = 0;
};

}  // namespace tavrin
