#pragma once

#include "plugin-api/DesignIntf.h"

namespace tavrin {

/// What the Object Inspector shows of a project manager node: the rows of the node's selection (a file entry's or a
/// file's wrapper), read and set as text. Null for a node that has none.
Ref<IPersistentObject> InspectorObjectOf(const Ref<TObject>& containerSelection);

}  // namespace tavrin
