#pragma once

#include "ui/PageDescription.h"

namespace tavrin {

/// The "Tool Palette" page of the environment options, and the "Colors" page below it.
extern const TPageDescription ToolFormOptionsPage;
extern const TPageDescription ToolFormColorPage;

void InitToolFrmSht();
void DoneToolFrmSht();

}  // namespace tavrin
