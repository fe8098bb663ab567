#pragma once

#include "controls/InspListBox.h"

namespace tavrin {

/// The colours that the environment options give to inspector lists.
TInspectorLook ObjectInspectorLook();

}  // namespace tavrin
