#pragma once

#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tests/journeys/editor-window/EditWindows.h"

/// A user with one file open.
class Searching : public EditorWindow {
protected:
    void With(std::string_view text, const std::function<void()>& steps) {
        Run({"-NS", Write("src/Unit1.pas", text)}, steps);
    }

    static std::string Contents() { return Editor().CurEditView()->GetEditBuffer()->GetText(); }
    static std::string Caret() { return Format("%d:%d", Editor().PageState().CaretY(), Editor().PageState().CaretX()); }
    /// Empty while it is hidden.
    static std::string Shown(std::string_view name) { return Get(name).isVisible() ? Text(&Get(name)) : ""; }

    /// Puts the caret before that cell with the mouse, which also gives the editor the focus.
    static void ClickText(int line, int column) {
        Settle();
        QTest::mouseClick(
            Editor().viewport(), Qt::LeftButton, {},
            QPoint(Editor().Geometry().XFromCol(column), Editor().Geometry().LineRect(line).center().y()));
        Settle();
    }

    static void Tick(const TStrings& boxes) {
        for (const std::string& box : boxes)
            Click(box);
    }
};
