#pragma once

namespace tavrin {

/// Installs the Align, Size, Scale and Tab Order dialogs for the form designer and the designer command services.
void InitDesignerDialogs();
void DoneDesignerDialogs();

}  // namespace tavrin
