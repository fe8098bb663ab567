#pragma once

#include "plugin-api/EditView.h"

namespace tavrin {

class TEditView;
class TEditWindow;

/// The faces that plug-ins see. They hold nothing of their own, and throw once what they stand for is gone.
Ref<IOTAEditView> NewOTAEditView(TEditView& view);
Ref<IOTAEditPosition> NewOTAEditPosition(TEditView& view);
Ref<IOTAEditBlock> NewOTAEditBlock(TEditView& view);
/// Nothing for no window.
Ref<INTAEditWindow> NewNTAEditWindow(TEditWindow* window);

/// Lets every page show plug-ins its face.
void InitOTAEditViews();
void DoneOTAEditViews();

}  // namespace tavrin
