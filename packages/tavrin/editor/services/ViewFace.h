#pragma once

#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"

namespace tavrin {

/// What the plug-in faces of a page share.
class TViewFace {
protected:
    explicit TViewFace(TEditView& view) : FEditView(&view) {}

    TEkView& Ek() const { return FEditView->EkView; }
    /// Null while another page is in front.
    TCustomEditControl* Control() const { return dynamic_cast<TCustomEditControl*>(FEditView->Editor.Get()); }
    int ClampedLine(int line) const { return std::clamp(line, 1, std::max(1, TotalLinesInBuffer(Ek()))); }

    void CheckRefresh() const {
        if (Control())
            Control()->Refresh();
    }
    void ControlCommand(TControlCommand command) const {
        if (Control())
            Control()->ControlCommand(command);
    }

    const TWeak<TEditView> FEditView;
};

}  // namespace tavrin
