#pragma once

#include <optional>
#include <string_view>

#include "base/Interfaces.h"
#include "edit-engine/Types.h"
#include "plugin-api/EditHandler.h"
#include "tavrin/editor-core/options/EditorTypes.h"

class QWidget;

namespace tavrin {

class TEditView;

/// What buffers and pages ask of the control that shows a page.
struct IEditControl : virtual IInterface {
    virtual QWidget* Widget() = 0;

    /// Binds the control to a page, or to none. It keeps the `Editor` of both pages up to date, and calls the new
    /// one's ViewAssignedToEditor.
    virtual void SetEditView(TEditView* view) = 0;
    virtual TEditView* GetEditView() = 0;

    /// Repaints the dirty rows, in every control that shows the buffer.
    virtual void EdRefresh(bool force) = 0;
    /// Takes up the buffer's modes and highlighter, and repaints everything.
    virtual void RefreshAll() = 0;
    virtual void UpdateStatus() = 0;
    /// Shows the text in the status until the status next changes.
    virtual void SayInStatus(std::string_view text) = 0;
    virtual void CancelMouseActions() = 0;

    /// Also takes the focus, if it can. The caret goes `columns` further along its line, past its end if need be.
    virtual void ShowText(int topOffset, int offset, int columns) = 0;
    virtual void ShowLineCol(int line, int column, TShowModes mode) = 0;
    virtual void EditAction(TEditAction action) = 0;
    /// Whether the click that opens the local menu lay in the gutter.
    virtual bool ClickedInGutter() = 0;
};

}  // namespace tavrin
