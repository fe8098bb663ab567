#include "plugin-api/PaletteAPI.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"

namespace tavrin {
namespace {

/// Whether closing the page closes its module: it is the module's last page, and the module is no project.
bool ClosesModule(TEditView& page) {
    return page.LastView() && !page.GetEditBuffer()->QueryIsProject();
}

/// The module ends its buffer, and so the page, in the middle of the call.
void CloseModule(TEditView& page, const std::function<bool(IEditModule&)>& close) {
    const Ref<IEditModule> module = page.GetEditBuffer()->Module();
    close(*module);
}

}  // namespace

bool TEditView::LastView() {
    if (!FEditBuffer || !FEditBuffer->Module())
        return false;
    IEditModule& module = *FEditBuffer->Module();
    return module.GetViewCount() <= 1 + std::ranges::count_if(ChildViews(), std::not_fn(&TCustomEditView::IsFreeAgent));
}

void TEditView::Close() {
    if (GetViewOwner())
        GetViewOwner()->Close();
    else if (ClosesModule(*this))
        CloseModule(*this, [](IEditModule& module) { return module.CloseModule(true); });
    else
        Free();
}

void TEditView::SaveAndClose() {
    // An undo going on in parts ends between the window's turns first, and the close asks about the text it leaves.
    if (FEditBuffer && FEditBuffer->TakingBack())
        return FEditBuffer->AfterTakingBack([self = TWeak(this)] {
            if (self)
                self->SaveAndClose();
        });
    if (GetViewOwner())
        GetViewOwner()->TryCloseView();
    else if (ClosesModule(*this))
        CloseModule(*this, &IEditModule::SaveAndClose);
    else
        Free();
}

void TEditView::TryCloseView() {
    const TPaletteUpdate paletteUpdate;
    SaveAndClose();
}

bool TEditView::Save() {
    return !ClosesModule(*this) || FEditBuffer->Module()->SaveModule(false, false);
}

}  // namespace tavrin
