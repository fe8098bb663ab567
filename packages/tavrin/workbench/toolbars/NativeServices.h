#pragma once

namespace tavrin {

/// Offers INTAServices, through which packages and plug-ins add to the main window, and IOTADesignerCommandServices.
void InitNativeServices();
void DoneNativeServices();

}  // namespace tavrin
