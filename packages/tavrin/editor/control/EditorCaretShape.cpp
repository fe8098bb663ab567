/*
 * Works out the caret's rectangle from the focus, the page, the insert mode and the text being
 * composed, and hands it to the caret's painter; an empty rectangle means that no caret shows.
 */
#include "tavrin/editor/control/EditorCaretShape.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorGeometry.h"
#include "tavrin/editor/control/paint/EditorCaret.h"

namespace tavrin {

void TEditorCaretShape::Update() {
    QRect shape;
    if (const TEkView* view = FHost.Page.EkView(); view && FHost.Control.hasFocus() && !FHidden) {
        const TEnvironmentOptions& options = EnvironmentOptions();
        const int type = GetCursorType(*view);
        const bool inserting = view->Editor->Has(TEdMode::InsertMode);
        const TEditorGeometry& geometry = FHost.Geometry;
        // Each composed cell before the input method's caret shifts the cell right by one
        // character: 3 cells of 8 pixels make 24. A cell that starts left of the text area, as
        // after scrolling sideways, leaves the shape empty, so no caret is drawn over the gutter.
        if (const QRect cell = geometry.CaretRect().translated(FHost.CompositionCaret() * geometry.CharWidth(), 0);
            cell.left() >= geometry.LeftGutter())
            shape = CaretShape(inserting ? options.GetInsertShape(type) : options.GetOvertypeShape(type), cell);
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    }
    FHost.Caret.MoveTo(shape);
}

void TEditorCaretShape::SetHidden(bool value) {
    // Set before Update, which reads it.
    FHidden = value;
    FHost.Client.setCursor(value ? Qt::ArrowCursor : Qt::IBeamCursor);
    Update();
}

}  // namespace tavrin
